#pragma once

#include "Services/ReportTypes.h"

#include <QDate>
#include <QDateTime>
#include <vector>

class Product;
class Sale;
class SaleItem;

// The report calculations. Pure functions over the records they are given; they write nothing.
//
// Every sales figure starts from the counted sales: voided sales are left out, refunds (sales of
// their own with negative amounts, dated when made) stay in, so sums net refunds on the refund's
// day while transaction counts leave refunds out. Days are local calendar days, half-open.
namespace ReportCalculator {

// Whether a sale counts in sales figures: every status but exactly "voided".
bool isCounted(const Sale& sale);
// The counted sales, in the order given.
std::vector<Sale*> counted(const std::vector<Sale*>& sales);

// The summary of the local day holding `day`; `date` is `day` itself.
DailySalesSummary dailySales(const std::vector<Sale*>& sales, const QDateTime& day);
// One summary per day from `from` through `to` (none when `to` is before `from`), each dated at
// its day's start, from one walk over the sales.
std::vector<DailySalesSummary> dailySalesByDay(const std::vector<Sale*>& sales, const QDate& from, const QDate& to);
// The sales voided on the local day holding `day` (by the moment of the void, or the sale's own
// time when that was not kept), and their total.
VoidsSummary voids(const std::vector<Sale*>& sales, const QDateTime& day);
// Takings before tax less cost at the time of sale, over the counted sales' lines, in cents.
double grossProfit(const std::vector<Sale*>& sales);

// A line's takings before tax, after its own discount (lineTotal - taxAmount); unrounded.
double lineTakings(const SaleItem& line);
// A line's cost when it was sold (unit cost snapshot × quantity); unrounded.
double lineCost(const SaleItem& line);

// Products that keep stock, active or not, most valuable first (stable).
std::vector<StockValuationRow> stockValuation(const std::vector<Product*>& products);
// Active products that keep stock at or below their reorder level, emptiest first (stable).
std::vector<LowStockRow> lowStock(const std::vector<Product*>& products);

} // namespace ReportCalculator
