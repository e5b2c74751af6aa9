#include "App/DesktopDocumentPrinter.h"

#include "App/PrinterChoiceDialog.h"
#include "Services/FileDialogDefaults.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"

#include <QFile>
#include <QFileDialog>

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
    (void)paperPoints;  // the job asks for the paper; the dialog chooses only where it goes
    const PrinterChoiceDialog::ListPrinters list = [this](QObject* receiver, PrinterLookups::Listed listed) {
        if (m_directory && m_runner)
            PrinterLookups::list(*m_runner, receiver, m_directory->lookup(), std::move(listed));
        else
            listed({}, std::nullopt);
    };
    PrinterChoiceDialog dialog(jobTitle, m_lastQueue, list, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Choice choice;
    if (dialog.savesToFile()) {
        const QString start = FileDialogDefaults::proposedPath(FileDialogDefaults::startFolder(), jobTitle + QStringLiteral(".pdf"));
        choice.file = QFileDialog::getSaveFileName(m_parent, PrinterChoiceDialog::fileEntryText(), start, QStringLiteral("PDF files (*.pdf)"));
        if (choice.file.isEmpty())
            return std::nullopt;
        return choice;
    }
    choice.queue = dialog.queue();
    choice.copies = dialog.copies();
    m_lastQueue = choice.queue;
    return choice;
}

std::optional<DeviceJob> DesktopDocumentPrinter::preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                              const QSizeF& paperPoints)
{
    const auto lpJob = [this](const QString& target, QStringList arguments) {
        return DeviceJob([client = m_client, target, arguments] { client.handOver(target, arguments, QStringLiteral("document")); });
    };
    if (!queue.isEmpty())
        return lpJob(queue, lpArguments(pdfPath, jobTitle, queue, paperPoints, 1));
    const std::optional<Choice> choice = choosePrinter(jobTitle, paperPoints);
    if (!choice)
        return std::nullopt;
    if (!choice->file.isEmpty()) {
        // "Save as PDF File…": the document already is that PDF.
        return DeviceJob([pdfPath, file = choice->file] {
            QFile::remove(file);
            if (!QFile::copy(pdfPath, file))
                throw PrintJobError::refused(QStringLiteral("Couldn't save the file “%1”.").arg(file));
        });
    }
    if (choice->queue.isEmpty())
        throw PrintJobError::refused(QStringLiteral("No printer was chosen."));
    return lpJob(choice->queue, lpArguments(pdfPath, jobTitle, choice->queue, paperPoints, choice->copies));
}
