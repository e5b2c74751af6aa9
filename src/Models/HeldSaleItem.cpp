#include "Models/HeldSaleItem.h"

#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Persistence/EntityBuilder.h"

HeldSaleItem::HeldSaleItem(Product* product, double quantity, double unitPriceSnapshot, double lineDiscount)
    : m_id(newId()), m_quantity(quantity), m_unitPriceSnapshot(unitPriceSnapshot), m_lineDiscount(lineDiscount)
{
    m_product = product;
}

const EntityDescriptor& HeldSaleItem::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<HeldSaleItem>("HeldSaleItem")
        .attr("id", &HeldSaleItem::m_id)
        .attr("quantity", &HeldSaleItem::m_quantity, 0.0)
        .attr("unitPriceSnapshot", &HeldSaleItem::m_unitPriceSnapshot, 0.0)
        .attr("lineDiscount", &HeldSaleItem::m_lineDiscount, 0.0)
        .attr("priceOverride", &HeldSaleItem::m_priceOverride)
        .attr("priceApprovedBy", &HeldSaleItem::m_priceApprovedBy)
        .attr("priceReason", &HeldSaleItem::m_priceReason)
        .attr("staffID", &HeldSaleItem::m_staffID)
        .attr("staffName", &HeldSaleItem::m_staffName)
        .attr("staffCommissionRate", &HeldSaleItem::m_staffCommissionRate, 0.0)
        .toOne<Product>("product", &HeldSaleItem::m_product)
        .toOne<HeldSale>("heldSale", &HeldSaleItem::m_heldSale, "items")
        .build();
    return e;
}
