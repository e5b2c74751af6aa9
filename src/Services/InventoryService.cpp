/*
 * Applies each stock change to a product and writes the matching InventoryMovement. The public
 * operations first run the checks in the anonymous namespace, which throw InventoryError before
 * anything changes. They then call record, which rounds and sets the new stock, stamps the product
 * and creates the movement through the ModelContext. stockOut and adjust commit a UnitOfWork;
 * recordDelivery and the three sale operations leave saving to the caller.
 */
#include "Services/InventoryService.h"

#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/InventoryError.h"
#include "Utilities/AmountLimits.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <cmath>

namespace {

// Not greater than zero, or not a number/infinite.
bool isBadQuantity(double q) { return !std::isfinite(q) || !(q > 0); }

// A quantity above zero and within the bound; otherwise the refusal that says which.
void inventoryRequireQuantity(double q)
{
    // Runs before the bound test, so NaN, infinity, zero and negatives all give invalidQuantity
    // rather than quantityTooLarge.
    if (isBadQuantity(q))
        throw InventoryError::invalidQuantity();
    if (q > AmountLimits::maxQuantity)
        throw InventoryError::quantityTooLarge();
}

// A product counted in whole units takes no fraction of one.
void inventoryRequireFitsUnit(const Product& product, double q)
{
    if (!Quantity::fitsUnit(q, product.sellingUnit()))
        throw InventoryError::notWholeNumber();
}

// Typed changes never leave a stock beyond the bound, either way.
void inventoryRequireStockWithinBound(const Product& product, double quantityChange)
{
    // stockBeyondBound gives the rounded resulting stock only when it is out of range, and that
    // figure goes into the message.
    if (const auto result = InventoryService::stockBeyondBound(product, quantityChange))
        throw InventoryError::stockOutOfRange(product.name(), *result);
}

} // namespace

InventoryService::InventoryService(ModelContext& modelContext) : m_modelContext(modelContext) {}

// Example: 10 on hand at 2.00 plus a delivery of 5 at 3.50 gives (5 × 3.50 + 10 × 2.00) / 15 =
// 2.50. With zero or negative stock, the old cost is ignored and the delivery's cost becomes the
// cost price.
double InventoryService::costAfterDelivery(double stock, double cost, double quantity, double unitCost)
{
    // The average uses the cost as given; only the result is rounded.
    if (stock > 0)
        return Rounding::cost((quantity * unitCost + stock * cost) / (quantity + stock));
    return Rounding::cost(unitCost);
}

bool InventoryService::costChanged(double before, double after)
{
    // The extra 1e-12 absorbs binary error, so a change of exactly 0.00005 in the typed amounts,
    // whose difference comes out a hair above that, still does not count.
    return std::fabs(after - before) > 0.00005 + 1e-12;
}

std::optional<double> InventoryService::stockBeyondBound(const Product& product, double quantityChange)
{
    const double result = Rounding::quantity(product.stockQuantity() + quantityChange);
    // A NaN result fails this test too, so it is returned as beyond the bound.
    if (std::fabs(result) <= AmountLimits::maxQuantity)
        return std::nullopt;
    return result;
}

InventoryMovement* InventoryService::record(Product& product, InventoryMovementType type, double quantityChange, const QString& reason,
                                            const QString& supplier, Sale* relatedSale, User* by)
{
    // The rounded sum is stored both as the product's stock and as the movement's resulting stock,
    // so the two always agree.
    const double newStock = Rounding::quantity(product.stockQuantity() + quantityChange);
    product.setStockQuantity(newStock);
    product.setUpdatedAt(Clock::now());
    return m_modelContext.create<InventoryMovement>(&product, type, quantityChange, newStock, reason, supplier, relatedSale, by);
}

