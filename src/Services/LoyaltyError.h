/*
 * A loyalty-rule failure: its Kind names the case, and the static makers for the cases whose
 * message quotes a customer or a number keep those values beside the kind.
 */
#pragma once

#include "Utilities/DravikError.h"

// Failures of the loyalty-points rules, with the messages the screens show unchanged.
class LoyaltyError : public DravikError {
public:
    // Kinds that have no static maker below are built with the public constructor alone.
    enum class Kind { belowMinimum, notEnoughPoints, moreThanTheSale, wouldGoNegative, loyaltyOff, needsCustomer, needsReason, invalidPoints, pointsWorthNothing, needsAdmin };

    explicit LoyaltyError(Kind kind);
    static LoyaltyError belowMinimum(qint64 minimum);
    static LoyaltyError notEnoughPoints(const QString& customer, qint64 balance);
    static LoyaltyError moreThanTheSale(qint64 maxPoints);
    static LoyaltyError wouldGoNegative(qint64 balance);

    Kind kind() const { return m_kind; }
    bool operator==(const LoyaltyError& other) const;

private:
    LoyaltyError(Kind kind, QString message, QString customer, qint64 number);

    Kind m_kind;
    QString m_customer;
    qint64 m_number = 0;
};
