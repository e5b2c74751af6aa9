#pragma once

// A person's clicks on the real window: the sidebar's sections and a list's rows.

#include "App/DravikApp.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

// A click on the sidebar's entry, as a person chooses a section.
inline void clickSidebarEntry(QMainWindow& window, const QString& title)
{
    auto* list = window.findChild<QListWidget*>(QStringLiteral("sectionList"));
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << title.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

// A click on the list's row at this place, scrolled into sight first.
inline void clickListRow(QAbstractItemView* list, int row)
{
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->model()->rowCount(), row) << "no row " << row << " in " << list->objectName().toStdString();
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// A click on the list's row whose text starts with `text`.
inline void clickListRow(QAbstractItemView* list, const QString& text)
{
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->index(i, 0).data().toString().startsWith(text))
            return clickListRow(list, i);
    FAIL() << "no row " << text.toStdString() << " in " << list->objectName().toStdString();
}

// The screen on show in the window, none before sign-in.
inline QWidget* shownScreen(DravikApp& app)
{
    auto* navigation = qobject_cast<MainNavigationView*>(app.rootView().content());
    return navigation ? navigation->currentScreen() : nullptr;
}

// The section whose screen is on show ("products"), empty without one.
inline QString shownSection(DravikApp& app)
{
    QWidget* screen = shownScreen(app);
    return screen ? screen->property("appSection").toString() : QString();
}
