#pragma once

#include <QString>
#include <vector>

// A printer the printing system knows: its queue (what print jobs and the settings name) and the
// name people see.
struct InstalledPrinter {
    QString queue;
    QString name;  // the queue when the system gives no other name
    // The system's default printer, offered first when nothing else is; not part of its identity.
    bool isDefault = false;
    bool operator==(const InstalledPrinter& o) const { return queue == o.queue && name == o.name; }
};

namespace InstalledPrinters {

// By name in the user's language, ignoring letter case; printers whose names compare equal keep
// their order.
void sortByName(std::vector<InstalledPrinter>& printers);

} // namespace InstalledPrinters
