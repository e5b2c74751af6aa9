#include "Services/SystemReceiptPrinter.h"

#include "Services/PlatformServices.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptRenderer.h"

#include <QTemporaryDir>

SystemReceiptPrinter::SystemReceiptPrinter(std::function<DocumentPrinting*()> printing) : m_printing(std::move(printing)) {}

bool SystemReceiptPrinter::printReceipt(const ReceiptData& receipt, bool useThermalWidth, const std::optional<InstalledPrinter>& printer)
{
    DocumentPrinting* printing = m_printing ? m_printing() : nullptr;
    if (!printing)
        throw PrintJobError::refused(QStringLiteral("Printing isn't available here."));
    const ReceiptPaper paper = ReceiptRenderer::paper(useThermalWidth);
    // Removed with the file once the job has been handed to the printing system.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw PrintJobError::refused(QStringLiteral("Couldn't create a temporary folder for the print job: ") + folder.errorString());
    const QString path = folder.filePath(QStringLiteral("receipt.pdf"));
    ReceiptRenderer::writePDF(receipt, paper, path);
    return printing->printPDF(path, receipt.invoiceNumber, printer ? printer->queue : QString(), ReceiptRenderer::contentSize(receipt, paper));
}

void SystemReceiptPrinter::exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path)
{
    ReceiptRenderer::writePDF(receipt, ReceiptRenderer::paper(useThermalWidth), path);
}
