/*
 * Creates cash movements stamped with the current time, with the type stored as raw text. It also
 * describes them to EntityBuilder with history and two to-one links.
 */
#include "Models/CashMovement.h"

#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

CashMovement::CashMovement(TillShift* tillShift, CashMovementType type, double amount, QString reason, User* performedBy)
    : m_id(newId()), m_typeRaw(Enums::rawValue(type)), m_amount(amount), m_reason(std::move(reason)), m_timestamp(Clock::now())
{
    m_tillShift = tillShift;
    m_performedBy = performedBy;
}

const EntityDescriptor& CashMovement::entityDescriptor()
{
    // The tillShift link names "cashMovements" as its inverse on TillShift, while performedBy
    // names none.
    static const EntityDescriptor e = EntityBuilder<CashMovement>("CashMovement")
        .history()
        .fields()
        .toOne<TillShift>("tillShift", &CashMovement::m_tillShift, "cashMovements")
        .toOne<User>("performedBy", &CashMovement::m_performedBy)
        .build();
    return e;
}
