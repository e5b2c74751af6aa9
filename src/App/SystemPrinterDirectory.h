#pragma once

#include "Services/PrinterDirectory.h"

// The printers CUPS knows, through Qt Print Support: the queue and its description.
class SystemPrinterDirectory : public PrinterDirectory {
public:
    std::vector<InstalledPrinter> installedPrinters() override;
};
