#pragma once

#include "Services/ReportTypes.h"
#include "Utilities/PesewaShares.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <vector>

class InventoryMovement;
class Product;
class Sale;
class SaleItem;
class TillShift;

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

// A line's takings before tax, after its discounts: its share of the sale less its tax.
double lineTakings(const PesewaShares::Line& line);
// Each line of the counted sales with its share of its sale's money.
void forEachLine(const std::vector<Sale*>& sales, const std::function<void(const SaleItem&, const PesewaShares::Line&)>& visit);
// A line's cost when it was sold (unit cost snapshot × quantity as on paper); unrounded.
double lineCost(const SaleItem& line);

// Products that keep stock, active or not, most valuable first (stable).
std::vector<StockValuationRow> stockValuation(const std::vector<Product*>& products);
// Active products that keep stock at or below their reorder level, emptiest first (stable).
std::vector<LowStockRow> lowStock(const std::vector<Product*>& products);

// Breakdowns of the counted sales' lines (refund lines subtract), highest revenue first; equal
// revenues by name, so the order never depends on how the sales came.
std::vector<ProductSalesRow> salesByProduct(const std::vector<Sale*>& sales);
std::vector<CategorySalesRow> salesByCategory(const std::vector<Sale*>& sales);
// Inventory, non-inventory, service: the types met, by the type recorded on each line.
std::vector<TypeSalesRow> salesByType(const std::vector<Sale*>& sales);
// Counted sales that are not refunds, per cashier, highest total first.
std::vector<CashierSalesRow> salesByCashier(const std::vector<Sale*>& sales);

TaxSummary taxReport(const std::vector<Sale*>& sales);
// One row per tax label in the order first met (each taxed on the line's whole amount before
// tax), its tax the sum of its days' rows, each day's tax collected shared by the labels' exact
// levies of that day (`PeriodLevies`), then "Not taxable" when untaxed lines add up to more than
// half a cent either way. `charged`, when given, gets what every line came to before tax.
std::vector<TaxByTaxRow> taxByTax(const std::vector<Sale*>& sales, double* charged = nullptr);
// The counted sales' payments by method title, largest total first (equal totals in the order
// of the methods).
std::vector<PaymentMethodRow> paymentMethodTotals(const std::vector<Sale*>& sales);
// The title a stored payment method reads as: unknown texts are cash.
QString paymentMethodTitle(const QString& methodRaw);

// The shifts as stored, most recently opened first (stable).
std::vector<ShiftReportRow> shiftReport(const std::vector<TillShift*>& shifts);

// The movements of the local days `from` through `to` that set a cost (deliveries at a unit cost,
// cost edits), newest first, as the nine cells of the cost-changes report.
std::vector<QStringList> costChanges(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to);

} // namespace ReportCalculator
