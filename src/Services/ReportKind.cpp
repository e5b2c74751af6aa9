/*
 * Maps each report kind to its title and back, and marks the reports that describe the present
 * state rather than a span of dates. allCases fixes the order once in a function-local static.
 * fromTitle searches that list by comparing titles, so a title resolves only for kinds present in
 * it. title() names every enumerator through a switch with no default.
 */
#include "Services/ReportKind.h"

const std::vector<ReportKind>& ReportKinds::allCases()
{
    // Built on the first call and kept for the program's lifetime, so the returned reference stays
    // valid. The list follows the enum's declaration order, which is the picker order.
    static const std::vector<ReportKind> all{
        ReportKind::endOfDay,       ReportKind::dailySales,     ReportKind::byProduct,          ReportKind::byCategory,
        ReportKind::byType,         ReportKind::byCashier,      ReportKind::profitMargin,       ReportKind::tax,
        ReportKind::paymentMethods, ReportKind::stockValuation, ReportKind::lowStock,           ReportKind::shiftVariance,
        ReportKind::receivables,    ReportKind::loyalty,        ReportKind::costChanges,        ReportKind::openPurchaseOrders,
        ReportKind::purchasesBySupplier, ReportKind::auditLog,  ReportKind::staffCommission,
    };
    return all;
}

QString ReportKinds::title(ReportKind kind)
{
    // Every enumerator has its own case, so the empty string after the switch is reached only by a
    // value outside the enum.
    switch (kind) {
    case ReportKind::endOfDay: return QStringLiteral("End of Day Summary");
    case ReportKind::dailySales: return QStringLiteral("Daily Sales");
    case ReportKind::byProduct: return QStringLiteral("Sales by Product");
    case ReportKind::byCategory: return QStringLiteral("Sales by Category");
    case ReportKind::byType: return QStringLiteral("Sales by Item Type");
    case ReportKind::byCashier: return QStringLiteral("Sales by Cashier");
    case ReportKind::profitMargin: return QStringLiteral("Profit / Margin");
    case ReportKind::tax: return QStringLiteral("Tax / VAT");
    case ReportKind::paymentMethods: return QStringLiteral("Payment Totals");
    case ReportKind::stockValuation: return QStringLiteral("Stock Valuation");
    case ReportKind::lowStock: return QStringLiteral("Low Stock");
    case ReportKind::shiftVariance: return QStringLiteral("Shift & Cash Variance");
    case ReportKind::receivables: return QStringLiteral("Accounts Receivable");
    case ReportKind::loyalty: return QStringLiteral("Loyalty Points");
    case ReportKind::costChanges: return QStringLiteral("Cost Changes");
    case ReportKind::openPurchaseOrders: return QStringLiteral("Open Purchase Orders");
    case ReportKind::purchasesBySupplier: return QStringLiteral("Purchases by Supplier");
    case ReportKind::auditLog: return QStringLiteral("Audit Log");
    case ReportKind::staffCommission: return QStringLiteral("Staff Commission");
    }
    return QString();
}

std::optional<ReportKind> ReportKinds::fromTitle(const QString& title)
{
    // Linear search comparing whole titles, case-sensitive: "Low Stock" gives lowStock, while "low
    // stock" or "Low Stock " gives none. The titles are distinct, so at most one kind can match.
    for (ReportKind k : allCases())
        if (ReportKinds::title(k) == title)
            return k;
    return std::nullopt;
}

bool ReportKinds::usesNoDates(ReportKind kind)
{
    // True for four of the nineteen kinds, which are built from current reference data; every
    // other kind reads records of a date range.
    return kind == ReportKind::receivables || kind == ReportKind::stockValuation || kind == ReportKind::lowStock ||
           kind == ReportKind::openPurchaseOrders;
}
