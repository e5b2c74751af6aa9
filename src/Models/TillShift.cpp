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
        .attr("id", &TillShift::m_id)
        .attr("openedAt", &TillShift::m_openedAt, Value(), true)
        .attr("closedAt", &TillShift::m_closedAt)
        .attr("openingFloat", &TillShift::m_openingFloat, 0.0)
        .attr("expectedCash", &TillShift::m_expectedCash)
        .attr("countedCash", &TillShift::m_countedCash)
        .attr("variance", &TillShift::m_variance)
        .attr("notes", &TillShift::m_notes)
        .attr("statusRaw", &TillShift::m_statusRaw, QStringLiteral("open"))
        .toOne<User>("cashier", &TillShift::m_cashier, "tillShifts")
        .toMany<CashMovement>("cashMovements", &TillShift::m_cashMovements, "tillShift", DeleteRule::Cascade)
        .toMany<Sale>("sales", &TillShift::m_sales, "tillShift", DeleteRule::Nullify)
        .build();
    return e;
}
