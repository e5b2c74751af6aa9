#pragma once

#include "Services/JournalLine.h"

#include <QDate>
#include <QString>
#include <vector>

// The double-entry journal of one day's selling: debits first, then credits, each in ledger order.
struct Journal {
    QDate date;
    QString number;                 // "POS-" + the day as yyyyMMdd
    std::vector<JournalLine> lines;
    // The sales figure worked out from the sale lines less what Sales was credited, in cents.
    double roundingAdjustment = 0;
    // The day's sales, and how much their payments exceed their lines (in cents): rounding leaves
    // at most a cent per sale; more is a real mismatch that the Sales line had to absorb.
    int salesCount = 0;
    double paymentDifference = 0;

    bool operator==(const Journal&) const = default;

    // The lines' debits and credits, each sum rounded to cents.
    double totalDebit() const;
    double totalCredit() const;
    // The two totals differ by less than half a cent.
    bool isBalanced() const;
    // Payments and sale lines differ by more than a cent per sale.
    bool hasPaymentMismatch() const;
};
