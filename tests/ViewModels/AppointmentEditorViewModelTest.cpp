/*
 * Tests the appointment editor view model, which creates or edits one booking, offers service,
 * staff and customer choices, warns of clashes and changes status. EditorFixture builds an editor
 * on the shared test store, whose clock stands at 2 March 2026, 09:30. It records the onDone and
 * onRingUp callbacks, so tests can tell when the editor finished or asked for a sale. Saves,
 * status changes and deletes write to the store at once. A save made to fail through
 * failNextSaveAtStatement must leave the store, and other screens' pending edits, as they were.
 * The static rules for the default start and the length labels are tested without a store.
 */
#include "ViewModels/AppointmentEditorViewModel.h"

#include "Utilities/Clock.h"
#include "ViewModels/AppointmentTestStore.h"

#include <gtest/gtest.h>

namespace {
using AS = AppointmentTestStore;
} // namespace

// Outside the anonymous namespace: a test's base must not have internal linkage.
struct EditorFixture : ::testing::Test {
    AppointmentTestStore s;
    int doneCount = 0;
    std::vector<Appointment*> rungUp;

    // day defaults to the clock's current time. It is the day a new booking opens on.
    std::unique_ptr<AppointmentEditorViewModel> editor(Appointment* a, const QDateTime& day = Clock::now())
    {
        auto vm = std::make_unique<AppointmentEditorViewModel>(&s.env, a, day);
        vm->setOnDone([this] { ++doneCount; });
        vm->setOnRingUp([this](Appointment& booked) { rungUp.push_back(&booked); });
        return vm;
    }

    // Turns a choice list into its titles so a picker can be checked in one comparison.
    static QStringList titles(const std::vector<AppointmentEditorViewModel::Choice>& choices)
    {
        QStringList out;
        for (const auto& c : choices)
            out << c.title;
        return out;
    }
};

TEST(AppointmentEditorRules, ANewBookingStartsOnTheNextHalfHour)
{
    // Today at 08:00. Its time is not used when its date is the same as now's.
    const QDateTime today(QDate(2026, 3, 2), QTime(8, 0), Qt::LocalTime);
    struct Case {
        QDateTime now;
        QDateTime defaultDay;
        QDateTime expected;
    };
    const auto at = [](int day, int h, int m, int sec = 0) { return AS::march(day, h, m, sec); };
    // On the same day, now is rounded up to the next half hour, ignoring seconds: 10:07:37 gives
    // 10:30, 10:30:15 stays at 10:30, 10:45 gives 11:00, and 23:40 gives midnight of 3 March. A
    // default day other than today, past or future, starts at 09:00 on that day.
    for (const Case& c : {Case{at(2, 10, 7, 37), today, at(2, 10, 30)}, Case{at(2, 10, 30, 15), today, at(2, 10, 30)},
                          Case{at(2, 10, 45), today, at(2, 11, 0)}, Case{at(2, 23, 40), today, at(3, 0, 0)},
                          Case{at(2, 16, 12), at(5, 18, 0), at(5, 9, 0)}, Case{at(2, 16, 12), at(1, 7, 0), at(1, 9, 0)}})
        EXPECT_EQ(AppointmentEditorViewModel::newStart(c.defaultDay, c.now), c.expected) << c.now.toString().toStdString();
}

TEST(AppointmentEditorRules, LengthLabels)
{
    QStringList labels;
    // Whole hours read as hr and leftover minutes as min, so the ninety-minute choice is labelled
    // 1 hr 30 min.
    for (qint64 m : AppointmentEditorViewModel::lengthChoices())
        labels << AppointmentEditorViewModel::lengthLabel(m);
    EXPECT_EQ(labels, (QStringList{"15 min", "30 min", "45 min", "1 hr", "1 hr 30 min", "2 hr", "3 hr"}));
}

