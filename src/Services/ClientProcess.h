#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How one run of an outside program ended, with what it said, each up to its bound.
struct ClientRun {
    enum class End { exited, signalled, timedOut, stopped, notStarted };
    End end = End::notStarted;
    int exitCode = 0;  // when it exited
    QString startProblem;  // why it could not start
    QByteArray output;  // standard output
    qint64 outputLeftOut = 0;  // bytes read past the bound and dropped
    QByteArray complaint;  // standard error
    qint64 complaintLeftOut = 0;
    bool succeeded() const { return end == End::exited && exitCode == 0; }
};

// Runs an outside program with an argument list (never through a shell), standard input empty,
// nothing else of this process's open, in a process group of its own. What it writes is read as it
// comes and kept up to the bounds, the rest read and dropped, so it never blocks on a full pipe and
// never fills this process's memory. After its time-out, or when the thread's WorkStop is asked,
// the whole group is ended; and once the program has ended, whatever it left running in its group
// is ended too. The group never outlives this process, however it ends (a kill included): a small
// guard process leads it, set to be told of its parent's end, and then ends the group. The system
// tells that when the thread that started the guard ends, not the process: run() starts the
// program and waits for it on the calling thread, which must stay the one that waits.
namespace ClientProcess {

struct Options {
    int timeoutMs = 15000;
    // Standard output kept; 0: it goes nowhere.
    qsizetype outputBound = 0;
    qsizetype complaintBound = 4096;
    // Under the C locale, so its words can be read.
    bool cLocale = true;
};

ClientRun run(const QString& program, const QStringList& arguments, const Options& options);

} // namespace ClientProcess
