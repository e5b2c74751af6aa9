#pragma once

#include "Services/InstalledPrinter.h"

#include <vector>

// The printers installed on this computer, asked afresh at every call.
class PrinterDirectory {
public:
    virtual ~PrinterDirectory() = default;
    // Sorted by name, ignoring letter case; printers whose names compare equal keep the system's
    // order. Empty when the printing system cannot be asked.
    virtual std::vector<InstalledPrinter> installedPrinters() = 0;
};
