#pragma once

#include <QString>
#include <optional>
#include <vector>

// The nineteen reports, in the order the reports screen offers them.
enum class ReportKind {
    endOfDay,
    dailySales,
    byProduct,
    byCategory,
    byType,
    byCashier,
    profitMargin,
    tax,
    paymentMethods,
    stockValuation,
    lowStock,
    shiftVariance,
    receivables,
    loyalty,
    costChanges,
    openPurchaseOrders,
    purchasesBySupplier,
    auditLog,
    staffCommission,
};

namespace ReportKinds {

const std::vector<ReportKind>& allCases();
// The report's title: shown in the picker and the title line, and the exported file's name.
QString title(ReportKind kind);
// Exactly one of the titles (same characters and case), or none.
std::optional<ReportKind> fromTitle(const QString& title);
// Reports of the present state, which take no dates.
bool usesNoDates(ReportKind kind);

} // namespace ReportKinds
