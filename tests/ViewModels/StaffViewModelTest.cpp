/*
 * Tests the staff screen's view model against an appointment test store that supplies members,
 * services, bookings, a settable clock and a context that can fail a chosen save. The tests cover
 * listing and searching members, storing typed commission percentages as rates, summing this
 * month's service sales and listing upcoming bookings. They also cover the new, edit and delete
 * flow, including how failed saves are shown and rolled back.
 */
#include "ViewModels/StaffViewModel.h"
#include "ViewModels/ListedRecords.h"

#include "Models/Sale.h"
#include "ViewModels/AppointmentTestStore.h"

#include <gtest/gtest.h>

namespace {

using AS = AppointmentTestStore;

// Sells one line of the service done by the member, in exact cash.
Sale* sellService(AS& s, Product* service, StaffMember* by, double quantity = 1)
{
    // A fresh cart gets exactly one line from this call, so the front line is the one whose staff
    // is set before the sale.
    Cart cart;
    cart.addOrIncrement(service, quantity);
    cart.setStaff(cart.lines.front().id, by);
    return s.sell(cart);
}

} // namespace

TEST(StaffScreenRules, SearchAndRows)
{
    AS s;
    s.member(QStringLiteral("Esi Mensah"), 0.125);
    s.member(QStringLiteral("Ato"), 0.15, false, QStringLiteral("0244 123"));
    StaffViewModel vm(&s.env);
    // Rows come out sorted by name, whatever order the members were added in.
    EXPECT_EQ(names(listedRecords(vm)), (QStringList{"Ato", "Esi Mensah"}));
    // The rate is shown as a percentage, so 0.15 becomes 15%, and the phone is joined after a dot
    // only when the member has one.
    EXPECT_EQ(StaffViewModel::rowDetail(*listedRecords(vm)[0]), QStringLiteral("15% commission · 0244 123"));
    EXPECT_EQ(StaffViewModel::rowDetail(*listedRecords(vm)[1]), QStringLiteral("12.5% commission"));
    struct Case {
        const char* search;
        QStringList found;
    };
    // Search ignores case and also matches the phone, since "4 12" lies inside the second member's
    // number. A trailing space is kept, so "Ato " finds nothing.
    for (const Case& c : {Case{"esi", {"Esi Mensah"}}, Case{"4 12", {"Ato"}}, Case{"Ato ", {}}, Case{"zzz", {}}, Case{"", {"Ato", "Esi Mensah"}}}) {
        vm.setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(names(listedRecords(vm)), c.found) << c.search;
    }
}

