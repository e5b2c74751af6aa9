#pragma once

// The cashier's workspace in a window with the application's own menus, over a till whose
// outside effects are fakes: the base of the tests that drive the till as a cashier does.

#include "App/AppCommands.h"
#include "App/ShellHarness.h"
#include "Views/POS/POSWorkspaceView.h"
#include "support/TillFakes.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <memory>
#include <string>

struct TillWindow : ::testing::Test, TillFakes {
    QMainWindow window;
    std::unique_ptr<AppCommands> commands;
    POSWorkspaceView* workspace = nullptr;

    // Shows the workspace once the test's store is filled.
    void open()
    {
        s.ctx.save();
        commands = std::make_unique<AppCommands>(*window.menuBar(), s.env, s.session, bus);
        workspace = new POSWorkspaceView(s.env, s.session, bus, vm);
        workspace->setKeyClock(keysByHand());
        window.setCentralWidget(workspace);
        showActive(window);
        window.resize(1280, 800);
        settle();
    }
    void TearDown() override
    {
        window.setCentralWidget(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The keys go where the keyboard is, as a person's would.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        pressOnFocus(key, mods);
        settle();
    }

    // For tests that time their keys: what the till's key clock reads once they give it
    // `[this] { return now; }`.
    qint64 now = 1'000'000;
    // Where the keys go: the pop-up, else the control with the keyboard, else the active window.
    static QWidget* keyboard()
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    }
    // Each key `gap` ms after the one before, then Return as long after the last.
    void keys(const QString& text, qint64 gap, bool thenReturn)
    {
        for (const QChar c : text) {
            now += gap;
            QTest::keyClicks(keyboard(), QString(c));
        }
        if (thenReturn) {
            now += gap;
            QTest::keyClick(keyboard(), Qt::Key_Return);
        }
        settle();
    }
    // A scanner: 8 ms apart. A person: 150 ms apart. Either after a pause.
    void scan(const QString& code)
    {
        now += 1000;
        keys(code, 8, true);
    }
    void typeByHand(const QString& text, bool thenReturn = false)
    {
        now += 1000;
        keys(text, 150, thenReturn);
    }
};

// A table's case named for the test's name: the letters and digits of what it says.
inline std::string tillCaseName(const char* readable)
{
    std::string out;
    for (const QChar c : QString::fromUtf8(readable))
        if (c.isLetterOrNumber())
            out += char(c.toLatin1());
    return out;
}
