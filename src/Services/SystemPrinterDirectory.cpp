/*
 * Turns the queues reported by the CUPS client into installed printers, either at once or through
 * a lookup callable that runs later on whichever runner calls it.
 */
#include "Services/SystemPrinterDirectory.h"

SystemPrinterDirectory::SystemPrinterDirectory(LpPrintClient client) : m_client(std::move(client)) {}

std::vector<InstalledPrinter> SystemPrinterDirectory::printersOf(const std::vector<PrintQueueState>& queues)
{
    std::vector<InstalledPrinter> printers;
    // Entries without a queue name are skipped, as nothing could be sent to them.
    for (const PrintQueueState& q : queues)
        if (!q.queue.isEmpty())
            printers.push_back({q.queue, q.shownName(), q.isDefault});
    InstalledPrinters::sortByName(printers);
    return printers;
}

std::vector<InstalledPrinter> SystemPrinterDirectory::installedPrinters() { return printersOf(m_client.queues()); }

PrinterDirectory::Lookup SystemPrinterDirectory::lookup()
{
    return [client = m_client] { return printersOf(client.queues()); };
}
