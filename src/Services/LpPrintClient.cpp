#include "Services/LpPrintClient.h"

#include "Services/PrintJobError.h"
#include "Services/ServicesLog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {

int wholeSeconds(int ms) { return (ms + 999) / 1000; }

// What a client wrote to standard error, each line once (lpstat says "Scheduler is not running."
// for each thing it was asked), or its exit status when it wrote nothing.
QString clientProblem(QProcess& process, const QString& program)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !lines.contains(trimmed))
            lines << trimmed;
    }
    QString detail = lines.join(QLatin1Char('\n'));
    if (detail.isEmpty()) {
        const QString name = QFileInfo(program).fileName();
        detail = process.exitStatus() == QProcess::NormalExit
                     ? name + QStringLiteral(" exited with status ") + QString::number(process.exitCode())
                     : name + QStringLiteral(" stopped unexpectedly");
    }
    return detail;
}

// Starts the client and waits at most `timeoutMs`; false when it had to be stopped.
bool runClient(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs)
{
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw PrintJobError::cannotStart(program, process.errorString());
    if (process.waitForFinished(timeoutMs))
        return true;
    process.kill();
    process.waitForFinished(2000);
    return false;
}

} // namespace

LpPrintClient::LpPrintClient(QString program, int timeoutMs) : m_program(std::move(program)), m_timeoutMs(timeoutMs) {}

QString LpPrintClient::statusProgram() const { return QFileInfo(m_program).dir().filePath(QStringLiteral("lpstat")); }

void LpPrintClient::run(const QStringList& arguments) const
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!runClient(process, m_program, arguments, m_timeoutMs))
        throw PrintJobError::timedOut(m_program, wholeSeconds(m_timeoutMs));
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return;
    throw PrintJobError::refused(clientProblem(process, m_program));
}

void LpPrintClient::handOver(const QString& queue, const QStringList& arguments, const QString& what) const
{
    // Asked once the job is handed over; a state that cannot be read does not undo the job.
    const auto stateNow = [this, &queue]() -> std::optional<PrintQueueState> {
        try {
            return queueState(queue);
        } catch (const PrintJobError& e) {
            qCWarning(lcServices).noquote() << "The state of the queue" << queue << "couldn't be read after a print job:" << e.message();
            return std::nullopt;
        }
    };
    try {
        run(arguments);
    } catch (const PrintJobError& e) {
        if (e.kind() == PrintJobError::Kind::refused) {
            const std::optional<PrintQueueState> state = stateNow();
            if (state && !state->accepting)
                throw PrintJobError::notAccepting(state->shownName(), what);
        }
        throw;
    }
    const std::optional<PrintQueueState> state = stateNow();
    if (state && !state->enabled)
        throw PrintJobError::paused(state->shownName(), what);
}

std::vector<PrintQueueState> LpPrintClient::queues() const
{
    const QString program = statusProgram();
    QProcess process;
    // Its words in one language, so they can be read.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    const QStringList arguments{QStringLiteral("-e"), QStringLiteral("-l"), QStringLiteral("-p"), QStringLiteral("-a"), QStringLiteral("-d")};
    if (!runClient(process, program, arguments, m_timeoutMs))
        throw PrintJobError::noAnswer(wholeSeconds(m_timeoutMs));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return parseQueues(output);
    const QString problem = clientProblem(process, program);
    if (problem.contains(QStringLiteral("No destinations added")))
        return {};
    throw PrintJobError::refused(problem);
}

std::optional<PrintQueueState> LpPrintClient::queueState(const QString& queue) const
{
    for (PrintQueueState& state : queues())
        if (state.queue == queue)
            return std::move(state);
    return std::nullopt;
}

std::vector<PrintQueueState> LpPrintClient::parseQueues(const QString& output)
{
    static const QRegularExpression printerLine(QStringLiteral("^printer (\\S+) (.*)$"));
    static const QRegularExpression acceptingLine(QStringLiteral("^(\\S+) (accepting|not accepting) requests"));
    static const QRegularExpression descriptionLine(QStringLiteral("^\\s+Description: ?(.*)$"));
    static const QRegularExpression defaultLine(QStringLiteral("^system default destination: (\\S+)$"));
    QString defaultQueue;
    std::vector<PrintQueueState> queues;
    const auto find = [&queues](const QString& queue) -> PrintQueueState& {
        for (PrintQueueState& q : queues)
            if (q.queue == queue)
                return q;
        queues.push_back({queue, QString(), true, true});
        return queues.back();
    };
    // The printer whose details the indented lines give; none after other lines.
    QString current;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.front().isSpace()) {
            const QRegularExpressionMatch description = descriptionLine.match(line);
            if (!current.isEmpty() && description.hasMatch())
                find(current).description = description.captured(1).trimmed();
            continue;
        }
        current.clear();
        if (const QRegularExpressionMatch isDefault = defaultLine.match(line); isDefault.hasMatch()) {
            defaultQueue = isDefault.captured(1);
            continue;
        }
        // Whether it takes jobs first: a queue named "printer" says "printer accepting requests".
        if (const QRegularExpressionMatch accepting = acceptingLine.match(line); accepting.hasMatch()) {
            find(accepting.captured(1)).accepting = accepting.captured(2) == QStringLiteral("accepting");
        } else if (const QRegularExpressionMatch printer = printerLine.match(line); printer.hasMatch()) {
            current = printer.captured(1);
            find(current).enabled = !printer.captured(2).startsWith(QStringLiteral("disabled"));
        } else if (!line.contains(QLatin1Char(' '))) {
            find(line.trimmed());  // a destination's name alone: a printer, a class or an instance
        }
    }
    // An instance ("Thermal/raw") is its printer's queue with other options.
    for (PrintQueueState& q : queues) {
        q.isDefault = q.queue == defaultQueue;
        const qsizetype slash = q.queue.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            continue;
        const QString base = q.queue.left(slash);
        for (const PrintQueueState& printer : queues)
            if (printer.queue == base) {
                q.enabled = printer.enabled;
                q.accepting = printer.accepting;
                if (!printer.description.isEmpty())
                    q.description = printer.description + QStringLiteral(" (") + q.queue.mid(slash + 1) + QLatin1Char(')');
            }
    }
    return queues;
}
