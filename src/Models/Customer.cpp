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
        .attr("id", &Customer::m_id)
        .attr("name", &Customer::m_name)
        .attr("phone", &Customer::m_phone)
        .attr("email", &Customer::m_email)
        .attr("address", &Customer::m_address)
        .attr("loyaltyPoints", &Customer::m_loyaltyPoints, qint64(0))
        .attr("createdAt", &Customer::m_createdAt, Value(), true)
        .attr("allowCredit", &Customer::m_allowCredit, false)
        .attr("creditLimit", &Customer::m_creditLimit, 0.0)
        .toMany<Sale>("sales", &Customer::m_sales, "customer", DeleteRule::Nullify)
        .build();
    return e;
}
