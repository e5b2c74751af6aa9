#include "Services/LpPrintClient.h"

#include "Services/ClientProcess.h"
#include "Services/PrintJobError.h"
#include "Services/PrintingSystemText.h"
#include "Services/ServicesLog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

int wholeSeconds(int ms) { return (ms + 999) / 1000; }

QString clientName(const QString& program) { return QFileInfo(program).fileName(); }

// What a client wrote to standard error, each line once and trimmed (lpstat says "Scheduler is not
// running." for each thing it was asked).
QStringList complaintLines(const ClientRun& run)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(run.complaint).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !lines.contains(trimmed))
            lines << trimmed;
    }
    return lines;
}

// The clients' words, under the C locale, when no print server answers on this computer: lpstat's
// and lp's.
bool saysNotRunning(const QString& complaint)
{
    return complaint.contains(QStringLiteral("Scheduler is not running"), Qt::CaseInsensitive) ||
           complaint.contains(QStringLiteral("scheduler not responding"), Qt::CaseInsensitive);
}

// Why a client that ended did not succeed. The message shows at most one line of what it said;
// all of it (up to the bound) goes to the log when that is more. `job`: it was handing a job over.
PrintJobError clientFailure(const ClientRun& run, const QString& program, bool job)
{
    const QStringList lines = complaintLines(run);
    const QString whole = lines.join(QLatin1Char('\n'));
    if (saysNotRunning(whole)) {
        qCWarning(lcServices) << "The printing system isn't running;" << clientName(program) << "said:" << whole;
        return PrintJobError::notRunning();
    }
    const bool crashed = run.end != ClientRun::End::exited;
    if (lines.isEmpty())
        return PrintJobError::clientFailed(crashed ? clientName(program) + QStringLiteral(" stopped unexpectedly")
                                                   : clientName(program) + QStringLiteral(" exited with status ") + QString::number(run.exitCode),
                                           job, crashed);
    const QString shown = PrintingSystemText::shown(lines.first());
    if (lines.size() > 1 || shown != lines.first() || run.complaintLeftOut > 0)
        qCWarning(lcServices) << clientName(program) << "said more than its message shows:" << whole << "and" << run.complaintLeftOut
                              << "bytes past what is kept";
    return PrintJobError::clientFailed(shown, job, crashed);
}

// Throws for a client that did not start, was stopped as the application closes, or had to be
// ended after the time-out (`late`); returns for one that ended by itself.
void throwUnlessEnded(const ClientRun& run, const QString& program, const PrintJobError& late)
{
    switch (run.end) {
    case ClientRun::End::notStarted: throw PrintJobError::cannotStart(program, run.startProblem);
    case ClientRun::End::stopped: throw PrintJobError::stopped(program);
    case ClientRun::End::timedOut: throw late;
    case ClientRun::End::exited:
    case ClientRun::End::signalled: return;
    }
}

} // namespace

QString PrintQueueState::shownName() const { return PrintingSystemText::shown(description.isEmpty() ? queue : description); }

LpPrintClient::LpPrintClient(QString program, int timeoutMs) : m_program(std::move(program)), m_timeoutMs(timeoutMs) {}

QString LpPrintClient::statusProgram() const { return QFileInfo(m_program).dir().filePath(QStringLiteral("lpstat")); }

void LpPrintClient::run(const QStringList& arguments) const
{
    ClientProcess::Options options;
    options.timeoutMs = m_timeoutMs;
    options.complaintBound = complaintBound;
    const ClientRun run = ClientProcess::run(m_program, arguments, options);
    throwUnlessEnded(run, m_program, PrintJobError::timedOut(m_program, wholeSeconds(m_timeoutMs)));
    if (!run.succeeded())
        throw clientFailure(run, m_program, true);
}

void LpPrintClient::handOver(const QString& queue, const QStringList& arguments, const QString& what) const
{
    // Asked once the job is handed over; a state that cannot be read does not undo the job.
    bool systemDown = false;
    const auto stateNow = [this, &queue, &systemDown]() -> std::optional<PrintQueueState> {
        try {
            return queueState(queue);
        } catch (const PrintJobError& e) {
            systemDown = e.kind() == PrintJobError::Kind::notRunning;
            qCWarning(lcServices).noquote() << "The state of the queue" << queue << "couldn't be read after a print job:" << e.message();
            return std::nullopt;
        }
    };
    try {
        run(arguments);
    } catch (const PrintJobError& e) {
        if (e.kind() == PrintJobError::Kind::refused) {
            const std::optional<PrintQueueState> state = stateNow();
            // lp names a missing printer when it finds no print server to ask.
            if (systemDown) {
                qCWarning(lcServices) << clientName(m_program) << "refused the job:" << e.message();
                throw PrintJobError::notRunning();
            }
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
    ClientProcess::Options options;
    options.timeoutMs = m_timeoutMs;
    options.outputBound = listBound;
    options.complaintBound = complaintBound;
    const ClientRun run =
        ClientProcess::run(program, {QStringLiteral("-e"), QStringLiteral("-l"), QStringLiteral("-p"), QStringLiteral("-a"), QStringLiteral("-d")}, options);
    throwUnlessEnded(run, program, PrintJobError::noAnswer(wholeSeconds(m_timeoutMs)));
    if (!run.succeeded()) {
        if (complaintLines(run).join(QLatin1Char('\n')).contains(QStringLiteral("No destinations added")))
            return {};
        throw clientFailure(run, program, false);
    }
    QByteArray listing = run.output;
    if (run.outputLeftOut > 0) {
        // Only whole lines of what was kept: a cut one could name a queue that is not there.
        listing.truncate(listing.lastIndexOf('\n') + 1);
        qCWarning(lcServices) << clientName(program) << "listed more than" << listBound << "bytes; the list is read from the first"
                              << listing.size() << "and" << run.outputLeftOut << "more were dropped";
    }
    return parseQueues(QString::fromUtf8(listing));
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
    // A name with a control character is no queue to offer: its lines are passed over.
    PrintQueueState passedOver;
    // Where each queue is in the list: a long list is read in time that follows its length.
    QHash<QString, std::size_t> positions;
    const auto find = [&queues, &passedOver, &positions](const QString& queue) -> PrintQueueState& {
        if (PrintingSystemText::holdsHiddenCharacters(queue))
            return passedOver;
        const auto known = positions.constFind(queue);
        if (known != positions.constEnd())
            return queues[*known];
        positions.insert(queue, queues.size());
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
            const QString text = description.captured(1).trimmed();
            if (!current.isEmpty() && description.hasMatch() && !PrintingSystemText::holdsHiddenCharacters(text))
                find(current).description = text;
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
        const auto base = positions.constFind(q.queue.left(slash));
        if (base == positions.constEnd())
            continue;
        const PrintQueueState& printer = queues[*base];
        q.enabled = printer.enabled;
        q.accepting = printer.accepting;
        if (!printer.description.isEmpty())
            q.description = printer.description + QStringLiteral(" (") + q.queue.mid(slash + 1) + QLatin1Char(')');
    }
    return queues;
}
