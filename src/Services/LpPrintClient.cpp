#include "Services/LpPrintClient.h"

#include "Services/PrintJobError.h"

#include <QFileInfo>
#include <QProcess>

LpPrintClient::LpPrintClient(QString program, int timeoutMs) : m_program(std::move(program)), m_timeoutMs(timeoutMs) {}

void LpPrintClient::run(const QStringList& arguments) const
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_program, arguments);
    if (!process.waitForStarted())
        throw PrintJobError::cannotStart(m_program, process.errorString());
    if (!process.waitForFinished(m_timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        throw PrintJobError::timedOut(m_program, (m_timeoutMs + 999) / 1000);
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (detail.isEmpty()) {
        const QString name = QFileInfo(m_program).fileName();
        detail = process.exitStatus() == QProcess::NormalExit
                     ? name + QStringLiteral(" exited with status ") + QString::number(process.exitCode())
                     : name + QStringLiteral(" stopped unexpectedly");
    }
    throw PrintJobError::refused(detail);
}
