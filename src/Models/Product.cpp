/*
 * Builds products, describes their fields and links for persistence, and derives stock value and
 * the tax mix that a sale line copies from the product. taxComponents picks its tax source in a
 * fixed order.
 */
#include "Models/Product.h"

#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/PurchaseOrder.h"
#include "Models/SaleItem.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/PesewaShares.h"

// updatedAt starts equal to createdAt. Initialising it from m_createdAt works only because
// createdAt is declared before updatedAt in Product.h. The tax group is not a parameter, so a new
// product is taxed by its own rate until a group is set.
Product::Product(QString sku, QString barcode, QString name, Category* category, double costPrice, double sellingPrice,
                 double taxRate, double stockQuantity, double reorderLevel, QString supplier, bool isActive, ProductType productType,
                 SellingUnit sellingUnit)
    : m_id(newId()), m_sku(std::move(sku)), m_barcode(std::move(barcode)), m_name(std::move(name)), m_costPrice(costPrice),
      m_sellingPrice(sellingPrice), m_taxRate(taxRate), m_stockQuantity(stockQuantity), m_reorderLevel(reorderLevel),
      m_supplier(std::move(supplier)), m_isActive(isActive), m_productTypeRaw(Enums::rawValue(productType)),
      m_sellingUnitRaw(Enums::rawValue(sellingUnit)), m_createdAt(Clock::now()), m_updatedAt(m_createdAt)
{
    m_category = category;
}

const EntityDescriptor& Product::entityDescriptor()
{
    // Sale lines, movements and order lines use Nullify rather than Cascade, so they outlive the
    // product with their product link cleared.
    static const EntityDescriptor e = EntityBuilder<Product>("Product")
        .fields()
        .toOne<TaxGroup>("taxGroup", &Product::m_taxGroup, "products")
        .toOne<Category>("category", &Product::m_category, "products")
        .toMany<SaleItem>("saleItems", &Product::m_saleItems, "product", DeleteRule::Nullify)
        .toMany<InventoryMovement>("movements", &Product::m_movements, "product", DeleteRule::Nullify)
        .toMany<PurchaseOrderLine>("purchaseOrderLines", &Product::m_purchaseOrderLines, "product", DeleteRule::Nullify)
        .build();
    return e;
}

// Only stocked products have a value; a non-inventory product gives 0 whatever its quantity and
// cost.
double Product::stockValue() const { return tracksStock() ? PesewaShares::productMoney(m_stockQuantity, m_costPrice) : 0; }

std::vector<TaxComponent> Product::taxComponents() const
{
    if (!m_isTaxable)
        return {};
    // A set group wins over taxRate. A positive taxRate alone gives a single component labelled
    // with its percent, and zero or less gives none.
    if (TaxGroup* group = taxGroup())
        return group->components();
    if (m_taxRate > 0)
        return {TaxComponent{QStringLiteral("Tax (") + Currency::percentText(m_taxRate) + QLatin1Char(')'), m_taxRate}};
    return {};
}
