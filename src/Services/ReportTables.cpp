/*
 * Turns calculation results into text tables. Each builder starts from headers(kind) and converts
 * every result row into cells through money(), the quantity helpers or count(). Which sales count
 * is left to ReportCalculator. The end-of-day builder instead stacks Section/Metric/Value rows
 * from several calculations in a fixed section order. Cost changes, open purchase orders and
 * purchases by supplier take their rows ready-made from ReportCalculator or PurchaseOrderService
 * and only add the headers.
 */
#include "Services/ReportTables.h"

#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Quantity.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AgedBalance.h"
#include "Services/PurchaseOrderService.h"
#include "Services/ReportCalculator.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Rounding.h"

#include <QLocale>
#include <cmath>

namespace {

// Plain decimal digits with no group separators, the same in every locale.
QString count(qint64 n) { return QString::number(n); }

QString reportTypeText(ProductType t)
{
    return ProductTypes::title(t);
}

// Plural labels for the By Item Type table, distinct from the singular titles used in the By
// Product table's Type column. A value outside the enum gives an empty string.
QString itemTypeText(ProductType t)
{
    switch (t) {
    case ProductType::inventory: return QStringLiteral("Inventory Items");
    case ProductType::nonInventory: return QStringLiteral("Non-Inventory Items");
    case ProductType::service: return QStringLiteral("Services");
    }
    return QString();
}

// Quantities added across units: rounded to three places first, so no "-0".
QString plainQuantity(double q) { return Quantity::format(Rounding::quantity(q)); }
// Same rounding as plainQuantity, but formatted with the product's own selling unit.
QString unitQuantity(double q, SellingUnit unit) { return Quantity::format(Rounding::quantity(q), unit); }

// The user's style of date, but with ASCII digits: the cells are also written to files.
QString shiftTime(const QDateTime& at)
{
    // A default-constructed QLocale is the application's current default locale.
    const QLocale user;
    // A locale whose zero digit is not ASCII "0", for example one using Arabic-Indic digits, is
    // replaced for the whole date by US English rather than having only its digits swapped.
    const bool asciiDigits = user.zeroDigit() == QLatin1String("0");
    return DateHelpers::abbreviatedDateTime(at, asciiDigits ? user : QLocale(QLocale::English, QLocale::UnitedStates));
}

} // namespace

// Each report's columns. Every row builder below must push its cells in exactly this order and
// count. The two purchase reports take their headers from PurchaseOrderService, which also builds
// their rows.
QStringList ReportTables::headers(ReportKind kind)
{
    switch (kind) {
    case ReportKind::dailySales: return {"Date", "Transactions", "Gross Sales", "Discounts", "Tax", "Net Total", "Avg Basket"};
    case ReportKind::byProduct: return {"Product", "SKU", "Type", "Qty Sold", "Revenue (ex tax)", "Cost", "Profit"};
    case ReportKind::profitMargin: return {"Product", "Revenue (ex tax)", "Cost", "Profit", "Margin %"};
    case ReportKind::byCategory: return {"Category", "Qty Sold", "Revenue (ex tax)"};
    case ReportKind::byType: return {"Item Type", "Qty Sold", "Revenue (ex tax)", "Cost", "Profit"};
    case ReportKind::byCashier: return {"Cashier", "Transactions", "Total"};
    case ReportKind::tax: return {"Tax", "Sales Charged (ex tax)", "Tax Collected"};
    case ReportKind::paymentMethods: return {"Method", "Count", "Total"};
    case ReportKind::endOfDay: return {"Section", "Metric", "Value"};
    case ReportKind::stockValuation: return {"Product", "SKU", "Qty", "Cost Price", "Value"};
    case ReportKind::lowStock: return {"Product", "SKU", "Qty", "Reorder Level"};
    case ReportKind::shiftVariance: return {"Cashier", "Opened", "Closed", "Opening Float", "Expected", "Counted", "Variance"};
    case ReportKind::costChanges: return {"Date", "Product", "SKU", "Change", "Qty In", "Unit Cost Paid", "Cost Before", "Cost After", "By"};
    case ReportKind::receivables:
        return {"Customer", "Phone", "Credit Limit", "0–30 Days", "31–60 Days", "61–90 Days", "Over 90 Days", "Balance Owed"};
    case ReportKind::loyalty: return {"Section", "Metric", "Value"};
    case ReportKind::openPurchaseOrders: return PurchaseOrderService::openOrdersHeaders();
    case ReportKind::purchasesBySupplier: return PurchaseOrderService::purchasesBySupplierHeaders();
    case ReportKind::auditLog: return {"Time", "Action", "Cashier", "Approved By", "Amount", "Reference", "Reason", "Details"};
    case ReportKind::staffCommission: return {"Staff", "Services", "Revenue (ex tax)", "Commission"};
    }
    // Reached only by a value outside the enum, giving a table with no columns.
    return {};
}

