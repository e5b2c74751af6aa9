#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// Day arithmetic in local time. Periods are half-open: from the start of the first day up to, not
// including, the start of the day after the last, so nothing in a day's last second is lost.
namespace DateHelpers {

struct DayRange {
    QDateTime start; // included
    QDateTime end;   // excluded
    // The bounds as instants, set by span(): comparing a local time works its offset out on every
    // comparison, which a pass over a year of records cannot afford.
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool instantsSet = false;

    bool contains(const QDateTime& instant) const
    {
        if (!instantsSet)
            return start <= instant && instant < end;
        if (!instant.isValid())
            return false;
        const qint64 t = instant.toMSecsSinceEpoch();
        return startMs <= t && t < endMs;
    }
};

// The range from `start` up to `end`.
DayRange span(const QDateTime& start, const QDateTime& end);

QDateTime startOfDay(const QDate& day);
QDateTime startOfDay(const QDateTime& instant);
QDateTime startOfNextDay(const QDate& day);
QDateTime startOfNextDay(const QDateTime& instant);
// The days from `from` through `to`; empty when `to` is before `from`.
DayRange dayRange(const QDate& from, const QDate& to);
bool contains(const DayRange& range, const QDateTime& instant);
// 23:59:59 of the instant's local day (an inclusive end for exports); an invalid instant comes
// back unchanged.
QDateTime endOfDay(const QDateTime& instant);

// The instant's local day in the locale's long style without the weekday, e.g. "March 9, 2026".
QString longDate(const QDateTime& instant, const QLocale& locale = QLocale());
// The instant's local day abbreviated, e.g. "Mar 9, 2026" or "9 Mar 2026".
QString abbreviatedDate(const QDateTime& instant, const QLocale& locale = QLocale());

// The instant's local day as the weekday, the day and the month, fully named, in the locale's
// order and without the year, e.g. "Monday, March 2" or "Monday, 2 March".
QString weekdayDayMonth(const QDateTime& instant, const QLocale& locale = QLocale());

// The locale's short time pattern with hours and minutes only: some locales' short style (the
// C locale's "HH:mm:ss") carries seconds, which a time of day on a screen does without.
QString shortTimePattern(const QLocale& locale = QLocale());
// The time in that pattern, e.g. "15:04" or "3:04 PM".
QString shortTime(const QTime& time, const QLocale& locale = QLocale());

// The instant in local time as the locale's abbreviated date and short time, e.g.
// "Jan 5, 2025, 3:04 PM" or "5 Jan 2025, 15:04": how history rows and report headings date things.
QString abbreviatedDateTime(const QDateTime& instant, const QLocale& locale = QLocale());

} // namespace DateHelpers
