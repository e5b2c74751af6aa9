/*
 * For each local date from `from` through `to`, keeps the date and its start in epoch
 * milliseconds, plus one closing bound, so m_bounds holds size()+1 values and day i spans
 * [m_bounds[i], m_bounds[i+1]). start and range turn these bounds back into local times, and
 * indexOf searches them.
 */
#include "Utilities/DayBuckets.h"

#include <algorithm>

DayBuckets::DayBuckets(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to < from)
        return;
    // Inclusive of both ends: 1 March to 3 March gives daysTo 2, so 3 days and 4 bounds.
    const qint64 count = from.daysTo(to) + 1;
    m_days.reserve(static_cast<std::size_t>(count));
    m_bounds.reserve(static_cast<std::size_t>(count) + 1);
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        m_days.push_back(d);
        m_bounds.push_back(DateHelpers::startOfDay(d).toMSecsSinceEpoch());
    }
    m_bounds.push_back(DateHelpers::startOfNextDay(to).toMSecsSinceEpoch());
}

QDateTime DayBuckets::start(int index) const
{
    return QDateTime::fromMSecsSinceEpoch(m_bounds[static_cast<std::size_t>(index)]).toLocalTime();
}

int DayBuckets::indexOf(const QDateTime& instant) const
{
    if (m_days.empty() || !instant.isValid())
        return -1;
    const qint64 ms = instant.toMSecsSinceEpoch();
    // Anything outside [first start, end of last day) is refused before the search, so a found
    // index is always within 0..size()-1.
    if (ms < m_bounds.front() || ms >= m_bounds.back())
        return -1;
    // The last day start at or before the instant.
    const auto it = std::upper_bound(m_bounds.begin(), m_bounds.end(), ms);
    // Bounds {0,100,200,300} and ms 150: upper_bound stops at 200 (position 2), giving day 1. ms
    // 100 also gives day 1, because upper_bound passes over equal values.
    return static_cast<int>(it - m_bounds.begin()) - 1;
}

DateHelpers::DayRange DayBuckets::range() const
{
    if (m_days.empty())
        return {};
    return DateHelpers::span(QDateTime::fromMSecsSinceEpoch(m_bounds.front()).toLocalTime(),
                             QDateTime::fromMSecsSinceEpoch(m_bounds.back()).toLocalTime());
}
