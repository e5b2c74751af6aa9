#include "Models/Sale.h"

#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

Sale::Sale(QString invoiceNumber, User* cashier, Customer* customer, TillShift* tillShift)
    : m_id(newId()), m_invoiceNumber(std::move(invoiceNumber)), m_timestamp(Clock::now())
{
    m_cashier = cashier;
    m_customer = customer;
    m_tillShift = tillShift;
}

const EntityDescriptor& Sale::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Sale>("Sale")
        .history()
        .fields()
        .toOne<User>("cashier", &Sale::m_cashier, "sales")
        .toOne<Customer>("customer", &Sale::m_customer, "sales")
        .toOne<TillShift>("tillShift", &Sale::m_tillShift, "sales")
        .toMany<SaleItem>("items", &Sale::m_items, "sale", DeleteRule::Cascade)
        .toMany<Payment>("payments", &Sale::m_payments, "sale", DeleteRule::Cascade)
        .build();
    return e;
}
