/*
 * Runs the same checks against the customers, suppliers and staff directory screens, each a list
 * beside a detail form. Every screen is described as a DirectoryScreen row, and the tests loop
 * over the rows with SCOPED_TRACE naming the screen that fails. Tests add records through the
 * fixture's context, open the screen, click rows and type into the detail fields. They then
 * compare the list's selection, scroll position and current index with what was typed.
 * storedNameAndPhone reads the store file through a separate StoreReadBack, so a test can tell
 * saved values from ones held only on screen, and failNextSaveAtStatement makes one save fail so
 * error handling can be checked.
 */
#include "Views/Staff/StaffScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/Supplier.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Staff/StaffView.h"
#include "Views/Suppliers/SuppliersView.h"
#include "support/StoreReadBack.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <map>

namespace {

using DSF = StaffScreenFixture;

// One of the directory screens, as the test drives it.
struct DirectoryScreen {
    // Names the screen for SCOPED_TRACE, and is the key that storedNameAndPhone and the
    // search-field map use to tell the screens apart.
    const char* title;
    // Returns a new view that the caller owns; the tests wrap it in a unique_ptr.
    std::function<QWidget*(StaffScreenFixture&)> open;
    // Creates one named record for the screen; the supplier version saves the context itself.
    std::function<Record*(StaffScreenFixture&, const QString& name)> add;
    // This and the following members are object names of the list, the fields, the New button, the
    // empty state and the error label, looked up with find.
    const char* list;
    const char* nameField;
    const char* phoneField;
    const char* newButton;
    const char* noSelection;
    // The name the New button gives a fresh record, checked after New is clicked.
    const char* newName;
    const char* errorLabel;
};

// The three screens in a fixed order; every test builds a fresh fixture for each screen, so no
// state carries from one screen to the next.
std::vector<DirectoryScreen> directoryScreens()
{
    return {
        {"customers", [](StaffScreenFixture& f) -> QWidget* { return new CustomersView(&f.env, &f.session); },
         [](StaffScreenFixture& f, const QString& name) -> Record* { return f.customer(name); }, "customerList", "customerNameField",
         "customerPhoneField", "newCustomerButton", "noCustomerSelectedState", "New Customer", "customerErrorLabel"},
        {"suppliers", [](StaffScreenFixture& f) -> QWidget* { return new SuppliersView(&f.env); },
         [](StaffScreenFixture& f, const QString& name) -> Record* {
             // The supplier is created through the context directly, with empty contact fields,
             // and saved at once.
             auto* s = f.ctx.create<Supplier>(name, QString(), QString(), QString(), QString(), true);
             f.ctx.save();
             return s;
         },
         "supplierList", "supplierNameField", "supplierPhoneField", "newSupplierButton", "noSupplierSelectedState", "New Supplier",
         "supplierErrorLabel"},
        {"staff", [](StaffScreenFixture& f) -> QWidget* { return new StaffView(&f.env); },
         [](StaffScreenFixture& f, const QString& name) -> Record* { return f.member(name); }, "staffList", "staffNameField",
         "staffPhoneField", "newStaffMemberButton", "noStaffSelectedState", "New Staff Member", "staffErrorLabel"},
    };
}

// The name on the row the list shows selected; empty without one.
QString selectedRowName(const QListView* list)
{
    // Only the first selected index is read; rows are identified by their AccessibleTextRole text,
    // which these tests treat as the record's name.
    const QModelIndexList picked = list->selectionModel()->selectedIndexes();
    return picked.isEmpty() ? QString() : picked.front().data(Qt::AccessibleTextRole).toString();
}

QModelIndex rowNamed(const QListView* list, const QString& name)
{
    // Scans column 0 row by row and returns an invalid index when no row has the name, which tests
    // use to check that a row has gone.
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString() == name)
            return list->model()->index(row, 0);
    return {};
}

bool rowInSight(const QListView* list, const QModelIndex& row)
{
    // A row counts as in sight when the centre of its rectangle lies inside the viewport, so a row
    // cut off at the edge may count either way.
    return list->viewport()->rect().contains(list->visualRect(row).center());
}

// "name / phone" as the store file holds the record, read through a context of its own.
QString storedNameAndPhone(const DirectoryScreen& screen, const QString& path, Record* record)
{
    // A separate reader of the store file sees only what was saved, not edits still pending in the
    // screen's context.
    StoreReadBack back(path);
    // Gives "(none)" when the record is not in the store.
    const auto text = [](const auto* r) { return r ? r->name() + QStringLiteral(" / ") + r->phone() : QStringLiteral("(none)"); };
    const std::string title = screen.title;
    // The static_cast relies on the record having been made by the same screen's add.
    if (title == "customers")
        return text(back.find<Customer>(static_cast<Customer*>(record)->id()));
    if (title == "suppliers")
        return text(back.find<Supplier>(static_cast<Supplier*>(record)->id()));
    return text(back.find<StaffMember>(static_cast<StaffMember*>(record)->id()));
}

