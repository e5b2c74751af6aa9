/*
 * Tests the appointments screens as a person uses them. Some tests go through MainNavigationView;
 * others build AppointmentsView directly. Small helpers read the book's list as one text line per
 * row and click widgets by object name, the way a user would. The tests book an appointment and
 * ring it up into the till's cart, then take payment and see the booking completed with its
 * commission on the staff screen. They also cover clashes, cancel and delete, day paging, the
 * staff filter and scroll position. Each test runs against a freshly registered set of section
 * screens, and f.settle() is called after each action before anything is checked.
 */
#include "Views/Staff/StaffScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/StatusBadge.h"
#include "Models/Sale.h"
#include "Services/POSActionBus.h"
#include "ViewModels/AppointmentBookViewModel.h"
#include "ViewModels/POSViewModel.h"
#include "Views/Appointments/AppointmentEditorView.h"
#include "Views/Appointments/AppointmentsView.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/SectionScreens.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using SSF = StaffScreenFixture;

// What a person reads in the book's list: times, service, second line, warning and badge.
QStringList bookListRows(const QWidget* view)
{
    // Returns no rows while the list is hidden, so an empty-state screen reads as an empty list.
    QStringList out;
    auto* list = SSF::find<QListView>(view, "appointmentList");
    if (!list->isVisible())
        return out;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        // Each row is an index widget, and its parts are read from labels found by object name
        // inside it.
        QWidget* row = list->indexWidget(list->model()->index(i, 0));
        QString line = SSF::text(row, "appointmentRowTimes") + QStringLiteral(" ") + SSF::text(row, "appointmentRowService") + QStringLiteral(" / ")
            + SSF::text(row, "appointmentRowDetail");
        // The clash label exists only on rows that overlap another booking, so its text is
        // appended only when it is found.
        if (SSF::find<QLabel>(row, "appointmentRowClashText"))
            line += QStringLiteral(" / ") + SSF::text(row, "appointmentRowClashText");
        line += QStringLiteral(" [") + SSF::find<StatusBadge>(row, "appointmentRowBadge")->text() + QStringLiteral("]");
        out << line;
    }
    return out;
}

