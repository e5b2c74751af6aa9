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
    // chooses where it goes, the printer given (found by its queue) or else the print dialog's
    // choice. None when the dialog was cancelled. The job, for any thread, hands it to the printing
    // system; it throws a DravikError saying why when the system does not take it.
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
