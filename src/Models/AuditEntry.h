#pragma once

#include "Persistence/RecordMacros.h"

#include <optional>
#include <vector>

enum class AuditAction { discount, priceChange, refund, void_, redeemPoints, noSale, adjustPoints };

namespace AuditActions {
QString rawValue(AuditAction a);
std::optional<AuditAction> fromRaw(const QString& raw);
const std::vector<AuditAction>& allCases();
} // namespace AuditActions

// One approval or sensitive action, self-contained: people and sales are named as text.
class AuditEntry : public Record {
    DRAVIK_RECORD(AuditEntry)
    // Made now; the amount is rounded to cents and the reason trimmed of blanks and line breaks.
    AuditEntry(AuditAction action, QString cashierName, QString approverName, std::optional<double> amount, QString reference,
               QString reason, QString details);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)
    DRAVIK_FIELD(QString, actionRaw, setActionRaw, QStringLiteral("discount"))
    DRAVIK_FIELD(QString, cashierName, setCashierName)
    DRAVIK_FIELD(QString, approverName, setApproverName)
    DRAVIK_FIELD(std::optional<double>, amount, setAmount)
    DRAVIK_FIELD(QString, reference, setReference)
    DRAVIK_FIELD(QString, reason, setReason)
    DRAVIK_FIELD(QString, details, setDetails)
};
