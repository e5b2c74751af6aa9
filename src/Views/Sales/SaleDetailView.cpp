/*
 * Builds a read-only, scrollable page for one sale, all at once in the constructor: a header with
 * the invoice number, time and a reprint button; a notice if the sale is voided; cashier, customer
 * and refund reason; each line with its total; the money totals; the payments; and a void button
 * when one is offered. Texts and rules come from SaleDetailModel's static functions, and the
 * session is consulted only for the void button and its caption. Nothing here updates the page
 * afterward. Clicks are only forwarded to reprintRequested and voidRequested.
 */
#include "Views/Sales/SaleDetailView.h"

#include "Components/CaptionLabel.h"
#include "Components/SymbolIcons.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/SaleDetailModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* saleDetailDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Plain text, so names and reasons entered by users are shown as written and never read as rich
// text.
QLabel* saleDetailText(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label on the left and its value on the right.
void saleDetailRow(QVBoxLayout* column, const QString& label, const QString& value, const char* name, QWidget* parent, bool headline = false)
{
    auto* row = new QHBoxLayout;
    auto* left = saleDetailText(label, "", parent);
    auto* right = saleDetailText(value, name, parent);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A headline row bolds both sides with the same font, so the value matches its label.
    if (headline) {
        QFont f = left->font();
        f.setBold(true);
        left->setFont(f);
        right->setFont(f);
    }
    row->addWidget(left);
    row->addStretch(1);
    row->addWidget(right);
    column->addLayout(row);
}

} // namespace