TextTable ReportTables::headersOf(ReportKind kind) { return {headers(kind), {}}; }

QString ReportTables::money(double amount) { return Currency::format(Rounding::money(amount)); }

QString ReportTables::margin(double profit, double revenue)
{
    // Both amounts are rounded to cents first, so the percentage matches the cells shown. For
    // example, profit 25.004 and revenue 99.996 become 25.00 / 100.00 × 100 = 25.0%.
    const double r = Rounding::money(revenue);
    double m = r == 0 ? 0.0 : Rounding::money(profit) / r * 100.0;
    m = Rounding::round(m, 1);
    // Rounding a small negative such as -0.04 to one place gives -0.0, which compares equal to 0;
    // assigning a plain 0 drops the sign.
    if (m == 0)
        m = 0; // never "-0.0%"
    return QString::number(m, 'f', 1) + QLatin1Char('%');
}

TextTable ReportTables::receivables(const std::vector<AgedBalance>& balances)
{
    TextTable t{headers(ReportKind::receivables), {}};
    // Bucket totals are summed from unrounded amounts and rounded once on the Total row. The Total
    // can therefore differ by a cent from the sum of the rounded cells above it.
    double current = 0, days31to60 = 0, days61to90 = 0, over90 = 0, owed = 0;
    for (const AgedBalance& b : balances) {
        // A credit limit of zero or less prints as "No limit" instead of an amount.
        t.rows.push_back({b.customerName, b.phone, b.creditLimit > 0 ? money(b.creditLimit) : QStringLiteral("No limit"), money(b.current),
                          money(b.days31to60), money(b.days61to90), money(b.over90), money(b.balance())});
        current += b.current;
        days31to60 += b.days31to60;
        days61to90 += b.days61to90;
        over90 += b.over90;
        owed += b.balance();
    }
    // An empty list gets no Total row, so the table holds headers only.
    if (!balances.empty())
        t.rows.push_back({QStringLiteral("Total"), QString(), QString(), money(current), money(days31to60), money(days61to90), money(over90),
                          money(owed)});
    return t;
}

TextTable ReportTables::dailySales(const std::vector<Sale*>& sales, const QDate& from, const QDate& to)
{
    TextTable t{headers(ReportKind::dailySales), {}};
    // The C locale with a fixed yyyy-MM-dd pattern gives ASCII digits and the same text in every
    // locale.
    const QLocale c = QLocale::c();
    for (const DailySalesSummary& d : ReportCalculator::dailySalesByDay(sales, from, to))
        t.rows.push_back({c.toString(d.date.toLocalTime().date(), QStringLiteral("yyyy-MM-dd")), count(d.transactionCount), money(d.grossSales),
                          money(d.discounts), money(d.tax), money(d.netTotal), money(d.averageBasket)});
    return t;
}

