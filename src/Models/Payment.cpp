/*
 * Builds a payment with a fresh id, its method as raw text and the current time. It describes the
 * payment for persistence with a sale link whose inverse is the sale's "payments" list.
 */
#include "Models/Payment.h"

#include "Models/Sale.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

Payment::Payment(PaymentMethodType method, double amount, double tenderedAmount, double changeGiven, QString reference)
    : m_id(newId()), m_methodRaw(Enums::rawValue(method)), m_amount(amount), m_tenderedAmount(tenderedAmount),
      m_changeGiven(changeGiven), m_reference(std::move(reference)), m_timestamp(Clock::now())
{
}

const EntityDescriptor& Payment::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Payment>("Payment")
        .history()
        .fields()
        .toOne<Sale>("sale", &Payment::m_sale, "payments")
        .build();
    return e;
}
