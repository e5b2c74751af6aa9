#pragma once

#include "Services/LpPrintClient.h"
#include "Services/PlatformServices.h"

#include <optional>

class QWidget;

// Prints PDF files through CUPS: the print client queues the file on the chosen queue and says
// whether the printing system took it, so a failed print is reported instead of passing silently.
// Without a queue the system's print dialog (Qt Print Support) chooses the printer and copies.
class DesktopDocumentPrinter : public DocumentPrinting {
public:
    explicit DesktopDocumentPrinter(LpPrintClient client = LpPrintClient());
    ~DesktopDocumentPrinter() override;

    void setParentWindow(QWidget* window) { m_parent = window; }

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
    // Shows the print dialog; none when the user cancelled it.
    virtual std::optional<Choice> choosePrinter(const QString& jobTitle, const QSizeF& paperPoints);

private:
    LpPrintClient m_client;
    QWidget* m_parent = nullptr;
};
