/*
 * Fills a ReceiptData from a sale and the store's settings, and derives the tax and loyalty rows
 * every receipt form shows. Money figures come from SaleMoney's shared-out cents, turned into
 * amounts by PesewaShares::money. Quantities, unit prices and payments are copied as stored. The
 * helpers turn stored raw names into a unit symbol and a payment method title.
 */
#include "Services/ReceiptData.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Services/SaleMoney.h"

#include <cstdlib>

namespace {

QString receiptUnitSymbol(const QString& sellingUnitRaw)
{
    // An unknown or empty unit name gives no symbol, so the line shows the bare quantity like a
    // piece good.
    const auto unit = Enums::fromRaw<SellingUnit>(sellingUnitRaw);
    return unit ? SellingUnits::shortName(*unit) : QString();
}

QString receiptMethodLabel(const QString& methodRaw)
{
    // An unrecognised method name falls back to cash's title instead of showing the raw text.
    return PaymentMethodTypes::title(Enums::fromRaw(methodRaw, PaymentMethodType::cash));
}

} // namespace

QString ReceiptData::Line::quantityText() const
{
    const QString q = Quantity::format(quantity);
    // A symbol is joined with one space; without one the formatted number stands alone.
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
    // A sale without a cashier shows a dash in its place.
    r.cashierName = sale.cashier() ? sale.cashier()->name() : QStringLiteral("—");
    if (const Customer* customer = sale.customer())
        r.customerName = customer->name();

    // Every figure is the sale's money as it was shared over its lines, so the receipt adds up
    // every way: its lines to its total, subtotal − discounts (+ tax) to its total, its tax rows
    // to its tax.
    const std::vector<SaleItem*> items = sale.items().toVector();
    const SaleMoney money = SaleMoney::of(sale);
    r.lines.reserve(items.size());
    // The index pairs each item with its share in money.line(i); the line total is that share, not
    // quantity times unit price.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SaleItem* item = items[i];
        Line line;
        line.name = item->staffName().isEmpty() ? item->productNameSnapshot()
                                                : item->productNameSnapshot() + QStringLiteral(" (") + item->staffName() + QLatin1Char(')');
        line.quantity = item->quantity();
        line.unitPrice = item->unitPrice();
        line.lineTotal = PesewaShares::money(money.line(i).amount);
        line.unitSymbol = receiptUnitSymbol(item->sellingUnitRaw());
        r.lines.push_back(std::move(line));
    }

    const PesewaShares::Figures& f = money.figures();
    r.subtotal = PesewaShares::money(f.subtotal);
    r.discountTotal = PesewaShares::money(f.lineDiscounts + f.saleDiscount);
    r.taxTotal = PesewaShares::money(f.tax);
    for (const SaleMoney::LevyRow& row : money.levyRows())
        r.taxLines.push_back({row.label, PesewaShares::money(row.cents)});
    r.taxIncluded = f.taxIncluded;
    r.total = PesewaShares::money(f.total);

    // Payments are copied as recorded, without the cent sharing the other figures go through.
    for (const Payment* p : sale.payments())
        r.payments.push_back({receiptMethodLabel(p->methodRaw()), p->amount(), p->tenderedAmount(), p->changeGiven()});

    r.footer = settings.receiptFooter();
    r.currencySymbol = settings.currencySymbol();
    r.isRefund = sale.isRefund();
    r.logoPNG = settings.logoPNG();
    r.pointsRedeemed = sale.pointsRedeemed();
    r.pointsDiscount = PesewaShares::money(f.pointsDiscount);
    r.pointsEarned = sale.pointsEarned();

    // A missing or empty reason gives the bare word.
    if (sale.isVoided()) {
        const std::optional<QString>& reason = sale.voidReason();
        r.voidNote = reason && !reason->isEmpty() ? QStringLiteral("VOIDED — ") + *reason : QStringLiteral("VOIDED");
    }
    return r;
}

std::vector<ReceiptData::TaxRow> ReceiptData::taxRows() const
{
    // Example: levies A 1.00 and B 2.00 with taxTotal 3.00 give rows A 1.00, B 2.00 and Total Tax
    // 3.00 marked isTotal; only that total row can carry "(incl.)".
    if (taxLines.empty())
        return {{taxRowLabel(QStringLiteral("Tax"), taxIncluded), taxTotal, false}};
    if (taxLines.size() == 1)
        return {{taxRowLabel(taxLines[0].label, taxIncluded), taxLines[0].amount, false}};
    std::vector<TaxRow> rows;
    rows.reserve(taxLines.size() + 1);
    for (const TaxLine& t : taxLines)
        rows.push_back({t.label, t.amount, false});
    rows.push_back({taxRowLabel(QStringLiteral("Total Tax"), taxIncluded), taxTotal, true});
    return rows;
}

QString ReceiptData::taxRowLabel(const QString& label, bool taxIncluded)
{
    return taxIncluded ? label + QStringLiteral(" (incl.)") : label;
}

std::vector<ReceiptData::LoyaltyRow> ReceiptData::loyaltyRows() const
{
    std::vector<LoyaltyRow> rows;
    // Only a negative redemption, from a refund, gets a row; a positive one adds none here.
    if (pointsRedeemed < 0)
        rows.push_back({QStringLiteral("Points given back"), QString::number(std::llabs(pointsRedeemed))});
    // Example: earned 5 gives "Points earned" 5, earned -3 gives "Points taken back" 3, and zero
    // adds no row.
    if (pointsEarned >= 1)
        rows.push_back({QStringLiteral("Points earned"), QString::number(pointsEarned)});
    else if (pointsEarned < 0)
        rows.push_back({QStringLiteral("Points taken back"), QString::number(std::llabs(pointsEarned))});
    // The balance row appears only when a caller has filled pointsBalance, since from() leaves it
    // empty.
    if (pointsBalance)
        rows.push_back({QStringLiteral("Points balance"), QString::number(*pointsBalance)});
    return rows;
}
