#pragma once

#include "Services/InventoryServicing.h"

#include "Models/Enums.h"

#include <optional>

class ModelContext;

// The stock service over the store's one context.
class InventoryService final : public InventoryServicing {
public:
    explicit InventoryService(ModelContext& modelContext);

    InventoryMovement* recordDelivery(Product& product, double quantity, const QString& supplier, const QString& reason,
                                      std::optional<double> unitCost, User* by) override;
    void stockOut(Product& product, double quantity, const QString& reason, User* by) override;
    void adjust(Product& product, double newQuantity, const QString& reason, User* by) override;
    void deductForSale(Product& product, double quantity, Sale& sale, bool allowNegativeStock, User* by) override;
    void restockForRefund(Product& product, double quantity, Sale& sale, User* by) override;
    void restockForVoid(Product& product, double quantity, Sale& sale, User* by) override;

    // The cost price after a delivery of `quantity` at `unitCost` onto `stock` on hand at `cost`:
    // the weighted average to four places, or the delivery's cost when nothing is on hand.
    static double costAfterDelivery(double stock, double cost, double quantity, double unitCost);
    // Whether a cost price moved enough for a cost-change record: by more than 0.00005, judged on
    // the amounts as typed (the binary noise in a difference such as 2.50005 - 2.5 does not count).
    static bool costChanged(double before, double after);
    // The stock a change of `quantityChange` would leave, rounded, when that is beyond
    // AmountLimits::maxQuantity either way (or not a number); none when it is within.
    static std::optional<double> stockBeyondBound(const Product& product, double quantityChange);

private:
    // Sets the new stock and stamps the product, then inserts the movement.
    InventoryMovement* record(Product& product, InventoryMovementType type, double quantityChange, const QString& reason,
                              const QString& supplier, Sale* relatedSale, User* by);

    ModelContext& m_modelContext;
};
