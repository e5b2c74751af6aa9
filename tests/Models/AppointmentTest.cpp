/*
 * Checks appointment end times, the time-range text, how status texts are read, and a new
 * booking's defaults, along with the creation time of a new staff record. Times are built in UTC,
 * and the range text depends on the process time zone and the default locale. The tests therefore
 * pin both: TimeZoneGuard holds the zone, and the locale is set to English (United Kingdom) and
 * put back afterwards. FixedClock fixes the current time, so createdAt can be compared exactly.
 */
#include "Models/ModelTestStore.h"
#include "Models/Staff.h"
#include "Utilities/Clock.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Pins the time zone and the locale for tests that show times of day.
class UkTimeFormat {
public:
    // The zone guard member is built first, and the previous default locale is saved before the UK
    // one is set. The destructor puts the saved locale back, and the zone guard member is
    // destroyed after that body has run.
    UkTimeFormat() : m_zone("UTC"), m_saved(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~UkTimeFormat() { QLocale::setDefault(m_saved); }

private:
    TimeZoneGuard m_zone;
    QLocale m_saved;
};

QDateTime utc(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); }

} // namespace

TEST(AppointmentTimes, EndAndTimeRange)
{
    UkTimeFormat pinned;
    struct Case {
        QDateTime start;
        qint64 minutes;
        QDateTime end;
        QString range;
    };
    // The cases cross midnight and a year end, use zero minutes, and run past a full day. The
    // range shows times of day only, so 24*60+30 minutes from 08:15 on 28 February 2024 ends at
    // 08:45 on the leap day, and the range reads 08:15–08:45.
    const std::vector<Case> cases{
        {utc(2024, 6, 3, 10, 0), 45, utc(2024, 6, 3, 10, 45), QStringLiteral("10:00\u201310:45")},
        {utc(2024, 6, 3, 23, 30), 60, utc(2024, 6, 4, 0, 30), QStringLiteral("23:30\u201300:30")},
        {utc(2024, 12, 31, 23, 0), 180, utc(2025, 1, 1, 2, 0), QStringLiteral("23:00\u201302:00")},
        {utc(2024, 2, 28, 9, 5), 0, utc(2024, 2, 28, 9, 5), QStringLiteral("09:05\u201309:05")},
        {utc(2024, 2, 28, 8, 15), 24 * 60 + 30, utc(2024, 2, 29, 8, 45), QStringLiteral("08:15\u201308:45")},
    };
    for (const Case& c : cases) {
        Appointment a(c.start, c.minutes);
        EXPECT_EQ(a.end(), c.end) << c.start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(a.timeRange(), c.range) << c.start.toString(Qt::ISODate).toStdString();
    }
}

TEST(AppointmentTimes, RangeShowsLocalTimesOfDay)
{
    TimeZoneGuard zone("Africa/Lagos"); // UTC+1 all year
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Appointment a(utc(2024, 6, 3, 22, 45), 30);
    // 22:45 UTC plus one hour is 23:45, and 30 minutes later is 00:15 on the next day.
    EXPECT_EQ(a.timeRange(), QStringLiteral("23:45\u201300:15"));
    QLocale::setDefault(saved);
}

TEST(AppointmentTimes, RangeShowsNoSecondsWhereTheLocaleWritesThem)
{
    TimeZoneGuard zone("UTC");
    const QLocale saved;
    // The C locale's short time style carries seconds.
    QLocale::setDefault(QLocale::c());
    Appointment a(utc(2024, 6, 3, 3, 0), 30);
    // The range reads 03:00 rather than the 03:00:00 the locale's style would give.
    EXPECT_EQ(a.timeRange(), QStringLiteral("03:00\u201303:30"));
    QLocale::setDefault(saved);
}

TEST(AppointmentStatus, ReadingsAndDisplayTexts)
{
    struct Case {
        const char* raw;
        AppointmentStatus status;
        const char* display;
    };
    // Only the exact stored texts read as their status. Any other text, including another letter
    // case or an empty string, reads as booked.
    const std::vector<Case> cases{
        {"booked", AppointmentStatus::booked, "Booked"},
        {"completed", AppointmentStatus::completed, "Completed"},
        {"cancelled", AppointmentStatus::cancelled, "Cancelled"},
        {"noShow", AppointmentStatus::noShow, "No-Show"},
        {"Completed", AppointmentStatus::booked, "Booked"},
        {"", AppointmentStatus::booked, "Booked"},
        {"noshow", AppointmentStatus::booked, "Booked"},
    };
    for (const Case& c : cases) {
        Appointment a(utc(2024, 1, 1, 9, 0), 30);
        a.setStatusRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(a.status(), c.status) << c.raw;
        EXPECT_EQ(AppointmentStatuses::displayText(a.status()), QString::fromLatin1(c.display)) << c.raw;
    }
}

TEST(AppointmentRecord, NewBookingIsBookedWithNoLinks)
{
    const QDateTime now = utc(2024, 4, 1, 8, 0);
    // With the clock fixed at now, the createdAt of each record built below equals now.
    FixedClock clock(now);
    Appointment a(utc(2024, 4, 2, 10, 0), 45);
    EXPECT_EQ(a.statusRaw(), QStringLiteral("booked"));
    EXPECT_EQ(a.createdAt(), now);
    EXPECT_EQ(a.durationMinutes(), 45);
    EXPECT_FALSE(a.customerID().has_value());
    EXPECT_FALSE(a.serviceID().has_value());
    EXPECT_FALSE(a.staffID().has_value());
    EXPECT_TRUE(a.saleInvoiceNumber().isEmpty());
    // The staff record is built while the same clock is fixed, so its creation time is now as
    // well.
    StaffMember s("New Staff Member", "", 0, true);
    EXPECT_EQ(s.createdAt(), now);
    EXPECT_TRUE(s.notes().isEmpty());
    EXPECT_TRUE(s.isActive());
}
