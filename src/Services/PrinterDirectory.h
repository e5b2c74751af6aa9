#pragma once

#include "Services/InstalledPrinter.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QObject;
class TaskRunner;

// The printers installed on this computer, asked afresh at every call. Asking waits for the
// printing system, up to its time-out: it is done on a runner, never on the window's thread.
class PrinterDirectory {
public:
    virtual ~PrinterDirectory() = default;
    // Sorted by name, ignoring letter case; printers whose names compare equal keep the system's
    // order. Throws a DravikError saying why when the printing system cannot be asked or does not
    // answer in time.
    virtual std::vector<InstalledPrinter> installedPrinters() = 0;

    // The same asking as a function for another thread. This one calls installedPrinters() on
    // this object, which must then outlive it; the system's directory gives one that needs
    // nothing of it.
    using Lookup = std::function<std::vector<InstalledPrinter>()>;
    virtual Lookup lookup()
    {
        return [this] { return installedPrinters(); };
    }
};

namespace PrinterLookups {

// One answer for the steps of one job: while one lives on a thread, lookups asked through
// shared() on that thread ask the printing system once and get that answer (or its problem)
// again, so the drawer's kick and the receipt after a sale wait for it once, not twice.
class OneAnswer {
public:
    OneAnswer();
    ~OneAnswer();
    OneAnswer(const OneAnswer&) = delete;
    OneAnswer& operator=(const OneAnswer&) = delete;

private:
    friend std::vector<InstalledPrinter> shared(const PrinterDirectory::Lookup& lookup);
    OneAnswer* m_outer;
    bool m_asked = false;
    std::vector<InstalledPrinter> m_printers;
    std::exception_ptr m_problem;
};
// The lookup's answer, the one already given when a OneAnswer lives on this thread.
std::vector<InstalledPrinter> shared(const PrinterDirectory::Lookup& lookup);

// The installed printer of that queue (case-sensitive); none when there is none.
std::optional<InstalledPrinter> find(const std::vector<InstalledPrinter>& printers, const QString& queue);

using Listed = std::function<void(const std::vector<InstalledPrinter>& printers, const std::optional<QString>& problem)>;
// Asks on the runner, then `listed` on the receiver's thread (and not at all when the receiver is
// gone by then) with the printers, or with none and the problem's message.
void list(TaskRunner& runner, QObject* receiver, PrinterDirectory::Lookup lookup, Listed listed);

using Found = std::function<void(const std::optional<InstalledPrinter>& printer, const std::optional<QString>& problem)>;
// Looks one queue up as list() does: the printer, or none when it is not installed, or the problem.
void find(TaskRunner& runner, QObject* receiver, PrinterDirectory::Lookup lookup, const QString& queue, Found found);

} // namespace PrinterLookups
