#pragma once

#include "Services/SalesError.h"

#include <QString>
#include <optional>
#include <vector>

class Payment;
class Sale;
class SaleItem;
class SessionStore;

// The texts and the one rule of a sale's detail pane: whether it may be voided from here (by
// anyone, while it is a completed sale of the open till) and why not.
namespace SaleDetailModel {

// The void section is offered only for a sale that is neither voided nor a refund.
bool offersVoid(const Sale& sale);
// Asked with cashiers allowed: who may void is settled when the void is performed.
std::optional<SalesError> voidProblem(const Sale& sale, const SessionStore& session);
// The explanation under the void button, or the reason it is disabled.
QString voidCaption(const Sale& sale, const SessionStore& session);

// "Ama Mensah · Mar 2, 2026, 9:30 AM": who voided it and when ("—" and nothing when unknown).
QString voidedByLine(const Sale& sale);
// "0.25 kg x ₵40.00".
QString lineCaption(const SaleItem& item);
// "Cash", "Card", "Mobile Money", "Other", "On Account"; "Cash" for text naming no method.
QString paymentLabel(const Payment& payment);
// The discounts as taken off: "-₵5.00", "-₵0.00".
QString discountText(const Sale& sale);

// The sale's money as its receipt shows it: each line's total in the order of its lines, and the
// subtotal, discounts, tax and total, which add up. The tax's label says, as the receipt's does,
// when the tax is inside the prices ("Tax (incl.)").
struct MoneyTexts {
    std::vector<QString> lineTotals;
    QString subtotal;
    QString discounts;
    QString taxLabel;
    QString tax;
    QString total;
};
MoneyTexts moneyTexts(const Sale& sale);

} // namespace SaleDetailModel
