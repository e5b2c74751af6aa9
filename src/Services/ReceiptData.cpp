#include "Services/ReceiptData.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Services/TaxSetup.h"
#include "Utilities/Rounding.h"

#include <cstdlib>

namespace {

QString receiptUnitSymbol(const QString& sellingUnitRaw)
{
    const auto unit = Enums::fromRaw<SellingUnit>(sellingUnitRaw);
    return unit ? SellingUnits::shortName(*unit) : QString();
}

QString receiptMethodLabel(const QString& methodRaw)
{
    return PaymentMethodTypes::title(Enums::fromRaw(methodRaw, PaymentMethodType::cash));
}

} // namespace

QString ReceiptData::Line::quantityText() const
{
    const QString q = Quantity::format(quantity);
    return unitSymbol.isEmpty() ? q : q + QLatin1Char(' ') + unitSymbol;
}

ReceiptData ReceiptData::from(const Sale& sale, const AppSettings& settings)
{
    ReceiptData r;
    r.businessName = settings.businessName();
    r.addressLine = settings.addressLine();
    r.phoneNumber = settings.phoneNumber();
    r.invoiceNumber = sale.invoiceNumber();
    r.timestamp = sale.timestamp();
    r.cashierName = sale.cashier() ? sale.cashier()->name() : QStringLiteral("—");
    if (const Customer* customer = sale.customer())
        r.customerName = customer->name();

    const std::vector<SaleItem*> items = sale.items().toVector();
    r.lines.reserve(items.size());
    for (const SaleItem* item : items) {
        Line line;
        line.name = item->staffName().isEmpty() ? item->productNameSnapshot()
                                                : item->productNameSnapshot() + QStringLiteral(" (") + item->staffName() + QLatin1Char(')');
        line.quantity = item->quantity();
        line.unitPrice = item->unitPrice();
        line.lineTotal = Rounding::money(item->lineTotal());
        line.unitSymbol = receiptUnitSymbol(item->sellingUnitRaw());
        r.lines.push_back(std::move(line));
    }

    r.subtotal = sale.subtotal();
    r.discountTotal = sale.lineDiscountTotal() + sale.saleDiscount();
    r.taxTotal = sale.taxTotal();
    for (const auto& t : TaxSetup::breakdown(items, sale.taxTotal()))
        r.taxLines.push_back({t.label, t.amount});
    r.total = sale.total();

    for (const Payment* p : sale.payments())
        r.payments.push_back({receiptMethodLabel(p->methodRaw()), p->amount(), p->tenderedAmount(), p->changeGiven()});

    r.footer = settings.receiptFooter();
    r.currencySymbol = settings.currencySymbol();
    r.isRefund = sale.isRefund();
    r.logoPNG = settings.logoPNG();
    r.pointsRedeemed = sale.pointsRedeemed();
    r.pointsDiscount = sale.pointsDiscount();
    r.pointsEarned = sale.pointsEarned();

    if (sale.isVoided()) {
        const std::optional<QString>& reason = sale.voidReason();
        r.voidNote = reason && !reason->isEmpty() ? QStringLiteral("VOIDED — ") + *reason : QStringLiteral("VOIDED");
    }
    return r;
}

std::vector<ReceiptData::TaxRow> ReceiptData::taxRows() const
{
    if (taxLines.empty())
        return {{QStringLiteral("Tax"), taxTotal, false}};
    std::vector<TaxRow> rows;
    rows.reserve(taxLines.size() + 1);
    for (const TaxLine& t : taxLines)
        rows.push_back({t.label, t.amount, false});
    if (taxLines.size() >= 2)
        rows.push_back({QStringLiteral("Total Tax"), taxTotal, true});
    return rows;
}

std::vector<ReceiptData::LoyaltyRow> ReceiptData::loyaltyRows() const
{
    std::vector<LoyaltyRow> rows;
    if (pointsRedeemed < 0)
        rows.push_back({QStringLiteral("Points given back"), QString::number(std::llabs(pointsRedeemed))});
    if (pointsEarned >= 1)
        rows.push_back({QStringLiteral("Points earned"), QString::number(pointsEarned)});
    else if (pointsEarned < 0)
        rows.push_back({QStringLiteral("Points taken back"), QString::number(std::llabs(pointsEarned))});
    if (pointsBalance)
        rows.push_back({QStringLiteral("Points balance"), QString::number(*pointsBalance)});
    return rows;
}
