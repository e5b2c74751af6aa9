/*
 * Builds the one-line text for a movement's cost change, naming the delivered unit cost first when
 * the movement has one.
 */
#include "Services/MovementText.h"

#include "Models/InventoryMovement.h"
#include "Utilities/Currency.h"

std::optional<QString> MovementText::costLine(const InventoryMovement& movement)
{
    if (!movement.costAfter())
        return std::nullopt;
    // Movement cost lines always use the cedi sign, whatever the store's symbol.
    const QString symbol = QStringLiteral("₵");
    const double after = *movement.costAfter();
    // With no earlier cost both sides show the new one: a cost of 2.50 and no earlier cost read
    // "cost ₵2.50 → ₵2.50".
    const double before = movement.costBefore().value_or(after);
    const QString change = QStringLiteral("cost ") + Currency::format(before, symbol) + QStringLiteral(" → ") + Currency::format(after, symbol);
    if (movement.unitCost())
        return QStringLiteral("Delivered at ") + Currency::format(*movement.unitCost(), symbol) + QStringLiteral(" · ") + change;
    // The line stands alone here, so the "c" of "cost" is swapped for "C", giving "Cost ₵2.00 →
    // ₵2.50".
    return QStringLiteral("C") + change.mid(1);
}
