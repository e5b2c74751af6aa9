/*
 * Creates held-cart lines linked to a product and describes them to EntityBuilder. The heldSale
 * link names "items" as its inverse, which pairs it with HeldSale's list. The parent link is not
 * set by the constructor.
 */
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
        .fields()
        .toOne<Product>("product", &HeldSaleItem::m_product)
        .toOne<HeldSale>("heldSale", &HeldSaleItem::m_heldSale, "items")
        .build();
    return e;
}
