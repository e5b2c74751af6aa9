#pragma once

#include "Services/ReceiptChannel.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrinting.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

class AppEnvironment;
class AppSettings;
class Customer;
class Sale;

// One element of the on-screen receipt, top to bottom.
struct ReceiptScreenElement {
    enum class Kind { logo, text, row, total, divider };
    enum class Style { callout, calloutBold, semibold, headline, caption, footer, voidNote };
    Kind kind = Kind::text;
    QString text;   // a text, or a row's label
    QString value;  // a row's value
    Style style = Style::callout;
    bool centred = false;

    bool operator==(const ReceiptScreenElement& o) const
    {
        return kind == o.kind && text == o.text && value == o.value && style == o.style && centred == o.centred;
    }
};

// The receipt screen of one recorded sale or refund: what it shows, printing, the PDF export and
// the send sheets. The receipt is derived afresh from the sale and the settings at every use, so
// screen, print, PDF and message always agree with the records as they stand.
class ReceiptViewModel : public QObject {
    Q_OBJECT
public:
    // Without an environment the receipt has no balances and printing does nothing.
    ReceiptViewModel(const Sale& sale, const AppSettings& settings, AppEnvironment* environment, QObject* parent = nullptr);

    ReceiptData receipt() const;
    // "Refund Receipt" or "Receipt".
    QString title() const;
    std::vector<ReceiptScreenElement> elements() const;
    // The logo's size on screen (sized for the thermal roll); none without a logo.
    std::optional<QSizeF> logoSize() const;

    // Prints on the chosen receipt printer, or through the print dialog when none is installed.
    // The printer is looked up and the job runs on the environment's device runner: the status
    // says "Printing…" meanwhile and "Sent to the printer." when the printing system has taken
    // it ("Saved as {file name}." for the dialog's Save as PDF File…); a failure is shown as the
    // error, "The receipt didn't print: " and why, and a paused queue as its own sentence ("The
    // printer … is paused, so the receipt is waiting in its queue."). One print at a time; one
    // whose screen has closed before the end tells a failure in the workspace's notice.
    void print();
    // A print of this receipt run by someone else (the till's automatic print after the sale),
    // told as this screen's own are: under way while `outcome` is none, then what came of it.
    // Print stays available (a second copy); while it runs, its own end is told instead.
    void followPrint(const std::optional<ReceiptPrintOutcome>& outcome);
    bool isPrinting() const { return m_printing; }
    // What the last print came to, or that it is under way; empty before any.
    const QString& statusMessage() const { return m_statusMessage; }
    // Asks where to save (the invoice number as the proposed name) and writes the thermal-width PDF.
    void exportPDF();

    const QString& errorMessage() const { return m_errorMessage; }

    // What the send sheet for a channel needs besides the receipt.
    Customer* customer() const;
    QString countryCode() const;
    AppEnvironment* environment() const { return m_environment; }

signals:
    void errorMessageChanged(const QString& message);
    void statusMessageChanged(const QString& message);
    void printingChanged(bool printing);

private:
    void setErrorMessage(const QString& message);
    void setStatusMessage(const QString& message);
    void setPrinting(bool printing);
    void showPrintOutcome(const ReceiptPrintOutcome& outcome);

    const Sale& m_sale;
    const AppSettings& m_settings;
    AppEnvironment* m_environment;
    QString m_errorMessage;
    QString m_statusMessage;
    bool m_printing = false;
};
