#include "Services/PrintJobError.h"

#include <QFileInfo>

PrintJobError PrintJobError::cannotStart(const QString& program, const QString& reason)
{
    return {Kind::cannotStart, QFileInfo(program).fileName() + QStringLiteral(" couldn't be started: ") + reason};
}

PrintJobError PrintJobError::refused(const QString& detail)
{
    return {Kind::refused, detail};
}

PrintJobError PrintJobError::timedOut(const QString& program, int seconds)
{
    return {Kind::timedOut, QFileInfo(program).fileName() + QStringLiteral(" didn't finish within ") + QString::number(seconds) +
                                (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds")) +
                                QStringLiteral(", so the job was stopped.")};
}
