/*
 * Declares a pay-in or pay-out record linked to a till shift and a user, with its type kept as raw
 * text and read back through type().
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class TillShift;
class User;

// One pay-in or pay-out of cash during a till shift.
class CashMovement : public Record {
    DRAVIK_RECORD(CashMovement)
    enum Links { L_tillShift, L_performedBy };
    CashMovement(TillShift* tillShift, CashMovementType type, double amount, QString reason, User* performedBy);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(TillShift, tillShift, setTillShift, L_tillShift)
    DRAVIK_FIELD(QString, typeRaw, setTypeRaw, QStringLiteral("payIn"))
    DRAVIK_FIELD(double, amount, setAmount, 0)
    DRAVIK_FIELD(QString, reason, setReason)
    DRAVIK_TO_ONE(User, performedBy, setPerformedBy, L_performedBy)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)

public:
    // Text that names no case, such as "PayIn" or an empty string, reads as payIn.
    CashMovementType type() const { return Enums::fromRaw(m_typeRaw, CashMovementType::payIn); }
};
