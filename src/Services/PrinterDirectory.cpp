/*
 * Shares one printer lookup among the steps of a job, and runs lookups on a runner with the answer
 * handed back. OneAnswer objects form a per-thread stack through t_oneAnswer: shared() uses the
 * innermost one, and each destructor restores the one it hid. They must therefore end in reverse
 * order of creation, on the thread that made them.
 */
#include "Services/PrinterDirectory.h"

#include "Services/DeviceJob.h"

#include <memory>

namespace {

thread_local PrinterLookups::OneAnswer* t_oneAnswer = nullptr;

} // namespace

PrinterLookups::OneAnswer::OneAnswer() : m_outer(t_oneAnswer) { t_oneAnswer = this; }

PrinterLookups::OneAnswer::~OneAnswer() { t_oneAnswer = m_outer; }

std::vector<InstalledPrinter> PrinterLookups::shared(const PrinterDirectory::Lookup& lookup)
{
    OneAnswer* answer = t_oneAnswer;
    // With no OneAnswer living on this thread, every call asks afresh.
    if (!answer)
        return lookup();
    // Only the first call asks. A lookup that throws is remembered too, so it is not asked again.
    if (!answer->m_asked) {
        answer->m_asked = true;
        try {
            answer->m_printers = lookup();
        } catch (...) {
            // Handed on: rethrown below, to this step and to every later one of the job.
            answer->m_problem = std::current_exception();
        }
    }
    if (answer->m_problem)
        std::rethrow_exception(answer->m_problem);
    return answer->m_printers;
}

std::optional<InstalledPrinter> PrinterLookups::find(const std::vector<InstalledPrinter>& printers, const QString& queue)
{
    for (const InstalledPrinter& p : printers)
        if (p.queue == queue)
            return p;
    return std::nullopt;
}

void PrinterLookups::list(TaskRunner& runner, QObject* receiver, PrinterDirectory::Lookup lookup, Listed listed)
{
    // Written by the work, read by its end: the runner orders the two.
    auto printers = std::make_shared<std::vector<InstalledPrinter>>();
    // The list is shared so the work can fill it and the end can read it after the runner
    // finishes. On a problem, the end is given an empty list.
    DeviceJobs::run(
        runner, receiver, [lookup = std::move(lookup), printers] { *printers = lookup(); },
        [printers, listed = std::move(listed)](const std::optional<QString>& problem) {
            if (listed)
                listed(problem ? std::vector<InstalledPrinter>() : *printers, problem);
        });
}

void PrinterLookups::find(TaskRunner& runner, QObject* receiver, PrinterDirectory::Lookup lookup, const QString& queue, Found found)
{
    list(runner, receiver, std::move(lookup), [queue, found = std::move(found)](const std::vector<InstalledPrinter>& printers,
                                                                                  const std::optional<QString>& problem) {
        if (found)
            found(problem ? std::nullopt : find(printers, queue), problem);
    });
}
