#pragma once

#include "Services/LpPrintClient.h"
#include "Services/PrinterDirectory.h"

// The printers CUPS knows, asked through its command-line client (lpstat) with the client's
// time-out: the queue and its description. Nothing here blocks in the printing system's library,
// so a print server that does not answer costs at most the time-out, on the runner that asks.
class SystemPrinterDirectory : public PrinterDirectory {
public:
    explicit SystemPrinterDirectory(LpPrintClient client = LpPrintClient());

    std::vector<InstalledPrinter> installedPrinters() override;
    // Holds a copy of the client: it goes on when this directory is gone.
    Lookup lookup() override;

    // Every destination, shown by its description (its queue when it has none), sorted by name.
    static std::vector<InstalledPrinter> printersOf(const std::vector<PrintQueueState>& queues);

private:
    LpPrintClient m_client;
};
