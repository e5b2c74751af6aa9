/*
 * Tests DateHelpers' day boundaries and date text. endOfDay, startOfDay and startOfNextDay work in
 * the process's local time. dayRange turns inclusive dates into a half-open span from the first
 * day's midnight to the midnight after the last day. The text helpers follow the QLocale they are
 * given and leave out seconds and weekdays. TimeZoneSwitch fixes TZ for the tests whose results
 * depend on the zone and puts it back afterwards.
 */
#include "Utilities/DateHelpers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// Sets the process time zone for one test (a POSIX rule, so no zone database is needed).
class TimeZoneSwitch {
public:
    // Saves whether TZ was set as well as its value, so an empty TZ and an unset one are restored
    // differently. tzset makes the C library read TZ again.
    explicit TimeZoneSwitch(const char* tz)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_saved(qgetenv("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~TimeZoneSwitch()
    {
        // Only a TZ that was set before is put back; otherwise it is removed.
        if (m_had)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_saved;
};

// Builds a wall-clock time in whatever zone the process currently has.
QDateTime local(int y, int m, int d, int h, int min, int s, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}

TEST(DateHelpers, EndOfDayIsTheLastSecondOfTheLocalDay)
{
    TimeZoneSwitch tz("UTC0");
    // Milliseconds are dropped: even an input of .999 gives 23:59:59.000.
    const QDateTime cases[] = {local(2024, 5, 17, 0, 0, 0), local(2024, 5, 17, 13, 45, 10, 500), local(2024, 5, 17, 23, 59, 59, 999)};
    for (const auto& t : cases)
        EXPECT_EQ(DateHelpers::endOfDay(t), local(2024, 5, 17, 23, 59, 59)) << t.toString(Qt::ISODateWithMs).toStdString();
    EXPECT_EQ(DateHelpers::endOfDay(local(2024, 12, 31, 8, 0, 0)), local(2024, 12, 31, 23, 59, 59));
}

TEST(DateHelpers, EndOfDayFollowsTheLocalDayOfAUtcInstant)
{
    TimeZoneSwitch tz("GMT-3"); // three hours east of UTC
    // Adding three hours crosses midnight, so "the day" is the 18th even though the date in UTC is
    // the 17th.
    const QDateTime utc(QDate(2024, 5, 17), QTime(22, 30), Qt::UTC); // 01:30 on the 18th locally
    EXPECT_EQ(DateHelpers::endOfDay(utc), local(2024, 5, 18, 23, 59, 59));
    EXPECT_EQ(DateHelpers::startOfDay(utc), local(2024, 5, 18, 0, 0, 0));
}

TEST(DateHelpers, InvalidInstantComesBackUnchanged)
{
    EXPECT_FALSE(DateHelpers::endOfDay(QDateTime()).isValid());
}

TEST(DateHelpers, DayRangeIsHalfOpenAndKeepsTheLastSecond)
{
    TimeZoneSwitch tz("UTC0");
    // Both dates count as whole days; the end is the following midnight.
    const auto range = DateHelpers::dayRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(range.start, local(2024, 5, 1, 0, 0, 0));
    EXPECT_EQ(range.end, local(2024, 6, 1, 0, 0, 0));
    const struct {
        QDateTime instant;
        bool inside;
    } cases[] = {
        {local(2024, 4, 30, 23, 59, 59, 999), false}, {local(2024, 5, 1, 0, 0, 0), true},
        {local(2024, 5, 15, 12, 0, 0), true},         {local(2024, 5, 31, 23, 59, 59, 0), true},
        {local(2024, 5, 31, 23, 59, 59, 999), true},  {local(2024, 6, 1, 0, 0, 0), false},
        {QDateTime(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateHelpers::contains(range, c.instant), c.inside) << c.instant.toString(Qt::ISODateWithMs).toStdString();
        // The range compares instants, so a UTC copy of each case gives the same answer.
        EXPECT_EQ(range.contains(c.instant.toUTC()), c.inside);
    }
}

TEST(DateHelpers, SingleDayAndReversedRanges)
{
    TimeZoneSwitch tz("UTC0");
    const auto day = DateHelpers::dayRange(QDate(2024, 2, 29), QDate(2024, 2, 29));
    EXPECT_EQ(day.start, local(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(day.end, local(2024, 3, 1, 0, 0, 0));
    // Start is after end, so nothing falls inside, not even the noon of either day.
    const auto reversed = DateHelpers::dayRange(QDate(2024, 3, 2), QDate(2024, 3, 1));
    EXPECT_FALSE(reversed.contains(local(2024, 3, 1, 12, 0, 0)));
    EXPECT_FALSE(reversed.contains(local(2024, 3, 2, 12, 0, 0)));
}

TEST(DateHelpers, DaysAcrossAClockChangeUseTheirOwnStarts)
{
    // A POSIX rule with clock changes, so a day's length is measured between its own midnights
    // rather than taken as 24 hours.
    TimeZoneSwitch tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // 31 March 2024 has 23 hours, 27 October 2024 has 25.
    const auto spring = DateHelpers::dayRange(QDate(2024, 3, 31), QDate(2024, 3, 31));
    EXPECT_EQ(spring.start.secsTo(spring.end), 23 * 3600);
    const auto autumn = DateHelpers::dayRange(QDate(2024, 10, 27), QDate(2024, 10, 27));
    EXPECT_EQ(autumn.start.secsTo(autumn.end), 25 * 3600);
    EXPECT_EQ(DateHelpers::startOfNextDay(QDate(2024, 10, 27)), local(2024, 10, 28, 0, 0, 0));
    // 02:30 on 27 October can be read more than once on that date, yet endOfDay still lands on
    // 23:59:59 of the same date.
    EXPECT_EQ(DateHelpers::endOfDay(local(2024, 10, 27, 2, 30, 0)), local(2024, 10, 27, 23, 59, 59));
    // startOfNextDay takes a date-time here and a QDate above, and both give the next local
    // midnight.
    EXPECT_EQ(DateHelpers::startOfNextDay(local(2024, 3, 31, 12, 0, 0)), local(2024, 4, 1, 0, 0, 0));
}

} // namespace

TEST(DateHelpers, AbbreviatedDateTimeReadsAsTheLocaleWritesIt)
{
    // A local wall-clock time, so the expectation holds in any time zone.
    const QDateTime t = local(2025, 1, 5, 15, 4, 0);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The US time part is built from the same locale's short format, so only the date text and the
    // ", " joining it are fixed as literals.
    EXPECT_EQ(DateHelpers::abbreviatedDateTime(t, us), "Jan 5, 2025, " + us.toString(QTime(15, 4), QLocale::ShortFormat));
    EXPECT_EQ(DateHelpers::abbreviatedDateTime(t, QLocale(QLocale::English, QLocale::UnitedKingdom)), QStringLiteral("5 Jan 2025, 15:04"));
    // An instant given in UTC is shown in local time.
    EXPECT_EQ(DateHelpers::abbreviatedDateTime(t.toUTC(), QLocale(QLocale::English, QLocale::UnitedKingdom)),
              QStringLiteral("5 Jan 2025, 15:04"));
    // The time is hours and minutes, also where the locale's short time has seconds (the C locale).
    const QString c = DateHelpers::abbreviatedDateTime(local(2025, 1, 5, 15, 4, 37), QLocale::c());
    // Only the ending is checked, since the C locale's date part is not fixed here.
    EXPECT_TRUE(c.endsWith(QStringLiteral(", 15:04"))) << c.toStdString();
}

TEST(DateHelpers, LongAndAbbreviatedDatesNameNoWeekday)
{
    const QDateTime t = local(2026, 3, 9, 10, 0, 0);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(DateHelpers::longDate(t, us), QStringLiteral("March 9, 2026"));
    // With a UTC instant, the date text still shows the local date.
    EXPECT_EQ(DateHelpers::longDate(t.toUTC(), uk), QStringLiteral("9 March 2026"));
    EXPECT_EQ(DateHelpers::abbreviatedDate(t, us), QStringLiteral("Mar 9, 2026"));
    EXPECT_EQ(DateHelpers::abbreviatedDate(t, uk), QStringLiteral("9 Mar 2026"));
}

TEST(DateHelpers, ShortTimeShowsHoursAndMinutesOnly)
{
    const QTime t(15, 4, 37);
    struct Case {
        QLocale locale;
        QString expected;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const std::vector<Case> cases{
        // The C locale's short style is "HH:mm:ss": the seconds go.
        {QLocale::c(), QStringLiteral("15:04")},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QStringLiteral("15:04")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("15:04")},
        {us, us.toString(QTime(15, 4), QLocale::ShortFormat)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateHelpers::shortTime(t, c.locale), c.expected) << c.locale.name().toStdString();
        // The pattern itself must contain no 's' field, not merely render without seconds at
        // 15:04:37.
        EXPECT_FALSE(DateHelpers::shortTimePattern(c.locale).contains(QLatin1Char('s'))) << c.locale.name().toStdString();
    }
}
