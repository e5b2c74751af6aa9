#include "App/DesktopDocumentPrinter.h"

#include "Services/PrintJobError.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

DesktopDocumentPrinter::DesktopDocumentPrinter(LpPrintClient client) : m_client(std::move(client)) {}

DesktopDocumentPrinter::~DesktopDocumentPrinter() = default;

QStringList DesktopDocumentPrinter::lpArguments(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                const QSizeF& paperPoints, int copies)
{
    QStringList args{QStringLiteral("-d"), queue, QStringLiteral("-t"), jobTitle};
    if (copies > 1)
        args << QStringLiteral("-n") << QString::number(copies);
    // The page is scaled onto the paper whole; a receipt asks for paper of its own size.
    args << QStringLiteral("-o") << QStringLiteral("fit-to-page");
    if (paperPoints.isValid() && !paperPoints.isEmpty())
        args << QStringLiteral("-o")
             << QStringLiteral("media=Custom.%1x%2").arg(QString::number(paperPoints.width(), 'f', 2), QString::number(paperPoints.height(), 'f', 2));
    args << pdfPath;
    return args;
}

std::optional<DesktopDocumentPrinter::Choice> DesktopDocumentPrinter::choosePrinter(const QString& jobTitle, const QSizeF& paperPoints)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobTitle);
    if (paperPoints.isValid() && !paperPoints.isEmpty())
        printer.setPageSize(QPageSize(paperPoints, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPrintDialog dialog(&printer, m_parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Choice choice;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        choice.file = printer.outputFileName();
    else
        choice.queue = printer.printerName();
    choice.copies = std::max(printer.copyCount(), 1);
    return choice;
}

std::optional<DeviceJob> DesktopDocumentPrinter::preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                              const QSizeF& paperPoints)
{
    const auto lpJob = [this](QStringList arguments) { return DeviceJob([client = m_client, arguments] { client.run(arguments); }); };
    if (!queue.isEmpty())
        return lpJob(lpArguments(pdfPath, jobTitle, queue, paperPoints, 1));
    const std::optional<Choice> choice = choosePrinter(jobTitle, paperPoints);
    if (!choice)
        return std::nullopt;
    if (!choice->file.isEmpty()) {
        // "Print to file": the document already is that PDF.
        return DeviceJob([pdfPath, file = choice->file] {
            QFile::remove(file);
            if (!QFile::copy(pdfPath, file))
                throw PrintJobError::refused(QStringLiteral("Couldn't save the file “%1”.").arg(file));
        });
    }
    if (choice->queue.isEmpty())
        throw PrintJobError::refused(QStringLiteral("No printer was chosen."));
    return lpJob(lpArguments(pdfPath, jobTitle, choice->queue, paperPoints, choice->copies));
}