TextTable ReportTables::byProduct(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::byProduct), {}};
    for (const ProductSalesRow& r : ReportCalculator::salesByProduct(sales))
        t.rows.push_back({r.productName, r.sku, reportTypeText(r.productType), unitQuantity(r.quantitySold, r.sellingUnit), money(r.revenue),
                          money(r.cost), money(r.profit)});
    return t;
}

TextTable ReportTables::profitMargin(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::profitMargin), {}};
    // Uses the same calculator rows as byProduct, so both reports list products in the same order.
    // The margin goes through margin(), which rounds both amounts to cents.
    for (const ProductSalesRow& r : ReportCalculator::salesByProduct(sales))
        t.rows.push_back({r.productName, money(r.revenue), money(r.cost), money(r.profit), margin(r.profit, r.revenue)});
    return t;
}

TextTable ReportTables::byCategory(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::byCategory), {}};
    for (const CategorySalesRow& r : ReportCalculator::salesByCategory(sales))
        t.rows.push_back({r.categoryName, plainQuantity(r.quantitySold), money(r.revenue)});
    return t;
}

TextTable ReportTables::byType(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::byType), {}};
    for (const TypeSalesRow& r : ReportCalculator::salesByType(sales))
        t.rows.push_back({itemTypeText(r.productType), plainQuantity(r.quantitySold), money(r.revenue), money(r.cost), money(r.profit)});
    return t;
}

TextTable ReportTables::byCashier(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::byCashier), {}};
    for (const CashierSalesRow& r : ReportCalculator::salesByCashier(sales))
        t.rows.push_back({r.cashierName, count(r.transactionCount), money(r.total)});
    return t;
}

TextTable ReportTables::tax(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::tax), {}};
    const TaxSummary summary = ReportCalculator::taxReport(sales);
    double charged = 0;
    // taxByTax fills `charged` with the taxable total for the Total row. That row's tax comes from
    // taxReport, rounded once, rather than from summing the rows above.
    for (const TaxByTaxRow& r : ReportCalculator::taxByTax(sales, &charged))
        t.rows.push_back({r.label, money(r.taxable), r.label == QLatin1String("Not taxable") ? QStringLiteral("—") : money(r.tax)});
    t.rows.push_back({QStringLiteral("Total"), money(charged), money(summary.taxCollected)});
    return t;
}

TextTable ReportTables::paymentMethods(const std::vector<Sale*>& sales)
{
    TextTable t{headers(ReportKind::paymentMethods), {}};
    for (const PaymentMethodRow& r : ReportCalculator::paymentMethodTotals(sales))
        t.rows.push_back({r.method, count(r.count), money(r.total)});
    return t;
}