TEST(StaffScreenRules, TheCommissionFieldTakesAPercentage)
{
    AS s;
    StaffMember* esi = s.member(QStringLiteral("Esi"), 0.1);
    StaffViewModel vm(&s.env);
    vm.select(esi->id());
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
        const char* message = "";  // text that is no percentage keeps the rate and says why
    };
    // The cases run in order on one member, so each starts from the rate the one before left.
    // Typed values are divided by 100 and held between 0 and 1, and refused text keeps the 12.5%
    // from the case before.
    for (const Case& c : {Case{"150", 1.0, "100"}, Case{"-5", 0, "0"}, Case{"12.5", 0.125, "12.5"},
                          Case{"abc", 0.125, "12.5", "Enter the commission as a percentage, e.g. 10."},
                          Case{"1,000", 0.125, "12.5", "Type the amount without thousands separators, like 1000.00."},
                          Case{"7.25", 0.0725, "7.25"}}) {
        vm.setCommissionText(QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(esi->commissionRate(), c.stored) << c.typed;
        EXPECT_EQ(StaffViewModel::commissionText(*esi), QString::fromLatin1(c.shown));
        EXPECT_EQ(vm.errorMessage(), QString::fromLatin1(c.message)) << c.typed;
    }
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(StaffScreenRules, ThisMonthsCommissionAndTheNextBookings)
{
    AS s;
    Product* cut = s.service("Haircut", 40);
    StaffMember* esi = s.member(QStringLiteral("Esi"), 0.1);
    StaffMember* ato = s.member(QStringLiteral("Ato"), 0.2);
    // This sale is on the last second of the month before, so its three services must not count.
    s.clock.set(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), Qt::UTC));
    sellService(s, cut, esi, 3);  // last month
    s.clock.set(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    sellService(s, cut, esi);
    s.clock.set(QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC));
    sellService(s, cut, esi);

    StaffViewModel vm(&s.env);
    const auto month = vm.thisMonth(*esi);
    ASSERT_TRUE(month.has_value());
    // Two one-line sales at 40 give revenue 80, and at a 10% rate the commission is 8. A member
    // with no sales this month gets no figures at all.
    EXPECT_DOUBLE_EQ(month->services, 2);
    EXPECT_DOUBLE_EQ(month->revenue, 80);
    EXPECT_DOUBLE_EQ(month->commission, 8);
    EXPECT_FALSE(vm.thisMonth(*ato).has_value());

    // The clock stands at 09:30, and this booking runs from 09:20 to 09:50, so it is still going.
    s.booking(AS::march(2, 9, 20), 30, cut, esi);                                   // under way: listed
    s.booking(AS::march(2, 8, 59), 30, cut, esi);                                   // ended a minute ago
    s.booking(AS::march(3, 9, 0), 30, cut, esi, nullptr, QStringLiteral("cancelled"));
    s.booking(AS::march(3, 9, 0), 30, cut, esi, nullptr, QStringLiteral("noShow"));
    s.booking(AS::march(4, 9, 0), 30, cut, esi, nullptr, QStringLiteral("Later"));  // names no status: booked
    s.booking(AS::march(3, 9, 0), 30, cut, ato);
    s.booking(AS::march(3, 9, 0), 30, cut);
    // The bookings were added after the view model was made, so it must reload to see them.
    vm.refresh();
    QStringList upcoming;
    for (Appointment* a : vm.upcoming(*esi))
        upcoming << StaffViewModel::upcomingWhen(*a);
    EXPECT_EQ(upcoming, (QStringList{"2 Mar 2026, 09:20", "4 Mar 2026, 09:00"}));
}

TEST(StaffScreenRules, NewEditDeleteAndFailedSaves)
{
    AS s;
    Product* cut = s.service("Haircut", 40);
    StaffViewModel vm(&s.env);
    vm.newMember();
    // value_or gives an empty id when nothing is selected, so the comparison below still runs.
    const QUuid first = vm.selectedID().value_or(QUuid());
    vm.newMember();
    // The first, left blank, is removed.
    EXPECT_EQ(names(listedRecords(vm)), QStringList{"New Staff Member"});
    StaffMember* second = vm.selected();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->id(), first);
    EXPECT_TRUE(second->isActive());

    vm.setName(QStringLiteral("Esi"));
    vm.setPhone(QStringLiteral("0244"));
    EXPECT_TRUE(s.ctx.hasChanges());  // the phone waits for the next save
    // Changing the active flag saves, and that save also writes the pending phone.
    vm.setActive(false);
    EXPECT_FALSE(s.ctx.hasChanges());

    // A failed save is shown and puts back this screen's edits since the last save.
    vm.setNotes(QStringLiteral("Mornings only"));
    // The save that setName triggers fails, which also discards the notes typed since the last
    // save.
    s.ctx.failNextSaveAtStatement(1);
    vm.setName(QStringLiteral("Esi M."));
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(second->name(), QStringLiteral("Esi"));
    EXPECT_TRUE(second->notes().isEmpty());
    vm.saveAndClose();
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_FALSE(vm.selectedID().has_value());

    // Deleting leaves bookings with the member's name; a failed delete keeps the member.
    Appointment* booked = s.booking(AS::march(3, 9, 0), 30, cut, second);
    vm.select(second->id());
    s.ctx.failNextSaveAtStatement(1);
    vm.deleteSelected();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<StaffMember>(), 1);
    EXPECT_EQ(vm.selected(), second);
    // Retrying once the fault is spent deletes the member, and the booking keeps its copied name.
    vm.deleteSelected();
    EXPECT_EQ(s.ctx.count<StaffMember>(), 0);
    EXPECT_FALSE(vm.selectedID().has_value());
    EXPECT_EQ(booked->staffName(), QStringLiteral("Esi"));
    EXPECT_EQ(booked->statusRaw(), QStringLiteral("booked"));
}
