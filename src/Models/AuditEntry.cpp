/*
 * Converts AuditAction cases to and from their stored text and builds audit entries stamped with
 * the current time. The constructor fills every field at once, and entityDescriptor describes the
 * type to EntityBuilder once, with history().
 */
#include "Models/AuditEntry.h"

#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <array>

namespace {
// Position i holds the text of the AuditAction whose integer value is i, so this order must follow
// the enum's; the void_ case is stored as "void".
constexpr std::array<const char*, 7> kActions{"discount", "priceChange", "refund", "void", "redeemPoints", "noSale", "adjustPoints"};
}

QString AuditActions::rawValue(AuditAction a) { return QString::fromLatin1(kActions[std::size_t(a)]); }

std::optional<AuditAction> AuditActions::fromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (raw == QLatin1String(kActions[i]))
            return AuditAction(int(i));
    return std::nullopt;
}

const std::vector<AuditAction>& AuditActions::allCases()
{
    static const std::vector<AuditAction> v{AuditAction::discount, AuditAction::priceChange, AuditAction::refund,
                                            AuditAction::void_,    AuditAction::redeemPoints, AuditAction::noSale,
                                            AuditAction::adjustPoints};
    return v;
}

// Rounding::money runs only when an amount is given, so an entry without one keeps std::nullopt
// rather than 0.
AuditEntry::AuditEntry(AuditAction action, QString cashierName, QString approverName, std::optional<double> amount, QString reference,
                       QString reason, QString details)
    : m_id(newId()), m_timestamp(Clock::now()), m_actionRaw(AuditActions::rawValue(action)), m_cashierName(std::move(cashierName)),
      m_approverName(std::move(approverName)), m_amount(amount ? std::optional<double>(Rounding::money(*amount)) : std::nullopt),
      m_reference(std::move(reference)), m_reason(reason.trimmed()), m_details(std::move(details))
{
}

const EntityDescriptor& AuditEntry::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<AuditEntry>("AuditEntry")
        .history()
        .fields()
        .build();
    return e;
}
