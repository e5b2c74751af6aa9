#pragma once

#include "Services/ReportKind.h"
#include "Services/TextTable.h"

#include <QDate>
#include <vector>

struct AgedBalance;
class CustomerPayment;
class InventoryMovement;
class LoyaltyEntry;
class Product;
class PurchaseOrder;
class Sale;
class TillShift;

// The report tables as text, from records already read for the report's period. Money cells are
// rounded to cents before they are written ("₵" whatever the store's symbol), so no cell reads
// "-₵0.00"; dates in cells use ASCII digits and the Gregorian calendar in every locale.
namespace ReportTables {

// What the End of Day Summary reads of its day.
struct EndOfDayRecords {
    QDate day;
    std::vector<Sale*> sales;               // rung up on the day, of any status
    std::vector<Sale*> voidedOnDay;         // voided on the day, whenever rung up
    std::vector<TillShift*> shifts;         // opened on the day
    std::vector<CustomerPayment*> accountPayments; // received on the day
    std::vector<LoyaltyEntry*> loyaltyEntries;     // dated on the day
};

// The column headers of each report.
QStringList headers(ReportKind kind);
// The report's headers and no rows.
TextTable headersOf(ReportKind kind);

// Sales tables: `sales` are those of the period (any status; the calculations decide what counts).
TextTable dailySales(const std::vector<Sale*>& sales, const QDate& from, const QDate& to);
TextTable byProduct(const std::vector<Sale*>& sales);
TextTable profitMargin(const std::vector<Sale*>& sales);
TextTable byCategory(const std::vector<Sale*>& sales);
TextTable byType(const std::vector<Sale*>& sales);
TextTable byCashier(const std::vector<Sale*>& sales);
TextTable tax(const std::vector<Sale*>& sales);
TextTable paymentMethods(const std::vector<Sale*>& sales);
TextTable endOfDay(const EndOfDayRecords& records);

TextTable stockValuation(const std::vector<Product*>& products);
TextTable lowStock(const std::vector<Product*>& products);
TextTable shiftVariance(const std::vector<TillShift*>& shifts);
TextTable costChanges(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to);
TextTable openPurchaseOrders(const std::vector<PurchaseOrder*>& orders);
// Accounts Receivable: one row per aged balance in its order, then a Total row when there is one.
TextTable receivables(const std::vector<AgedBalance>& balances);
TextTable purchasesBySupplier(const std::vector<InventoryMovement*>& movements, const QDate& from, const QDate& to);

// A sum of money as a cell: rounded to cents first.
QString money(double amount);
// Profit over revenue as "25.0%", from the amounts in cents; 0.0% on a revenue of no cents.
QString margin(double profit, double revenue);

} // namespace ReportTables
