/*
 * Renders a receipt to a PDF in a private work folder and hands that file to the document printer.
 * The prepared job is wrapped so that the folder outlives it and its errors name the receipt.
 * Export writes the same PDF straight to a chosen path.
 */
#include "Services/SystemReceiptPrinter.h"

#include "Services/PlatformServices.h"
#include "Services/BackupLeftovers.h"
#include "Services/WorkFolder.h"
#include "Services/PrintJobError.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptRenderer.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"

#include <memory>

SystemReceiptPrinter::SystemReceiptPrinter(std::function<DocumentPrinting*()> printing) : m_printing(std::move(printing)) {}

std::optional<PreparedPrint> SystemReceiptPrinter::preparePrint(const ReceiptData& receipt, bool useThermalWidth,
                                                                const std::optional<InstalledPrinter>& printer, const QString& offeredQueue)
{
    // The printer is asked for at each print, so one that appears or goes away later is seen. An
    // empty function counts as none.
    DocumentPrinting* printing = m_printing ? m_printing() : nullptr;
    if (!printing)
        throw PrintJobError::refused(QStringLiteral("Printing isn't available here."));
    const ReceiptPaper paper = ReceiptRenderer::paper(useThermalWidth);
    // Removed with the file once the job has been handed to the printing system, or when no job
    // is made; what a killed program left goes at the next start.
    auto folder = std::make_shared<WorkFolder>(BackupLeftovers::kPrintPrefix);
    if (!folder->isValid())
        throw PrintJobError::refused(WorkFolder::notSavedText(QStringLiteral("The print job"), folder->errorString()));
    const QString path = folder->filePath(QStringLiteral("receipt.pdf"));
    const QByteArray pdf = ReceiptRenderer::pdf(receipt, paper);
    try {
        OutputFile::writeNew(path, pdf, FileIO::system());
    } catch (const FileIOError& e) {
        throw PrintJobError::refused(WorkFolder::notSavedText(QStringLiteral("The print job"), e.message()));
    }
    // The PDF must exist before this call, which takes a path. When no printer is chosen, an empty
    // queue is passed.
    std::optional<PreparedPrint> print = printing->preparePrint(path, receipt.invoiceNumber, printer ? printer->queue : QString(),
                                                                ReceiptRenderer::contentSize(receipt, paper), offeredQueue);
    // When nothing is prepared, the folder's only owner is dropped on return, and the PDF goes
    // with it.
    if (!print)
        return std::nullopt;
    // The job keeps a share of the folder, so the file stays until the job itself is destroyed. A
    // print error is rethrown marked as being about the receipt.
    print->job = DeviceJob([folder, job = std::move(print->job)] {
        try {
            job();
        } catch (const PrintJobError& e) {
            throw e.about(QStringLiteral("receipt"));
        }
    });
    return print;
}

void SystemReceiptPrinter::exportPDF(const ReceiptData& receipt, bool useThermalWidth, const QString& path)
{
    ReceiptRenderer::writePDF(receipt, ReceiptRenderer::paper(useThermalWidth), path);
}
