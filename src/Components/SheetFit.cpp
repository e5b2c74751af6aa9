#include "Components/SheetFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// The window a sheet hangs over in the end: the main window, through any sheets between.
QWidget* sheetOwner(const QWidget* sheet)
{
    const QWidget* parent = sheet->parentWidget();
    if (!parent)
        return nullptr;
    QWidget* window = parent->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

QMargins frameOf(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom()};
}

// The title bar and borders the window system puts round a sheet: its own once it has been on
// screen, else (not known before) those of the window it hangs over.
QMargins sheetFrame(const QWidget* sheet)
{
    const QMargins own = frameOf(sheet);
    if (!own.isNull())
        return own;
    const QWidget* owner = sheetOwner(sheet);
    return owner ? frameOf(owner) : QMargins();
}

// The largest a sheet may be, frame left out.
QSize largestSheet(const QWidget* sheet)
{
    const QRect room = SheetFit::room(sheet);
    return room.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : room.size().shrunkBy(sheetFrame(sheet));
}

// What a sheet's content asks for: as wide as its size hint, as tall as its parts need at that width
// (text that wraps is as tall as the width it gets asks; a size hint guesses another width, and room
// beyond what the parts need would be spread between them), never larger than the window gives.
QSize contentSize(QWidget* sheet)
{
    QLayout* layout = sheet->layout();
    layout->activate();
    const QSize hint = sheet->sizeHint().expandedTo(sheet->minimumSize()).boundedTo(sheet->maximumSize());
    const QSize most = largestSheet(sheet);
    const int width = std::clamp(std::min(hint.width(), most.width()), sheet->minimumWidth(), sheet->maximumWidth());
    const int height = layout->hasHeightForWidth() ? std::max(layout->totalHeightForWidth(width), layout->totalMinimumSize().height()) : hint.height();
    // A sheet hangs over its window's content, below the menus: never taller than that.
    return {width, std::clamp(std::min(height, most.height()), sheet->minimumHeight(), sheet->maximumHeight())};
}

// A dialog over another window: a sheet, a message box, a file or colour dialog, a progress dialog.
bool isSheet(const QWidget* w)
{
    return w->isWindow() && (w->windowType() == Qt::Dialog || w->windowType() == Qt::Sheet) && w->parentWidget();
}

// A stack as tall as its tallest page at the width it gets, whichever page shows: a plain one asks
// for the height its shown page needs at that width, or for its pages' size hints when that page
// does not wrap, which guess another width.
class AlternativesStack : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int height = 0;
        for (int i = 0; i < count(); ++i) {
            const QWidget* page = widget(i);
            height = std::max(height, page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height());
            height = std::max(height, page->minimumSizeHint().height());
        }
        return height;
    }
    QSize minimumSizeHint() const override
    {
        QSize size(0, 0);
        for (int i = 0; i < count(); ++i)
            size = size.expandedTo(widget(i)->minimumSizeHint());
        return size;
    }
};

// Watches every widget of the application for dialogs coming on screen.
class SheetPlacement : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::WinIdChange) || !watched->isWidgetType() || m_placing)
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!isSheet(w))
            return false;
        m_placing = true;
        if (type == QEvent::WinIdChange) {
            // Its window has just been made, at whatever size the sheet had then (a dialog starts
            // 100×30), and Qt would size it on its way to the screen (to its minimum, then to at most
            // two thirds of the screen) before it is placed: a window manager may show any of these.
            // It gets its full size and its place now, so they are all the window system is told.
            if (w->internalWinId() && !w->isVisible()) {
                if (auto* fit = w->findChild<SheetFit*>(QString(), Qt::FindDirectChildrenOnly))
                    fit->fit();
                else if (w->layout() && !w->testAttribute(Qt::WA_Resized))
                    w->resize(contentSize(w));
                SheetFit::place(w, true);
            }
        } else if (type == QEvent::Show) {
            // Its own fit first, so it is placed at the size it opens with.
            if (auto* fit = w->findChild<SheetFit*>(QString(), Qt::FindDirectChildrenOnly))
                fit->fit();
            SheetFit::place(w, true);
            // A dialog may still size itself as it shows (a message box does): it is centred
            // again until the event loop turns.
            if (m_opening.isEmpty())
                QTimer::singleShot(0, this, [this] { m_opening.clear(); });
            m_opening.append(w);
        } else if (m_opening.contains(w)) {
            SheetFit::place(w, true);
        } else if (w->isVisible()) {
            // Grown while open: its top stays, and it stays inside the window.
            SheetFit::place(w, false);
        }
        m_placing = false;
        return false;
    }

private:
    QList<QPointer<QWidget>> m_opening;
    bool m_placing = false;
};

} // namespace

SheetFit::SheetFit(QWidget* sheet) : QObject(sheet), m_sheet(sheet)
{
    sheet->installEventFilter(this);
}

void SheetFit::fit()
{
    if (!m_sheet->layout())
        return;
    QSize size = contentSize(m_sheet);
    if (m_keepsHeight && m_sheet->isVisible()) {
        const int kept = std::min(std::max(size.height(), m_sheet->height()), largestSheet(m_sheet).height());
        size.setHeight(std::max(std::min(kept, m_sheet->maximumHeight()), m_sheet->minimumHeight()));
    }
    if (m_sheet->size() != size)
        m_sheet->resize(size);
}

void SheetFit::keepRoom(QWidget* part, int lines)
{
    QSizePolicy policy = part->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    part->setSizePolicy(policy);
    if (lines > 0)
        part->setMinimumHeight(lines * part->fontMetrics().lineSpacing());
}

QStackedWidget* SheetFit::alternatives(QWidget* parent)
{
    return new AlternativesStack(parent);
}

void SheetFit::install()
{
    const QString name = QStringLiteral("sheetPlacement");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* placement = new SheetPlacement(qApp);
    placement->setObjectName(name);
    qApp->installEventFilter(placement);
}

QRect SheetFit::room(const QWidget* sheet)
{
    const QWidget* owner = sheetOwner(sheet);
    if (!owner || owner == sheet)
        return {};
    const auto* main = qobject_cast<const QMainWindow*>(owner);
    const QWidget* content = main && main->centralWidget() ? main->centralWidget() : owner;
    return {content->mapToGlobal(QPoint(0, 0)), content->size()};
}

void SheetFit::place(QWidget* sheet, bool centre)
{
    const QRect room = SheetFit::room(sheet);
    if (room.isEmpty())
        return;
    const QSize size = sheet->size().boundedTo(largestSheet(sheet)).expandedTo(sheet->minimumSize());
    if (size != sheet->size())
        sheet->resize(size);
    // The frame's rectangle: a window's position is its frame's.
    QRect outer(sheet->pos(), size.grownBy(sheetFrame(sheet)));
    if (centre)
        outer.moveCenter(room.center());
    // Inside the room; one that cannot be cut down to it keeps its top left corner there.
    outer.moveLeft(std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
    if (outer.topLeft() != sheet->pos())
        sheet->move(outer.topLeft());
}

QLayout* SheetFit::keptRow(QWidget* part, int lines)
{
    keepRoom(part, lines);
    auto* row = new QVBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(part);
    return row;
}

bool SheetFit::eventFilter(QObject* watched, QEvent* event)
{
    // Before it is placed over the window, coming on screen, and whenever its content asks for
    // another size.
    const QEvent::Type type = event->type();
    if (watched == m_sheet && (type == QEvent::Polish || type == QEvent::Show || type == QEvent::LayoutRequest))
        fit();
    return QObject::eventFilter(watched, event);
}