TEST_F(EditorFixture, BookingAWalkInNeedsAServiceAndAFailureIsClearedByTheNextSuccess)
{
    Product* cut = s.service("Haircut", 40);
    Product* oldService = s.service("Old Style", 10);
    oldService->setIsActive(false);
    s.product("Shampoo", 5);
    s.ctx.save();
    // A new booking opens at 09:30, the clock's own half hour. The inactive service and the
    // non-service product are left out, and Choose… comes first.
    auto vm = editor(nullptr);
    EXPECT_EQ(vm->title(), QStringLiteral("New Appointment"));
    EXPECT_EQ(vm->saveTitle(), QStringLiteral("Book Appointment"));
    EXPECT_EQ(vm->start(), AS::march(2, 9, 30));
    EXPECT_EQ(titles(vm->serviceChoices()), (QStringList{"Choose…", "Haircut — ₵40.00"}));
    EXPECT_TRUE(vm->showsCancel());
    EXPECT_FALSE(vm->showsRingUp());

    vm->setWalkInName(QStringLiteral("  Ama\t"));
    vm->setWalkInPhone(QStringLiteral(" 0244 "));
    vm->setNotes(QStringLiteral(" fringe \n"));
    // Without a service, the save fails: nothing is written and onDone is not called.
    EXPECT_FALSE(vm->save());
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("Choose the service being booked."));
    EXPECT_EQ(s.ctx.count<Appointment>(), 0);
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_EQ(doneCount, 0);

    vm->setServiceID(cut->id());
    EXPECT_TRUE(vm->save());
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    EXPECT_EQ(doneCount, 1);
    Appointment* stored = s.ctx.first<Appointment>();
    ASSERT_NE(stored, nullptr);
    // The walk-in name and phone are trimmed and the notes kept exactly as typed. Staff is left
    // empty, and the length is the 30-minute default.
    EXPECT_EQ(stored->customerName(), QStringLiteral("Ama"));
    EXPECT_EQ(stored->customerPhone(), QStringLiteral("0244"));
    EXPECT_EQ(stored->notes(), QStringLiteral(" fringe \n"));
    EXPECT_EQ(stored->serviceName(), QStringLiteral("Haircut"));
    EXPECT_FALSE(stored->staffID().has_value());
    EXPECT_EQ(stored->start(), AS::march(2, 9, 30));
    EXPECT_EQ(stored->durationMinutes(), 30);
}

TEST_F(EditorFixture, TheClashWarningFollowsTheForm)
{
    Product* cut = s.service("Haircut", 40);
    StaffMember* esi = s.member(QStringLiteral("Esi"));
    Appointment* ten = s.booking(AS::march(2, 10, 0), 30, cut, esi);
    s.booking(AS::march(2, 11, 0), 30, cut, esi, nullptr, QStringLiteral("cancelled"));
    auto vm = editor(nullptr);
    // Without a staff member, no clash is looked for.
    vm->setStart(AS::march(2, 10, 15));
    EXPECT_TRUE(vm->clashText().isEmpty());  // anyone
    vm->setStaffID(esi->id());
    EXPECT_EQ(vm->clashText(), QStringLiteral("Esi already has Haircut at 10:00–10:30. You can still save."));
    // Starting at 10:30 only touches the 10:00–10:30 booking, so there is no clash.
    vm->setStart(AS::march(2, 10, 30));
    EXPECT_EQ(vm->clash(), nullptr);
    vm->setStart(AS::march(2, 11, 0));
    EXPECT_EQ(vm->clash(), nullptr);  // the other booking is cancelled
    // A booking never clashes with itself.
    EXPECT_EQ(editor(ten)->clash(), nullptr);
}

TEST_F(EditorFixture, AnInactiveStaffMemberAndADeletedCustomerStayOnTheBooking)
{
    Product* cut = s.service("Haircut", 40);
    StaffMember* esi = s.member(QStringLiteral("Esi"));
    StaffMember* ato = s.member(QStringLiteral("Ato"));
    Customer* kofi = s.customer("Kofi");
    kofi->setPhone(QStringLiteral("0244"));
    Appointment* a = s.booking(AS::march(2, 10, 0), 30, cut, esi, kofi);
    esi->setIsActive(false);
    s.ctx.remove(kofi);
    s.ctx.save();

    auto vm = editor(a);
    // The inactive member and the deleted customer are still offered because the booking points at
    // them, each marked. Saving keeps them, with the stored customer name and phone.
    EXPECT_EQ(titles(vm->staffChoices()), (QStringList{"Anyone", "Ato", "Esi (inactive)"}));
    EXPECT_EQ(titles(vm->customerChoices()), (QStringList{"Walk-in / not in Customers", "Kofi (removed)"}));
    EXPECT_FALSE(vm->asksForWalkIn());
    vm->setNotes(QStringLiteral("Running late"));
    ASSERT_TRUE(vm->save());
    EXPECT_EQ(a->staffID(), esi->id());
    EXPECT_EQ(a->staffName(), QStringLiteral("Esi"));
    EXPECT_EQ(a->customerName(), QStringLiteral("Kofi"));
    EXPECT_EQ(a->customerPhone(), QStringLiteral("0244"));
    EXPECT_TRUE(a->customerID().has_value());

    // Choosing someone else, or a walk-in, replaces them.
    auto again = editor(a);
    again->setStaffID(ato->id());
    // Switching to a walk-in clears the customer link and the phone. The walk-in name starts empty
    // instead of showing the old customer.
    again->setCustomerID(std::nullopt);
    EXPECT_TRUE(again->walkInName().isEmpty());
    again->setWalkInName(QStringLiteral("Yaw"));
    ASSERT_TRUE(again->save());
    EXPECT_EQ(a->staffName(), QStringLiteral("Ato"));
    EXPECT_FALSE(a->customerID().has_value());
    EXPECT_EQ(a->customerName(), QStringLiteral("Yaw"));
    EXPECT_TRUE(a->customerPhone().isEmpty());
}

