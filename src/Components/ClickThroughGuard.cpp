#include "Components/ClickThroughGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

namespace {

// Where the window system's pointer event goes: while a pop-up is open it takes every click.
QWindow* pointerTarget(QWindow* window)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        if (QWindow* handle = popup->windowHandle())
            return handle;
    return window;
}

} // namespace

void ClickThroughGuard::install()
{
    if (!qApp || qApp->findChild<ClickThroughGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ClickThroughGuard(qApp));
}

bool ClickThroughGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // Taken at the window, as the window system hands it in: before Qt picks the widget under
        // the pointer and gives it the keyboard.
        if (!watched->isWindowType() || !event->spontaneous())
            break;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QWindow* target = pointerTarget(static_cast<QWindow*>(watched));
        if (m_armed && takes(target, *mouse)) {
            event->accept();
            return true;
        }
        if (event->type() != QEvent::MouseMove) {
            m_clicked = target;
            m_clickedAt = mouse->timestamp();
            // A press beside a pop-up closes it too; where the platform hands that press on to what
            // is beneath, its release must follow it there.
            m_clickHeld = mouse->buttons() != Qt::NoButton && target->geometry().contains(mouse->globalPosition().toPoint());
        }
        break;
    }
    case QEvent::KeyPress:
        // A window that closes now closes on the key, not on the last click.
        if (event->spontaneous())
            m_clicked = nullptr;
        break;
    case QEvent::Hide: {
        if (!watched->isWidgetType() || event->spontaneous() || !m_clicked)
            break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowHandle() != m_clicked)
            break;
        m_armed = true;
        m_closed = m_clicked;
        m_closedAt = m_clickedAt;
        m_interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        m_closingHeld = m_clickHeld;
        m_clicked = nullptr;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ClickThroughGuard::takes(const QWindow* target, const QMouseEvent& event)
{
    // The window that closed, should it open again, takes its own clicks.
    if (target == m_closed)
        return false;
    switch (event.type()) {
    case QEvent::MouseButtonRelease:
        if (m_taken & event.button()) {
            m_taken &= ~event.button();
            return true;
        }
        if (m_closingHeld) {
            m_closingHeld = event.buttons() != Qt::NoButton;
            return true;
        }
        return false;
    case QEvent::MouseMove:
        // No drag beneath with a button of the closing click down.
        return event.buttons() != Qt::NoButton && (m_closingHeld || m_taken != Qt::NoButton);
    default: {
        const qint64 since = qint64(event.timestamp()) - qint64(m_closedAt);
        if (since >= 0 && since <= m_interval) {
            m_taken |= event.button();
            return true;
        }
        // A click of its own: the guard is done.
        disarm();
        return false;
    }
    }
}

void ClickThroughGuard::disarm()
{
    m_armed = false;
    m_closed = nullptr;
    m_closingHeld = false;
    m_taken = Qt::NoButton;
}
