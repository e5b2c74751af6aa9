/*
 * Lists the print queues Qt Print Support reports, skips any without a name, labels each by its
 * trimmed description or by the queue name when that is blank, and returns them sorted by name.
 */
#include "App/SystemPrinterDirectory.h"

#include <QPrinterInfo>

std::vector<InstalledPrinter> SystemPrinterDirectory::installedPrinters()
{
    std::vector<InstalledPrinter> printers;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
        const QString queue = info.printerName();
        if (queue.isEmpty())
            continue;
        const QString description = info.description().trimmed();
        printers.push_back({queue, description.isEmpty() ? queue : description});
    }
    InstalledPrinters::sortByName(printers);
    return printers;
}
