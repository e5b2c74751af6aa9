#pragma once

#include <QObject>

// Keeps the mouse wheel from changing a value by accident: a drop-down, spin box or slider takes
// the wheel only while it has the keyboard focus. Otherwise the wheel goes on to what holds the
// control, so a page that scrolls goes on scrolling under the pointer, and such controls take the
// focus from a click or Tab only, never from the wheel. Installed once on the application, before
// any window is shown:
//   WheelGuard::install();
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the running application; a second call changes nothing.
    static void install();
    // Whether `object` is a control whose value the wheel changes (a scroll bar's is the scrolling
    // itself, so it is not one).
    static bool guards(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