void clickRow(QListView* list, const QString& name)
{
    const QModelIndex row = rowNamed(list, name);
    // An ASSERT in a void helper returns only from the helper, and the calling test carries on.
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    // Scrolls first so that the row's visualRect is on screen and the click lands on it.
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
}

// Records "Member 00", "Member 01", … up to `count` on the screen: a list longer than it shows.
std::vector<Record*> addMembers(const DirectoryScreen& screen, StaffScreenFixture& f, int count)
{
    std::vector<Record*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(screen.add(f, QStringLiteral("Member %1").arg(i, 2, 10, QLatin1Char('0'))));
    return made;
}

// A screen shown with Member 00 to Member 39 listed.
struct FortyMembersShown {
    // Declared first, so it is built before made and view, which both use it, and destroyed after
    // the view.
    StaffScreenFixture f;
    std::vector<Record*> made;
    std::unique_ptr<QWidget> view;
    QListView* list = nullptr;

    explicit FortyMembersShown(const DirectoryScreen& screen)
        : made(addMembers(screen, f, 40)), view(screen.open(f))
    {
        DSF::show(*view);
        list = DSF::find<QListView>(view.get(), screen.list);
    }
};

} // namespace

TEST(DirectoryScreens, WhatIsTypedIsSavedWhenAnotherRecordIsClickedAndAFailureKeepsTheRecordChosen)
{
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        StaffScreenFixture f;
        // The store file's path, for reading saved values back independently.
        const QString path = f.dir.path();
        Record* ama = screen.add(f, QStringLiteral("Ama"));
        Record* kofi = screen.add(f, QStringLiteral("Kofi"));
        std::unique_ptr<QWidget> view(screen.open(f));
        DSF::show(*view);
        auto* list = DSF::find<QListView>(view.get(), screen.list);
        auto* name = DSF::find<QLineEdit>(view.get(), screen.nameField);
        auto* phone = DSF::find<QLineEdit>(view.get(), screen.phoneField);

        clickRow(list, QStringLiteral("Ama"));
        // settle runs after each action so that the screen's queued updates happen before anything
        // is checked.
        f.settle();
        ASSERT_EQ(name->text(), QStringLiteral("Ama"));
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Ama Owusu"));
        QTest::keyClicks(phone, QStringLiteral("0244 111"));
        f.settle();
        // The list row takes the new name while typing, before anything is saved.
        EXPECT_TRUE(rowNamed(list, QStringLiteral("Ama Owusu")).isValid());
        // section(" / ", 1) takes the phone part, which is still empty because nothing typed has
        // been saved.
        EXPECT_EQ(storedNameAndPhone(screen, path, ama).section(QStringLiteral(" / "), 1), QString());

        // Another record clicked: what was typed is in the store file.
        clickRow(list, QStringLiteral("Kofi"));
        f.settle();
        EXPECT_EQ(name->text(), QStringLiteral("Kofi"));
        EXPECT_EQ(storedNameAndPhone(screen, path, ama), QStringLiteral("Ama Owusu / 0244 111"));
        // The context has no pending changes after the save made on leaving.
        EXPECT_FALSE(f.ctx.hasChanges());

        // A save that fails on leaving is shown, and the record stays chosen showing what the store holds.
        QTest::keyClicks(phone, QStringLiteral("0555"));
        // Only the save made on leaving the second record fails.
        f.ctx.failNextSaveAtStatement(1);
        clickRow(list, QStringLiteral("Ama Owusu"));
        f.settle();
        auto* error = DSF::find<MessageLabel>(view.get(), screen.errorLabel);
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(error->message().isEmpty());
        // The failed save keeps the second record selected, with its fields reloaded from the
        // store, so the digits just typed into its phone field are gone.
        EXPECT_EQ(selectedRowName(list), QStringLiteral("Kofi"));
        EXPECT_EQ(name->text(), QStringLiteral("Kofi"));
        EXPECT_EQ(phone->text(), QString());
        EXPECT_EQ(storedNameAndPhone(screen, path, kofi), QStringLiteral("Kofi / "));
        // Clicked again, it goes.
        clickRow(list, QStringLiteral("Ama Owusu"));
        f.settle();
        // Only one save was set to fail, so the second click leaves the record.
        EXPECT_EQ(name->text(), QStringLiteral("Ama Owusu"));
        EXPECT_EQ(selectedRowName(list), QStringLiteral("Ama Owusu"));
    }
}

