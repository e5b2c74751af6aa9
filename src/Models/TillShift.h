/*
 * Declares the till shift record: its cashier, when it opened and closed, the opening float, the
 * expected and counted cash with their variance, and the cash movements and sales made during it.
 * The status is kept as text.
 */
#pragma once

#include "Persistence/RecordMacros.h"

class User;
class CashMovement;
class Sale;

// One till shift, from opening float to cash count.
class TillShift : public Record {
    DRAVIK_RECORD(TillShift)
    enum Links { L_cashier, L_cashMovements, L_sales };
    TillShift(User* cashier, double openingFloat);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(User, cashier, setCashier, L_cashier)
    DRAVIK_FIELD(QDateTime, openedAt, setOpenedAt)
    DRAVIK_FIELD(std::optional<QDateTime>, closedAt, setClosedAt)
    DRAVIK_FIELD(double, openingFloat, setOpeningFloat, 0)
    DRAVIK_FIELD(std::optional<double>, expectedCash, setExpectedCash)
    DRAVIK_FIELD(std::optional<double>, countedCash, setCountedCash)
    DRAVIK_FIELD(std::optional<double>, variance, setVariance)
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_FIELD(QString, statusRaw, setStatusRaw, QStringLiteral("open"))
    DRAVIK_TO_MANY(CashMovement, cashMovements, L_cashMovements)
    DRAVIK_TO_MANY(Sale, sales, L_sales)

public:
    // Exact-text checks: any statusRaw other than "open" or "closed" makes both of these false.
    bool isOpen() const { return m_statusRaw == QLatin1String("open"); }
    bool isClosed() const { return m_statusRaw == QLatin1String("closed"); }
};
