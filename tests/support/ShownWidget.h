#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

// The shown widget of that name in any of the application's windows: the main window, its
// sheets, pop-ups and menus; none when no visible one has it.
template <class T = QWidget> T* shownWidget(const QString& name)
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
