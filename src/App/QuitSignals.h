#pragma once

#include <QObject>
#include <array>
#include <csignal>

class QSocketNotifier;

// The requests to end that come as signals: SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl+C
// in a terminal) and SIGHUP (the terminal closed). The handler only writes the signal's number to
// a pipe; the application's thread reads it from its event loop and is told with received(), so
// the application ends as Quit ends it rather than in the middle of whatever it was doing. SIGINT
// and SIGHUP the process was started ignoring (nohup, a job in the background) stay ignored. One
// at a time in a process; the handling there was before comes back when it goes.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // The signal's name for the log ("SIGTERM").
    static QString name(int signal);

signals:
    void received(int signal);

private:
    void readPipe();

    // Per signal: the handling before, and whether this one's handler replaced it.
    struct Previous {
        int signal = 0;
        struct sigaction action{};
        bool replaced = false;
    };
    std::array<Previous, 3> m_previous{};
    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
