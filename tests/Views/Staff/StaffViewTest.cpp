/*
 * Tests drive the staff screen through its widgets as a person would, using StaffScreenFixture's
 * store and its faked confirmation presenter, then check what the list, the form and the store
 * hold. staffRows flattens the visible list into one "title / detail / badge" string per row, so a
 * test can compare the whole list with a single QStringList. Each test calls settle after input
 * that saves or changes the selection, and only then reads the store or the widgets.
 */
#include "Views/Staff/StaffScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StaffViewModel.h"
#include "Views/Staff/StaffView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using SSF = StaffScreenFixture;

// Rows are read from the list's model, not from what is painted. The badge part is added only when
// it is non-empty, as in "Esi / 12.5% commission · 0244 / Inactive" against "New Staff Member / 0%
// commission".
QStringList staffRows(const StaffView& view)
{
    QStringList out;
    auto* list = SSF::find<QListView>(&view, "staffList");
    // A hidden list returns no rows, so when an empty state replaces the list the result is empty
    // rather than the model's leftover rows.
    if (!list->isVisible())
        return out;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        const QModelIndex row = list->model()->index(i, 0);
        QString line = row.data().toString() + QStringLiteral(" / ") + row.data(RecordTableModel::DetailRole).toString();
        const QString badge = row.data(RecordTableModel::BadgeRole).toString();
        if (!badge.isEmpty())
            line += QStringLiteral(" / ") + badge;
        out << line;
    }
    return out;
}

} // namespace

// Covers a member's whole life on the screen: the two empty states, a new member with default
// values, edits to each field, search and a delete that is first refused.
TEST(StaffView, AddEditAndDeleteAStaffMember)
{
    SSF f;
    StaffView view(&f.env);
    SSF::show(view);
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noStaffState")->isVisible());
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noStaffSelectedState")->isVisible());

    // The new member is created and selected at once, so the form appears with a zero month
    // commission and without the upcoming appointments block.
    QTest::mouseClick(SSF::find<QPushButton>(&view, "newStaffMemberButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(staffRows(view), QStringList{"New Staff Member / 0% commission"});
    auto* name = SSF::find<QLineEdit>(&view, "staffNameField");
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(SSF::text(&view, "staffMonthCommission"), QStringLiteral("₵0.00"));
    EXPECT_FALSE(SSF::find<QWidget>(&view, "staffUpcomingAppointments")->isVisible());

    // The name saves at every keystroke; the rate when it is entered.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Esi"));
    f.settle();
    // No pending changes after settle shows that the typed name was already saved.
    EXPECT_FALSE(f.ctx.hasChanges());
    auto* rate = SSF::find<QLineEdit>(&view, "staffCommissionField");
    rate->selectAll();
    // "150" comes back as "100" after Return, so the rate is held to at most 100 when it is
    // entered.
    QTest::keyClicks(rate, QStringLiteral("150"));
    QTest::keyClick(rate, Qt::Key_Return);
    f.settle();
    EXPECT_EQ(rate->text(), QStringLiteral("100"));
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("12.5"));
    QTest::keyClick(rate, Qt::Key_Return);
    QTest::keyClicks(SSF::find<QLineEdit>(&view, "staffPhoneField"), QStringLiteral("0244"));
    auto* active = SSF::find<QCheckBox>(&view, "staffActiveToggle");
    // The click lands 8 px from the left edge at mid-height instead of the widget's centre.
    QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(8, active->height() / 2));
    f.settle();
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(staffRows(view), QStringList{"Esi / 12.5% commission · 0244 / Inactive"});
    // Return in Notes saves rather than starting a line.
    auto* notes = SSF::find<QPlainTextEdit>(&view, "staffNotesField");
    QTest::keyClicks(notes, QStringLiteral("Mornings"));
    // Typed notes stay unsaved until Return, unlike the name, which saves at every keystroke.
    EXPECT_TRUE(f.ctx.hasChanges());
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(view.viewModel().selected()->notes(), QStringLiteral("Mornings"));

    // A search is not trimmed; the phone is found by any part of it.
    auto* search = SSF::find<QLineEdit>(&view, "staffSearchField");
    // The trailing space is kept in the search, so "esi " matches no one and the empty state
    // shows.
    QTest::keyClicks(search, QStringLiteral("esi "));
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noStaffState")->isVisible());
    search->clear();
    // "24" matches the middle of the phone "0244".
    QTest::keyClicks(search, QStringLiteral("24"));
    EXPECT_EQ(staffRows(view).size(), 1);

    // With the presenter answering No, the confirmation text is still recorded but the member
    // count stays at 1.
    f.presenter.confirmAnswer = false;
    QTest::mouseClick(SSF::find<QPushButton>(&view, "deleteStaffButton"), Qt::LeftButton);
    EXPECT_EQ(f.presenter.confirmations.last(),
              QStringLiteral("Delete Esi? | Past sales and appointments keep their name, and commission already earned stays in the reports. To "
                             "stop someone being chosen but keep them on file, turn off Active instead. | Delete"));
    EXPECT_EQ(f.ctx.count<StaffMember>(), 1);
    f.presenter.confirmAnswer = true;
    QTest::mouseClick(SSF::find<QPushButton>(&view, "deleteStaffButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.ctx.count<StaffMember>(), 0);
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noStaffSelectedState")->isVisible());
}

// Seven bookings are made for Esi on 3 to 9 March at 10:00, and the upcoming block shows only the
// first five.
TEST(StaffView, AFailedSaveIsShownAndTheFormShowsTheStoredMember)
{
    SSF f;
    Product* cut = f.service("Haircut", 40);
    StaffMember* esi = f.member(QStringLiteral("Esi"));
    for (int day = 3; day <= 9; ++day)
        f.booking(AppointmentTestStore::march(day, 10, 0), 30, cut, esi, f.customer(QStringLiteral("Customer ") + QString::number(day)));
    StaffView view(&f.env);
    SSF::show(view);
    view.viewModel().select(esi->id());
    f.settle();
    // The next five bookings, by start.
    const auto rows = SSF::find<QWidget>(&view, "staffUpcomingAppointments")->findChildren<QWidget*>(QStringLiteral("staffUpcomingRow"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.front()->accessibleName(), QStringLiteral("3 Mar 2026, 10:00 Haircut Customer 3"));

    auto* name = SSF::find<QLineEdit>(&view, "staffNameField");
    name->setCursorPosition(name->text().size());
    // The next save fails, so the "x" keystroke's save reports an error in the label while both
    // the stored name and the field stay "Esi".
    f.ctx.failNextSaveAtStatement(1);
    QTest::keyClicks(name, QStringLiteral("x"));
    f.settle();
    EXPECT_FALSE(SSF::find<MessageLabel>(&view, "staffErrorLabel")->message().isEmpty());
    EXPECT_EQ(esi->name(), QStringLiteral("Esi"));
    EXPECT_EQ(name->text(), QStringLiteral("Esi"));
    // Once the save has failed, a click on Save and a settle leave the screen in its no-selection
    // state.
    QTest::mouseClick(SSF::find<QPushButton>(&view, "saveStaffButton"), Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noStaffSelectedState")->isVisible());
}
