/*
 * Works out report figures from the sales, products, shifts and stock movements it is given. Most
 * sales reports pass only counted sales, those not voided, and sum money in whole pesewas from
 * SaleMoney's shared figures, turning them into money once at the end; costs are summed as
 * doubles. The grouped reports use KeyedRows to keep rows in the order their keys were first met,
 * then sortByAmount to order them by rounded amount and name. forEachLine pairs each item of a
 * counted sale with its share of the sale's money, by position.
 */
#include "Services/ReportCalculator.h"

#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Services/PeriodLevies.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SaleMoney.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DayBuckets.h"
#include "Utilities/Rounding.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// The running sums of one day, in whole pesewas: each sale's figures as they were shared, so a
// day's gross − discounts (+ tax on top) is its net to the pesewa.
struct DaySalesTally {
    // Refunds add their figures to the sums but are not counted as transactions.
    int transactions = 0;
    PesewaShares::Cents gross = 0;
    PesewaShares::Cents discounts = 0;
    PesewaShares::Cents tax = 0;
    PesewaShares::Cents net = 0;

    void add(const Sale& s)
    {
        const PesewaShares::Figures f = SaleMoney::figuresOf(s);
        gross += f.subtotal;
        discounts += f.discounts();
        tax += f.tax;
        net += f.total;
        if (!s.isRefund())
            ++transactions;
    }

    DailySalesSummary summary(const QDateTime& date) const
    {
        DailySalesSummary d;
        d.date = date;
        d.transactionCount = transactions;
        d.grossSales = PesewaShares::money(gross);
        d.discounts = PesewaShares::money(discounts);
        d.tax = PesewaShares::money(tax);
        d.netTotal = PesewaShares::money(net);
        // The average is worked from the net total as shown, so it never disagrees with it.
        d.averageBasket = transactions == 0 ? 0.0 : Rounding::money(d.netTotal / transactions);
        return d;
    }
};
} // namespace

bool ReportCalculator::isCounted(const Sale& sale) { return !sale.isVoided(); }

std::vector<Sale*> ReportCalculator::counted(const std::vector<Sale*>& sales)
{
    std::vector<Sale*> out;
    out.reserve(sales.size());
    for (Sale* s : sales)
        if (isCounted(*s))
            out.push_back(s);
    return out;
}

DailySalesSummary ReportCalculator::dailySales(const std::vector<Sale*>& sales, const QDateTime& day)
{
    // The range is the one local calendar day that contains day.
    const DateHelpers::DayRange range = DateHelpers::dayRange(day.toLocalTime().date(), day.toLocalTime().date());
    DaySalesTally tally;
    for (const Sale* s : sales)
        if (isCounted(*s) && range.contains(s->timestamp()))
            tally.add(*s);
    return tally.summary(day);
}

std::vector<DailySalesSummary> ReportCalculator::dailySalesByDay(const std::vector<Sale*>& sales, const QDate& from, const QDate& to)
{
    const DayBuckets days(from, to);
    // There is one tally per day of the range; a sale whose time falls outside every day has index
    // −1 and is skipped.
    std::vector<DaySalesTally> tallies(static_cast<std::size_t>(days.size()));
    for (const Sale* s : sales) {
        if (!isCounted(*s))
            continue;
        const int i = days.indexOf(s->timestamp());
        if (i >= 0)
            tallies[static_cast<std::size_t>(i)].add(*s);
    }
    std::vector<DailySalesSummary> out;
    out.reserve(tallies.size());
    for (int i = 0; i < days.size(); ++i)
        out.push_back(tallies[static_cast<std::size_t>(i)].summary(days.start(i)));
    return out;
}

VoidsSummary ReportCalculator::voids(const std::vector<Sale*>& sales, const QDateTime& day)
{
    const DateHelpers::DayRange range = DateHelpers::dayRange(day.toLocalTime().date(), day.toLocalTime().date());
    VoidsSummary v;
    double total = 0;
    for (const Sale* s : sales) {
        if (!s->isVoided())
            continue;
        // A void counts on the day it was voided, or on the sale's own day when no void time is
        // recorded.
        if (!range.contains(s->voidedAt().value_or(s->timestamp())))
            continue;
        ++v.count;
        total += s->total();
    }
    v.total = Rounding::money(total);
    return v;
}

double ReportCalculator::lineTakings(const PesewaShares::Line& line) { return PesewaShares::money(line.amount - line.tax); }

