#include "Services/Journal.h"

#include "Utilities/Rounding.h"

#include <cmath>

double Journal::totalDebit() const
{
    double sum = 0;
    for (const JournalLine& l : lines)
        sum += l.debit;
    return Rounding::money(sum);
}

double Journal::totalCredit() const
{
    double sum = 0;
    for (const JournalLine& l : lines)
        sum += l.credit;
    return Rounding::money(sum);
}

bool Journal::isBalanced() const { return std::abs(totalDebit() - totalCredit()) < 0.005; }

bool Journal::hasPaymentMismatch() const
{
    // paymentDifference is in whole cents; the allowance is too, so compare with half a cent spare.
    return std::abs(paymentDifference) > 0.01 * salesCount + 0.005;
}
