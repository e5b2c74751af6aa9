/*
 * Checks MovementText::costLine on a supplier delivery for each mix of present and absent unit
 * cost, cost before and cost after. Each case sets the three costs on a fresh InventoryMovement
 * and compares the optional text.
 */
#include "Models/InventoryMovement.h"
#include "Services/MovementText.h"

#include <gtest/gtest.h>

TEST(MovementCostLine, DescribesTheCostChange)
{
    struct Case {
        std::optional<double> unitCost, costBefore, costAfter;
        std::optional<QString> expected;
    };
    // Amounts show two places and thousands separators. With no unit cost the "Delivered at" part
    // is dropped. With no cost before, the cost after is shown on both sides. With no cost after
    // there is no line at all.
    const Case cases[] = {
        {3.0, 2.0, 2.3333, QStringLiteral("Delivered at ₵3.00 · cost ₵2.00 → ₵2.33")},
        {std::nullopt, 1.5, 1250.0, QStringLiteral("Cost ₵1.50 → ₵1,250.00")},
        {1.2346, std::nullopt, 1.2346, QStringLiteral("Delivered at ₵1.23 · cost ₵1.23 → ₵1.23")},
        {std::nullopt, std::nullopt, 4.0, QStringLiteral("Cost ₵4.00 → ₵4.00")},
        {3.0, 2.0, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        InventoryMovement m(nullptr, InventoryMovementType::supplierDelivery, 1, 1, "", "", nullptr, nullptr);
        m.setUnitCost(c.unitCost);
        m.setCostBefore(c.costBefore);
        m.setCostAfter(c.costAfter);
        EXPECT_EQ(MovementText::costLine(m), c.expected);
    }
}
