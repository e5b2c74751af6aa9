#include "Services/PrinterDirectory.h"

#include "Services/DeviceJob.h"

#include <memory>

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
