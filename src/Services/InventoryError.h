#pragma once

#include "Utilities/DravikError.h"

// Failures of the stock service; each carries the message the user sees.
class InventoryError : public DravikError {
public:
    enum class Kind { insufficientStock, notStockTracked, invalidQuantity, invalidCost, quantityTooLarge, costTooLarge, stockOutOfRange, notWholeNumber };

    static InventoryError insufficientStock(const QString& productName, double available, double requested);
    static InventoryError notStockTracked(const QString& productName);
    static InventoryError invalidQuantity();
    static InventoryError invalidCost();
    // Beyond AmountLimits::maxQuantity or maxMoney: a typo or a fault, never stored.
    static InventoryError quantityTooLarge();
    static InventoryError costTooLarge();
    // The stock the change would leave lies beyond AmountLimits::maxQuantity either way.
    static InventoryError stockOutOfRange(const QString& productName, double resultingStock);
    // A fraction of a product counted in whole units (Quantity::fitsUnit): "Enter a whole number.".
    static InventoryError notWholeNumber();

    Kind kind() const { return m_kind; }
    const QString& productName() const { return m_productName; }
    double available() const { return m_available; }
    double requested() const { return m_requested; }

    // Same case and equal values.
    bool operator==(const InventoryError& other) const;

private:
    InventoryError(Kind kind, QString message, QString productName = {}, double available = 0, double requested = 0);

    Kind m_kind;
    QString m_productName;
    double m_available;
    double m_requested;
};
