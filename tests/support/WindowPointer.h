#pragma once

// A person's pointer as the window system drives it, for tests that click across windows.

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

// Each press and release goes to the window under the pointer (an open pop-up, which holds the
// pointer; else a sheet on top; else `base`'s window) and carries a time from the test's mouse
// clock, so Qt tells a double-click from two clicks as it does for a person.
class WindowPointer {
public:
    // Whatever the pointer did before is longer ago than a double-click.
    explicit WindowPointer(QWidget& base) : m_base(base) { QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1; }
    // And QTest's clicks after it are clicks of their own.
    ~WindowPointer() { QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1; }
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    // Press, release, press, release at one spot in one instant: Qt makes the second press a
    // double-click.
    void doubleClick(QPoint global)
    {
        const int at = ++QTest::lastMouseTimestamp;
        for (int i = 0; i < 2; ++i) {
            send(global, QEvent::MouseButtonPress, at);
            send(global, QEvent::MouseButtonRelease, at);
        }
    }
    // A click at once after the last event.
    void clickAtOnce(QPoint global)
    {
        const int at = ++QTest::lastMouseTimestamp;
        send(global, QEvent::MouseButtonPress, at);
        send(global, QEvent::MouseButtonRelease, at);
    }
    // A click once the double-click interval has gone by since the last event.
    void clickAfterTheInterval(QPoint global)
    {
        QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval();
        clickAtOnce(global);
    }

private:
    QWindow* windowAt(QPoint global) const
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->frameGeometry().contains(global))
            return modal->windowHandle();
        return m_base.window()->windowHandle();
    }
    void send(QPoint global, QEvent::Type type, int at)
    {
        QWindow* window = windowAt(global);
        ASSERT_NE(window, nullptr);
        const QPointF local = window->mapFromGlobal(global);
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // The pointer comes to the spot, then the button goes down or up.
        if (type == QEvent::MouseButtonPress)
            qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, at);
        qt_handleMouseEvent(window, local, global, held, Qt::LeftButton, type, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    QWidget& m_base;
};
