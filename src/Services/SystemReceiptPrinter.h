#pragma once

#include "Services/ReceiptPrinting.h"

#include <functional>

class DocumentPrinting;

// Receipts through the system's printing: the receipt is written as its PDF in a private
// temporary folder and that file is printed at the receipt's own paper size, so what prints is
// exactly what Export PDF saves.
class SystemReceiptPrinter : public ReceiptPrinting {
public:
    // `printing` gives the document printer at the time of printing (none: printing fails).
    explicit SystemReceiptPrinter(std::function<DocumentPrinting*()> printing);

    // The receipt's PDF is written here; the job holds its private folder until it has run.
    std::optional<PreparedPrint> preparePrint(const ReceiptData& receipt, bool useThermalWidth,
                                              const std::optional<InstalledPrinter>& printer, const QString& offeredQueue) override;
    void exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path) override;

private:
    std::function<DocumentPrinting*()> m_printing;
};