// Cost is the item's quantity times the unit cost stored on the item, worked out by
// PesewaShares::productMoney.
double ReportCalculator::lineCost(const SaleItem& line) { return PesewaShares::productMoney(line.quantity(), line.unitCostSnapshot()); }

void ReportCalculator::forEachLine(const std::vector<Sale*>& sales, const std::function<void(const SaleItem&, const PesewaShares::Line&)>& visit)
{
    for (Sale* s : sales) {
        if (!isCounted(*s))
            continue;
        const SaleMoney money = SaleMoney::of(*s, SaleMoney::Detail::amounts);
        const std::vector<SaleItem*> lines = s->items().toVector();
        // Items and money lines are paired by index and stop at the shorter list, so an item
        // without a money line is not visited.
        for (std::size_t i = 0; i < lines.size() && i < money.lines().size(); ++i)
            visit(*lines[i], money.line(i));
    }
}

double ReportCalculator::grossProfit(const std::vector<Sale*>& sales)
{
    PesewaShares::Cents takings = 0;
    double cost = 0;
    forEachLine(sales, [&](const SaleItem& line, const PesewaShares::Line& money) {
        takings += money.amount - money.tax;
        cost += lineCost(line);
    });
    // Takings are summed in pesewas and costs as doubles, and the difference is rounded once.
    return Rounding::money(PesewaShares::money(takings) - cost);
}

std::vector<StockValuationRow> ReportCalculator::stockValuation(const std::vector<Product*>& products)
{
    std::vector<StockValuationRow> rows;
    for (const Product* p : products) {
        // Only products that track stock are listed, highest value first; stable_sort keeps equal
        // values in the order given.
        if (!p->tracksStock())
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->costPrice(),
                        p->stockValue()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockValuationRow& a, const StockValuationRow& b) { return a.value > b.value; });
    return rows;
}

std::vector<LowStockRow> ReportCalculator::lowStock(const std::vector<Product*>& products)
{
    std::vector<LowStockRow> rows;
    for (const Product* p : products) {
        // Which products are listed is left to PurchaseOrderService; the lowest quantity comes
        // first.
        if (!PurchaseOrderService::isLowStockCandidate(*p))
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->reorderLevel()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LowStockRow& a, const LowStockRow& b) { return a.quantity < b.quantity; });
    return rows;
}

namespace {

// Rows kept in the order their keys were first met, found again through a hash.
template <class Row, class Key> struct KeyedRows {
    std::vector<Row> rows;
    QHash<Key, std::size_t> index;

    // Returns the row for key, appending the row make() builds when the key is new. The index
    // holds positions, not pointers, because an append may move the rows; a reference returned is
    // good only until the next call that appends.
    template <class Make> Row& at(const Key& key, Make make)
    {
        const auto it = index.constFind(key);
        if (it != index.constEnd())
            return rows[*it];
        index.insert(key, rows.size());
        rows.push_back(make());
        return rows.back();
    }
};

// Highest first; equal amounts (as a person sees them, in cents) by name, then as first met.
template <class Row, class Amount, class Name> void sortByAmount(std::vector<Row>& rows, Amount amount, Name name)
{
    // Amounts are rounded to money before they are compared, so 10.004 and 9.996 both read 10.00
    // and tie; ties go by name, then stay in first-met order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const double x = Rounding::money(amount(a));
        const double y = Rounding::money(amount(b));
        if (x != y)
            return x > y;
        return name(a) < name(b);
    });
}

// A raw type that is not recognised counts as inventory.
ProductType lineType(const SaleItem& line) { return Enums::fromRaw(line.productTypeRaw(), ProductType::inventory); }

} // namespace

std::vector<ProductSalesRow> ReportCalculator::salesByProduct(const std::vector<Sale*>& sales)
{
    KeyedRows<ProductSalesRow, QUuid> keyed;
    forEachLine(sales, [&](const SaleItem& l, const PesewaShares::Line& money) {
        const SaleItem* line = &l;
        {
            const Product* p = line->product();
            // An item with no product is left out of this report altogether.
            if (p == nullptr)
                return;
            ProductSalesRow& row = keyed.at(p->id(), [p] {
                ProductSalesRow r;
                r.id = p->id();
                r.productName = p->name();
                r.sku = p->sku();
                r.productType = p->productType();
                r.sellingUnit = p->sellingUnit();
                return r;
            });
            const double takings = lineTakings(money);
            const double cost = lineCost(*line);
            // Only revenue is rounded at the end; quantity, cost and profit stay as summed.
            row.quantitySold += line->quantity();
            row.revenue += takings;
            row.cost += cost;
            row.profit += takings - cost;
        }
    });
    for (ProductSalesRow& row : keyed.rows)
        row.revenue = Rounding::money(row.revenue);
    sortByAmount(keyed.rows, [](const ProductSalesRow& r) { return r.revenue; }, [](const ProductSalesRow& r) { return r.productName; });
    return std::move(keyed.rows);
}

