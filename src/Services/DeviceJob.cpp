/*
 * Turns a device job into work on the runner and a report on the receiver's thread: start() asks
 * for the job where it is called, run() hands it to the runner, and the runner's end callback
 * passes on the problem that the work recorded. plainProblem picks the plain words a person sees
 * and logs the full message when it says more.
 */
#include "Services/DeviceJob.h"

#include "Services/TaskRunner.h"
#include "Utilities/DravikError.h"
#include "Services/ServicesLog.h"

#include <memory>

void DeviceJobs::run(TaskRunner& runner, QObject* receiver, DeviceJob job, std::function<void(const std::optional<QString>& problem)> finished)
{
    // Written by the work, read by its end: the runner orders the two.
    auto problem = std::make_shared<std::optional<QString>>();
    runner.run(
        receiver,
        [job = std::move(job), problem] {
            try {
                // Every kind of throw is caught here, so the runner's work never ends by an
                // exception; each kind leaves a message in the shared problem.
                job();
            } catch (const DravikError& e) {
                *problem = e.message();
            } catch (const std::exception& e) {
                *problem = QString::fromUtf8(e.what());
            } catch (...) {
                // Handed on: logged below and given to `finished` like the errors above.
                *problem = QStringLiteral("The printer job stopped with an unexpected error.");
            }
            if (*problem)
                qCWarning(lcServices).noquote() << "A job for the printing system ended with a problem:" << **problem;
        },
        [problem, finished = std::move(finished)] {
            // An empty `finished` is allowed: the job still runs, and any problem is still logged.
            if (finished)
                finished(*problem);
        });
}

void DeviceJobs::start(TaskRunner& runner, QObject* receiver, const std::function<std::optional<DeviceJob>()>& prepare,
                       std::function<void(const std::optional<QString>& problem)> finished)
{
    std::optional<DeviceJob> job;
    try {
        // Only a DravikError thrown while preparing is caught here; any other exception leaves
        // start() unreported.
        job = prepare();
    } catch (const DravikError& e) {
        qCWarning(lcServices).noquote() << "A print or drawer job could not start:" << e.message();
        if (finished)
            finished(e.message());
        return;
    }
    if (!job) {
        if (finished)
            finished(std::nullopt);
        return;
    }
    run(runner, receiver, std::move(*job), std::move(finished));
}

QString DeviceJobs::plainProblem(const DravikError& error, const QString& context)
{
    if (error.plainMessage() != error.message())
        qCWarning(lcServices).noquote() << context + error.message();
    return error.plainMessage();
}
