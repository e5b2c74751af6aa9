// A copy of the application killed while it prints a receipt: the receipt is written and handed to
// a printing system that takes it and never answers; once its files are written the child says
// "ready" and the folder they are in, and waits until it is killed (or its standard input ends).
// Used by the tests of what such a kill leaves behind.
//
//   print_job_child receipt

#include "Services/PlatformServices.h"
#include "Services/ReceiptData.h"
#include "Services/SystemReceiptPrinter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

// The printing system's end of the job: it has the file and never answers.
class NeverAnsweringPrinting : public DocumentPrinting {
public:
    std::optional<PreparedPrint> preparePrint(const QString& pdfPath, const QString&, const QString&, const QSizeF&, const QString&) override
    {
        return PreparedPrint{DeviceJob([pdfPath] {
            std::printf("ready %s\n", QFile::encodeName(QFileInfo(pdfPath).absolutePath()).constData());
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
        }),
                             QString()};
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Fonts (the receipt's PDF) need a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2 || app.arguments()[1] != QLatin1String("receipt"))
        return 1;
    ReceiptData receipt;
    receipt.businessName = QStringLiteral("Kwame's Corner Shop");
    receipt.invoiceNumber = QStringLiteral("INV-0001");
    receipt.customerName = QStringLiteral("Akosua Mensah");
    receipt.lines.push_back({QStringLiteral("Rice 5kg"), 1, 120, 120, QString()});
    receipt.total = 120;
    NeverAnsweringPrinting printing;
    SystemReceiptPrinter printer([&printing] { return &printing; });
    const std::optional<PreparedPrint> print =
        printer.preparePrint(receipt, true, InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Thermal")}, QString());
    if (!print)
        return 1;
    print->job();
    return 0;
}