SaleDetailView::SaleDetailView(const Sale& sale, const SessionStore& session, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("saleDetail"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    // Header: number and time, and the reprint.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* number = saleDetailText(sale.invoiceNumber(), "saleDetailInvoice", content);
    QFont big = number->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    number->setFont(big);
    titles->addWidget(number);
    auto* when = new CaptionLabel(DateHelpers::abbreviatedDateTime(sale.timestamp()), content);
    when->setObjectName(QStringLiteral("saleDetailTime"));
    titles->addWidget(when);
    header->addLayout(titles, 1);
    auto* reprint = new QPushButton(SymbolIcons::icon(QStringLiteral("printer")), QStringLiteral("Reprint Receipt"), content);
    reprint->setObjectName(QStringLiteral("reprintReceiptButton"));
    header->addWidget(reprint, 0, Qt::AlignTop);
    column->addLayout(header);
    // The button only forwards the click; printing is left to whatever is connected to
    // reprintRequested.
    connect(reprint, &QPushButton::clicked, this, &SaleDetailView::reprintRequested);

    if (sale.isVoided()) {
        auto* notice = new QFrame(content);
        notice->setObjectName(QStringLiteral("voidedNotice"));
        // The error color at 8% opacity tints the notice. The style is scoped to #voidedNotice, so
        // the background and rounded corners apply to the frame itself and are not inherited by
        // the labels inside it.
        QColor tint = Palette::error();
        tint.setAlphaF(0.08);
        notice->setStyleSheet(QStringLiteral("#voidedNotice { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
        auto* lines = new QVBoxLayout(notice);
        lines->setContentsMargins(10, 10, 10, 10);
        lines->setSpacing(4);
        auto* title = saleDetailText(QStringLiteral("Voided — not counted in any total"), "voidedTitle", notice);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setStyleSheet(Palette::textStyle(Palette::error()));
        lines->addWidget(title);
        auto* by = new CaptionLabel(SaleDetailModel::voidedByLine(sale), notice);
        by->setObjectName(QStringLiteral("voidedByLabel"));
        lines->addWidget(by);
        // The reason line appears only when a void reason is recorded.
        if (sale.voidReason())
            lines->addWidget(saleDetailText(QStringLiteral("Reason: ") + *sale.voidReason(), "voidedReasonLabel", notice));
        column->addWidget(notice);
    }

    const User* cashier = sale.cashier();
    const Customer* customer = sale.customer();
    // A missing cashier shows "—", and a missing customer shows "Walk-in".
    saleDetailRow(column, QStringLiteral("Cashier"), cashier ? cashier->name() : QStringLiteral("—"), "saleDetailCashier", content);
    saleDetailRow(column, QStringLiteral("Customer"), customer ? customer->name() : QStringLiteral("Walk-in"), "saleDetailCustomer", content);
    if (sale.refundReason())
        saleDetailRow(column, QStringLiteral("Refund Reason"), *sale.refundReason(), "saleDetailRefundReason", content);
    column->addWidget(saleDetailDivider(content));

    // The money texts are worked out once for the whole sale, and lineTotals is read in step with
    // sale.items() through lineIndex.
    const SaleDetailModel::MoneyTexts money = SaleDetailModel::moneyTexts(sale);
    std::size_t lineIndex = 0;
    for (const SaleItem* item : sale.items()) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(saleDetailText(item->productNameSnapshot(), "saleDetailLineName", content));
        auto* caption = new CaptionLabel(SaleDetailModel::lineCaption(*item), content);
        caption->setObjectName(QStringLiteral("saleDetailLineCaption"));
        texts->addWidget(caption);
        row->addLayout(texts, 1);
        // A line with no matching entry gets an empty total instead of a read past the list: with
        // three items and two totals, the third line shows no total.
        const QString lineTotal = lineIndex < money.lineTotals.size() ? money.lineTotals[lineIndex] : QString();
        ++lineIndex;
        row->addWidget(saleDetailText(lineTotal, "saleDetailLineTotal", content), 0, Qt::AlignRight);
        column->addLayout(row);
    }
    column->addWidget(saleDetailDivider(content));

    saleDetailRow(column, QStringLiteral("Subtotal"), money.subtotal, "saleDetailSubtotal", content);
    saleDetailRow(column, QStringLiteral("Discounts"), money.discounts, "saleDetailDiscounts", content);
    saleDetailRow(column, money.taxLabel, money.tax, "saleDetailTax", content);
    saleDetailRow(column, QStringLiteral("Total"), money.total, "saleDetailTotal", content, true);
    column->addWidget(saleDetailDivider(content));

    auto* payments = saleDetailText(QStringLiteral("Payments"), "saleDetailPaymentsTitle", content);
    QFont headline = payments->font();
    headline.setBold(true);
    payments->setFont(headline);
    column->addWidget(payments);
    // One row per payment, in the sale's order; all of them share the object name
    // "saleDetailPayment".
    for (const Payment* p : sale.payments())
        saleDetailRow(column, SaleDetailModel::paymentLabel(*p), Currency::format(p->amount()), "saleDetailPayment", content);

    if (SaleDetailModel::offersVoid(sale)) {
        column->addWidget(saleDetailDivider(content));
        // Voiding is allowed only when voidProblem reports nothing; otherwise the button is shown
        // but disabled, and the caption below still explains the situation.
        const bool allowed = !SaleDetailModel::voidProblem(sale, session);
        // The error-colored icon and text are used only when the void is allowed, so a disabled
        // button keeps the default look.
        auto* voidButton = new QPushButton(SymbolIcons::icon(QStringLiteral("xmark.octagon"), allowed ? Palette::error() : QColor()),
                                           QStringLiteral("Void Sale…"), content);
        voidButton->setObjectName(QStringLiteral("voidSaleButton"));
        voidButton->setEnabled(allowed);
        if (allowed)
            voidButton->setStyleSheet(Palette::textStyle(Palette::error()));
        column->addWidget(voidButton, 0, Qt::AlignLeft);
        auto* caption = new CaptionLabel(SaleDetailModel::voidCaption(sale, session), content);
        caption->setObjectName(QStringLiteral("voidCaption"));
        column->addWidget(caption);
        connect(voidButton, &QPushButton::clicked, this, &SaleDetailView::voidRequested);
    }
    // The stretch keeps the content at the top when the page is taller than the sale's details.
    column->addStretch(1);
    setWidget(content);
}
