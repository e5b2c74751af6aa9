#pragma once

#include <QDate>
#include <QObject>

class QTimer;

// Tells when the day changes by the application's clock (Clock::now(), local time), so a screen
// that shows "today" reads the new day at midnight rather than at the next save. It looks at the
// next midnight, and once a minute besides, so a clock set forward or a machine woken from sleep
// is noticed too. Its timer is named "dayWatchTimer".
class DayWatch : public QObject {
    Q_OBJECT
public:
    explicit DayWatch(QObject* parent);

    QDate today() const { return m_today; }
    // Looks at the clock now, as the timer does when it is due.
    void check();

    // What a screen opened on today shows once the day has gone from `before` to `today`: a day
    // still on `before` moves to `today`; one the person chose stays. True when it moved.
    static bool follow(QDate& day, const QDate& before, const QDate& today);
    // A period still ending on `before` ends on `today`; its start moves as much while the period
    // is still the screen's own, `daysBack` days up to `before`, so it reads no more days than it
    // did. A start or an end the person chose stays. True when either moved.
    static bool follow(QDate& start, QDate& end, int daysBack, const QDate& before, const QDate& today);

signals:
    // `before` is the day it told last (or the one it started on).
    void dayChanged(const QDate& before, const QDate& today);

private:
    void schedule();

    QTimer* m_timer;
    QDate m_today;
};
