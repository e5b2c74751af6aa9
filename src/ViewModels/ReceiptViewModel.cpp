/*
 * Shows one sale's receipt on screen and prints or exports it. Each view starts from receipt(),
 * which builds the ReceiptData again on every call. elements() lays that data out as a flat,
 * ordered list of texts, label/value rows, dividers, an optional logo slot and one total row.
 * print(), followPrint() and showPrintOutcome() share the printing flag and the status and error
 * texts. Their setters emit only when a value really changes.
 */
#include "ViewModels/ReceiptViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Sale.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/ReceiptPrinting.h"
#include "Services/ReceiptRenderer.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DravikError.h"

#include <QFileInfo>
#include <cmath>

namespace {

using Element = ReceiptScreenElement;

// A text element uses only text, style and centring; a row puts the label in text and the amount
// in value.
Element screenText(const QString& text, Element::Style style, bool centred)
{
    Element e;
    e.kind = Element::Kind::text;
    e.text = text;
    e.style = style;
    e.centred = centred;
    return e;
}

Element screenRow(const QString& label, const QString& value, Element::Style style = Element::Style::callout)
{
    Element e;
    e.kind = Element::Kind::row;
    e.text = label;
    e.value = value;
    e.style = style;
    return e;
}

Element screenDivider()
{
    // A divider carries nothing but its kind.
    Element e;
    e.kind = Element::Kind::divider;
    return e;
}

} // namespace

