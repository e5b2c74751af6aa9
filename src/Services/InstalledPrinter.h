#pragma once

#include <QString>

// A printer the printing system knows: its queue (what print jobs and the settings name) and the
// name people see.
struct InstalledPrinter {
    QString queue;
    QString name;  // the queue when the system gives no other name
    bool operator==(const InstalledPrinter& o) const { return queue == o.queue && name == o.name; }
};
