/*
 * Creates customers with createdAt set to the current time and describes them to EntityBuilder.
 * The sales list is paired to Sale's "customer" link under DeleteRule::Nullify, and no history()
 * is requested.
 */
#include "Models/Customer.h"

#include "Models/Sale.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

Customer::Customer(QString name, QString phone, QString email, QString address, qint64 loyaltyPoints)
    : m_id(newId()), m_name(std::move(name)), m_phone(std::move(phone)), m_email(std::move(email)), m_address(std::move(address)),
      m_loyaltyPoints(loyaltyPoints), m_createdAt(Clock::now())
{
}

const EntityDescriptor& Customer::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Customer>("Customer")
        .fields()
        .toMany<Sale>("sales", &Customer::m_sales, "customer", DeleteRule::Nullify)
        .build();
    return e;
}
