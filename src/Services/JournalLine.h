#pragma once

#include "Services/LedgerAccount.h"

#include <QString>

// One posting of a daily journal: exactly one of debit and credit is above zero, in whole cents.
struct JournalLine {
    LedgerAccount account = LedgerAccount::cash;
    QString description;
    double debit = 0;
    double credit = 0;

    bool operator==(const JournalLine&) const = default;
};
