#include "Utilities/DateHelpers.h"

namespace DateHelpers {

QDateTime startOfDay(const QDate& day) { return day.startOfDay(Qt::LocalTime); }

QDateTime startOfDay(const QDateTime& instant) { return startOfDay(instant.toLocalTime().date()); }

// The next day's own start, not start + 24 h: days across a clock change are 23 or 25 hours.
QDateTime startOfNextDay(const QDate& day) { return startOfDay(day.addDays(1)); }

QDateTime startOfNextDay(const QDateTime& instant) { return startOfNextDay(instant.toLocalTime().date()); }

DayRange dayRange(const QDate& from, const QDate& to)
{
    DayRange r{startOfDay(from), startOfNextDay(to)};
    if (r.end < r.start)
        r.end = r.start;
    return r;
}

bool contains(const DayRange& range, const QDateTime& instant) { return range.contains(instant); }

QDateTime endOfDay(const QDateTime& instant)
{
    if (!instant.isValid())
        return instant;
    const QDateTime next = startOfNextDay(instant);
    return next.isValid() ? next.addSecs(-1) : instant;
}

} // namespace DateHelpers
