#pragma once

#include <QObject>

class QSocketNotifier;

// The requests to end that come as signals: SIGTERM (a logout, a shutdown, `kill`), SIGINT (Ctrl+C
// in a terminal) and SIGHUP (the terminal closed). The handler only writes the signal's number to
// a pipe; the application's thread reads it from its event loop and is told with received(), so
// the application ends as Quit ends it rather than in the middle of whatever it was doing. One
// at a time in a process; the signals' own handling comes back when it goes.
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

    int m_readEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