InventoryMovement* InventoryService::recordDelivery(Product& product, double quantity, const QString& supplier, const QString& reason,
                                                    std::optional<double> unitCost, User* by)
{
    if (!product.tracksStock())
        throw InventoryError::notStockTracked(product.name());
    inventoryRequireQuantity(quantity);
    inventoryRequireFitsUnit(product, quantity);
    if (unitCost && (!std::isfinite(*unitCost) || *unitCost < 0))
        throw InventoryError::invalidCost();
    if (unitCost && *unitCost > AmountLimits::maxMoney)
        throw InventoryError::costTooLarge();
    // Every check runs before record, so a refused delivery leaves the stock and the cost price
    // untouched.
    inventoryRequireStockWithinBound(product, quantity);

    // Read before record, because record overwrites the stock the average needs.
    const double oldStock = product.stockQuantity();
    const double oldCost = product.costPrice();
    const auto type = supplier.isEmpty() ? InventoryMovementType::stockIn : InventoryMovementType::supplierDelivery;
    InventoryMovement* movement = record(product, type, quantity, reason, supplier, nullptr, by);

    if (unitCost) {
        const double newCost = costAfterDelivery(oldStock, oldCost, quantity, *unitCost);
        // The movement keeps the delivery's rounded unit cost and the cost price before and after
        // it.
        movement->setUnitCost(Rounding::cost(*unitCost));
        movement->setCostBefore(oldCost);
        movement->setCostAfter(newCost);
        product.setCostPrice(newCost);
    }
    return movement;
}

void InventoryService::stockOut(Product& product, double quantity, const QString& reason, User* by)
{
    if (!product.tracksStock())
        throw InventoryError::notStockTracked(product.name());
    inventoryRequireQuantity(quantity);
    inventoryRequireFitsUnit(product, quantity);
    // Checked with the negative change; the stock may fall below zero, but not past -maxQuantity.
    inventoryRequireStockWithinBound(product, -quantity);

    UnitOfWork unit(m_modelContext);
    record(product, InventoryMovementType::stockOut, -quantity, reason, QString(), nullptr, by);
    // Commits only after record has returned.
    unit.commit();
}

void InventoryService::adjust(Product& product, double newQuantity, const QString& reason, User* by)
{
    if (!product.tracksStock())
        throw InventoryError::notStockTracked(product.name());
    // Unlike the other quantity checks, zero passes here; NaN fails the >= test as well.
    if (!std::isfinite(newQuantity) || !(newQuantity >= 0))
        throw InventoryError::invalidQuantity();
    if (newQuantity > AmountLimits::maxQuantity)
        throw InventoryError::quantityTooLarge();
    // A count between 0 and maxQuantity can't leave stock beyond the bound, so no bound check
    // follows.
    inventoryRequireFitsUnit(product, newQuantity);

    UnitOfWork unit(m_modelContext);
    // Old stock plus the difference, so the movement's change and the stock agree.
    const double difference = newQuantity - product.stockQuantity();
    // Example: a stock of 7 counted as 4 gives a change of -3, and record stores 7 + (-3) = 4.
    record(product, InventoryMovementType::adjustment, difference, reason, QString(), nullptr, by);
    unit.commit();
}

void InventoryService::deductForSale(Product& product, double quantity, Sale& sale, bool allowNegativeStock, User* by)
{
    // The quantity is checked before the stock-tracking test, so even a product that keeps no
    // stock refuses a bad quantity.
    inventoryRequireQuantity(quantity);
    if (!product.tracksStock())
        return;
    // When negative stock is allowed, the sale goes through whatever is on hand; otherwise the
    // stock must cover the whole quantity.
    if (!allowNegativeStock && product.stockQuantity() < quantity)
        throw InventoryError::insufficientStock(product.name(), product.stockQuantity(), quantity);

    // The reason names the sale's invoice number, and the movement links to the sale.
    record(product, InventoryMovementType::saleDeduction, -quantity, QStringLiteral("Sale ") + sale.invoiceNumber(), QString(), &sale, by);
}

void InventoryService::restockForRefund(Product& product, double quantity, Sale& sale, User* by)
{
    inventoryRequireQuantity(quantity);
    if (!product.tracksStock())
        return;
    // Puts the quantity back as a positive change linked to the sale.
    record(product, InventoryMovementType::returnRestock, quantity, QStringLiteral("Refund ") + sale.invoiceNumber(), QString(), &sale, by);
}

void InventoryService::restockForVoid(Product& product, double quantity, Sale& sale, User* by)
{
    inventoryRequireQuantity(quantity);
    if (!product.tracksStock())
        return;
    record(product, InventoryMovementType::voidRestock, quantity, QStringLiteral("Void ") + sale.invoiceNumber(), QString(), &sale, by);
}
