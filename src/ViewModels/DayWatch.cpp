/*
 * Runs a single-shot timer that every check() re-arms. Each wait lasts until the next local
 * midnight, but no longer than a minute and no shorter than one millisecond. check() compares the
 * local date with the stored one and emits dayChanged only when it differs.
 */
#include "ViewModels/DayWatch.h"

#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"

#include <QTimer>
#include <algorithm>

namespace {

// The longest it goes without looking at the clock.
constexpr qint64 kDayWatchLongestMs = 60 * 1000;

} // namespace

DayWatch::DayWatch(QObject* parent) : QObject(parent), m_timer(new QTimer(this)), m_today(Clock::now().toLocalTime().date())
{
    m_timer->setObjectName(QStringLiteral("dayWatchTimer"));
    m_timer->setSingleShot(true);
    // A coarse timer may come a twentieth of its interval early or late.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DayWatch::check);
    schedule();
}

void DayWatch::check()
{
    const QDate today = Clock::now().toLocalTime().date();
    // Rescheduled before comparing, so a direct call to check() also restarts the wait.
    schedule();
    if (today == m_today)
        return;
    const QDate before = m_today;
    m_today = today;
    emit dayChanged(before, today);
}

void DayWatch::schedule()
{
    const QDateTime now = Clock::now();
    const qint64 untilMidnight = now.msecsTo(DateHelpers::startOfNextDay(now));
    // Thirty seconds before midnight it waits 30000 ms; three hours before, it waits 60000 ms. A
    // zero or negative distance clamps to 1 ms.
    m_timer->start(int(std::clamp<qint64>(untilMidnight, 1, kDayWatchLongestMs)));
}

bool DayWatch::follow(QDate& day, const QDate& before, const QDate& today)
{
    // Nothing moves for an invalid new date or an unchanged day, nor when the screen's day was
    // already moved away from before.
    if (!today.isValid() || today == before || day != before)
        return false;
    day = today;
    return true;
}

bool DayWatch::follow(QDate& start, QDate& end, int daysBack, const QDate& before, const QDate& today)
{
    if (!today.isValid() || today == before || end != before)
        return false;
    // The start follows only when it is exactly daysBack before the old end. With 7 days, before
    // the 10th and start the 3rd, the 11th gives start the 4th. Any other start stays while the
    // end still moves.
    if (start == before.addDays(-daysBack)) {
        const QDate moved = today.addDays(-daysBack);
        if (moved.isValid())
            start = moved;
    }
    end = today;
    return true;
}