std::vector<CategorySalesRow> ReportCalculator::salesByCategory(const std::vector<Sale*>& sales)
{
    const QString uncategorized = QStringLiteral("Uncategorized");
    KeyedRows<CategorySalesRow, QString> keyed;
    forEachLine(sales, [&](const SaleItem& line, const PesewaShares::Line& money) {
        const Product* p = line.product();
        const Category* c = p != nullptr ? p->category() : nullptr;
        // Items without a product or without a category go under "Uncategorized"; rows are keyed
        // by name, so categories with the same name share one row.
        const QString name = c != nullptr ? c->name() : uncategorized;
        CategorySalesRow& row = keyed.at(name, [&name] { return CategorySalesRow{name, 0, 0}; });
        row.quantitySold += line.quantity();
        row.revenue += lineTakings(money);
    });
    for (CategorySalesRow& row : keyed.rows)
        row.revenue = Rounding::money(row.revenue);
    sortByAmount(keyed.rows, [](const CategorySalesRow& r) { return r.revenue; }, [](const CategorySalesRow& r) { return r.categoryName; });
    return std::move(keyed.rows);
}

std::vector<TypeSalesRow> ReportCalculator::salesByType(const std::vector<Sale*>& sales)
{
    const auto& types = Enums::allCases<ProductType>();
    // One slot per product type, indexed by casting the item's type; only types met give rows, in
    // the order allCases lists them, not sorted by amount.
    std::vector<TypeSalesRow> all(types.size());
    std::vector<bool> met(types.size(), false);
    for (std::size_t i = 0; i < types.size(); ++i)
        all[i].productType = types[i];
    forEachLine(sales, [&](const SaleItem& line, const PesewaShares::Line& money) {
        const auto i = static_cast<std::size_t>(lineType(line));
        const double takings = lineTakings(money);
        const double cost = lineCost(line);
        met[i] = true;
        all[i].quantitySold += line.quantity();
        all[i].revenue += takings;
        all[i].cost += cost;
        all[i].profit += takings - cost;
    });
    std::vector<TypeSalesRow> rows;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!met[i])
            continue;
        all[i].revenue = Rounding::money(all[i].revenue);
        rows.push_back(all[i]);
    }
    return rows;
}

std::vector<CashierSalesRow> ReportCalculator::salesByCashier(const std::vector<Sale*>& sales)
{
    KeyedRows<CashierSalesRow, QUuid> keyed;
    for (Sale* s : sales) {
        // Voided sales and refunds are skipped, and so is any sale without a cashier.
        if (!isCounted(*s) || s->isRefund())
            continue;
        const User* cashier = s->cashier();
        if (cashier == nullptr)
            continue;
        CashierSalesRow& row = keyed.at(cashier->id(), [cashier] { return CashierSalesRow{cashier->id(), cashier->name(), 0, 0}; });
        ++row.transactionCount;
        // Each sale's total is turned into money on its own, then added to its cashier's total.
        row.total += PesewaShares::money(SaleMoney::figuresOf(*s).total);
    }
    sortByAmount(keyed.rows, [](const CashierSalesRow& r) { return r.total; }, [](const CashierSalesRow& r) { return r.cashierName; });
    return std::move(keyed.rows);
}

TaxSummary ReportCalculator::taxReport(const std::vector<Sale*>& sales)
{
    PesewaShares::Cents tax = 0;
    for (const Sale* s : sales)
        if (isCounted(*s))
            tax += SaleMoney::figuresOf(*s).tax;
    return {PesewaShares::money(tax)};
}

std::vector<TaxByTaxRow> ReportCalculator::taxByTax(const std::vector<Sale*>& sales, double* charged)
{
    PeriodLevies levies;
    for (Sale* s : sales)
        if (isCounted(*s))
            levies.add(*s, SaleMoney::of(*s));
    std::vector<TaxByTaxRow> rows;
    // Each levy gives its taxable amount and its tax; an amount that was not taxable is added as a
    // last row with no tax, only when it is not zero.
    for (const PeriodLevies::Row& r : levies.rows())
        rows.push_back({r.label, PesewaShares::money(r.taxable), PesewaShares::money(r.tax)});
    if (levies.notTaxable() != 0)
        rows.push_back({QStringLiteral("Not taxable"), PesewaShares::money(levies.notTaxable()), 0});
    // charged is filled only when the caller passes a pointer; null skips it.
    if (charged)
        *charged = PesewaShares::money(levies.charged());
    return rows;
}

