/*
 * Builds loyalty refusals. Kinds with a fixed text get it from loyaltyErrorText through the
 * one-argument constructor. The four kinds that carry a number have factories that write the
 * number into the message and keep it, with a customer name only for notEnoughPoints.
 */
#include "Services/LoyaltyError.h"

namespace {

QString loyaltyErrorText(LoyaltyError::Kind kind)
{
    using K = LoyaltyError::Kind;
    // The four kinds that need a number break out here with an empty text; their factories build
    // their own messages.
    switch (kind) {
    case K::loyaltyOff: return QStringLiteral("Loyalty points are turned off. Turn them on in Settings → Loyalty Points.");
    case K::needsCustomer: return QStringLiteral("Add a customer to the sale to use their points.");
    case K::needsReason: return QStringLiteral("Enter a reason for the adjustment.");
    case K::invalidPoints: return QStringLiteral("Enter a number of points other than zero.");
    case K::pointsWorthNothing:
        return QStringLiteral("Points have no money value, so they can't be redeemed. Set what points are worth in Settings → Loyalty Points.");
    case K::needsAdmin: return QStringLiteral("Only an admin can adjust points, or a cashier with an admin's approval.");
    case K::belowMinimum:
    case K::notEnoughPoints:
    case K::moreThanTheSale:
    case K::wouldGoNegative: break;
    }
    return QString();
}

} // namespace

// An error made this way has no customer and a number of 0.
LoyaltyError::LoyaltyError(Kind kind) : LoyaltyError(kind, loyaltyErrorText(kind), QString(), 0) {}

LoyaltyError::LoyaltyError(Kind kind, QString message, QString customer, qint64 number)
    : DravikError(std::move(message)), m_kind(kind), m_customer(std::move(customer)), m_number(number)
{
}

LoyaltyError LoyaltyError::belowMinimum(qint64 minimum)
{
    // The number kept is the minimum itself.
    return LoyaltyError(Kind::belowMinimum,
                        QStringLiteral("At least ") + QString::number(minimum) + QStringLiteral(" points must be redeemed at a time."), QString(),
                        minimum);
}

LoyaltyError LoyaltyError::notEnoughPoints(const QString& customer, qint64 balance)
{
    // The only factory that keeps a customer name; the number kept is that customer's balance.
    return LoyaltyError(Kind::notEnoughPoints, customer + QStringLiteral(" only has ") + QString::number(balance) + QStringLiteral(" points."),
                        customer, balance);
}

LoyaltyError LoyaltyError::moreThanTheSale(qint64 maxPoints)
{
    // Keeps the largest number of points the sale can take.
    return LoyaltyError(Kind::moreThanTheSale,
                        QStringLiteral("That's worth more than the sale. At most ") + QString::number(maxPoints)
                            + QStringLiteral(" points can be used on it."),
                        QString(), maxPoints);
}

LoyaltyError LoyaltyError::wouldGoNegative(qint64 balance)
{
    // Keeps the balance but no customer name, so the message says "The customer".
    return LoyaltyError(Kind::wouldGoNegative,
                        QStringLiteral("The customer only has ") + QString::number(balance)
                            + QStringLiteral(" points — you can't take away more than that."),
                        QString(), balance);
}

bool LoyaltyError::operator==(const LoyaltyError& other) const
{
    // The message is left out of the comparison.
    return m_kind == other.m_kind && m_customer == other.m_customer && m_number == other.m_number;
}
