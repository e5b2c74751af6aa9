#pragma once

#include "Utilities/DravikError.h"

// Refusals of the purchase-order service; each carries the message the user sees.
class PurchaseOrderError : public DravikError {
public:
    enum class Kind {
        notEditable,
        invalidQuantity,
        invalidCost,
        notStockTracked,
        productMissing,
        notOpen,
        noLines,
        noSupplier,
        nothingToReceive,
        cannotCancelAfterReceiving,
        cannotCloseShort,
        cannotDelete,
        lineNotOnOrder,
        numbersUsedUp,
        quantityTooLarge,
        costTooLarge,
        stockOutOfRange,
    };

    // `status` is the order's status text, or "closed" for a line without an order.
    static PurchaseOrderError notEditable(const QString& status);
    static PurchaseOrderError invalidQuantity(const QString& productName);
    static PurchaseOrderError invalidCost(const QString& productName);
    static PurchaseOrderError notStockTracked(const QString& productName);
    static PurchaseOrderError productMissing(const QString& productName);
    static PurchaseOrderError notOpen(const QString& status);
    static PurchaseOrderError noLines();
    static PurchaseOrderError noSupplier();
    static PurchaseOrderError nothingToReceive();
    static PurchaseOrderError cannotCancelAfterReceiving();
    static PurchaseOrderError cannotCloseShort();
    static PurchaseOrderError cannotDelete();
    // A delivery entry for a line of another order.
    static PurchaseOrderError lineNotOnOrder(const QString& productName, const QString& otherOrderNumber);
    // Every order number has been given.
    static PurchaseOrderError numbersUsedUp();
    // Beyond AmountLimits::maxQuantity or maxMoney: a typo or a fault, never stored.
    static PurchaseOrderError quantityTooLarge(const QString& productName);
    static PurchaseOrderError costTooLarge(const QString& productName);
    // Receiving would leave the product's stock beyond AmountLimits::maxQuantity.
    static PurchaseOrderError stockOutOfRange(const QString& productName, double resultingStock);

    Kind kind() const { return m_kind; }
    // The status text or product name the message names.
    const QString& payload() const { return m_payload; }

    bool operator==(const PurchaseOrderError& other) const { return m_kind == other.m_kind && m_payload == other.m_payload; }

private:
    PurchaseOrderError(Kind kind, QString message, QString payload = {});

    Kind m_kind;
    QString m_payload;
};
