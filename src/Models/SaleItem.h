#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

#include <utility>
#include <vector>

class Product;
class Sale;

// One line of a sale or refund, with the product's details as they were when sold.
class SaleItem : public Record {
    DRAVIK_RECORD(SaleItem)
    enum Links { L_product, L_sale };
    SaleItem(Product* product, double quantity, double unitPrice, double unitCostSnapshot, double taxRateSnapshot, double lineDiscount,
             bool pricesIncludeTax);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Product, product, setProduct, L_product)
    DRAVIK_FIELD(QString, productNameSnapshot, setProductNameSnapshot)
    DRAVIK_FIELD(QString, skuSnapshot, setSkuSnapshot)
    DRAVIK_FIELD(double, quantity, setQuantity, 0)
    DRAVIK_FIELD(double, unitPrice, setUnitPrice, 0)
    DRAVIK_FIELD(double, unitCostSnapshot, setUnitCostSnapshot, 0)
    DRAVIK_FIELD(double, taxRateSnapshot, setTaxRateSnapshot, 0)
    DRAVIK_FIELD(double, lineDiscount, setLineDiscount, 0)
    DRAVIK_FIELD(bool, pricesIncludeTax, setPricesIncludeTax, false)
    DRAVIK_FIELD(QString, productTypeRaw, setProductTypeRaw, QStringLiteral("inventory"))
    DRAVIK_FIELD(QString, sellingUnitRaw, setSellingUnitRaw, QStringLiteral("each"))
    DRAVIK_FIELD(QString, taxComponentsRaw, setTaxComponentsRaw)
    DRAVIK_TO_ONE(Sale, sale, setSale, L_sale)
    DRAVIK_FIELD(double, returnedQuantity, setReturnedQuantity, 0)
    DRAVIK_FIELD(std::optional<QUuid>, staffID, setStaffID)
    DRAVIK_FIELD(QString, staffName, setStaffName)
    DRAVIK_FIELD(double, commissionRate, setCommissionRate, 0)
    // The line's share of its sale's (or refund's) money in whole pesewas, written with it: its
    // goods, discount and tax, its tax by levy ("13;3;2", in the order of its tax mix) and the
    // redeemed points it carries. None on a line written before lines kept it.
    DRAVIK_FIELD(std::optional<double>, sharedGoods, setSharedGoods)
    DRAVIK_FIELD(double, sharedDiscount, setSharedDiscount, 0)
    DRAVIK_FIELD(double, sharedTax, setSharedTax, 0)
    DRAVIK_FIELD(QString, sharedLeviesRaw, setSharedLeviesRaw)
    DRAVIK_FIELD(qint64, sharedPoints, setSharedPoints, 0)

public:
    double grossAmount() const { return m_unitPrice * m_quantity; }
    double taxAmount() const;
    double lineTotal() const;
    double commission() const;
    // The line's tax shared out over its tax mix, label by label, unrounded.
    std::vector<std::pair<QString, double>> taxBreakdown() const;
};
