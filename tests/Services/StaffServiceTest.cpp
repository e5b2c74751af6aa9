/*
 * Tests the staff service against a checkout test store. The fixture adds staff members and
 * appointments to the store's context and saves each one straight away. Each test then checks one
 * behaviour: listing active staff, ringing up an appointment as a cart, checking and saving
 * bookings, requiring staff on lines, finding clashes, and adding up commission over a range of
 * days. Failures are captured as StaffError message text, so tests compare the exact wording a
 * user sees. The static methods take their appointments, sales or cart as arguments and do not
 * read them from the store.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Services/StaffError.h"
#include "Services/StaffService.h"

#include <gtest/gtest.h>

struct StaffFixture : ::testing::Test {
    CheckoutTestStore s;
    // Members are initialised in declaration order, so this reference into s's environment needs s
    // declared above it.
    StaffService& staff = s.env.staffService();

    // Saves at once so the member has a stored id that appointments and carts can point to; by
    // default the rate is 0.1 and the member is active.
    StaffMember* member(const QString& name, double rate = 0.1, bool active = true)
    {
        auto* m = s.ctx.create<StaffMember>(name, QString(), rate, active);
        s.ctx.save();
        return m;
    }
    // The status is written as raw text, so tests can store values the service must still handle,
    // such as an empty string or "Booked". When a member is given, both its id and its name are
    // copied onto the booking.
    Appointment* booking(const QDateTime& start, qint64 minutes, StaffMember* by = nullptr, const QString& status = QStringLiteral("booked"))
    {
        auto* a = s.ctx.create<Appointment>(start, minutes);
        if (by) {
            a->setStaffID(by->id());
            a->setStaffName(by->name());
        }
        a->setStatusRaw(status);
        s.ctx.save();
        return a;
    }
    // Returns the StaffError's message; the pay-check test shows that "<no error>" comes back when
    // f throws nothing.
    QString staffFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<StaffError>(f); }
};

namespace {

// Every booking falls on one local day, and only the hour and minute change, so clashes and the
// day list compare times on that day alone.
QDateTime at(int hour, int minute) { return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::LocalTime); }

} // namespace

// The inactive member is left out, and "Barber 9" sorts before "Barber 10", so numbers inside
// names compare by value and not digit by digit.
TEST_F(StaffFixture, ActiveStaffInNameOrder)
{
    member(QStringLiteral("colourist"));
    member(QStringLiteral("Barber 10"));
    member(QStringLiteral("Barber 9"));
    member(QStringLiteral("Away"), 0.1, false);
    EXPECT_EQ(names(staff.activeStaff()), (QStringList{"Barber 9", "Barber 10", "colourist"}));
}

TEST_F(StaffFixture, RingingUpABooking)
{
    // The member is inactive, yet the test expects its name and 0.15 rate on the line, so an
    // inactive member can still be rung up.
    StaffMember* esi = member(QStringLiteral("Esi"), 0.15, false);
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service, SellingUnit::hour);
    Customer* kofi = s.customer("Kofi");
    // The booking lasts 90 minutes on an hourly service, but the line quantity is expected to be 1
    // and not 1.5, so one booking rings up as one service.
    Appointment* a = booking(at(10, 0), 90, esi);
    a->setServiceID(cut->id());
    a->setCustomerID(kofi->id());
    s.ctx.save();
    Cart cart = staff.cart(*a);
    ASSERT_EQ(cart.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(cart.lines[0].quantity, 1);
    EXPECT_EQ(cart.lines[0].staffName, QStringLiteral("Esi"));
    EXPECT_DOUBLE_EQ(cart.lines[0].staffCommissionRate, 0.15);
    EXPECT_EQ(cart.customer(), kofi);
    EXPECT_EQ(cart.appointmentID, a->id());

    // With the member record gone, the line keeps the name stored on the appointment, but its
    // commission rate falls to 0.
    s.ctx.remove(esi);
    s.ctx.save();
    cart = staff.cart(*a);
    EXPECT_EQ(cart.lines[0].staffName, QStringLiteral("Esi"));
    EXPECT_DOUBLE_EQ(cart.lines[0].staffCommissionRate, 0);

    // An empty status and the capitalised "Booked" are still rung up as one line.
    for (const char* status : {"", "Booked"}) {
        a->setStatusRaw(QString::fromLatin1(status));
        EXPECT_EQ(staff.cart(*a).lines.size(), 1u);
    }
    // A no-show is refused, and the message names the status as the user sees it.
    a->setStatusRaw(QStringLiteral("noShow"));
    EXPECT_EQ(staffFailure([&] { staff.cart(*a); }), QStringLiteral("This appointment is No-Show, so it can't be rung up."));
    a->setStatusRaw(QStringLiteral("booked"));
    // With no stored service name and no product, there is nothing to ring up, and the message
    // sends the user to add the service by hand.
    a->setServiceName(QString());
    s.ctx.remove(cut);
    s.ctx.save();
    EXPECT_EQ(staffFailure([&] { staff.cart(*a); }),
              QStringLiteral("The service is no longer in Products, so it can't be rung up. Add the service to the sale by hand."));
}

TEST_F(StaffFixture, SavingABooking)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    Customer* kofi = s.customer("Kofi");
    kofi->setPhone(QStringLiteral("0244"));
    // The appointment has no service and is also too short; the service message comes back, so the
    // service is checked first.
    auto fresh = std::make_unique<Appointment>(at(9, 0), 4);
    EXPECT_EQ(staffFailure([&] { staff.save(std::move(fresh), nullptr, nullptr, nullptr); }), QStringLiteral("Choose the service being booked."));
    // Four minutes is refused even with a service; the next booking shows that exactly 5 minutes
    // passes.
    auto shortOne = std::make_unique<Appointment>(at(9, 0), 4);
    EXPECT_EQ(staffFailure([&] { staff.save(std::move(shortOne), cut, nullptr, nullptr); }),
              QStringLiteral("An appointment lasts at least 5 minutes."));
    auto walkIn = std::make_unique<Appointment>(at(9, 0), 5);
    walkIn->setCustomerName(QStringLiteral("Walk-in Ama"));
    // This overload takes ownership of the new appointment and returns the stored one. With no
    // customer record, the typed walk-in name is kept, and the service name is copied from the
    // product.
    Appointment* stored = staff.save(std::move(walkIn), cut, nullptr, nullptr);
    EXPECT_EQ(stored->customerName(), QStringLiteral("Walk-in Ama"));
    EXPECT_EQ(stored->serviceName(), QStringLiteral("Haircut"));
    // save commits its own changes, so nothing is left pending in the context.
    EXPECT_FALSE(s.ctx.hasChanges());
    // With a customer record, the record's name and phone replace what the booking held.
    staff.save(*stored, cut, nullptr, kofi);
    EXPECT_EQ(stored->customerName(), QStringLiteral("Kofi"));
    EXPECT_EQ(stored->customerPhone(), QStringLiteral("0244"));
}

TEST_F(StaffFixture, SavingCanKeepTheStoredStaffMemberAndCustomer)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    StaffMember* esi = member(QStringLiteral("Esi"));
    Appointment* a = booking(at(10, 0), 30, esi);
    // This customer id names no record at all; the keep flags must still leave it, and the phone,
    // untouched.
    const QUuid gone = QUuid::createUuid();
    a->setCustomerID(gone);
    a->setCustomerName(QStringLiteral("Kofi"));
    a->setCustomerPhone(QStringLiteral("0244"));
    s.ctx.save();
    // With both flags set and null records, the staff member and customer already stored on the
    // appointment are kept as they are.
    staff.save(*a, cut, nullptr, nullptr, {.staff = true, .customer = true});
    EXPECT_EQ(a->staffID(), esi->id());
    EXPECT_EQ(a->staffName(), QStringLiteral("Esi"));
    EXPECT_EQ(a->customerID(), gone);
    EXPECT_EQ(a->customerPhone(), QStringLiteral("0244"));
    // Without asking, no record means none: anyone, and a walk-in with the name as typed.
    staff.save(*a, cut, nullptr, nullptr);
    EXPECT_FALSE(a->staffID().has_value());
    EXPECT_TRUE(a->staffName().isEmpty());
    EXPECT_FALSE(a->customerID().has_value());
    EXPECT_EQ(a->customerName(), QStringLiteral("Kofi"));
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(StaffFixture, ThePayCheckNamesTheLinesWithoutStaff)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    Product* beard = s.product("Beard Trim", 20, 0, 0, ProductType::service);
    // Both products ask for staff and neither cart line has anyone, so the message lists both
    // products in cart order.
    cut->setAskForStaff(true);
    beard->setAskForStaff(true);
    Cart cart;
    cart.addOrIncrement(cut, 1);
    cart.addOrIncrement(beard, 1);
    EXPECT_EQ(staffFailure([&] { StaffService::checkStaff(cart, true); }),
              QStringLiteral("Choose who did Haircut, Beard Trim — click Who? on the line."));
    // With false the same cart passes, so the second argument decides whether lines without staff
    // are refused.
    EXPECT_EQ(staffFailure([&] { StaffService::checkStaff(cart, false); }), QStringLiteral("<no error>"));
}

TEST_F(StaffFixture, ClashesAndTheDayList)
{
    StaffMember* esi = member(QStringLiteral("Esi"));
    // ten runs 10:00–10:30, halfPast 10:30–11:00 and early 10:29–10:59, all for the same member.
    Appointment* ten = booking(at(10, 0), 30, esi);
    Appointment* halfPast = booking(at(10, 30), 30, esi);
    Appointment* early = booking(at(10, 29), 30, esi);
    Appointment* cancelled = booking(at(10, 0), 30, esi, QStringLiteral("cancelled"));
    Appointment* nobody = booking(at(10, 0), 30);
    Appointment* nine = booking(at(9, 0), 30);
    const std::vector<Appointment*> all = s.ctx.fetch<Appointment>();
    // ten touches halfPast only at 10:30, and that is no clash, so a booking's end is exclusive.
    // It overlaps early by one minute, which is a clash. The cancelled booking is ignored, and ten
    // never lists itself.
    EXPECT_EQ(StaffService::clashes(*ten, all), (std::vector<Appointment*>{early}));
    // The cancelled booking's own status does not stop its check; only the other bookings'
    // statuses count.
    EXPECT_EQ(StaffService::clashes(*cancelled, all), (std::vector<Appointment*>{ten, early}));
    // A booking with no staff member clashes with nothing, even though it overlaps ten.
    EXPECT_TRUE(StaffService::clashes(*nobody, all).empty());
    EXPECT_EQ(StaffService::clashes(*halfPast, all), (std::vector<Appointment*>{early}));
    // With no staff filter the whole day is listed, and the 9:00 booking comes first, so the list
    // runs by start time.
    const auto day = StaffService::appointments(QDate(2026, 3, 2), all, std::nullopt);
    EXPECT_EQ(day.front(), nine);
    // Filtering by the member gives ten, halfPast, early and the cancelled booking: cancelled
    // bookings stay in the day list.
    EXPECT_EQ(StaffService::appointments(QDate(2026, 3, 2), all, esi->id()).size(), 4u);
}

TEST_F(StaffFixture, CommissionByStaffMemberOverHalfOpenDays)
{
    const QDate day(2026, 3, 2);
    // Each call makes one sale with a single line at a price of 100. The sale's status, time and
    // staff fields come from the arguments, so each call adds exactly one line for commission to
    // count or skip.
    auto line = [&](const QDateTime& when, const QString& status, std::optional<QUuid> id, const QString& name, double quantity,
                    double rate) {
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV"), nullptr, nullptr, nullptr);
        sale->setTimestamp(when);
        sale->setStatusRaw(status);
        // The sale's figures are its line's; a refund names the sale it refunds.
        sale->setSubtotal(quantity * 100.0);
        sale->setTotal(quantity * 100.0);
        if (quantity < 0)
            sale->setRefundOfSaleID(QUuid::createUuid());
        auto* item = s.ctx.create<SaleItem>(nullptr, quantity, 100.0, 0.0, 0.0, 0.0, false);
        item->setStaffID(id);
        item->setStaffName(name);
        item->setCommissionRate(rate);
        item->setSale(sale);
        return sale;
    };
    const QUuid esi = QUuid::createUuid();
    // Midnight at the start of the day is counted.
    line(QDateTime(day, QTime(0, 0), Qt::LocalTime), QStringLiteral("completed"), esi, QStringLiteral("Esi"), 1, 0.1);
    // Half a second before the next day is counted. This line's name differs, but it shares the
    // staff id, so it joins the same row.
    line(QDateTime(day, QTime(23, 59, 59, 500), Qt::LocalTime), QStringLiteral("completed"), esi, QStringLiteral("Esi B."), 2, 0.1);
    // Midnight of the next day is left out: the range ends where the next day begins.
    line(QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime), QStringLiteral("completed"), esi, QStringLiteral("Esi"), 5, 0.1);
    // A voided sale is left out.
    line(QDateTime(day, QTime(12, 0), Qt::LocalTime), QStringLiteral("voided"), esi, QStringLiteral("Esi"), 5, 0.1);
    // The refunded sale's −1 is counted. The member's total is 1 + 2 − 1 = 2 services, 200 of
    // revenue and 10% commission of 20.
    line(QDateTime(day, QTime(12, 0), Qt::LocalTime), QStringLiteral("refunded"), esi, QStringLiteral("Esi"), -1, 0.1);
    line(QDateTime(day, QTime(12, 0), Qt::LocalTime), QStringLiteral("completed"), std::nullopt, QStringLiteral("stylist a"), 1, 0.5);
    line(QDateTime(day, QTime(12, 0), Qt::LocalTime), QStringLiteral("completed"), std::nullopt, QStringLiteral("Stylist Z"), 1, 0.5);
    const auto rows = StaffService::commission(s.ctx.fetch<Sale>(), day, day);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].staffName, QStringLiteral("Esi"));
    EXPECT_DOUBLE_EQ(rows[0].services, 2);
    EXPECT_DOUBLE_EQ(rows[0].revenue, 200);
    EXPECT_DOUBLE_EQ(rows[0].commission, 20);
    // Rows without a staff id earn nothing and sort by name in code order.
    EXPECT_EQ(rows[1].staffName, QStringLiteral("Stylist Z"));
    EXPECT_EQ(rows[2].staffName, QStringLiteral("stylist a"));
    const auto table = StaffService::commissionTable(s.ctx.fetch<Sale>(), day, day);
    ASSERT_EQ(table.size(), 4u);
    // The total row adds every row: 2 + 1 + 1 = 4 services and 200 + 100 + 100 = 400 of revenue.
    // Commission is 20 only, because the two nameless rows earn nothing. Money is shown with the
    // cedi sign and two decimals.
    EXPECT_EQ(table.back(), (QStringList{"Total", "4", "₵400.00", "₵20.00"}));
    // A range with no sales gives an empty table, with no total row either.
    EXPECT_TRUE(StaffService::commissionTable(s.ctx.fetch<Sale>(), day.addDays(5), day.addDays(5)).empty());
}

TEST_F(StaffFixture, RefundsThatCancelASaleLeaveNoMinusZeroInTheCommissionTable)
{
    const QDate day(2026, 3, 2);
    const QUuid esi = QUuid::createUuid();
    // Each call makes one sale and line for the same member at a rate of 0.5. A negative quantity
    // marks the sale as a refund of some other sale.
    auto line = [&](double quantity, double price) {
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV"), nullptr, nullptr, nullptr);
        sale->setTimestamp(QDateTime(day, QTime(12, 0), Qt::LocalTime));
        sale->setStatusRaw(quantity < 0 ? QStringLiteral("refunded") : QStringLiteral("completed"));
        sale->setSubtotal(quantity * price);
        sale->setTotal(quantity * price);
        if (quantity < 0)
            sale->setRefundOfSaleID(QUuid::createUuid());
        auto* item = s.ctx.create<SaleItem>(nullptr, quantity, price, 0.0, 0.0, 0.0, false);
        item->setStaffID(esi);
        item->setStaffName(QStringLiteral("Esi"));
        item->setCommissionRate(0.5);
        item->setSale(sale);
    };
    // Two at 0.15 sold, then refunds of 0.10 and 0.20: in binary the sums end a hair below zero.
    line(2, 0.15);
    line(-1, 0.10);
    line(-1, 0.20);
    // Services come to 2 − 1 − 1 = 0. Revenue comes to 0.30 − 0.10 − 0.20, which in binary lands
    // just below zero, as the next assertion requires.
    const auto rows = StaffService::commission(s.ctx.fetch<Sale>(), day, day);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_LT(rows[0].revenue, 0.0);
    const auto table = StaffService::commissionTable(s.ctx.fetch<Sale>(), day, day);
    ASSERT_EQ(table.size(), 2u);
    // Even so, the table shows plain zeros, with no minus sign on revenue or commission.
    EXPECT_EQ(table[0], (QStringList{"Esi", "0", "₵0.00", "₵0.00"}));
    EXPECT_EQ(table[1], (QStringList{"Total", "0", "₵0.00", "₵0.00"}));
}
