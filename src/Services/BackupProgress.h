#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>

// Whether a backup of the open store is under way, for the screens to say so and for closing the
// application to wait for it. One backup runs at a time: one asked for meanwhile starts when the
// one before has ended. A backup's work hands its end back to the window's thread through this
// object, which lives as long as the environment.
class BackupProgress : public QObject {
    Q_OBJECT
public:
    // What the screens show while a backup runs.
    static QString text();

    explicit BackupProgress(QObject* parent = nullptr);

    // From the first start() until the last queued backup has ended.
    bool isRunning() const { return m_running; }

    // Runs `backup` now, or once the backup under way has ended. `backup` calls end() exactly
    // once, when everything it shows has been shown.
    void start(std::function<void()> backup);
    void end();

signals:
    void runningChanged(bool running);

private:
    bool m_running = false;
    std::deque<std::function<void()>> m_waiting;
};
