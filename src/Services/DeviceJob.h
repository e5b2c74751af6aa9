#pragma once

#include "Utilities/DravikError.h"

#include <QString>
#include <functional>
#include <optional>

class QObject;
class TaskRunner;

// The slow end of a print or a drawer kick: it hands the job to the print client and waits for
// its answer, which a printer that does not answer can hold up to the client's time-out. It holds
// copies of all it needs, so it may run on any thread and outlive what made it. It throws a
// DravikError saying why the job was not taken.
using DeviceJob = std::function<void()>;

namespace DeviceJobs {

// Runs the job through the runner, away from the window's thread, then `finished` on the
// receiver's thread with the problem (the error's message), or none when the job went through.
// A problem is logged too, so it is not lost when the receiver has gone by then.
void run(TaskRunner& runner, QObject* receiver, DeviceJob job, std::function<void(const std::optional<QString>& problem)> finished);

// Asks for the job here, on the window's thread, and runs it as run() does. A problem found while
// asking (a DravikError) is logged and told at once; no job (a print dialog cancelled) ends at once
// with none.
void start(TaskRunner& runner, QObject* receiver, const std::function<std::optional<DeviceJob>()>& prepare,
           std::function<void(const std::optional<QString>& problem)> finished);

// What a person is told of a failed job: the error's plain words (DravikError::plainMessage), which
// name no program and quote none of its text, however the printing system's program failed. When
// they differ from the message, the message goes to the log, after `context` ("The receipt didn't
// print: ").
QString plainProblem(const DravikError& error, const QString& context = QString());

// The work (a job, a printer lookup) with its failure thrown again in plainProblem's words; an
// error whose message is already plain is thrown as it is, so its kind still tells (a paused queue).
template <class Work> auto inPlainWords(Work work)
{
    return [work = std::move(work)]() {
        try {
            return work();
        } catch (const DravikError& e) {
            if (e.plainMessage() == e.message())
                throw;
            throw DravikError(plainProblem(e));
        }
    };
}

} // namespace DeviceJobs
