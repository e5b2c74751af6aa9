#pragma once

#include "Services/DeviceJob.h"
#include "Services/InstalledPrinter.h"

#include <QString>
#include <optional>

struct ReceiptData;

// Printing and exporting receipts; the environment holds one (tests put a fake in its place).
class ReceiptPrinting {
public:
    virtual ~ReceiptPrinting() = default;
    // On the window's thread: lays the receipt out at the thermal roll's width or a full page and
    // chooses where it goes, the printer given (already looked up: nothing here asks the printing
    // system) or else the print dialog's choice. None when the dialog was cancelled. The job, for
    // any thread, hands it to the printing system; it throws a DravikError saying why when the
    // system does not take it, and PrintJobError::paused when the queue holds it.
    virtual std::optional<DeviceJob> preparePrint(const ReceiptData& receipt, bool useThermalWidth,
                                                  const std::optional<InstalledPrinter>& printer) = 0;
    // Both at once on the calling thread; false when the dialog was cancelled.
    bool printReceipt(const ReceiptData& receipt, bool useThermalWidth, const std::optional<InstalledPrinter>& printer)
    {
        const std::optional<DeviceJob> job = preparePrint(receipt, useThermalWidth, printer);
        if (job)
            (*job)();
        return job.has_value();
    }
    // Writes a one-page PDF exactly as wide as the paper; throws ReceiptPrintError::pdfContextFailed.
    virtual void exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path) = 0;
};

// What came of printing a receipt.
struct ReceiptPrintOutcome {
    enum class Kind {
        sent,          // the printing system took it
        queueStopped,  // the queue is paused (the receipt waits in it) or takes no jobs (it was not
                       // taken): `message`, a whole sentence, says which
        cancelled,     // the print dialog was cancelled: nothing printed
        failed         // not printed: `message` says why
    };
    Kind kind = Kind::sent;
    // The chosen printer it went to; none when the print dialog chose.
    std::optional<InstalledPrinter> printer;
    QString message;
};
