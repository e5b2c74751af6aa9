/*
 * Tests the appointment book view model: one day's bookings in start order, each flagged when it
 * clashes, narrowed by a staff filter, with one booking selected. A test store supplies services,
 * staff and bookings on fixed March 2026 dates. bookRows flattens the day list into strings so a
 * whole day can be compared in one check. Static helpers give each row's detail text, badge, tint
 * and clash warning from a single appointment.
 */
#include "ViewModels/AppointmentBookViewModel.h"

#include "Utilities/Palette.h"
#include "ViewModels/AppointmentTestStore.h"

#include <gtest/gtest.h>

namespace {

using AS = AppointmentTestStore;

// Each row is the time range and service name, with " !" added when the book reports a clash. One
// comparison then checks order, times and clash flags together.
QStringList bookRows(const AppointmentBookViewModel& book)
{
    QStringList out;
    for (Appointment* a : book.dayList())
        out << a->timeRange() + QStringLiteral(" ") + a->serviceName() + (book.clashes(*a) ? QStringLiteral(" !") : QString());
    return out;
}

} // namespace

TEST(AppointmentBook, TheDaysBookingsInTimeOrderWithTheirClashes)
{
    AS s;
    Product* cut = s.service("Haircut", 40);
    Product* beard = s.service("Beard", 20);
    StaffMember* esi = s.member(QStringLiteral("Esi"));
    StaffMember* ato = s.member(QStringLiteral("Ato"));
    s.booking(AS::march(2, 10, 15), 30, beard, esi);
    s.booking(AS::march(2, 10, 0), 30, cut, esi);
    s.booking(AS::march(2, 12, 0), 30, cut, ato);
    s.booking(AS::march(2, 12, 30), 30, beard, ato);
    s.booking(AS::march(2, 14, 0), 30, cut, ato, nullptr, QStringLiteral("cancelled"));
    s.booking(AS::march(2, 14, 15), 30, beard, ato);
    s.booking(AS::march(2, 9, 0), 30, cut);
    s.booking(AS::march(2, 23, 30), 60, cut);
    // The bookings were created out of order, and the book sorts them by start. Esi's 10:00 and
    // 10:15 bookings overlap, Ato's 12:00–12:30 and 12:30–13:00 only touch, the 9:00 booking has
    // no staff, and the 23:30 one runs past midnight.
    AppointmentBookViewModel book(&s.env);
    // Touching bookings do not clash; a cancelled one warns of the booked one it overlaps, not
    // the other way round.
    EXPECT_EQ(bookRows(book), (QStringList{"09:00–09:30 Haircut", "10:00–10:30 Haircut !", "10:15–10:45 Beard !", "12:00–12:30 Haircut",
                                           "12:30–13:00 Beard", "14:00–14:30 Haircut !", "14:15–14:45 Beard", "23:30–00:30 Haircut"}));
    book.setStaffFilter(esi->id());
    EXPECT_EQ(bookRows(book), (QStringList{"10:00–10:30 Haircut !", "10:15–10:45 Beard !"}));
    // A booking belongs to the day it starts on only.
    book.setStaffFilter(std::nullopt);
    // The 23:30 booking runs into 3 March but stays on 2 March, so the next day is empty.
    book.moveDay(1);
    EXPECT_TRUE(book.dayList().empty());
    EXPECT_EQ(book.dayTitle(), QStringLiteral("Tuesday, 3 March"));
}

TEST(AppointmentBook, TheSelectionOutlivesTheFilterButNotAnotherDay)
{
    AS s;
    Product* cut = s.service("Haircut", 40);
    StaffMember* esi = s.member(QStringLiteral("Esi"));
    StaffMember* ato = s.member(QStringLiteral("Ato"));
    s.member(QStringLiteral("Away"), 0.1, false);
    Appointment* a = s.booking(AS::march(2, 10, 0), 30, cut, esi);
    AppointmentBookViewModel book(&s.env);
    // The inactive member Away is left out, and names come sorted: Ato before Esi, though Esi was
    // created first.
    EXPECT_EQ(names(book.staff()), (QStringList{"Ato", "Esi"}));
    EXPECT_EQ(book.dayTitle(), QStringLiteral("Monday, 2 March"));
    book.select(a->id());
    book.setStaffFilter(ato->id());
    EXPECT_TRUE(book.dayList().empty());
    EXPECT_EQ(book.selected(), a);
    book.today();
    EXPECT_EQ(book.selected(), a);
    // Moving to another day clears the selection. The new day keeps the clock's 09:30, and the
    // staff filter stays set.
    book.moveDay(-1);
    EXPECT_EQ(book.selected(), nullptr);
    EXPECT_EQ(book.day(), QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(book.staffFilter(), ato->id());

    // A booking deleted elsewhere is simply no longer selected.
    book.select(a->id());
    s.ctx.remove(a);
    s.ctx.save();
    book.refresh();
    EXPECT_EQ(book.selected(), nullptr);
}

TEST(AppointmentBook, RowTextsAndStatusColours)
{
    struct Case {
        const char* customer;
        const char* staff;
        const char* status;
        const char* detail;
        const char* badge;
        QColor tint;
    };
    for (const Case& c : {Case{"", "", "booked", "Walk-in", "Booked", Palette::blue()},
                          Case{"A", "B", "completed", "A · with B", "Completed", Palette::success()},
                          Case{"A", "", "cancelled", "A", "Cancelled", Palette::grey()},
                          Case{"", "B", "noShow", "Walk-in · with B", "No-Show", Palette::warning()},
                          Case{"A", "B", "Booked", "A · with B", "Booked", Palette::blue()}}) {
        Appointment a(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
        a.setCustomerName(QString::fromUtf8(c.customer));
        a.setStaffName(QString::fromUtf8(c.staff));
        a.setStatusRaw(QString::fromLatin1(c.status));
        EXPECT_EQ(AppointmentBookViewModel::rowDetail(a), QString::fromUtf8(c.detail));
        EXPECT_EQ(AppointmentBookViewModel::badgeText(a), QString::fromLatin1(c.badge));
        EXPECT_EQ(AppointmentBookViewModel::tint(a), c.tint) << c.status;
    }
    Appointment a(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    a.setStaffName(QStringLiteral("Esi"));
    // The warning names the booking's staff member.
    EXPECT_EQ(AppointmentBookViewModel::clashWarning(a), QStringLiteral("Overlaps another booking for Esi"));
}
