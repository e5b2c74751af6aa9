/*
 * Declares the Payment record: one tender line whose method is kept as raw text and read back
 * through method().
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class Sale;

// One tender line of a sale or refund.
class Payment : public Record {
    DRAVIK_RECORD(Payment)
    enum Links { L_sale };
    // The sale link is not a parameter; it stays unset until setSale.
    Payment(PaymentMethodType method, double amount, double tenderedAmount, double changeGiven, QString reference);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Sale, sale, setSale, L_sale)
    DRAVIK_LOOKUP_FIELD(QString, methodRaw, setMethodRaw, QStringLiteral("cash"))
    DRAVIK_FIELD(double, amount, setAmount, 0)
    DRAVIK_FIELD(double, tenderedAmount, setTenderedAmount, 0)
    DRAVIK_FIELD(double, changeGiven, setChangeGiven, 0)
    DRAVIK_FIELD(QString, reference, setReference)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)

public:
    // Text that names no PaymentMethodType reads as cash, the same as the field's default.
    PaymentMethodType method() const { return Enums::fromRaw(m_methodRaw, PaymentMethodType::cash); }
};
