#pragma once

#include "Services/LpPrintClient.h"
#include "Services/PlatformServices.h"

#include <optional>

class PrinterDirectory;
class QWidget;
class TaskRunner;

// Prints PDF files through CUPS: the print client queues the file on the chosen queue and says
// whether the printing system took it (and whether the queue holds it, paused), so a failed print
// is reported instead of passing silently. Without a queue the print dialog chooses the printer
// and copies; it lists the printers through the directory on the runner, so it opens at once even
// when the printing system is slow to answer. Nothing here calls the printing system's library.
class DesktopDocumentPrinter : public DocumentPrinting {
public:
    explicit DesktopDocumentPrinter(LpPrintClient client = LpPrintClient());
    ~DesktopDocumentPrinter() override;

    void setParentWindow(QWidget* window) { m_parent = window; }
    // Where the print dialog's list comes from; without them it offers only the file.
    void setPrinterList(PrinterDirectory* directory, TaskRunner* runner)
    {
        m_directory = directory;
        m_runner = runner;
    }

    // The job holds a copy of the print client; "print to file" copies the PDF there.
    std::optional<DeviceJob> preparePrint(const QString& pdfPath, const QString& jobTitle, const QString& queue,
                                          const QSizeF& paperPoints) override;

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
    // cancelled. The printer chosen last is offered first.
    virtual std::optional<Choice> choosePrinter(const QString& jobTitle, const QSizeF& paperPoints);

private:
    LpPrintClient m_client;
    QWidget* m_parent = nullptr;
    PrinterDirectory* m_directory = nullptr;
    TaskRunner* m_runner = nullptr;
    QString m_lastQueue;
};
