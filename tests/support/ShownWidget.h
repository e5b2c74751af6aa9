#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

// The shown widget of that name in any of the application's windows: the main window, its
// sheets, pop-ups and menus; none when no visible one has it. Guarded: a window the test did not
// make may close and delete itself at the next turn of the event loop.
template <class T = QWidget> QPointer<T> shownWidget(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible())
            if (auto* t = qobject_cast<T*>(top))
                return t;
        for (T* w : top->findChildren<T*>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}