ReceiptViewModel::ReceiptViewModel(const Sale& sale, const AppSettings& settings, AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_sale(sale), m_settings(settings), m_environment(environment)
{
}

ReceiptData ReceiptViewModel::receipt() const
{
    // With an environment the data comes from that environment. Without one it is built straight
    // from the sale and the settings.
    return m_environment ? m_environment->receiptData(m_sale, m_settings) : ReceiptData::from(m_sale, m_settings);
}

QString ReceiptViewModel::title() const
{
    return m_sale.isRefund() ? QStringLiteral("Refund Receipt") : QStringLiteral("Receipt");
}

std::optional<QSizeF> ReceiptViewModel::logoSize() const
{
    // The logo is measured at the 80 mm thermal page width whatever the printing setting says.
    // There is no size when logoRect() gives no box.
    const auto box = ReceiptRenderer::logoRect(receipt(), ReceiptRenderer::pageWidth(ReceiptPaper::thermal80));
    if (!box)
        return std::nullopt;
    return box->size();
}

std::vector<ReceiptScreenElement> ReceiptViewModel::elements() const
{
    using S = Element::Style;
    const ReceiptData r = receipt();
    auto money = [&r](double amount) { return Currency::format(amount, r.currencySymbol); };
    std::vector<Element> out;
    // The logo element is only a centred slot with no image; it appears only when the logo has a
    // size.
    if (logoSize()) {
        Element logo;
        logo.kind = Element::Kind::logo;
        logo.centred = true;
        out.push_back(logo);
    }
    // The order below is the on-screen order: refund and void marks, the store's head, the sale
    // details, the lines, the totals, the payments, the account and loyalty rows, then the footer.
    if (r.isRefund)
        out.push_back(screenText(QStringLiteral("REFUND RECEIPT"), S::headline, true));
    if (r.voidNote)
        out.push_back(screenText(*r.voidNote, S::voidNote, true));
    out.push_back(screenText(r.businessName, S::headline, true));
    if (!r.addressLine.isEmpty())
        out.push_back(screenText(r.addressLine, S::caption, true));
    if (!r.phoneNumber.isEmpty())
        out.push_back(screenText(r.phoneNumber, S::caption, true));
    out.push_back(screenDivider());
    out.push_back(screenRow(QStringLiteral("Receipt #"), r.invoiceNumber));
    out.push_back(screenRow(QStringLiteral("Date"), DateHelpers::abbreviatedDateTime(r.timestamp)));
    out.push_back(screenRow(QStringLiteral("Cashier"), r.cashierName));
    if (r.customerName)
        out.push_back(screenRow(QStringLiteral("Customer"), *r.customerName));
    out.push_back(screenDivider());
    for (const ReceiptData::Line& line : r.lines) {
        out.push_back(screenText(line.name, S::calloutBold, false));
        // Each line becomes a bold name followed by an indented row, such as "  2 x ₵5.00" with
        // "₵10.00" on the right.
        out.push_back(screenRow(QStringLiteral("  ") + line.quantityText() + QStringLiteral(" x ") + money(line.unitPrice), money(line.lineTotal)));
    }
    out.push_back(screenDivider());
    out.push_back(screenRow(QStringLiteral("Subtotal"), money(r.subtotal)));
    // A discount whose shown cents come to zero is left out, so no "Discount" row appears with
    // nothing in it.
    if (Currency::shownCents(r.discountTotal) != 0)
        out.push_back(screenRow(QStringLiteral("Discount"), Currency::deduction(r.discountTotal, r.currencySymbol)));
    // The points row needs at least one redeemed point.
    if (r.pointsRedeemed >= 1)
        out.push_back(screenRow(QStringLiteral("Points redeemed (") + QString::number(r.pointsRedeemed) + QLatin1Char(')'),
                                Currency::deduction(r.pointsDiscount, r.currencySymbol)));
    for (const ReceiptData::TaxRow& t : r.taxRows())
        out.push_back(screenRow(t.label, money(t.value), t.isTotal ? S::semibold : S::callout));
    // The total is built as a row so it keeps its label and value, then retyped so the view can
    // style it apart.
    Element total = screenRow(QStringLiteral("TOTAL"), money(r.total));
    total.kind = Element::Kind::total;
    out.push_back(total);
    for (const ReceiptData::PaymentLine& p : r.payments) {
        out.push_back(screenRow(p.method, money(p.amount)));
        // A Change row follows a payment only when change was given in positive shown cents.
        if (Currency::shownCents(p.changeGiven) > 0)
            out.push_back(screenRow(QStringLiteral("  Change"), money(p.changeGiven)));
    }
    if (r.accountBalance)
        out.push_back(screenRow(QStringLiteral("Account balance"), money(*r.accountBalance), S::calloutBold));
    for (const ReceiptData::LoyaltyRow& l : r.loyaltyRows())
        out.push_back(screenRow(l.label, l.value));
    out.push_back(screenDivider());
    out.push_back(screenText(r.footer, S::footer, true));
    return out;
}

void ReceiptViewModel::setErrorMessage(const QString& message)
{
    // Each setter returns early on an equal value, so no signal fires for a no-op.
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged(m_errorMessage);
}

void ReceiptViewModel::setStatusMessage(const QString& message)
{
    if (m_statusMessage == message)
        return;
    m_statusMessage = message;
    emit statusMessageChanged(m_statusMessage);
}

void ReceiptViewModel::setPrinting(bool printing)
{
    if (m_printing == printing)
        return;
    m_printing = printing;
    emit printingChanged(m_printing);
}

void ReceiptViewModel::print()
{
    // Without an environment nothing can print. While a job is running, a second tap is ignored,
    // so one screen runs at most one job at a time.
    if (!m_environment || m_printing)
        return;
    setErrorMessage(QString());
    setPrinting(true);
    setStatusMessage(QStringLiteral("Printing…"));
    // Nothing here waits for the printing system: the printer is looked up and the job runs on
    // the device runner; only the layout and the print dialog are made on this thread.
    m_environment->printReceipt(this, receipt(), m_settings.useThermalReceiptWidth(), m_settings.receiptPrinterQueue(),
                                [this](const ReceiptPrintOutcome& outcome) {
                                    // The printing flag is cleared before the outcome texts are
                                    // set.
                                    setPrinting(false);
                                    showPrintOutcome(outcome);
                                });
}

void ReceiptViewModel::followPrint(const std::optional<ReceiptPrintOutcome>& outcome)
{
    // This screen's own print, asked for meanwhile, tells its own end.
    if (m_printing)
        return;
    if (outcome) {
        showPrintOutcome(*outcome);
        return;
    }
    setErrorMessage(QString());
    setStatusMessage(QStringLiteral("Printing…"));
}

void ReceiptViewModel::showPrintOutcome(const ReceiptPrintOutcome& outcome)
{
    using Kind = ReceiptPrintOutcome::Kind;
    // Only sent and saved keep a status line. The error line then comes from problemText() for
    // every kind.
    switch (outcome.kind) {
    case Kind::sent: setStatusMessage(QStringLiteral("Sent to the printer.")); break;
    case Kind::saved: setStatusMessage(outcome.message); break;
    case Kind::cancelled:  // a cancelled dialog: nothing printed, nothing to tell
    case Kind::queueStopped:
    case Kind::failed: setStatusMessage(QString()); break;
    }
    setErrorMessage(outcome.problemText());
}

void ReceiptViewModel::exportPDF()
{
    // With no environment or no file dialogs, export does nothing.
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    const auto path = dialogs->chooseFileToSave(QStringLiteral("Export PDF"), m_sale.invoiceNumber() + QStringLiteral(".pdf"),
                                                {QStringLiteral("PDF files (*.pdf)")});
    // A chooser closed without a path ends the export silently.
    if (!path)
        return;
    try {
        // Always the roll's width, whatever the printing setting says.
        m_environment->receiptPrinter().exportPDF(receipt(), true, *path);
    } catch (const DravikError& e) {
        // A failed export shows its error and skips the confirmation.
        setErrorMessage(e.message());
        return;
    }
    // A successful export clears any earlier error. The confirmation appears only when a message
    // presenter is available.
    setErrorMessage(QString());
    if (MessagePresenter* presenter = m_environment->messagePresenter())
        presenter->showMessage(QStringLiteral("Receipt Exported"), QStringLiteral("The receipt was saved as “%1”.").arg(QFileInfo(*path).fileName()));
}

Customer* ReceiptViewModel::customer() const
{
    return m_sale.customer();
}

QString ReceiptViewModel::countryCode() const
{
    return m_settings.countryCallingCode();
}
