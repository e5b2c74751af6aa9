/*
 * Builds each purchase-order refusal with its user-facing message and a payload. The payload is
 * the status text or product name that the message names, or empty for refusals that name nothing.
 * Every factory passes its own Kind to the private constructor. Equality compares only kind and
 * payload, so two refusals with the same kind and name are equal whatever the wording.
 */
#include "Services/PurchaseOrderError.h"

#include "Models/Quantity.h"
#include "Utilities/AmountLimits.h"

// The message goes to the DravikError base. The payload defaults to empty, as it is for the
// refusals that take no argument.
PurchaseOrderError::PurchaseOrderError(Kind kind, QString message, QString payload)
    : DravikError(std::move(message)), m_kind(kind), m_payload(std::move(payload))
{
}

PurchaseOrderError PurchaseOrderError::notEditable(const QString& status)
{
    // The status text is spliced in as given; for a line without an order the caller passes
    // "closed", so the user reads "This order is closed".
    return {Kind::notEditable, QStringLiteral("This order is ") + status + QStringLiteral(". Its lines can only be changed while it's a Draft or Sent."),
            status};
}

PurchaseOrderError PurchaseOrderError::invalidQuantity(const QString& productName)
{
    // One refusal covers a non-finite quantity, a quantity that rounds to zero or below, and a
    // fraction for a unit sold whole. The hint names the whole-number rule for the last case.
    return {Kind::invalidQuantity,
            QStringLiteral("Enter a quantity greater than zero for ") + productName
                + QStringLiteral(" (whole numbers unless it's sold by weight or measure)."),
            productName};
}

PurchaseOrderError PurchaseOrderError::invalidCost(const QString& productName)
{
    return {Kind::invalidCost, QStringLiteral("Enter what each unit of ") + productName + QStringLiteral(" costs (0 or more)."), productName};
}

PurchaseOrderError PurchaseOrderError::notStockTracked(const QString& productName)
{
    return {Kind::notStockTracked,
            productName + QStringLiteral(" isn't an Inventory Item, so it has no stock to order. Change its type in Products first."),
            productName};
}

PurchaseOrderError PurchaseOrderError::productMissing(const QString& productName)
{
    // The message tells the user to receive 0 of the line, because an entry of 0 is dropped before
    // any check and so does not trip this refusal.
    return {Kind::productMissing,
            productName + QStringLiteral(" has been deleted from Products, so it can't be put into stock. Receive 0 of it."), productName};
}

PurchaseOrderError PurchaseOrderError::notOpen(const QString& status)
{
    return {Kind::notOpen, QStringLiteral("This order is ") + status + QStringLiteral(", so nothing more can be received on it."), status};
}

PurchaseOrderError PurchaseOrderError::noLines()
{
    // These refusals carry an empty payload, so any two of the same kind compare equal.
    return {Kind::noLines, QStringLiteral("Add at least one product to the order first.")};
}

PurchaseOrderError PurchaseOrderError::noSupplier()
{
    return {Kind::noSupplier, QStringLiteral("Choose the supplier this order is for first.")};
}

PurchaseOrderError PurchaseOrderError::nothingToReceive()
{
    return {Kind::nothingToReceive, QStringLiteral("Enter the quantity that arrived for at least one line.")};
}

PurchaseOrderError PurchaseOrderError::cannotCancelAfterReceiving()
{
    return {Kind::cannotCancelAfterReceiving,
            QStringLiteral("Goods have already been received on this order. Use Close Order instead — what arrived stays in stock.")};
}

PurchaseOrderError PurchaseOrderError::cannotCloseShort()
{
    return {Kind::cannotCloseShort, QStringLiteral("Only a partly received order can be closed short.")};
}

PurchaseOrderError PurchaseOrderError::cannotDelete()
{
    return {Kind::cannotDelete, QStringLiteral("Only a Draft or Cancelled order with nothing received can be deleted.")};
}

PurchaseOrderError PurchaseOrderError::lineNotOnOrder(const QString& productName, const QString& otherOrderNumber)
{
    // An empty order number means the line belongs to no order; otherwise the message names the
    // order it is on.
    const QString where = otherOrderNumber.isEmpty() ? QStringLiteral("no longer on this order")
                                                     : QStringLiteral("a line of ") + otherOrderNumber + QStringLiteral(", not of this order");
    return {Kind::lineNotOnOrder, productName + QStringLiteral(" is ") + where + QStringLiteral(", so it can't be received here."), productName};
}

PurchaseOrderError PurchaseOrderError::numbersUsedUp()
{
    return {Kind::numbersUsedUp, QStringLiteral("Every purchase-order number has been used, so no new order can be numbered.")};
}

PurchaseOrderError PurchaseOrderError::quantityTooLarge(const QString& productName)
{
    // The limit is printed through Quantity::format, so the message shows the same bound the
    // validation checks against.
    return {Kind::quantityTooLarge,
            QStringLiteral("The quantity of ") + productName + QStringLiteral(" can be at most ") + Quantity::format(AmountLimits::maxQuantity)
                + QStringLiteral("."),
            productName};
}

PurchaseOrderError PurchaseOrderError::costTooLarge(const QString& productName)
{
    // The money bound is printed as a plain quantity without a currency symbol.
    return {Kind::costTooLarge,
            QStringLiteral("The unit cost of ") + productName + QStringLiteral(" can be at most ") + Quantity::format(AmountLimits::maxMoney)
                + QStringLiteral("."),
            productName};
}

PurchaseOrderError PurchaseOrderError::stockOutOfRange(const QString& productName, double resultingStock)
{
    // The message shows the stock the product would reach after every entry for it in the
    // delivery, and says that nothing was received, since the check comes before any write.
    return {Kind::stockOutOfRange,
            QStringLiteral("Receiving that would make the stock of ") + productName + QStringLiteral(" ") + Quantity::format(resultingStock)
                + QStringLiteral(". Stock can't go beyond ") + Quantity::format(AmountLimits::maxQuantity)
                + QStringLiteral(", so nothing was received."),
            productName};
}
