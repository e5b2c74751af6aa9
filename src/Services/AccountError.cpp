/*
 * Builds customer-account errors. Kinds with fixed wording take their text from a table, while the
 * three named factories write messages holding the customer's name or an amount formatted by
 * Currency::format. Equality compares kind, customer and amount, never the message.
 */
#include "Services/AccountError.h"

#include "Utilities/Currency.h"

#include <algorithm>

namespace {

// Gives an empty message for the three kinds whose wording needs a name or an amount, since only
// their factories can supply one.
QString accountErrorText(AccountError::Kind kind)
{
    switch (kind) {
    case AccountError::Kind::needsCustomer: return QStringLiteral("Add a customer to the sale to put it On Account.");
    case AccountError::Kind::invalidAmount: return QStringLiteral("Enter an amount greater than zero.");
    case AccountError::Kind::notATender: return QStringLiteral("Choose how the customer paid: cash, card, mobile money or other.");
    case AccountError::Kind::creditNotAllowed:
    case AccountError::Kind::creditLimitExceeded:
    case AccountError::Kind::moreThanOwed: break;
    }
    return QString();
}

} // namespace

// Errors built from a kind alone carry no customer and a zero amount, so two of the same kind
// compare equal.
AccountError::AccountError(Kind kind) : AccountError(kind, accountErrorText(kind), QString(), 0) {}

AccountError::AccountError(Kind kind, QString message, QString customer, double amount)
    : DravikError(std::move(message)), m_kind(kind), m_customer(std::move(customer)), m_amount(amount)
{
}

AccountError AccountError::creditNotAllowed(const QString& customer)
{
    return AccountError(Kind::creditNotAllowed,
                        customer + QStringLiteral(" isn't set up to buy on credit. Turn on Allow Credit in Customers first."), customer, 0);
}

AccountError AccountError::creditLimitExceeded(const QString& customer, double available)
{
    // A negative room is shown as Currency::format(0.0), but the amount kept for equality is the
    // raw value: available -12.5 keeps -12.5.
    return AccountError(Kind::creditLimitExceeded,
                        QStringLiteral("This would take ") + customer + QStringLiteral(" over their credit limit. They can have up to ")
                            + Currency::format(std::max(available, 0.0)) + QStringLiteral(" more on account."),
                        customer, available);
}

AccountError AccountError::moreThanOwed(double owed)
{
    // The amount owed becomes the error's amount, with no customer.
    return AccountError(Kind::moreThanOwed, QStringLiteral("That's more than the customer owes (") + Currency::format(owed) + QStringLiteral(")."),
                        QString(), owed);
}

bool AccountError::operator==(const AccountError& other) const
{
    return m_kind == other.m_kind && m_customer == other.m_customer && m_amount == other.m_amount;
}
