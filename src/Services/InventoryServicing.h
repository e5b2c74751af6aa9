#pragma once

#include <QString>
#include <optional>

class InventoryMovement;
class Product;
class Sale;
class User;

// The stock operations. Every change of a product's stock writes one InventoryMovement.
// stockOut and adjust save at once; the other four only change and insert records and leave
// the save to their caller. All throw InventoryError before changing anything: quantities lie
// above zero and within AmountLimits::maxQuantity, unit costs within maxMoney, and a delivery,
// stock-out or count never leaves a stock beyond maxQuantity either way; a delivery, stock-out or
// count of a product counted in whole units is a whole number (Quantity::fitsUnit).
class InventoryServicing {
public:
    virtual ~InventoryServicing() = default;

    // Goods received. A non-empty supplier text (even a blank) files it as a supplier delivery.
    // With a unit cost the product's cost price moves to the weighted average. The returned
    // movement stays owned by the context.
    virtual InventoryMovement* recordDelivery(Product& product, double quantity, const QString& supplier, const QString& reason,
                                              std::optional<double> unitCost, User* by) = 0;
    // Stock taken out; may leave negative stock. Saves.
    virtual void stockOut(Product& product, double quantity, const QString& reason, User* by) = 0;
    // Stock counted; zero allowed. Saves.
    virtual void adjust(Product& product, double newQuantity, const QString& reason, User* by) = 0;
    // Products that keep no stock are passed over silently.
    virtual void deductForSale(Product& product, double quantity, Sale& sale, bool allowNegativeStock, User* by) = 0;
    virtual void restockForRefund(Product& product, double quantity, Sale& sale, User* by) = 0;
    virtual void restockForVoid(Product& product, double quantity, Sale& sale, User* by) = 0;
};
