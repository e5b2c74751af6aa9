/*
 * Creates stock movements stamped with the current time, storing the type as raw text along with
 * the quantity change and the resulting stock. It describes them to EntityBuilder with history and
 * links to the product, a related sale and the performing user, and the product link names
 * "movements" as its inverse. The cost fields and the purchase-order number are not constructor
 * arguments.
 */
#include "Models/InventoryMovement.h"

#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

InventoryMovement::InventoryMovement(Product* product, InventoryMovementType type, double quantityChange, double stockAfter,
                                     QString reason, QString supplier, Sale* relatedSale, User* performedBy)
    : m_id(newId()), m_typeRaw(Enums::rawValue(type)), m_quantityChange(quantityChange), m_stockAfter(stockAfter),
      m_reason(std::move(reason)), m_supplier(std::move(supplier)), m_timestamp(Clock::now())
{
    m_product = product;
    m_relatedSale = relatedSale;
    m_performedBy = performedBy;
}

const EntityDescriptor& InventoryMovement::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<InventoryMovement>("InventoryMovement")
        .history()
        .fields()
        .toOne<Product>("product", &InventoryMovement::m_product, "movements")
        .toOne<Sale>("relatedSale", &InventoryMovement::m_relatedSale)
        .toOne<User>("performedBy", &InventoryMovement::m_performedBy)
        .build();
    return e;
}
