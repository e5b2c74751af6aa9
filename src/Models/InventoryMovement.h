/*
 * Declares the record of one stock or cost change. It holds the product, the type as raw text, the
 * quantity change and the stock after it, reason and supplier text, an optional sale and user, a
 * timestamp, and optional unit, before and after costs with a purchase-order number. type() turns
 * the stored text back into an InventoryMovementType.
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class Product;
class Sale;
class User;

// One change of a product's stock or cost.
class InventoryMovement : public Record {
    DRAVIK_RECORD(InventoryMovement)
    enum Links { L_product, L_relatedSale, L_performedBy };
    InventoryMovement(Product* product, InventoryMovementType type, double quantityChange, double stockAfter, QString reason,
                      QString supplier, Sale* relatedSale, User* performedBy);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Product, product, setProduct, L_product)
    DRAVIK_FIELD(QString, typeRaw, setTypeRaw, QStringLiteral("adjustment"))
    DRAVIK_FIELD(double, quantityChange, setQuantityChange, 0)
    DRAVIK_FIELD(double, stockAfter, setStockAfter, 0)
    DRAVIK_FIELD(QString, reason, setReason)
    DRAVIK_FIELD(QString, supplier, setSupplier)
    DRAVIK_TO_ONE(Sale, relatedSale, setRelatedSale, L_relatedSale)
    DRAVIK_TO_ONE(User, performedBy, setPerformedBy, L_performedBy)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)
    DRAVIK_FIELD(std::optional<double>, unitCost, setUnitCost)
    DRAVIK_FIELD(std::optional<double>, costBefore, setCostBefore)
    DRAVIK_FIELD(std::optional<double>, costAfter, setCostAfter)
    DRAVIK_FIELD(QString, purchaseOrderNumber, setPurchaseOrderNumber)

public:
    // Text that names no case, such as "StockIn" with a capital or an empty string, reads as
    // adjustment.
    InventoryMovementType type() const { return Enums::fromRaw(m_typeRaw, InventoryMovementType::adjustment); }
};
