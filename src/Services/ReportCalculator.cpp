#include "Services/ReportCalculator.h"

#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DayBuckets.h"
#include "Utilities/Rounding.h"

#include <algorithm>

namespace {

// The running sums of one day; rounded once, when the summary is made.
struct DaySalesTally {
    int transactions = 0;
    double gross = 0;
    double discounts = 0;
    double tax = 0;
    double net = 0;

    void add(const Sale& s)
    {
        gross += s.subtotal();
        discounts += s.discountTotal();
        tax += s.taxTotal();
        net += s.total();
        if (!s.isRefund())
            ++transactions;
    }

    DailySalesSummary summary(const QDateTime& date) const
    {
        DailySalesSummary d;
        d.date = date;
        d.transactionCount = transactions;
        d.grossSales = Rounding::money(gross);
        d.discounts = Rounding::money(discounts);
        d.tax = Rounding::money(tax);
        d.netTotal = Rounding::money(net);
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
        if (!range.contains(s->voidedAt().value_or(s->timestamp())))
            continue;
        ++v.count;
        total += s->total();
    }
    v.total = Rounding::money(total);
    return v;
}

double ReportCalculator::lineTakings(const SaleItem& line) { return line.lineTotal() - line.taxAmount(); }

double ReportCalculator::lineCost(const SaleItem& line) { return line.unitCostSnapshot() * line.quantity(); }

double ReportCalculator::grossProfit(const std::vector<Sale*>& sales)
{
    double profit = 0;
    for (Sale* s : sales) {
        if (!isCounted(*s))
            continue;
        for (const SaleItem* line : s->items())
            profit += lineTakings(*line) - lineCost(*line);
    }
    return Rounding::money(profit);
}

std::vector<StockValuationRow> ReportCalculator::stockValuation(const std::vector<Product*>& products)
{
    std::vector<StockValuationRow> rows;
    for (const Product* p : products) {
        if (!p->tracksStock())
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->costPrice(),
                        p->costPrice() * p->stockQuantity()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockValuationRow& a, const StockValuationRow& b) { return a.value > b.value; });
    return rows;
}

std::vector<LowStockRow> ReportCalculator::lowStock(const std::vector<Product*>& products)
{
    std::vector<LowStockRow> rows;
    for (const Product* p : products) {
        if (!p->isActive() || !p->tracksStock() || !(p->stockQuantity() <= p->reorderLevel()))
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->reorderLevel()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LowStockRow& a, const LowStockRow& b) { return a.quantity < b.quantity; });
    return rows;
}
