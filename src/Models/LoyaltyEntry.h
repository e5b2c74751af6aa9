/*
 * Declares the loyalty entry kinds, their text conversions, and the LoyaltyEntry record, which
 * keeps its kind as raw text in kindRaw.
 */
#pragma once

#include "Persistence/RecordMacros.h"

#include <optional>

class Customer;
class User;

// The order is tied to kKinds in LoyaltyEntry.cpp, which maps each enumerator by its position. A
// new kind must go in both places at the same index.
enum class LoyaltyEntryKind { earned, redeemed, refundReversal, refundReturn, adjustment, openingBalance, voidReversal, voidReturn };

namespace LoyaltyEntryKinds {
QString rawValue(LoyaltyEntryKind k);
std::optional<LoyaltyEntryKind> fromRaw(const QString& raw);
} // namespace LoyaltyEntryKinds

// One change of a customer's points, with the balance after it.
class LoyaltyEntry : public Record {
    DRAVIK_RECORD(LoyaltyEntry)
    enum Links { L_customer, L_user };
    // Gives the entry a fresh id and keeps kind only as its raw text.
    LoyaltyEntry(Customer* customer, qint64 points, qint64 balanceAfter, LoyaltyEntryKind kind, QString reference, QString note,
                 double value, User* user, QDateTime timestamp);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Customer, customer, setCustomer, L_customer)
    DRAVIK_FIELD(qint64, points, setPoints, 0)
    DRAVIK_FIELD(qint64, balanceAfter, setBalanceAfter, 0)
    DRAVIK_FIELD(QString, kindRaw, setKindRaw, QStringLiteral("earned"))
    DRAVIK_FIELD(QString, reference, setReference)
    DRAVIK_FIELD(QString, note, setNote)
    DRAVIK_FIELD(double, value, setValue, 0)
    DRAVIK_TO_ONE(User, user, setUser, L_user)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)

public:
    // The entry's line in the points history.
    QString description() const;
};