// A missing or hidden button fails the test, and the click is then skipped.
void clickButton(const QWidget* root, const char* name)
{
    auto* button = SSF::find<QPushButton>(root, name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The row is scrolled into view first, because visualRect of an off-screen row lies outside the
// viewport and a click there would miss it.
void selectBookRow(const QWidget* view, int row)
{
    auto* list = SSF::find<QListView>(view, "appointmentList");
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    // Clicking at the row's centre in the viewport lets the view's own selection handling run.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

} // namespace

// Outside the anonymous namespace: a test's base must not have internal linkage.
struct AppointmentScreens : ::testing::Test {
    // The screen registry is cleared and filled again for each test, and cleared on teardown, so
    // registrations never carry from one test to the next.
    void SetUp() override
    {
        SectionScreens::clear();
        registerBuiltSections();
    }
    void TearDown() override { SectionScreens::clear(); }

    StaffScreenFixture f;
    POSActionBus bus;
};

TEST_F(AppointmentScreens, BookRingUpSellAndSeeTheBookingCompletedWithItsCommission)
{
    f.service("Haircut", 40);
    // The 0.1 given for Esi matches the commission checked at the end: ₵40.00 × 0.1 = ₵4.00.
    StaffMember* esi = f.member(QStringLiteral("Esi"), 0.1);
    f.customer("Kofi");
    MainNavigationView nav(f.env, f.session, bus);
    SSF::show(nav);
    nav.select(AppSection::appointments);
    // Guarded: the navigation may make a section's screen again, and an editor goes with its booking.
    QPointer<AppointmentsView> book = qobject_cast<AppointmentsView*>(nav.currentScreen());
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->objectName(), QStringLiteral("appointmentsView"));
    EXPECT_EQ(SSF::text(book, "bookDayTitle"), QStringLiteral("Monday, 2 March"));
    EXPECT_TRUE(SSF::find<EmptyStateView>(book, "noAppointmentsState")->isVisible());
    EXPECT_TRUE(SSF::find<EmptyStateView>(book, "noAppointmentSelectedState")->isVisible());

    // Book it in the New Appointment sheet.
    clickButton(book, "newAppointmentButton");
    const QPointer<QDialog> sheet = book->newAppointmentSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(SSF::text(sheet, "appointmentTitle"), QStringLiteral("New Appointment"));
    SSF::choose(SSF::find<QComboBox>(sheet, "appointmentServicePicker"), QStringLiteral("Haircut — ₵40.00"));
    SSF::choose(SSF::find<QComboBox>(sheet, "appointmentStaffPicker"), QStringLiteral("Esi"));
    SSF::choose(SSF::find<QComboBox>(sheet, "appointmentCustomerPicker"), QStringLiteral("Kofi"));
    EXPECT_FALSE(SSF::find<QLineEdit>(sheet, "walkInNameField")->isVisible());
    EXPECT_EQ(SSF::find<QPushButton>(sheet, "saveAppointmentButton")->text(), QStringLiteral("Book Appointment"));
    // Saving closes the sheet; after settling, newAppointmentSheet() returns null and the list
    // holds the one new booking.
    clickButton(sheet, "saveAppointmentButton");
    f.settle();
    ASSERT_NE(book, nullptr) << "the book is still on show";
    EXPECT_EQ(book->newAppointmentSheet(), nullptr);
    EXPECT_EQ(bookListRows(book), QStringList{"09:30–10:00 Haircut / Kofi · with Esi [Booked]"});

    // Open it; Ring Up waits while the form holds unsaved changes.
    selectBookRow(book, 0);
    f.settle();
    ASSERT_NE(book, nullptr) << "the book is still on show";
    QPointer<QWidget> editor = book->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(SSF::text(editor, "appointmentTitle"), QStringLiteral("Haircut"));
    auto* ringUp = SSF::find<QPushButton>(editor, "ringUpAppointmentButton");
    EXPECT_TRUE(ringUp->isEnabled());
    auto* notes = SSF::find<QPlainTextEdit>(editor, "appointmentNotesField");
    // Typing a character marks the form changed and disables Ring Up. Deleting it enables Ring Up
    // again, so the check compares content rather than counting edits.
    QTest::keyClicks(notes, QStringLiteral("x"));
    EXPECT_FALSE(ringUp->isEnabled());
    QTest::keyClick(notes, Qt::Key_Backspace);
    EXPECT_TRUE(ringUp->isEnabled());

    // Ring Up puts the booking into the navigation's cart and shows the till.
    QTest::mouseClick(ringUp, Qt::LeftButton);
    f.settle();
    EXPECT_EQ(nav.selection(), AppSection::pos);
    // Ring Up filled the navigation's own POS view model, which holds the service line, the staff
    // name and the customer.
    POSViewModel& pos = nav.posViewModel();
    ASSERT_EQ(pos.cart().lines.size(), 1u);
    EXPECT_EQ(pos.cart().lines[0].product->name(), QStringLiteral("Haircut"));
    EXPECT_EQ(pos.cart().lines[0].staffName, QStringLiteral("Esi"));
    ASSERT_NE(pos.cart().customer(), nullptr);
    EXPECT_EQ(pos.cart().customer()->name(), QStringLiteral("Kofi"));
    EXPECT_FALSE(pos.errorMessage().has_value());

    // The cashier takes the payment; the book then shows the booking completed with the sale.
    Sale* sale = pos.checkout({AppointmentTestStore::cash(40, 40)}, f.env);
    ASSERT_NE(sale, nullptr);
    f.settle();
    nav.select(AppSection::appointments);
    // The screen is fetched again, because selecting the section may have built a new one.
    book = qobject_cast<AppointmentsView*>(nav.currentScreen());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(bookListRows(book), QStringList{"09:30–10:00 Haircut / Kofi · with Esi [Completed]"});
    selectBookRow(book, 0);
    f.settle();
    ASSERT_NE(book, nullptr) << "the book is still on show";
    editor = book->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(SSF::text(editor, "appointmentStatusLine"), QStringLiteral("Completed · ") + sale->invoiceNumber());
    // A completed booking no longer offers Ring Up or Delete.
    EXPECT_FALSE(SSF::find<QPushButton>(editor, "ringUpAppointmentButton")->isVisible());
    EXPECT_FALSE(SSF::find<QPushButton>(editor, "deleteAppointmentButton")->isVisible());

    // The staff screen shows what Esi earned this month.
    f.session.setCurrentUser(f.admin);
    nav.select(AppSection::staff);
    const QPointer<QWidget> staff = nav.currentScreen();
    ASSERT_NE(staff, nullptr);
    ASSERT_EQ(staff->objectName(), QStringLiteral("staffView"));
    auto* list = SSF::find<QListView>(staff, "staffList");
    ASSERT_EQ(list->model()->rowCount(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    f.settle();
    ASSERT_NE(staff, nullptr) << "the staff screen is still on show";
    EXPECT_EQ(SSF::text(staff, "staffMonthServices"), QStringLiteral("1"));
    EXPECT_EQ(SSF::text(staff, "staffMonthRevenue"), QStringLiteral("₵40.00"));
    EXPECT_EQ(SSF::text(staff, "staffMonthCommission"), QStringLiteral("₵4.00"));
    EXPECT_FALSE(SSF::find<QWidget>(staff, "staffUpcomingAppointments")->isVisible());
    EXPECT_EQ(esi->name(), QStringLiteral("Esi"));
}

TEST_F(AppointmentScreens, RingingUpWhileASaleIsInProgressShowsTheTillsMessageAndKeepsTheCart)
{
    Product* cut = f.service("Haircut", 40);
    f.booking(AppointmentTestStore::march(2, 11, 0), 30, cut);
    MainNavigationView nav(f.env, f.session, bus);
    SSF::show(nav);
    POSViewModel& pos = nav.posViewModel();
    pos.addToCart(f.product("Shampoo", 10));
    const Cart inProgress = pos.cart();
    nav.select(AppSection::appointments);
    const QPointer<AppointmentsView> book = qobject_cast<AppointmentsView*>(nav.currentScreen());
    ASSERT_NE(book, nullptr);
    selectBookRow(book, 0);
    f.settle();
    ASSERT_NE(book, nullptr) << "the book is still on show";
    clickButton(book->editor(), "ringUpAppointmentButton");
    f.settle();
    EXPECT_EQ(nav.selection(), AppSection::pos);
    // The workspace shows the message in its "Heads up" alert, and OK clears it.
    EXPECT_EQ(f.presenter.messages,
              QStringList{QStringLiteral("Heads up: Finish or hold the sale in progress first, then Ring Up the appointment.")});
    EXPECT_FALSE(pos.errorMessage().has_value());
    EXPECT_EQ(pos.cart(), inProgress);
}

TEST_F(AppointmentScreens, TheDayBookClashesStatusActionsAndDelete)
{
    Product* cut = f.service("Haircut", 40);
    StaffMember* esi = f.member(QStringLiteral("Esi"));
    // The two bookings for Esi, 10:00–10:30 and 10:15–10:45, overlap by fifteen minutes, so both
    // rows carry the clash line. The third booking is on the next day and has no staff.
    f.booking(AppointmentTestStore::march(2, 10, 0), 30, cut, esi);
    Appointment* second = f.booking(AppointmentTestStore::march(2, 10, 15), 30, cut, esi);
    f.booking(AppointmentTestStore::march(3, 10, 0), 30, cut);
    AppointmentsView view(&f.env, [](Appointment&) {});
    SSF::show(view);
    EXPECT_EQ(bookListRows(&view), (QStringList{"10:00–10:30 Haircut / Walk-in · with Esi / Overlaps another booking for Esi [Booked]",
                                                "10:15–10:45 Haircut / Walk-in · with Esi / Overlaps another booking for Esi [Booked]"}));

    // Cancelling the second booking ends the overlap for the first.
    selectBookRow(&view, 1);
    f.settle();
    clickButton(view.editor(), "cancelAppointmentButton");
    f.settle();
    EXPECT_EQ(second->statusRaw(), QStringLiteral("cancelled"));
    // After the cancel, the first row loses its clash while the cancelled row still shows its own.
    // A cancelled booking is thus left out when the others are checked for overlaps.
    EXPECT_EQ(bookListRows(&view), (QStringList{"10:00–10:30 Haircut / Walk-in · with Esi [Booked]",
                                                "10:15–10:45 Haircut / Walk-in · with Esi / Overlaps another booking for Esi [Cancelled]"}));
    EXPECT_EQ(SSF::text(view.editor(), "appointmentStatusLine"), QStringLiteral("Cancelled"));
    EXPECT_TRUE(SSF::find<QPushButton>(view.editor(), "bookAgainButton")->isVisible());

    // A failed delete is shown in the editor and the booking stays.
    f.ctx.failNextSaveAtStatement(1);
    clickButton(view.editor(), "deleteAppointmentButton");
    f.settle();
    // The presenter records each confirmation as its title, text and button joined by " | ".
    EXPECT_EQ(f.presenter.confirmations.last(),
              QStringLiteral("Delete this appointment? | It's removed from the book. To keep a record, use Cancel Appointment instead. | Delete"));
    EXPECT_FALSE(SSF::find<MessageLabel>(view.editor(), "appointmentErrorLabel")->message().isEmpty());
    EXPECT_EQ(bookListRows(&view).size(), 2);
    clickButton(view.editor(), "deleteAppointmentButton");
    f.settle();
    EXPECT_EQ(bookListRows(&view), QStringList{"10:00–10:30 Haircut / Walk-in · with Esi [Booked]"});
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noAppointmentSelectedState")->isVisible());

    // The next day has its own bookings; moving there empties the right pane.
    selectBookRow(&view, 0);
    f.settle();
    // Moving to the next day clears the right pane even though a row was selected.
    clickButton(&view, "nextDayButton");
    f.settle();
    EXPECT_EQ(SSF::text(&view, "bookDayTitle"), QStringLiteral("Tuesday, 3 March"));
    EXPECT_EQ(bookListRows(&view), QStringList{"10:00–10:30 Haircut / Walk-in [Booked]"});
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noAppointmentSelectedState")->isVisible());
    // The Esi filter hides Tuesday's unassigned booking, leaving the empty state.
    SSF::choose(SSF::find<QComboBox>(&view, "bookStaffFilter"), QStringLiteral("Esi"));
    f.settle();
    EXPECT_TRUE(SSF::find<EmptyStateView>(&view, "noAppointmentsState")->isVisible());

    // Return in the sheet books once, at 09:00 of the day shown.
    clickButton(&view, "newAppointmentButton");
    const QPointer<QDialog> sheet = view.newAppointmentSheet();
    ASSERT_NE(sheet, nullptr);
    SSF::choose(SSF::find<QComboBox>(sheet, "appointmentServicePicker"), QStringLiteral("Haircut — ₵40.00"));
    auto* name = SSF::find<QLineEdit>(sheet, "walkInNameField");
    QTest::keyClicks(name, QStringLiteral("Ama"));
    // Return in the walk-in name field submits the sheet. The fetch by customer name then proves
    // exactly one booking was made.
    QTest::keyClick(name, Qt::Key_Return);
    f.settle();
    EXPECT_EQ(view.newAppointmentSheet(), nullptr);
    const auto tuesday = f.ctx.fetch<Appointment>(FetchDescriptor<Appointment>{}.where(QStringLiteral("customerName"), QStringLiteral("Ama")));
    ASSERT_EQ(tuesday.size(), 1u);
    EXPECT_EQ(tuesday[0]->start(), AppointmentTestStore::march(3, 9, 0));
}

TEST_F(AppointmentScreens, MarkingABookingANoShowKeepsItSelectedAndTheBookWhereItWas)
{
    Product* cut = f.service("Haircut", 40);
    // Twenty half-hour bookings from 08:00. Row 12 starts at hour 8 + 12 / 2 = 14, minute (12 % 2)
    // × 30 = 0, which gives the 14:00–14:30 checked below.
    for (int i = 0; i < 20; ++i)
        f.booking(AppointmentTestStore::march(2, 8 + i / 2, (i % 2) * 30), 30, cut);
    AppointmentsView view(&f.env, [](Appointment&) {});
    // A fixed 500-pixel height leaves the twenty rows taller than the list, so it can scroll and
    // the scrolled value is above zero.
    view.resize(900, 500);
    SSF::show(view);
    auto* list = SSF::find<QListView>(&view, "appointmentList");
    ASSERT_EQ(list->model()->rowCount(), 20);
    selectBookRow(&view, 12);
    f.settle();
    ASSERT_NE(view.editor(), nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // The status is saved at once and the editor stays open on the booking.
    clickButton(view.editor(), "noShowButton");
    f.settle();

    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 12);
    EXPECT_EQ(SSF::text(list->indexWidget(selected.front()), "appointmentRowTimes"), QStringLiteral("14:00–14:30"));
    EXPECT_EQ(SSF::find<StatusBadge>(list->indexWidget(selected.front()), "appointmentRowBadge")->text(), QStringLiteral("No-Show"));
    // The scroll position set before the status change survives the save, as do the selection and
    // the open editor.
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(SSF::text(view.editor(), "appointmentStatusLine"), QStringLiteral("No-Show"));
}
