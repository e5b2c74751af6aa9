/*
 * Builds each kind of PrintJobError. The technical message names a program only by its file name.
 * Where that message names a program or quotes the client, a plain message is added that does
 * neither. Paused and not-accepting errors keep the printer's name, cleaned through
 * PrintingSystemText::shown, so about() can rebuild their sentence for another kind of job.
 */
#include "Services/PrintJobError.h"

#include "Services/PrintingSystemText.h"

#include <QFileInfo>

namespace {

QString secondsText(int seconds)
{
    // A count of 1 gives "1 second"; 0 or 30 give "0 seconds" and "30 seconds".
    return QString::number(seconds) + (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

} // namespace

PrintJobError PrintJobError::cannotStart(const QString& program, const QString& reason)
{
    // QFileInfo::fileName drops the folders, so a program given as /a/b/tool is named as just
    // "tool".
    return {Kind::cannotStart, QFileInfo(program).fileName() + QStringLiteral(" couldn't be started: ") + reason, QString(),
            QStringLiteral("The printing system's program couldn't be started on this computer.")};
}

PrintJobError PrintJobError::refused(const QString& detail)
{
    // The plain text is left empty, as it is for noAnswer, notRunning, paused and notAccepting.
    return {Kind::refused, detail};
}

PrintJobError PrintJobError::clientFailed(const QString& detail, bool job, bool crashed)
{
    QString plain;
    // Two flags give four wordings: `crashed` picks "stopped unexpectedly", and `job` picks the
    // job or the printer list.
    if (crashed)
        plain = job ? QStringLiteral("The printing system's program stopped unexpectedly before it took the job.")
                    : QStringLiteral("The printing system's program stopped unexpectedly before it listed the printers.");
    else
        plain = job ? QStringLiteral("The printing system didn't take the job.") : QStringLiteral("The printing system couldn't list the printers.");
    // The kind is refused, so a caller checking kind() cannot tell a client that exited badly from
    // one that explained its refusal.
    return {Kind::refused, detail, QString(), plain};
}

PrintJobError PrintJobError::timedOut(const QString& program, int seconds)
{
    // Both texts carry the same count; with 30 the plain one reads "…didn't finish within 30
    // seconds, so the job was stopped."
    return {Kind::timedOut,
            QFileInfo(program).fileName() + QStringLiteral(" didn't finish within ") + secondsText(seconds) + QStringLiteral(", so the job was stopped."),
            QString(), QStringLiteral("The printing system didn't finish within ") + secondsText(seconds) + QStringLiteral(", so the job was stopped.")};
}

PrintJobError PrintJobError::noAnswer(int seconds)
{
    return {Kind::noAnswer, QStringLiteral("The printing system didn't answer within %1.").arg(secondsText(seconds))};
}

PrintJobError PrintJobError::notRunning()
{
    return {Kind::notRunning, QStringLiteral("The printing system isn't running on this computer.")};
}

PrintJobError PrintJobError::stopped(const QString& program)
{
    return {Kind::stopped, QFileInfo(program).fileName() + QStringLiteral(" was stopped because the application is closing."), QString(),
            QStringLiteral("The printing system's program was stopped because the application is closing.")};
}

PrintJobError PrintJobError::paused(const QString& printerName, const QString& what)
{
    // The name is cleaned before it enters the sentence and is stored with the error, so about()
    // can build the sentence again with another `what`.
    const QString name = PrintingSystemText::shown(printerName);
    return {Kind::paused, QStringLiteral("The printer %1 is paused, so the %2 is waiting in its queue.").arg(name, what), name};
}

PrintJobError PrintJobError::notAccepting(const QString& printerName, const QString& what)
{
    const QString name = PrintingSystemText::shown(printerName);
    return {Kind::notAccepting, QStringLiteral("The printer %1 isn't accepting jobs, so the %2 wasn't sent to it.").arg(name, what), name};
}

PrintJobError PrintJobError::about(const QString& what) const
{
    // Only these two kinds depend on `what`. For example, a paused error about an order becomes
    // "…so the receipt is waiting in its queue." Every other kind comes back unchanged.
    switch (m_kind) {
    case Kind::paused: return paused(m_printerName, what);
    case Kind::notAccepting: return notAccepting(m_printerName, what);
    default: return *this;
    }
}
