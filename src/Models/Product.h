/*
 * Declares the Product record with its stored fields and links, typed views of productTypeRaw and
 * sellingUnitRaw, and simple stock and price figures derived from those fields.
 */
#pragma once

#include "Models/Enums.h"
#include "Models/Tax.h"
#include "Persistence/RecordMacros.h"

class Category;
class TaxGroup;
class SaleItem;
class InventoryMovement;
class PurchaseOrderLine;

// An item or service that can be sold and, for inventory items, stocked.
class Product : public Record {
    DRAVIK_RECORD(Product)
    enum Links { L_taxGroup, L_category, L_saleItems, L_movements, L_purchaseOrderLines };
    // Sets a fresh id, the fields passed, and both timestamps. The tax group, isTaxable,
    // askForStaff and commissionRate keep their declared defaults.
    Product(QString sku, QString barcode, QString name, Category* category, double costPrice, double sellingPrice, double taxRate,
            double stockQuantity, double reorderLevel, QString supplier, bool isActive, ProductType productType,
            SellingUnit sellingUnit);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, sku, setSku)
    DRAVIK_FIELD(QString, barcode, setBarcode)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(double, costPrice, setCostPrice, 0)
    DRAVIK_FIELD(double, sellingPrice, setSellingPrice, 0)
    DRAVIK_FIELD(double, taxRate, setTaxRate, 0)
    DRAVIK_FIELD(bool, isTaxable, setIsTaxable, true)
    DRAVIK_TO_ONE(TaxGroup, taxGroup, setTaxGroup, L_taxGroup)
    DRAVIK_FIELD(double, stockQuantity, setStockQuantity, 0)
    DRAVIK_FIELD(double, reorderLevel, setReorderLevel, 5)
    DRAVIK_FIELD(QString, supplier, setSupplier)
    DRAVIK_FIELD(bool, isActive, setIsActive, true)
    DRAVIK_FIELD(QString, productTypeRaw, setProductTypeRaw, QStringLiteral("inventory"))
    DRAVIK_FIELD(QString, sellingUnitRaw, setSellingUnitRaw, QStringLiteral("each"))
    DRAVIK_FIELD(bool, askForStaff, setAskForStaff, false)
    DRAVIK_FIELD(std::optional<double>, commissionRate, setCommissionRate)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_FIELD(QDateTime, updatedAt, setUpdatedAt)
    DRAVIK_TO_ONE(Category, category, setCategory, L_category)
    DRAVIK_TO_MANY(SaleItem, saleItems, L_saleItems)
    DRAVIK_TO_MANY(InventoryMovement, movements, L_movements)
    DRAVIK_TO_MANY(PurchaseOrderLine, purchaseOrderLines, L_purchaseOrderLines)

public:
    // Unknown raw text reads as inventory, matching the field's default, so such a product tracks
    // stock.
    ProductType productType() const { return Enums::fromRaw(m_productTypeRaw, ProductType::inventory); }
    void setProductType(ProductType t) { setProductTypeRaw(Enums::rawValue(t)); }
    SellingUnit sellingUnit() const { return Enums::fromRaw(m_sellingUnitRaw, SellingUnit::each); }
    void setSellingUnit(SellingUnit u) { setSellingUnitRaw(Enums::rawValue(u)); }

    // Only the inventory type is stocked; stockValue and isLowStock both depend on this.
    bool tracksStock() const { return productType() == ProductType::inventory; }
    // At or below the reorder level counts as low. With the default level 5, a stock of 5 is low
    // and 5.5 is not. A product of any type other than inventory is never low.
    bool isLowStock() const { return tracksStock() && m_stockQuantity <= m_reorderLevel; }
    // Cost × stock as on paper.
    double stockValue() const;
    // A plain, unrounded difference; it is negative when cost exceeds price.
    double marginPerUnit() const { return m_sellingPrice - m_costPrice; }
    std::vector<TaxComponent> taxComponents() const;
};
