#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class AppSettings;
class Sale;

// Everything one receipt shows, copied out of a sale and the store's settings. Every form of a
// receipt (screen, print, PDF, message text) is made from one value, so they all agree.
struct ReceiptData {
    struct Line {
        QString name;         // product name as sold, "(staff)" after it when a staff member did it
        double quantity = 0;  // negative on a refund
        double unitPrice = 0;
        double lineTotal = 0;  // rounded to cents
        QString unitSymbol;    // empty for goods sold by the piece

        // "2", "1.5 kg", "-2".
        QString quantityText() const;
    };
    struct PaymentLine {
        QString method;  // "Cash", "Mobile Money", …
        double amount = 0;
        double tenderedAmount = 0;
        double changeGiven = 0;
    };
    struct TaxRow {
        QString label;
        double value = 0;
        bool isTotal = false;
        bool operator==(const TaxRow& o) const { return label == o.label && value == o.value && isTotal == o.isTotal; }
    };
    struct LoyaltyRow {
        QString label;
        QString value;
        bool operator==(const LoyaltyRow& o) const { return label == o.label && value == o.value; }
    };
    struct TaxLine {
        QString label;
        double amount = 0;
    };

    QString businessName;
    QString addressLine;
    QString phoneNumber;
    QString invoiceNumber;
    QDateTime timestamp;
    QString cashierName;
    std::optional<QString> customerName;
    std::vector<Line> lines;
    double subtotal = 0;
    double discountTotal = 0;  // line discounts and the sale discount; not the points discount
    double taxTotal = 0;
    std::vector<TaxLine> taxLines;
    bool taxIncluded = false;  // the prices include the tax (a refund's as its sale's did)
    double total = 0;
    std::vector<PaymentLine> payments;
    QString footer;
    QString currencySymbol;
    bool isRefund = false;
    std::optional<QString> voidNote;
    std::optional<QByteArray> logoPNG;
    std::optional<double> accountBalance;
    qint64 pointsRedeemed = 0;  // negative on a refund: points given back
    double pointsDiscount = 0;
    qint64 pointsEarned = 0;  // negative on a refund: points taken back
    std::optional<qint64> pointsBalance;

    // Built from a recorded sale (completed, refund or voided) and the settings; reads only, never
    // saves. The account and points balances are left empty (AppEnvironment::receiptData fills them).
    static ReceiptData from(const Sale& sale, const AppSettings& settings);

    // The tax lines as every form shows them: one "Tax" row when there are none; a "Total Tax" row
    // after two or more. With the tax inside the prices the total (or the only row) says so, or a
    // customer reads the tax as owed on top of the total.
    std::vector<TaxRow> taxRows() const;
    // "Tax (incl.)" for "Tax" when the tax is inside the prices: the wording of every tax total
    // shown of a sale or a cart.
    static QString taxRowLabel(const QString& label, bool taxIncluded);
    // Points given back, earned or taken back, and the balance, as whole-number texts.
    std::vector<LoyaltyRow> loyaltyRows() const;
};
