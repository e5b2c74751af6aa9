#pragma once

#include <QString>
#include <optional>

class InventoryMovement;

namespace MovementText {

// "Delivered at ₵3.00 · cost ₵2.00 → ₵2.50", or "Cost ₵2.00 → ₵2.50" without a unit cost;
// none when the movement did not change a cost price.
std::optional<QString> costLine(const InventoryMovement& movement);

} // namespace MovementText
