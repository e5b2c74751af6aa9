/*
 * Turns a PDF into a deferred print job: preparePrint either builds the print client's arguments
 * for a queue it is given, or asks through the print dialog for a queue and copies or a file, and
 * returns a DeviceJob that hands the file over or copies it only when run. The queue chosen last
 * is kept in memory and, when settings are set, in the settings file, and is offered in the dialog
 * after the document's own queue. Read and write failures while saving a copy are rethrown as
 * PrintJobError::refused, so the caller handles one kind of error.
 */
#include "App/DesktopDocumentPrinter.h"

#include "App/PrinterChoiceDialog.h"
#include "Components/NestedLoop.h"
#include "Components/UiLog.h"
#include "Services/FileWriteError.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"
#include "Services/ReportExportService.h"
#include "Utilities/FileIOError.h"
#include "Utilities/SettingsFile.h"

#include <QFile>

namespace {

// "Save as PDF File…": the document already is that PDF, its own paper included.
void saveCopy(const QString& pdfPath, const QString& file)
{
    // Every failure below is rethrown as a refused job whose couldNotSave message names the target
    // file, even when it is the source that failed.
    QFile source(pdfPath);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi).noquote() << "The PDF to save could not be read:" << pdfPath << source.errorString();
        throw PrintJobError::refused(FileWriteError::couldNotSave(file, source.errorString()).message());
    }
    const QByteArray bytes = source.readAll();
    // Checked after readAll() too, so a read that stopped partway is not written out as a shorter
    // PDF.
    if (source.error() != QFileDevice::NoError) {
        qCWarning(lcUi).noquote() << "The PDF to save could not be read:" << pdfPath << source.errorString();
        throw PrintJobError::refused(FileWriteError::couldNotSave(file, source.errorString()).message());
    }
    // The whole file is handed over at once; a FileWriteError is converted so the caller sees only
    // PrintJobError.
    try {
        ReportExportService::writeAtomically(file, bytes);
    } catch (const FileWriteError& e) {
        throw PrintJobError::refused(e.message());
    }
}

} // namespace

DesktopDocumentPrinter::DesktopDocumentPrinter(LpPrintClient client) : m_client(std::move(client)) {}

DesktopDocumentPrinter::~DesktopDocumentPrinter() = default;

QStringList DesktopDocumentPrinter::lpArguments(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                const QSizeF& paperPoints, int copies)
{
    // -d picks the queue and -t the job title, as lp reads them.
    QStringList args{QStringLiteral("-d"), queue, QStringLiteral("-t"), jobTitle};
    // -n is left out for a single copy.
    if (copies > 1)
        args << QStringLiteral("-n") << QString::number(copies);
    // The page is scaled onto the paper whole; a receipt asks for paper of its own size.
    args << QStringLiteral("-o") << QStringLiteral("fit-to-page");
    // Only a valid, non-empty size asks for custom paper; e.g. 226.77 by 600 points gives
    // media=Custom.226.77x600.00.
    if (paperPoints.isValid() && !paperPoints.isEmpty())
        args << QStringLiteral("-o")
             << QStringLiteral("media=Custom.%1x%2").arg(QString::number(paperPoints.width(), 'f', 2), QString::number(paperPoints.height(), 'f', 2));
    args << pdfPath;
    return args;
}

QString DesktopDocumentPrinter::lastChosen() const
{
    // The value in memory wins once set this run; the settings file is read only while none is
    // set, and with no settings an empty string comes back.
    if (!m_lastQueue.isEmpty() || !m_settings)
        return m_lastQueue;
    return m_settings->value(lastChosenKey()).toString();
}

void DesktopDocumentPrinter::rememberChosen(const QString& queue)
{
    // Set before saving, so lastChosen() returns it whatever happens to the settings file.
    m_lastQueue = queue;
    if (!m_settings)
        return;
    try {
        m_settings->setValue(lastChosenKey(), queue);
    } catch (const FileIOError& e) {
        // The print goes on; the choice is offered first for the rest of this run only.
        qCWarning(lcUi).noquote() << "The printer chosen last could not be saved in" << m_settings->path() << ":" << e.message();
    }
}

std::optional<DesktopDocumentPrinter::Choice> DesktopDocumentPrinter::choosePrinter(const QString& jobTitle, const QStringList& offered)
{
    // Without a directory and runner the list callback answers at once with nothing, so the dialog
    // offers only saving to a file.
    const PrinterChoiceDialog::ListPrinters list = [this](QObject* receiver, PrinterLookups::Listed listed) {
        if (m_directory && m_runner)
            PrinterLookups::list(*m_runner, receiver, m_directory->lookup(), std::move(listed));
        else
            listed({}, std::nullopt);
    };
    PrinterChoiceDialog dialog(jobTitle, offered, list, m_parent);
    // Any result but Accepted is treated as cancelled.
    if (NestedLoop::exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    Choice choice;
    if (dialog.savesToFile()) {
        // Without file dialogs the choice is dropped as if cancelled, leaving only a log line.
        if (!m_fileDialogs) {
            qCWarning(lcUi) << "No file dialogs to ask where to save" << jobTitle << "as a PDF file";
            return std::nullopt;
        }
        // The suggested name is the job title with .pdf added, e.g. "Receipt" becomes
        // "Receipt.pdf".
        const std::optional<QString> file = m_fileDialogs->chooseFileToSave(PrinterChoiceDialog::fileEntryText(), jobTitle + QStringLiteral(".pdf"),
                                                                            {QStringLiteral("PDF files (*.pdf)")});
        if (!file)
            return std::nullopt;
        // A file choice leaves the queue empty; preparePrint tests the file first to tell the two
        // apart.
        choice.file = *file;
        return choice;
    }
    choice.queue = dialog.queue();
    choice.copies = dialog.copies();
    return choice;
}

std::optional<PreparedPrint> DesktopDocumentPrinter::preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                                                  const QSizeF& paperPoints, const QString& offeredQueue)
{
    // The job captures copies of the client, target and arguments, not this object, so it can run
    // later on its own.
    const auto lpJob = [this](const QString& target, QStringList arguments) {
        DeviceJob job([client = m_client, target, arguments] { client.handOver(target, arguments, QStringLiteral("document")); });
        return PreparedPrint{std::move(job), QString()};
    };
    // A queue given by the document skips the dialog and always prints one copy.
    if (!queue.isEmpty())
        return lpJob(queue, lpArguments(pdfPath, jobTitle, queue, paperPoints, 1));
    QStringList offered;
    // The document's offered queue comes first, then the last chosen, with empties and a repeat
    // dropped; e.g. both "Front" gives just ["Front"].
    for (const QString& q : {offeredQueue, lastChosen()})
        if (!q.isEmpty() && !offered.contains(q))
            offered << q;
    const std::optional<Choice> choice = choosePrinter(jobTitle, offered);
    if (!choice)
        return std::nullopt;
    // The path returned beside the job is the saved file; for a queue it is empty.
    if (!choice->file.isEmpty())
        return PreparedPrint{DeviceJob([pdfPath, file = choice->file] { saveCopy(pdfPath, file); }), choice->file};
    // An accepted dialog with neither a file nor a queue is refused rather than printed nowhere.
    if (choice->queue.isEmpty())
        throw PrintJobError::refused(QStringLiteral("No printer was chosen."));
    // Remembered only for queues chosen in the dialog, never for those the document names.
    rememberChosen(choice->queue);
    return lpJob(choice->queue, lpArguments(pdfPath, jobTitle, choice->queue, paperPoints, choice->copies));
}
