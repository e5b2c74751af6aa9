#pragma once

#include "Persistence/ModelContext.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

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

    template <class T> static T* find(const QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }

    // A label's text, or "<none>" when there is no such label.
    static QString text(const QWidget* root, const char* name)
    {
        auto* label = find<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<none>");
    }
};
