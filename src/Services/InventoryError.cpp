/*
 * Builds the stock service's refusals. Each factory fills in a Kind, the message the user sees
 * and, where it applies, the product name and two numbers. operator== compares those fields.
 */
#include "Services/InventoryError.h"

#include "Models/Quantity.h"
#include "Utilities/AmountLimits.h"

InventoryError::InventoryError(Kind kind, QString message, QString productName, double available, double requested)
    : DravikError(std::move(message)), m_kind(kind), m_productName(std::move(productName)), m_available(available), m_requested(requested)
{
}

InventoryError InventoryError::insufficientStock(const QString& productName, double available, double requested)
{
    // available and requested keep the exact numbers, while the message shows them through
    // Quantity::format.
    return InventoryError(Kind::insufficientStock,
                          QStringLiteral("Only ") + Quantity::format(available) + QStringLiteral(" of ") + productName
                              + QStringLiteral(" in stock (requested ") + Quantity::format(requested) + QStringLiteral(")."),
                          productName, available, requested);
}

InventoryError InventoryError::notStockTracked(const QString& productName)
{
    // No quantities apply here, so available and requested stay 0.
    return InventoryError(Kind::notStockTracked,
                          productName
                              + QStringLiteral(" isn't an Inventory Item, so its stock isn't counted. Change its type in Products to track stock."),
                          productName);
}

InventoryError InventoryError::invalidQuantity()
{
    return InventoryError(Kind::invalidQuantity, QStringLiteral("Quantity must be greater than zero."));
}

InventoryError InventoryError::invalidCost()
{
    return InventoryError(Kind::invalidCost, QStringLiteral("Enter what each unit of the delivery cost (0 or more)."));
}

InventoryError InventoryError::quantityTooLarge()
{
    // The bound in the text is read from AmountLimits, not written into the message.
    return InventoryError(Kind::quantityTooLarge,
                          QStringLiteral("Quantity can be at most ") + Quantity::format(AmountLimits::maxQuantity) + QStringLiteral("."));
}

InventoryError InventoryError::costTooLarge()
{
    return InventoryError(Kind::costTooLarge,
                          QStringLiteral("A unit cost can be at most ") + Quantity::format(AmountLimits::maxMoney) + QStringLiteral("."));
}

InventoryError InventoryError::stockOutOfRange(const QString& productName, double resultingStock)
{
    // There is no available figure here: available is 0 and requested holds the stock the change
    // would leave.
    return InventoryError(Kind::stockOutOfRange,
                          QStringLiteral("That would make the stock of ") + productName + QStringLiteral(" ") + Quantity::format(resultingStock)
                              + QStringLiteral(". Stock can't go beyond ") + Quantity::format(AmountLimits::maxQuantity)
                              + QStringLiteral(" either way, so nothing was changed."),
                          productName, 0, resultingStock);
}

InventoryError InventoryError::notWholeNumber()
{
    // Takes its text from Quantity::enterMessage for SellingUnit::each rather than a text of its
    // own.
    return InventoryError(Kind::notWholeNumber, Quantity::enterMessage(SellingUnit::each));
}

bool InventoryError::operator==(const InventoryError& other) const
{
    // The message is not compared, so two errors of the same kind and values are equal whatever
    // their text.
    return m_kind == other.m_kind && m_productName == other.m_productName && m_available == other.m_available
        && m_requested == other.m_requested;
}