TEST(DirectoryScreens, SavingKeepsTheRecordSelectedAndTheListWhereItWas)
{
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        FortyMembersShown shown(screen);
        auto& [f, made, view, list] = shown;
        ASSERT_NE(list, nullptr);
        QScrollBar* scroll = list->verticalScrollBar();
        // The list must be scrollable, or the scroll checks below prove nothing.
        ASSERT_GT(scroll->maximum(), 0);

        // Scrolled halfway down, a person picks the row in the middle of the list.
        scroll->setValue(scroll->maximum() / 2);
        const int scrolled = scroll->value();
        // Takes the row at mid-height of the viewport, 20 pixels in from the left edge, after
        // scrolling.
        const QModelIndex middle = list->indexAt(QPoint(20, list->viewport()->height() / 2));
        ASSERT_TRUE(middle.isValid());
        const QString picked = middle.data(Qt::AccessibleTextRole).toString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(middle).center());
        f.settle();
        ASSERT_EQ(selectedRowName(list), picked);
        ASSERT_EQ(DSF::find<QLineEdit>(view.get(), screen.nameField)->text(), picked);

        // The phone, saved with Return.
        auto* phone = DSF::find<QLineEdit>(view.get(), screen.phoneField);
        QTest::keyClicks(phone, QStringLiteral("0244 555"));
        // Return in the phone field saves without leaving the record.
        QTest::keyClick(phone, Qt::Key_Return);
        f.settle();
        EXPECT_FALSE(f.ctx.hasChanges());
        EXPECT_EQ(selectedRowName(list), picked);
        EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), picked);
        // The save must not re-scroll the list or drop the selection: selection, current index and
        // scroll value all stay.
        EXPECT_EQ(scroll->value(), scrolled);
        EXPECT_EQ(DSF::find<QLineEdit>(view.get(), screen.nameField)->text(), picked);
        EXPECT_EQ(phone->text(), QStringLiteral("0244 555"));
        // DetailRole is the row's secondary text, and after the save it carries the new phone.
        EXPECT_TRUE(rowNamed(list, picked).data(RecordTableModel::DetailRole).toString().contains(QStringLiteral("0244 555")));

        // Scrolled on past it while its detail stays open, the list stays there through the
        // next save.
        scroll->setValue(scroll->maximum());
        // ASSERT confirms that the picked row really is out of sight before the second save.
        ASSERT_FALSE(rowInSight(list, rowNamed(list, picked)));
        QTest::keyClicks(phone, QStringLiteral("6"));
        QTest::keyClick(phone, Qt::Key_Return);
        f.settle();
        EXPECT_FALSE(f.ctx.hasChanges());
        // The save does not scroll back to the selected row.
        EXPECT_EQ(scroll->value(), scroll->maximum());
        EXPECT_EQ(selectedRowName(list), picked);
        EXPECT_EQ(phone->text(), QStringLiteral("0244 5556"));
    }
}

TEST(DirectoryScreens, ANewRecordIsSelectedAndOneDeletedElsewhereLeavesNoSelection)
{
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        FortyMembersShown shown(screen);
        auto& [f, made, view, list] = shown;

        // New: the new record's row is chosen, in sight, and its detail shown.
        QTest::mouseClick(DSF::find<QPushButton>(view.get(), screen.newButton), Qt::LeftButton);
        f.settle();
        // The new record gets the screen's default name, and its row becomes the selection.
        EXPECT_EQ(selectedRowName(list), QString::fromUtf8(screen.newName));
        EXPECT_TRUE(rowInSight(list, list->currentIndex()));
        EXPECT_EQ(DSF::find<QLineEdit>(view.get(), screen.nameField)->text(), QString::fromUtf8(screen.newName));

        // Another screen deletes the record shown: no other takes its place.
        clickRow(list, QStringLiteral("Member 07"));
        f.settle();
        ASSERT_EQ(selectedRowName(list), QStringLiteral("Member 07"));
        // Removes Member 07 directly through the context and saves, as another screen would, so
        // the view sees the deletion from outside.
        f.ctx.remove(made[7]);
        f.ctx.save();
        f.settle();
        EXPECT_FALSE(rowNamed(list, QStringLiteral("Member 07")).isValid());
        // Nothing is selected afterwards and there is no current index, so no neighbouring row
        // takes the deleted one's place.
        EXPECT_EQ(selectedRowName(list), QString());
        EXPECT_FALSE(list->currentIndex().isValid());
        EXPECT_TRUE(DSF::find<EmptyStateView>(view.get(), screen.noSelection)->isVisible());
        // The one chosen next is the one a person picks.
        clickRow(list, QStringLiteral("Member 08"));
        f.settle();
        EXPECT_EQ(DSF::find<QLineEdit>(view.get(), screen.nameField)->text(), QStringLiteral("Member 08"));
    }
}

