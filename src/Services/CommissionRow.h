#pragma once

#include <QString>
#include <QUuid>
#include <optional>

// One staff member's commission figures for a period.
struct CommissionRow {
    // As stored on the sale lines; none for a row keyed by name only.
    std::optional<QUuid> staffID;
    QString staffName;
    // Quantities sold, in each product's unit.
    double services = 0;
    // Line totals less their tax.
    double revenue = 0;
    double commission = 0;

    bool operator==(const CommissionRow&) const = default;
};
