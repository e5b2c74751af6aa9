#include "Components/ScanNotice.h"

#include "Utilities/Palette.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int inset = 8;

QColor mixed(const QColor& base, const QColor& tint, double share)
{
    const auto mix = [share](int a, int b) { return int(a * (1 - share) + b * share + 0.5); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
}

} // namespace

ScanNotice::ScanNotice(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("scanNotice"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    // Whatever lies under it still takes its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Opaque, so it reads the same over any sheet.
    const QColor error = Palette::error();
    setStyleSheet(QStringLiteral("QLabel#scanNotice { background: %1; color: %2; border: 1px solid %2; border-radius: 6px;"
                                 " padding: 6px 10px; font-weight: bold; }")
                      .arg(mixed(window->palette().color(QPalette::Window), error, 0.12).name(), error.name()));
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(shownMs);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::hide);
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
    if (!notice)
        notice = new ScanNotice(window);
    notice->setText(words);
    notice->setAccessibleName(words);
    notice->place();
    notice->show();
    notice->raise();
    notice->m_timeout.start();
}

bool ScanNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void ScanNotice::place()
{
    const QWidget* window = parentWidget();
    const int width = std::max(0, window->width() - 2 * inset);
    setGeometry(inset, inset, width, heightForWidth(width));
}
