#pragma once

#include <QObject>
#include <QPointer>

class QMouseEvent;
class QWindow;

// A click that closes a window (a pop-up, a drop-down's list, a menu, a popover, a sheet) ends
// there: the rest of that click, and a second click of a double-click that follows within the
// double-click interval, reach nothing the window uncovers, so a double-click on a choice makes the
// choice and changes nothing else (no "+" beneath the customer picker, no field taking the
// keyboard). A click after the interval goes through as usual. Time is the events' own timestamps,
// as the window system decides a double-click. Installed once on the application, before any
// window is shown:
//   ClickThroughGuard::install();
class ClickThroughGuard : public QObject {
    Q_OBJECT
public:
    // Watches every window of the running application; a second call changes nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    // Whether this pointer event, bound for `target`, belongs to the click that closed a window.
    bool takes(const QWindow* target, const QMouseEvent& event);
    void disarm();

    // The window the last press or release went to, when, and whether a button stayed down; none
    // once a key was pressed since.
    QPointer<QWindow> m_clicked;
    quint64 m_clickedAt = 0;
    bool m_clickHeld = false;

    // After a window closed on a click: that window and the click's time.
    bool m_armed = false;
    QPointer<QWindow> m_closed;
    quint64 m_closedAt = 0;
    int m_interval = 0;
    // The closing click's button is still down; presses taken whose releases are still to come.
    bool m_closingHeld = false;
    Qt::MouseButtons m_taken;
};
