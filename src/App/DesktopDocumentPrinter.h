#pragma once

#include "Services/LpPrintClient.h"
#include "Services/PlatformServices.h"

#include <optional>

class PrinterDirectory;
class SettingsFile;
class QWidget;
class TaskRunner;

// Prints PDF files through CUPS: the print client queues the file on the chosen queue and says
// whether the printing system took it (and whether the queue holds it, paused), so a failed print
// is reported instead of passing silently. Without a queue the print dialog chooses the printer
// and copies, or a file to save the PDF as; it lists the printers through the directory on the
// runner, so it opens at once even when the printing system is slow to answer. Nothing here calls
// the printing system's library.
class DesktopDocumentPrinter : public DocumentPrinting {
public:
    // Where the printer chosen last in the dialog is remembered, in the application's settings
    // (one per computer and account, whatever the store).
    static QString lastChosenKey() { return QStringLiteral("Printing/LastChosenQueue"); }

    explicit DesktopDocumentPrinter(LpPrintClient client = LpPrintClient());
    ~DesktopDocumentPrinter() override;

    void setParentWindow(QWidget* window) { m_parent = window; }
    // Where the print dialog's list comes from; without them it offers only the file.
    void setPrinterList(PrinterDirectory* directory, TaskRunner* runner)
    {
        m_directory = directory;
        m_runner = runner;
    }
    // Where the printer chosen last is kept across runs (not owned); without, only while this lives.
    void setSettings(SettingsFile* settings) { m_settings = settings; }
    // The environment's file dialogs, which ask for the file of "Save as PDF File…" (not owned).
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    FileDialogs* fileDialogs() const { return m_fileDialogs; }

    // The job holds a copy of the print client; "Save as PDF File…" writes the PDF there, beside
    // the file it replaces and then renamed over it, so an existing file goes only once the new
    // one is whole.
    std::optional<PreparedPrint> preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue, const QSizeF& paperPoints,
                                              const QString& offeredQueue) override;

    // The print client's arguments for one job.
    static QStringList lpArguments(const QString& pdfPath, const QString& jobTitle, const QString& queue, const QSizeF& paperPoints,
                                   int copies);

    // What the user chose in the print dialog: a queue and copies, or a file to print to.
    struct Choice {
        QString queue;
        int copies = 1;
        QString file;
    };

protected:
    // Shows the print dialog (and the file dialog for "Save as PDF File…"); none when the user
    // cancelled. `offered` is the order of the printers offered first (those the system has): the
    // document's own printer, then the one chosen last; else the system's default.
    virtual std::optional<Choice> choosePrinter(const QString& jobTitle, const QStringList& offered);

private:
    QString lastChosen() const;
    void rememberChosen(const QString& queue);

    LpPrintClient m_client;
    QWidget* m_parent = nullptr;
    PrinterDirectory* m_directory = nullptr;
    TaskRunner* m_runner = nullptr;
    SettingsFile* m_settings = nullptr;
    FileDialogs* m_fileDialogs = nullptr;
    QString m_lastQueue;
};
