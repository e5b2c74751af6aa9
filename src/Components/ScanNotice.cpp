/*
 * A warning label for a scan that did not go into the sale, shown as a tool-tip-style window over
 * the given window. say() makes at most one per window: it makes the notice on first use, finds it
 * again later as the window's direct child, then shows, places and raises it and restarts its
 * timer. The filter it puts on the window hides the notice with the window and places it again
 * when the window moves or resizes. place() puts it above the window, below it when the screen has
 * no room above, and over the window's top edge when there is room for neither.
 */
#include "Components/ScanNotice.h"

#include "Utilities/Palette.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

QColor mixed(const QColor& base, const QColor& tint, double share)
{
    const auto mix = [share](int a, int b) { return int(a * (1 - share) + b * share + 0.5); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
}

} // namespace

ScanNotice::ScanNotice(QWidget* window)
    : QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("scanNotice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    // The window under it keeps the keyboard, and whatever lies under it takes its clicks.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor error = Palette::error();
    setStyleSheet(QStringLiteral("QLabel#scanNotice { background: %1; color: %2; border: 1px solid %2; border-radius: 6px;"
                                 " padding: 6px 10px; font-weight: bold; }")
                      .arg(mixed(window->palette().color(QPalette::Window), error, 0.12).name(), error.name()));
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(shownMs);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::hide);
    // The window's move, resize and hide events reach this notice's eventFilter through this
    // filter.
    window->installEventFilter(this);
    hide();
}

ScanNotice* ScanNotice::of(const QWidget* window)
{
    return window ? window->findChild<ScanNotice*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ScanNotice::say(QWidget* window, const QString& words)
{
    if (!window)
        return;
    ScanNotice* notice = of(window);
    if (words.isEmpty()) {
        if (notice)
            notice->hide();
        return;
    }
    // Made only on the first words for this window; of() finds the same notice on every later
    // call.
    if (!notice)
        notice = new ScanNotice(window);
    notice->setText(words);
    notice->setAccessibleName(words);
    notice->place();
    notice->show();
    notice->raise();
    // Each new message starts the full shownMs count again, so a quick run of failed scans keeps
    // the notice up.
    notice->m_timeout.start();
}

bool ScanNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        // A window of its own: it follows the window, and goes with it.
        if (event->type() == QEvent::Hide)
            hide();
        else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible())
            place();
    }
    return QLabel::eventFilter(watched, event);
}

void ScanNotice::place()
{
    const QWidget* window = parentWidget();
    const QRect over(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : over;
    // At least minimumWidth beside a narrow window, never wider than the screen: a 200-pixel menu
    // gets a 280-pixel banner.
    const int width = std::min(std::max(over.width(), minimumWidth), screen.width());
    // With word wrap on, the height comes from the width it was given; the size hint is the
    // fallback when that gives nothing.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    // Centred on the window, then kept on screen; the max keeps the clamp range valid when the
    // banner is as wide as the screen.
    int x = std::clamp(over.center().x() - width / 2, screen.left(), std::max(screen.left(), screen.right() + 1 - width));
    // Never apart from a window that is itself partly off the screen.
    x = std::clamp(x, over.left() - width + 1, over.right());
    int y = over.top() - gap - height;
    if (y < screen.top())
        y = over.bottom() + 1 + gap;
    // No room above or below: over the window's top edge.
    if (y + height > screen.bottom() + 1)
        y = std::max(screen.top(), over.top() + gap);
    setGeometry(x, y, width, height);
}
