#include "ViewModels/SaleDetailModel.h"

#include "Services/SaleMoney.h"

#include "Models/Enums.h"
#include "Models/Payment.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ReceiptData.h"
#include "Services/SaleMoney.h"
#include "Services/SalesService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"

#include <cmath>

bool SaleDetailModel::offersVoid(const Sale& sale) { return !sale.isVoided() && !sale.isRefund(); }

std::optional<SalesError> SaleDetailModel::voidProblem(const Sale& sale, const SessionStore& session)
{
    return SalesService::voidProblem(sale, session.currentUser(), nullptr, true, session.currentTillShift());
}

QString SaleDetailModel::voidCaption(const Sale& sale, const SessionStore& session)
{
    if (const auto problem = voidProblem(sale, session))
        return problem->message();
    return QStringLiteral("Cancels a sale rung up by mistake today: stock goes back and the sale stops counting. The sale stays here, "
                          "marked Voided.");
}

QString SaleDetailModel::voidedByLine(const Sale& sale)
{
    const QString who = sale.voidedByName().value_or(QStringLiteral("—"));
    const QString when = sale.voidedAt() ? DateHelpers::abbreviatedDateTime(*sale.voidedAt()) : QString();
    return who + QStringLiteral(" · ") + when;
}

QString SaleDetailModel::lineCaption(const SaleItem& item)
{
    const SellingUnit unit = Enums::fromRaw(item.sellingUnitRaw(), SellingUnit::each);
    return Quantity::format(item.quantity(), unit) + QStringLiteral(" x ") + Currency::format(item.unitPrice());
}

QString SaleDetailModel::paymentLabel(const Payment& payment)
{
    return PaymentMethodTypes::title(Enums::fromRaw(payment.methodRaw(), PaymentMethodType::cash));
}

QString SaleDetailModel::discountText(const Sale& sale)
{
    return Currency::deduction(PesewaShares::money(SaleMoney::figuresOf(sale).discounts()));
}

SaleDetailModel::MoneyTexts SaleDetailModel::moneyTexts(const Sale& sale)
{
    const SaleMoney money = SaleMoney::of(sale, SaleMoney::Detail::amounts);
    MoneyTexts t;
    for (const PesewaShares::Line& line : money.lines())
        t.lineTotals.push_back(Currency::format(PesewaShares::money(line.amount)));
    const PesewaShares::Figures& f = money.figures();
    t.subtotal = Currency::format(PesewaShares::money(f.subtotal));
    t.discounts = Currency::deduction(PesewaShares::money(f.discounts()));
    t.taxLabel = ReceiptData::taxRowLabel(QStringLiteral("Tax"), f.taxIncluded);
    t.tax = Currency::format(PesewaShares::money(f.tax));
    t.total = Currency::format(PesewaShares::money(f.total));
    return t;
}
