/*
 * Builds the till shift record, opened now with the given float and cashier, and describes its
 * links to the cashier, cash movements and sales.
 */
#include "Models/TillShift.h"

#include "Models/CashMovement.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

TillShift::TillShift(User* cashier, double openingFloat) : m_id(newId()), m_openedAt(Clock::now()), m_openingFloat(openingFloat)
{
    m_cashier = cashier;
}

const EntityDescriptor& TillShift::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<TillShift>("TillShift")
        .fields()
        .toOne<User>("cashier", &TillShift::m_cashier, "tillShifts")
        .toMany<CashMovement>("cashMovements", &TillShift::m_cashMovements, "tillShift", DeleteRule::Cascade)
        .toMany<Sale>("sales", &TillShift::m_sales, "tillShift", DeleteRule::Nullify)
        .build();
    return e;
}
