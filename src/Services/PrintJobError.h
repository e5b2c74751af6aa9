#pragma once

#include "Utilities/DravikError.h"

// A print job the printing system did not take: the client could not start, refused the job
// (its own explanation, or its exit status) or did not end in time and was stopped; or the
// printing system did not answer a question about its printers in time. A job handed to a queue
// that is stopped, or refused by one that takes no jobs, is told as such, naming the printer. A
// printing system that is not running is told in plain words; the client's own go to the log.
// Each also has its plain words (plainMessage), which name no program and quote none: what the
// till tells.
class PrintJobError : public DravikError {
public:
    enum class Kind { cannotStart, refused, timedOut, noAnswer, paused, notAccepting, notRunning, stopped };

    static PrintJobError cannotStart(const QString& program, const QString& reason);
    static PrintJobError refused(const QString& detail);
    // A client that ended without doing what it was asked: it said `detail` (the message), or it
    // exited with a status or was ended by a signal (`crashed`). `job`: it was handing a job over,
    // else asking for the printers.
    static PrintJobError clientFailed(const QString& detail, bool job, bool crashed);
    static PrintJobError timedOut(const QString& program, int seconds);
    // The printer list or a queue's state was not told within the time-out.
    static PrintJobError noAnswer(int seconds);
    // "The printing system isn't running on this computer."
    static PrintJobError notRunning();
    // The client was ended because the application is closing.
    static PrintJobError stopped(const QString& program);
    // The job is queued on a stopped queue: "The printer {name} is paused, so the {what} is
    // waiting in its queue."
    static PrintJobError paused(const QString& printerName, const QString& what);
    // The queue takes no jobs, so it did not take this one.
    static PrintJobError notAccepting(const QString& printerName, const QString& what);

    Kind kind() const { return m_kind; }
    // A paused or refusing queue: the message is a whole sentence that says what became of the
    // job, shown without a "didn't print" before it.
    bool saysWhereTheJobIs() const { return m_kind == Kind::paused || m_kind == Kind::notAccepting; }
    // The same notice about another kind of job ("receipt"); any other error as it is.
    PrintJobError about(const QString& what) const;

private:
    PrintJobError(Kind kind, QString message, QString printerName = QString(), QString plain = QString())
        : DravikError(std::move(message), std::move(plain)), m_kind(kind), m_printerName(std::move(printerName))
    {
    }
    Kind m_kind;
    QString m_printerName;
};
