/*
 * Turns each way a sale, refund, void or held sale can fail into an error that carries the message
 * shown to the user. Kinds with no values get fixed text from salesErrorText through the
 * one-argument constructor. Four kinds that name amounts or a product are built by factories,
 * which compose their message with Currency::format or Quantity::format. All paths end in the
 * private constructor, which passes the message to DravikError and keeps the kind, two numbers and
 * a name, the fields that equality compares.
 */
#include "Services/SalesError.h"

#include "Models/Quantity.h"
#include "Utilities/Currency.h"

namespace {

// Every enumerator is listed and there is no default, so a compiler's warning on unhandled enum
// cases can flag a kind added without text. The four kinds whose messages carry values break out
// to an empty string, so building one of them through the one-argument constructor gives an empty
// message; their factories below write it instead.
QString salesErrorText(SalesError::Kind kind)
{
    using K = SalesError::Kind;
    switch (kind) {
    case K::emptyCart: return QStringLiteral("Cannot complete a sale with an empty cart.");
    case K::noOpenTillShift: return QStringLiteral("Open a till shift before taking payments.");
    case K::cashRefundNeedsOpenTill: return QStringLiteral("Open a till shift before giving a cash refund.");
    case K::missingPayment: return QStringLiteral("Add at least one payment method before completing the sale.");
    case K::saleNotFound: return QStringLiteral("Could not find the original sale for that receipt number.");
    case K::nothingSelectedToReturn: return QStringLiteral("Select at least one item and quantity to refund.");
    case K::saleWasVoided: return QStringLiteral("This sale was voided, so there's nothing to refund.");
    case K::voidNeedsAdmin: return QStringLiteral("Only an admin can void a sale, or a cashier with an admin's approval.");
    case K::voidAlreadyVoided: return QStringLiteral("This sale is already voided.");
    case K::voidRefundRow: return QStringLiteral("A refund can't be voided.");
    case K::voidHasRefunds:
        return QStringLiteral("Part of this sale has already been refunded, so it can't be voided. Use Refunds for the rest.");
    case K::voidRefundedInFull: return QStringLiteral("This sale has been refunded in full, so it can't be voided.");
    case K::voidNotThisTill: return QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales.");
    case K::voidNeedsReason: return QStringLiteral("Enter a reason for voiding the sale.");
    case K::noSettings:
        return QStringLiteral("The store's settings couldn't be read, so the sale can't be completed. Close and reopen the store, then try again.");
    case K::discountNeedsApproval:
        return QStringLiteral("The discount is over the limit for this sale. Ask an admin to approve it again before taking payment.");
    case K::invalidPrice: return QStringLiteral("Enter a price of 0 or more.");
    case K::invalidDiscount: return QStringLiteral("Enter a discount of 0 or more.");
    case K::invalidPayment: return QStringLiteral("Enter each payment as an amount of money.");
    case K::refundLineListedTwice: return QStringLiteral("Each item can be listed only once in a refund.");
    case K::refundLineOfAnotherSale: return QStringLiteral("Only items of the sale being refunded can be returned.");
    case K::heldSaleNotActive: return QStringLiteral("This held sale was already recalled or cancelled.");
    case K::negativePayment: return QStringLiteral("Enter each payment as an amount of 0 or more.");
    case K::redemptionNeedsApproval:
        return QStringLiteral("Redeeming points on this sale needs an admin's approval. Ask an admin to approve it before taking payment.");
    case K::paymentMismatch:
    case K::insufficientCashTendered:
    case K::returnExceedsPurchased:
    case K::priceChangeNeedsApproval: break;
    }
    return QString();
}

} // namespace

// Delegates with values 0 and 0 and an empty name, so two errors of the same value-less kind
// compare equal.
SalesError::SalesError(Kind kind) : SalesError(kind, salesErrorText(kind), 0, 0, QString()) {}

SalesError::SalesError(Kind kind, QString message, double first, double second, QString name)
    : DravikError(std::move(message)), m_kind(kind), m_first(first), m_second(second), m_name(std::move(name))
{
}

// Stores owed as the first value and tendered as the second, while the message names the tendered
// sum first: for owed 50 and tendered 49.99 the text puts 49.99 as the payments and 50 as the sale
// total.
SalesError SalesError::paymentMismatch(double owed, double tendered)
{
    return SalesError(Kind::paymentMismatch,
                      QStringLiteral("Payments total ") + Currency::format(tendered) + QStringLiteral(" but the sale total is ")
                          + Currency::format(owed) + QLatin1Char('.'),
                      owed, tendered, QString());
}

SalesError SalesError::insufficientCashTendered(double due, double tendered)
{
    return SalesError(Kind::insufficientCashTendered,
                      QStringLiteral("Cash tendered (") + Currency::format(tendered) + QStringLiteral(") is less than the amount due (")
                          + Currency::format(due) + QStringLiteral(")."),
                      due, tendered, QString());
}

// The remaining quantity is kept as the first value and the product name as the name, so two such
// errors for different products or remainders compare unequal.
SalesError SalesError::returnExceedsPurchased(const QString& productName, double remaining)
{
    return SalesError(Kind::returnExceedsPurchased,
                      QStringLiteral("Cannot return more of ") + productName + QStringLiteral(" than the ") + Quantity::format(remaining)
                          + QStringLiteral(" still eligible."),
                      remaining, 0, productName);
}

SalesError SalesError::priceChangeNeedsApproval(const QString& productName)
{
    return SalesError(Kind::priceChangeNeedsApproval,
                      QStringLiteral("The price of ") + productName
                          + QStringLiteral(" was changed without an admin's approval. Ask an admin to approve it before taking payment."),
                      0, 0, productName);
}

// Compares kind, values and name but not the message text; the doubles are compared exactly, so
// values of 0.1 + 0.2 and 0.3 count as different.
bool SalesError::operator==(const SalesError& other) const
{
    return m_kind == other.m_kind && m_first == other.m_first && m_second == other.m_second && m_name == other.m_name;
}