TEST_F(EditorFixture, AFailedSaveIsShownAndUndoesOnlyTheEditorsWrites)
{
    Product* cut = s.service("Haircut", 40);
    Product* rice = s.product("Rice", 10);
    Appointment* a = s.booking(AS::march(2, 10, 0), 30, cut);
    // An unsaved edit from elsewhere in the same context, which the failed save must not discard.
    rice->setName(QStringLiteral("Rice (5 kg)"));  // another screen's edit, not saved yet
    auto vm = editor(a);
    vm->setDuration(60);
    vm->setNotes(QStringLiteral("Long"));
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(vm->save());
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_EQ(doneCount, 0);
    // The store returns to its old duration and notes while the form keeps 60, so a second save
    // succeeds without entering them again.
    EXPECT_EQ(a->durationMinutes(), 30);
    EXPECT_TRUE(a->notes().isEmpty());
    EXPECT_EQ(rice->name(), QStringLiteral("Rice (5 kg)"));
    EXPECT_EQ(vm->duration(), 60);  // the form keeps what was entered
    EXPECT_TRUE(vm->save());
    EXPECT_EQ(a->durationMinutes(), 60);
}

TEST_F(EditorFixture, StatusActionsRingUpAndDelete)
{
    Product* cut = s.service("Haircut", 40);
    Appointment* a = s.booking(AS::march(2, 10, 0), 30, cut);
    auto vm = editor(a);
    EXPECT_EQ(vm->title(), QStringLiteral("Haircut"));
    EXPECT_TRUE(vm->statusLine().isEmpty());
    EXPECT_TRUE(vm->showsRingUp());
    EXPECT_TRUE(vm->showsNoShowAndCancel());
    EXPECT_FALSE(vm->showsBookAgain());

    // Unsaved changes hold Ring Up back, so the sale credits what is shown.
    vm->setDuration(45);
    // Ring Up is held back while the form differs from the stored booking. Setting the length back
    // to 30 allows it again.
    EXPECT_FALSE(vm->canRingUp());
    vm->ringUp();
    EXPECT_TRUE(rungUp.empty());
    vm->setDuration(30);
    EXPECT_TRUE(vm->canRingUp());
    vm->ringUp();
    EXPECT_EQ(rungUp, std::vector<Appointment*>{a});

    // Marking a no-show is saved at once and swaps Ring Up for Book Again and Delete.
    vm->markNoShow();
    EXPECT_EQ(a->statusRaw(), QStringLiteral("noShow"));
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_EQ(vm->statusLine(), QStringLiteral("No-Show"));
    EXPECT_FALSE(vm->showsRingUp());
    EXPECT_TRUE(vm->showsBookAgain());
    EXPECT_TRUE(vm->showsDelete());

    // A failed status change is shown and undone; the next success clears the message.
    s.ctx.failNextSaveAtStatement(1);
    // bookAgain fails, so the status stays noShow. The cancel that follows succeeds and clears the
    // error.
    vm->bookAgain();
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_EQ(a->statusRaw(), QStringLiteral("noShow"));
    EXPECT_FALSE(s.ctx.hasChanges());
    vm->cancelAppointment();
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    EXPECT_EQ(vm->statusLine(), QStringLiteral("Cancelled"));

    // A failed delete is shown and the booking stays in the book.
    s.ctx.failNextSaveAtStatement(1);
    // onDone runs only after the delete that succeeds.
    EXPECT_FALSE(vm->deleteAppointment());
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<Appointment>(), 1);
    EXPECT_EQ(doneCount, 0);
    EXPECT_TRUE(vm->deleteAppointment());
    EXPECT_EQ(s.ctx.count<Appointment>(), 0);
    EXPECT_EQ(doneCount, 1);
}

TEST_F(EditorFixture, ACompletedBookingShowsItsSaleAndOffersNoStatusActions)
{
    Product* cut = s.service("Haircut", 40);
    Appointment* a = s.booking(AS::march(2, 10, 0), 30, cut, nullptr, nullptr, QStringLiteral("completed"));
    a->setSaleInvoiceNumber(QStringLiteral("INV-20260302-0001"));
    // 50 minutes is not among the length choices. The editor still shows it, and saving keeps it.
    a->setDurationMinutes(50);  // not one of the choices
    s.ctx.save();
    auto vm = editor(a);
    EXPECT_EQ(vm->statusLine(), QStringLiteral("Completed · INV-20260302-0001"));
    EXPECT_FALSE(vm->showsRingUp());
    EXPECT_FALSE(vm->showsNoShowAndCancel());
    EXPECT_FALSE(vm->showsBookAgain());
    EXPECT_FALSE(vm->showsDelete());
    EXPECT_EQ(vm->duration(), 50);
    // Its fields can still be changed and saved; the length stays as stored.
    vm->setNotes(QStringLiteral("Paid"));
    EXPECT_TRUE(vm->save());
    EXPECT_EQ(a->durationMinutes(), 50);
    EXPECT_EQ(a->statusRaw(), QStringLiteral("completed"));
}
