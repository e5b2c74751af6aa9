#pragma once

#include "Utilities/DateHelpers.h"

#include <QDate>
#include <QDateTime>
#include <vector>

// The local calendar days from one date through another, each the half-open span from its start
// up to the next day's start (a day across a clock change is 23 or 25 hours). Finds an instant's
// day by a binary search, so a daily table puts a whole period's records in their days in one pass.
class DayBuckets {
public:
    // No days when `to` is before `from` or either is invalid.
    DayBuckets(const QDate& from, const QDate& to);

    int size() const { return static_cast<int>(m_days.size()); }
    bool isEmpty() const { return m_days.empty(); }
    QDate day(int index) const { return m_days[static_cast<std::size_t>(index)]; }
    QDateTime start(int index) const;
    // The day holding the instant, or -1 when it lies outside every day.
    int indexOf(const QDateTime& instant) const;
    // From the first day's start up to the start of the day after the last.
    DateHelpers::DayRange range() const;

private:
    std::vector<QDate> m_days;
    std::vector<qint64> m_bounds; // day starts in ms since the epoch, and the end of the last day
};
