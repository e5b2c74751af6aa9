/*
 * Declares one parked line: the product, the quantity, the unit price captured when held and a
 * line discount. It also holds an optional price override with its approver and reason, and a
 * staff member with a commission rate. Only the first four values come from the constructor.
 */
#pragma once

#include "Persistence/RecordMacros.h"

class Product;
class HeldSale;

// One line of a held sale.
class HeldSaleItem : public Record {
    DRAVIK_RECORD(HeldSaleItem)
    enum Links { L_product, L_heldSale };
    HeldSaleItem(Product* product, double quantity, double unitPriceSnapshot, double lineDiscount);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Product, product, setProduct, L_product)
    DRAVIK_FIELD(double, quantity, setQuantity, 0)
    DRAVIK_FIELD(double, unitPriceSnapshot, setUnitPriceSnapshot, 0)
    DRAVIK_FIELD(double, lineDiscount, setLineDiscount, 0)
    DRAVIK_FIELD(std::optional<double>, priceOverride, setPriceOverride)
    DRAVIK_FIELD(QString, priceApprovedBy, setPriceApprovedBy)
    DRAVIK_FIELD(QString, priceReason, setPriceReason)
    DRAVIK_FIELD(std::optional<QUuid>, staffID, setStaffID)
    DRAVIK_FIELD(QString, staffName, setStaffName)
    DRAVIK_FIELD(double, staffCommissionRate, setStaffCommissionRate, 0)
    DRAVIK_TO_ONE(HeldSale, heldSale, setHeldSale, L_heldSale)
};