QString ReportCalculator::paymentMethodTitle(const QString& methodRaw)
{
    // A raw method that is not recognised is titled as cash.
    return PaymentMethodTypes::title(Enums::fromRaw(methodRaw, PaymentMethodType::cash));
}

std::vector<PaymentMethodRow> ReportCalculator::paymentMethodTotals(const std::vector<Sale*>& sales)
{
    // Keyed by method, so equal totals come in the fixed order of the methods.
    const auto& methods = Enums::allCases<PaymentMethodType>();
    std::vector<PaymentMethodRow> all(methods.size());
    for (std::size_t i = 0; i < methods.size(); ++i)
        all[i].method = PaymentMethodTypes::title(methods[i]);
    for (Sale* s : sales) {
        if (!isCounted(*s))
            continue;
        for (const Payment* p : s->payments()) {
            // Payments whose raw method is not recognised are counted under cash; amounts are
            // summed as doubles and only rounded for sorting.
            const auto i = static_cast<std::size_t>(Enums::fromRaw(p->methodRaw(), PaymentMethodType::cash));
            ++all[i].count;
            all[i].total += p->amount();
        }
    }
    std::vector<PaymentMethodRow> rows;
    for (const PaymentMethodRow& r : all)
        if (r.count > 0)
            rows.push_back(r);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PaymentMethodRow& a, const PaymentMethodRow& b) { return Rounding::money(a.total) > Rounding::money(b.total); });
    return rows;
}

std::vector<ShiftReportRow> ReportCalculator::shiftReport(const std::vector<TillShift*>& shifts)
{
    std::vector<ShiftReportRow> rows;
    rows.reserve(shifts.size());
    for (const TillShift* t : shifts) {
        const User* cashier = t->cashier();
        // A shift without a cashier shows a dash for the name.
        rows.push_back({t->id(), cashier != nullptr ? cashier->name() : QStringLiteral("—"), t->openedAt(), t->closedAt(), t->openingFloat(),
                        t->expectedCash(), t->countedCash(), t->variance()});
    }
    // The newest shift comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const ShiftReportRow& a, const ShiftReportRow& b) { return a.openedAt > b.openedAt; });
    return rows;
}

std::vector<QStringList> ReportCalculator::costChanges(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to)
{
    // Only movements that record a cost afterwards and fall within the local days from and to are
    // kept, newest first.
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    std::vector<const InventoryMovement*> kept;
    for (const InventoryMovement* m : movements)
        if (m->costAfter().has_value() && period.contains(m->timestamp()))
            kept.push_back(m);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const InventoryMovement* a, const InventoryMovement* b) { return a->timestamp() > b->timestamp(); });

    const QString dash = QStringLiteral("—");
    const QLocale c = QLocale::c(); // ASCII digits and the Gregorian calendar in every locale
    std::vector<QStringList> rows;
    rows.reserve(kept.size());
    for (const InventoryMovement* m : kept) {
        const Product* p = m->product();
        const User* by = m->performedBy();
        QString change;
        QString qtyIn;
        QString unitCostPaid;
        // A movement with a unit cost is a delivery and shows its supplier, the quantity received
        // and the cost paid; any other is a cost edit showing its reason.
        if (m->unitCost().has_value()) {
            change = m->supplier().isEmpty() ? QStringLiteral("Delivery") : QStringLiteral("Delivery — ") + m->supplier();
            qtyIn = Quantity::format(m->quantityChange(), p != nullptr ? p->sellingUnit() : SellingUnit::each);
            unitCostPaid = Currency::format(*m->unitCost());
        } else {
            change = m->reason().isEmpty() ? QStringLiteral("Cost edited") : m->reason();
        }
        // Each row holds nine columns: time, product, SKU, change, quantity in, unit cost paid,
        // cost before (0 when none is recorded), cost after and the user; missing product and user
        // show a dash.
        rows.push_back({c.toString(m->timestamp().toLocalTime(), QStringLiteral("yyyy-MM-dd HH:mm")), p != nullptr ? p->name() : dash,
                        p != nullptr ? p->sku() : QString(), change, qtyIn, unitCostPaid, Currency::format(m->costBefore().value_or(0)),
                        Currency::format(*m->costAfter()), by != nullptr ? by->name() : dash});
    }
    return rows;
}
