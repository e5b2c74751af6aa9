/*
 * Builds the supplier record with a new id and the current creation time, and describes its link
 * to purchase orders for the persistence layer.
 */
#include "Models/Supplier.h"

#include "Models/PurchaseOrder.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

Supplier::Supplier(QString name, QString phone, QString email, QString address, QString notes, bool isActive)
    : m_id(newId()), m_name(std::move(name)), m_phone(std::move(phone)), m_email(std::move(email)), m_address(std::move(address)),
      m_notes(std::move(notes)), m_isActive(isActive), m_createdAt(Clock::now())
{
}

const EntityDescriptor& Supplier::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Supplier>("Supplier")
        .fields()
        .toMany<PurchaseOrder>("purchaseOrders", &Supplier::m_purchaseOrders, "supplier", DeleteRule::Nullify)
        .build();
    return e;
}
