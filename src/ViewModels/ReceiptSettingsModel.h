#pragma once

#include "Services/InstalledPrinter.h"
#include "Services/ReceiptPrinting.h"
#include "ViewModels/SettingsSectionModel.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

struct ReceiptData;

// The "Receipt" section: the footer, the receipt printer with automatic printing and a test
// print, the paper width, the store logo and the country code put before local phone numbers.
class ReceiptSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    using Printer = InstalledPrinter;
    // What the section asks of the printing system. Each may be absent (no service environment):
    // the printer list is then empty and Test Print does nothing. Neither waits for the printing
    // system: both answer later, on the section's thread, and only while `receiver` is there.
    struct Hardware {
        // The installed printers, by name, or none and the problem's message.
        using Listed = std::function<void(const std::vector<Printer>& printers, const std::optional<QString>& problem)>;
        std::function<void(QObject* receiver, Listed listed)> listPrinters;
        // Prints a receipt through the receipt service: on the printer of `queue` when the
        // printing system has it, through the print dialog otherwise; `finished` tells what came
        // of it.
        std::function<void(QObject* receiver, const ReceiptData& receipt, bool useThermalWidth, const QString& queue,
                           std::function<void(const ReceiptPrintOutcome& outcome)> finished)>
            printReceipt;
        // PNG bytes, at most 600 pixels on the longer side, from an image file's bytes; throws a
        // DravikError when the bytes are no image.
        std::function<QByteArray(const QByteArray& imageFile)> normalizeLogo;
    };

    ReceiptSettingsModel(ModelContext& context, AppSettings& settings, Hardware hardware, QObject* parent = nullptr);

    QString footer() const;
    void setFooter(const QString& v);
    bool useThermalWidth() const;
    void setUseThermalWidth(bool v);
    bool printAutomatically() const;
    void setPrintAutomatically(bool v);
    // Automatic printing needs a chosen printer; switched off it keeps its stored value.
    bool canPrintAutomatically() const;

    // Asks for the printer list again (each time the screen is shown, and on Refresh); the
    // answer comes later. A second ask while one is under way is the same ask.
    void reloadPrinters();
    bool isListingPrinters() const { return m_listing; }
    // "Looking for printers…" while the list is asked for; what went wrong when it could not be
    // had; empty once it is here.
    QString printerListStatus() const;
    static QString lookingForPrintersText() { return QStringLiteral("Looking for printers…"); }
    // The printers of the last answer; empty before any, and after one that failed.
    const std::vector<Printer>& installedPrinters() const { return m_printers; }
    // The picker: "Ask each time (print dialog)" for the empty queue, then each installed
    // printer, then the stored queue when no installed printer has it: " — not connected" after
    // it once the list has come, the queue alone until then, so the choice stays shown.
    struct PrinterEntry {
        QString title;
        QString queue;
    };
    std::vector<PrinterEntry> printerEntries() const;
    // The entry of the stored queue.
    int selectedPrinterEntry() const;
    void choosePrinterEntry(int index);
    // A queue is stored that no installed printer has, by the list that came; false while no
    // list has come.
    bool printerNotConnected() const;
    static QString notConnectedWarning();

    struct Message {
        QString text;
        bool isError = false;
        bool operator==(const Message& o) const { return text == o.text && isError == o.isError; }
    };
    // The result of the last Test Print: "Printing…" until the printing system has answered.
    const std::optional<Message>& printerMessage() const { return m_printerMessage; }
    void testPrint(const QString& cashierName);

    // Logo.
    bool hasLogo() const;
    std::optional<QByteArray> logoPNG() const;
    const std::optional<QString>& logoErrorMessage() const { return m_logoErrorMessage; }
    // An image file chosen for upload; its failure shows under the logo and keeps the old one.
    void uploadLogo(const QString& filePath);
    void removeLogo();

    // Only ASCII digits are kept, at most four.
    QString countryCallingCode() const;
    void setCountryCallingCode(const QString& typed);
    static QString filteredCountryCode(const QString& typed);

    // The test receipt's cashier when nobody is signed in.
    static QString noCashierName();
    // The one-line receipt Test Print prints: the store's head, logo and currency, the cashier
    // ("—" for nobody), one test item of 1 and a footer saying the printer works.
    static ReceiptData testReceipt(const AppSettings& settings, const QString& cashierName);

private:
    Hardware m_hardware;
    std::vector<Printer> m_printers;
    bool m_listing = false;
    // A list has come and m_printers is it.
    bool m_listKnown = false;
    std::optional<QString> m_listProblem;
    std::optional<Message> m_printerMessage;
    std::optional<QString> m_logoErrorMessage;
};
