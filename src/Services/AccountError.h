/*
 * Declares the customer-account error: a kind plus, for some kinds, a customer name and an amount
 * that equality compares. Fixed-text kinds come from the public constructor; the others come only
 * from the static factories.
 */
#pragma once

#include "Utilities/DravikError.h"

// Failures of the customer-account service; money in the messages carries the cedi sign.
class AccountError : public DravikError {
public:
    enum class Kind { creditNotAllowed, creditLimitExceeded, moreThanOwed, needsCustomer, invalidAmount, notATender };

    explicit AccountError(Kind kind);
    static AccountError creditNotAllowed(const QString& customer);
    static AccountError creditLimitExceeded(const QString& customer, double available);
    static AccountError moreThanOwed(double owed);

    Kind kind() const { return m_kind; }
    bool operator==(const AccountError& other) const;

private:
    AccountError(Kind kind, QString message, QString customer, double amount);

    Kind m_kind;
    QString m_customer;
    double m_amount = 0;
};