TEST(DirectoryScreens, AFailedNewIsShownWhileNoRecordIsSelected)
{
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        StaffScreenFixture f;
        // One record, so the list is not empty while the failing New is tried.
        screen.add(f, QStringLiteral("Member 01"));
        std::unique_ptr<QWidget> view(screen.open(f));
        DSF::show(*view);
        auto* error = DSF::find<MessageLabel>(view.get(), screen.errorLabel);
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->isVisible());

        // The save made by New fails; no record ends up selected, and the error shows beside the
        // empty state.
        f.ctx.failNextSaveAtStatement(1);
        QTest::mouseClick(DSF::find<QPushButton>(view.get(), screen.newButton), Qt::LeftButton);
        f.settle();
        EXPECT_TRUE(DSF::find<EmptyStateView>(view.get(), screen.noSelection)->isVisible());
        EXPECT_FALSE(error->message().isEmpty());
        EXPECT_TRUE(error->isVisible());

        // The next New that works takes the message away.
        QTest::mouseClick(DSF::find<QPushButton>(view.get(), screen.newButton), Qt::LeftButton);
        f.settle();
        EXPECT_EQ(DSF::find<QLineEdit>(view.get(), screen.nameField)->text(), QString::fromUtf8(screen.newName));
        EXPECT_FALSE(error->isVisible());
    }
}

TEST(DirectoryScreens, TheSearchFieldIsNeverNarrowerThanItsHint)
{
    // Maps each screen title to the object name of its search field; at() throws if a title is
    // missing.
    const std::map<std::string, const char*> searchFields{
        {"customers", "customerSearchField"}, {"suppliers", "supplierSearchField"}, {"staff", "staffSearchField"}};
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        StaffScreenFixture f;
        std::unique_ptr<QWidget> view(screen.open(f));
        // A fixed size of 500 by 600, so the width check is made at a known size.
        view->resize(500, 600);
        DSF::show(*view);
        auto* search = DSF::find<QLineEdit>(view.get(), searchFields.at(screen.title));
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(search->isClearButtonEnabled());
        // Both the minimum width and the laid-out width must exceed the placeholder's width in
        // pixels, so the hint is never clipped.
        EXPECT_GT(search->minimumWidth(), search->fontMetrics().horizontalAdvance(search->placeholderText()));
        EXPECT_GT(search->width(), search->fontMetrics().horizontalAdvance(search->placeholderText()));
    }
}

TEST(DirectoryScreens, ARenamedRecordStaysChosenAndInSightWhereverItsNameSortsIt)
{
    for (const DirectoryScreen& screen : directoryScreens()) {
        SCOPED_TRACE(screen.title);
        FortyMembersShown shown(screen);
        auto& [f, made, view, list] = shown;
        clickRow(list, QStringLiteral("Member 03"));
        f.settle();
        ASSERT_EQ(selectedRowName(list), QStringLiteral("Member 03"));

        // Renamed to sort last, then first.
        auto* name = DSF::find<QLineEdit>(view.get(), screen.nameField);
        // Zed sorts after every Member row and Abe before them all, so the row moves to the end
        // and then to the start.
        for (const QString& renamed : {QStringLiteral("Zed"), QStringLiteral("Abe")}) {
            SCOPED_TRACE(renamed.toStdString());
            name->setFocus();
            // selectAll makes the new name replace the old one instead of extending it.
            name->selectAll();
            QTest::keyClicks(name, renamed);
            QTest::keyClick(name, Qt::Key_Return);
            f.settle();
            // An extra pass of events lets the scroll to the moved row finish before its rectangle
            // is read.
            QCoreApplication::processEvents();
            EXPECT_EQ(selectedRowName(list), renamed);
            EXPECT_EQ(list->currentIndex().data(Qt::AccessibleTextRole).toString(), renamed);
            // Stricter than rowInSight, because the whole row rectangle must lie within the
            // viewport.
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
            // Return saves the rename without taking focus away from the name field.
            EXPECT_EQ(QApplication::focusWidget(), name);
        }
    }
}
