/*
 * Creates payments on a customer's account, stamped with the current time and with the method
 * stored as raw text. It describes them to EntityBuilder with history and links to the customer,
 * the receiving user and the till shift.
 */
#include "Models/CustomerPayment.h"

#include "Models/Customer.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

// The links are stored as given. None of the three toOne links names an inverse, so no list on
// Customer, User or TillShift is paired with them.
CustomerPayment::CustomerPayment(Customer* customer, double amount, PaymentMethodType method, QString reference, QString note,
                                 User* receivedBy, TillShift* tillShift)
    : m_id(newId()), m_amount(amount), m_methodRaw(Enums::rawValue(method)), m_reference(std::move(reference)), m_note(std::move(note)),
      m_timestamp(Clock::now())
{
    m_customer = customer;
    m_receivedBy = receivedBy;
    m_tillShift = tillShift;
}

const EntityDescriptor& CustomerPayment::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<CustomerPayment>("CustomerPayment")
        .history()
        .fields()
        .toOne<Customer>("customer", &CustomerPayment::m_customer)
        .toOne<User>("receivedBy", &CustomerPayment::m_receivedBy)
        .toOne<TillShift>("tillShift", &CustomerPayment::m_tillShift)
        .build();
    return e;
}