TextTable ReportTables::endOfDay(const EndOfDayRecords& in)
{
    TextTable t{headers(ReportKind::endOfDay), {}};
    const QString dash = QStringLiteral("—");
    // Calculations that take a day are given the local start of that day.
    const QDateTime dayStart = DateHelpers::startOfDay(in.day);
    // Every row has the same three cells; the section name is converted from UTF-8.
    auto row = [&t](const char* section, const QString& metric, const QString& value) {
        t.rows.push_back({QString::fromUtf8(section), metric, value});
    };

    const DailySalesSummary summary = ReportCalculator::dailySales(in.sales, dayStart);
    row("Sales", QStringLiteral("Transactions"), count(summary.transactionCount));
    row("Sales", QStringLiteral("Gross Sales"), money(summary.grossSales));
    row("Sales", QStringLiteral("Discounts"), money(summary.discounts));
    // Tax Collected comes from taxReport. Each taxed label then follows as an indented row, and
    // the "Not taxable" label is skipped.
    row("Sales", QStringLiteral("Tax Collected"), money(ReportCalculator::taxReport(in.sales).taxCollected));
    for (const TaxByTaxRow& r : ReportCalculator::taxByTax(in.sales))
        if (r.label != QLatin1String("Not taxable"))
            row("Sales", QStringLiteral("  ") + r.label, money(r.tax));
    row("Sales", QStringLiteral("Net Total"), money(summary.netTotal));
    row("Sales", QStringLiteral("Average Basket"), money(summary.averageBasket));
    const VoidsSummary voids = ReportCalculator::voids(in.voidedOnDay, dayStart);
    // Voids come from voidedOnDay, a separate list from the day's sales, and show only when at
    // least one exists, for example "2 (₵35.00)".
    if (voids.count >= 1)
        row("Sales", QStringLiteral("Voided Sales (not counted)"), count(voids.count) + QStringLiteral(" (") + money(voids.total) + QLatin1Char(')'));

    const auto payments = ReportCalculator::paymentMethodTotals(in.sales);
    // A section with nothing to report still appears, as one dash row with a message.
    if (payments.empty())
        row("Payments", dash, QStringLiteral("No payments recorded"));
    for (const PaymentMethodRow& p : payments)
        row("Payments", p.method, money(p.total) + QStringLiteral(" (") + count(p.count) + QLatin1Char(')'));

    const auto shifts = ReportCalculator::shiftReport(in.shifts);
    if (shifts.empty())
        row("Till", dash, QStringLiteral("No till shifts opened"));
    // A closed shift gives four rows. An open one gives its float and a status row, then skips the
    // cash figures, which are absent until the shift is closed.
    for (const ShiftReportRow& s : shifts) {
        row("Till", s.cashierName + QStringLiteral(" — Opening Float"), money(s.openingFloat));
        if (!s.closedAt.has_value()) {
            row("Till", s.cashierName + QStringLiteral(" — Status"), QStringLiteral("Still open — not counted yet"));
            continue;
        }
        // value_or(0) prints ₵0.00 if a closed shift lacks one of its closing figures.
        row("Till", s.cashierName + QStringLiteral(" — Expected Cash"), money(s.expectedCash.value_or(0)));
        row("Till", s.cashierName + QStringLiteral(" — Counted Cash"), money(s.countedCash.value_or(0)));
        row("Till", s.cashierName + QStringLiteral(" — Variance"), money(s.variance.value_or(0)));
    }

    // Credit sales of the counted sales only: a voided on-account sale is owed by nobody.
    double creditSales = 0;
    for (Sale* s : ReportCalculator::counted(in.sales))
        for (const Payment* p : s->payments())
            if (p->methodRaw() == QLatin1String("onAccount"))
                creditSales += p->amount();
    // The Accounts section appears when credit sales reach half a cent or more either way, or when
    // any account payment exists. Below half a cent the credit would print as ₵0.00.
    if (std::abs(creditSales) > 0.005 || !in.accountPayments.empty()) {
        row("Accounts", QStringLiteral("Credit Sales (On Account)"), money(creditSales));
        if (in.accountPayments.empty())
            row("Accounts", QStringLiteral("Payments Received"), money(0));
        // Payments are grouped by method in this fixed order, and a method with no payments gets
        // no row. A raw method text is compared after fromRaw, which is given cash as its
        // fallback.
        for (PaymentMethodType method : {PaymentMethodType::cash, PaymentMethodType::card, PaymentMethodType::mobileMoney, PaymentMethodType::other}) {
            int n = 0;
            double sum = 0;
            for (const CustomerPayment* p : in.accountPayments) {
                if (Enums::fromRaw(p->methodRaw(), PaymentMethodType::cash) != method)
                    continue;
                ++n;
                sum += p->amount();
            }
            if (n > 0)
                row("Accounts", QStringLiteral("Payments Received — ") + PaymentMethodTypes::title(method),
                    money(sum) + QStringLiteral(" (") + count(n) + QLatin1Char(')'));
        }
    }

    // The Loyalty section appears only when the day has entries; entries of kinds other than
    // earned and redeemed are ignored.
    if (!in.loyaltyEntries.empty()) {
        qint64 issued = 0;
        qint64 redeemed = 0;
        double redeemedValue = 0;
        for (const LoyaltyEntry* e : in.loyaltyEntries) {
            const auto kind = LoyaltyEntryKinds::fromRaw(e->kindRaw());
            if (kind == LoyaltyEntryKind::earned)
                issued += e->points();
            else if (kind == LoyaltyEntryKind::redeemed) {
                // Redeemed points are subtracted, so an entry stored as -50 points counts as 50
                // redeemed.
                redeemed -= e->points();
                redeemedValue += e->value();
            }
        }
        row("Loyalty", QStringLiteral("Points Issued"), count(issued));
        row("Loyalty", QStringLiteral("Points Redeemed"), count(redeemed) + QStringLiteral(" (") + money(redeemedValue) + QLatin1Char(')'));
    }

    const auto products = ReportCalculator::salesByProduct(in.sales);
    if (products.empty())
        row("Top Products", dash, QStringLiteral("No sales"));
    // At most the first five products in the calculator's order; fewer rows when fewer products
    // sold.
    for (std::size_t i = 0; i < products.size() && i < 5; ++i)
        row("Top Products", products[i].productName,
            money(products[i].revenue) + QStringLiteral(" (") + unitQuantity(products[i].quantitySold, products[i].sellingUnit) +
                QStringLiteral(" sold)"));
    return t;
}

