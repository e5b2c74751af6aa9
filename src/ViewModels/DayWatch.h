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

signals:
    void dayChanged(const QDate& today);

private:
    void schedule();

    QTimer* m_timer;
    QDate m_today;
};
