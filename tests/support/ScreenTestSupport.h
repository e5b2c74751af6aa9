#pragma once

#include "Persistence/ModelContext.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>

// What screen tests do again and again: show a screen as the active window, let it see the
// store's changes, and find its widgets by object name.
struct ScreenTest {
    // Lets the screens see what changed, as the next turns of the event loop would.
    static void settle(ModelContext& context)
    {
        context.flushChangeNotifications();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static void show(QWidget& w)
    {
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
    }

    // Turns the mouse wheel over the middle of `widget` by `notches` (up when positive), as the
    // window system does: to the innermost widget under the pointer, which Qt may focus and which
    // may pass the wheel on to its parents.
    static void turnWheel(QWidget* widget, int notches)
    {
        QWidget* window = widget->window();
        const QPoint inWindow = widget->mapTo(window, widget->rect().center());
        QWidget* target = window->childAt(inWindow);
        if (!target)
            target = window;
        const QPoint local = target->mapFrom(window, inWindow);
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(target, &event);
        QCoreApplication::processEvents();
    }

    // Types into a field as a person would: what was there goes (all of it, for an empty text).
    static void retype(QLineEdit* field, const QString& text, bool commit = false)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        // And takes it with Return.
        if (commit)
            QTest::keyClick(field, Qt::Key_Return);
    }

    // None without the root: a guarded window that has gone finds nothing.
    template <class T> static T* find(const QWidget* root, const char* name) { return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr; }

    // A label's text, or "<none>" when there is no such label.
    static QString text(const QWidget* root, const char* name)
    {
        auto* label = find<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};

// Closes the modal dialog that a call about to be made opens (a question, a file dialog), looking
// at each turn of the event loop while it lives; `look` sees the dialog first. When none comes
// within a bounded number of turns the test fails, and whatever modal window is up is closed, so
// the call returns instead of waiting for the test's time-out. With `awaited`, only a dialog it
// accepts is the one: another modal window on the way to it (a list it is asked from) is left up.
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget*)> look = {}, std::function<bool(QWidget*)> awaited = {})
        : m_look(std::move(look)), m_awaited(std::move(awaited))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_timer.start(0);
    }
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

private:
    static constexpr int kTurns = 500;
    void turn()
    {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && (!m_awaited || m_awaited(modal))) {
            m_timer.stop();
            // A look that turns the event loop may see the dialog close and delete itself.
            const QPointer<QWidget> dialog = modal;
            if (m_look)
                m_look(dialog);
            if (dialog)
                dialog->close();
            return;
        }
        // The first look comes at the next turn; later ones give the window system time.
        m_timer.setInterval(10);
        if (++m_turns < kTurns)
            return;
        m_timer.stop();
        ADD_FAILURE() << "no dialog came within " << kTurns << " turns of the event loop";
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                w->close();
    }
    std::function<void(QWidget*)> m_look;
    std::function<bool(QWidget*)> m_awaited;
    QTimer m_timer;
    int m_turns = 0;
};