TextTable ReportTables::stockValuation(const std::vector<Product*>& products)
{
    TextTable t{headers(ReportKind::stockValuation), {}};
    for (const StockValuationRow& r : ReportCalculator::stockValuation(products))
        t.rows.push_back({r.productName, r.sku, unitQuantity(r.quantity, r.sellingUnit), money(r.costPrice), money(r.value)});
    return t;
}

TextTable ReportTables::lowStock(const std::vector<Product*>& products)
{
    TextTable t{headers(ReportKind::lowStock), {}};
    // Which products appear is decided by the calculator. Quantity and reorder level are both
    // shown in the product's selling unit.
    for (const LowStockRow& r : ReportCalculator::lowStock(products))
        t.rows.push_back({r.productName, r.sku, unitQuantity(r.quantity, r.sellingUnit), unitQuantity(r.reorderLevel, r.sellingUnit)});
    return t;
}

TextTable ReportTables::shiftVariance(const std::vector<TillShift*>& shifts)
{
    TextTable t{headers(ReportKind::shiftVariance), {}};
    // Times go through shiftTime, so digits stay ASCII. An open shift shows "Open" and ₵0.00 for
    // its absent closing figures.
    for (const ShiftReportRow& r : ReportCalculator::shiftReport(shifts))
        t.rows.push_back({r.cashierName, shiftTime(r.openedAt), r.closedAt ? shiftTime(*r.closedAt) : QStringLiteral("Open"), money(r.openingFloat),
                          money(r.expectedCash.value_or(0)), money(r.countedCash.value_or(0)), money(r.variance.value_or(0))});
    return t;
}

TextTable ReportTables::costChanges(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to)
{
    // Rows come ready-made as text from the calculator, which applies the from/to dates itself.
    return {headers(ReportKind::costChanges), ReportCalculator::costChanges(movements, from, to)};
}

TextTable ReportTables::openPurchaseOrders(const std::vector<PurchaseOrder*>& orders)
{
    // Rows come ready-made from PurchaseOrderService, matching the headers it also supplies.
    return {headers(ReportKind::openPurchaseOrders), PurchaseOrderService::openOrdersReport(orders)};
}

TextTable ReportTables::purchasesBySupplier(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to)
{
    // The movements are filtered to the from/to dates by PurchaseOrderService, which also supplies
    // the matching headers.
    return {headers(ReportKind::purchasesBySupplier), PurchaseOrderService::purchasesBySupplier(movements, from, to)};
}
