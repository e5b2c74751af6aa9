#pragma once

#include "Services/InstalledPrinter.h"

#include <QString>
#include <optional>

struct ReceiptData;

// Printing and exporting receipts; the environment holds one (tests put a fake in its place).
class ReceiptPrinting {
public:
    virtual ~ReceiptPrinting() = default;
    // Prints at the thermal roll's width or a full page: straight to the printer when one is given
    // (found by its queue), else through the print dialog. False when the dialog was cancelled.
    // A print the system does not take throws a DravikError saying why.
    virtual bool printReceipt(const ReceiptData& receipt, bool useThermalWidth, const std::optional<InstalledPrinter>& printer) = 0;
    // Writes a one-page PDF exactly as wide as the paper; throws ReceiptPrintError::pdfContextFailed.
    virtual void exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path) = 0;
};
