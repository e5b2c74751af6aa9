#pragma once

#include "Services/PrintingSystemText.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// A queue as the printing system describes it: its name, the description people see (empty
// when it has none), whether it is stopped, whether it takes jobs and whether it is the system's
// default (lpstat -d: the account's own choice, else the server's).
struct PrintQueueState {
    QString queue;
    QString description;
    bool enabled = true;
    bool accepting = true;
    bool isDefault = false;
    // The description, else the queue, as a message shows it (PrintingSystemText::shown).
    QString shownName() const;
};

// Runs the command-line print clients with argument lists (never through a shell) and waits for
// them: `lp` to hand a job over and its sibling `lpstat` to ask for the queues. Each runs in a
// process group of its own under the C locale; what it says is read as it comes, up to a bound,
// and the group is ended after the time-out or when the application closes (see ClientProcess),
// so a print server that does not answer, or a client that says too much, can hold up neither the
// till nor the application's end, nor fill its memory. Nothing here calls the printing system's
// library in this process. The program and the time-out can be replaced for tests (`lpstat` is
// looked for beside the program).
class LpPrintClient {
public:
    static constexpr int defaultTimeoutMs = 15000;
    static QString defaultProgram() { return QStringLiteral("/usr/bin/lp"); }
    // What is kept of lpstat's list and of a client's complaint; the rest is read and dropped.
    static constexpr qsizetype listBound = 1024 * 1024;
    static constexpr qsizetype complaintBound = 4096;
    // A complaint is shown as its first line, at most this long; all of it goes to the log.
    static constexpr qsizetype shownLength = PrintingSystemText::kShownLength;

    explicit LpPrintClient(QString program = defaultProgram(), int timeoutMs = defaultTimeoutMs);

    // Exit status 0 is success. Otherwise throws PrintJobError: not started, stopped after the
    // time-out or as the application closes, notRunning when the client says the printing system
    // is not running, or refused with the first line the client wrote to standard error (at most
    // shownLength characters), or "lp exited with status N" when it wrote nothing.
    void run(const QStringList& arguments) const;

    // Runs the job for `queue` (its arguments name it), then asks the queue's state: a stopped
    // queue holds the job (PrintJobError::paused), a queue that takes no jobs refused it
    // (PrintJobError::notAccepting), and a refusal while the printing system is not running is
    // told as that (notRunning); `what` names the job in those messages ("receipt"). Otherwise
    // as run(); a state that cannot be read leaves the job taken, and is logged.
    void handOver(const QString& queue, const QStringList& arguments, const QString& what) const;

    // Every destination with its state, in the system's order, read from at most listBound bytes
    // of lpstat's answer. Empty when none is set up; throws PrintJobError when the printing system
    // is not running (notRunning), cannot be asked otherwise (lpstat's first line) or does not
    // answer within the time-out (noAnswer).
    std::vector<PrintQueueState> queues() const;
    // The state of one queue; none when the system has no such queue. Throws as queues().
    std::optional<PrintQueueState> queueState(const QString& queue) const;

    // What lpstat says with "-e -l -p -a -d" under the C locale, read into queues. A queue whose name
    // holds a hidden character (PrintingSystemText::holdsHiddenCharacters: a control character, a
    // bidirectional override, a zero-width character, ...) is left out, and so is such a
    // description (the queue is then shown by its name).
    static std::vector<PrintQueueState> parseQueues(const QString& output);

    const QString& program() const { return m_program; }
    QString statusProgram() const;
    int timeoutMs() const { return m_timeoutMs; }

private:
    QString m_program;
    int m_timeoutMs;
};
