/*
 * Maps loyalty entry kinds to and from the text each record stores, builds the record's
 * persistence descriptor, and turns an entry into its line in the points history. The kind is kept
 * only as raw text, so description reads it back through fromRaw, and any text that fromRaw does
 * not recognise is shown as an adjustment.
 */
#include "Models/LoyaltyEntry.h"

#include "Models/Customer.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"

#include <array>

namespace {
// Each kind's position must match its place in LoyaltyEntryKind, because rawValue indexes by the
// enum's value and fromRaw turns a position back into one. For example, voidReversal (6) reads and
// writes "voidReversal". Reordering either side would relabel stored entries.
constexpr std::array<const char*, 8> kKinds{"earned",         "redeemed",     "refundReversal", "refundReturn",
                                            "adjustment",     "openingBalance", "voidReversal", "voidReturn"};
}

QString LoyaltyEntryKinds::rawValue(LoyaltyEntryKind k) { return QString::fromLatin1(kKinds[std::size_t(k)]); }

// Linear, case-sensitive scan over kKinds; text that matches no kind gives nullopt.
std::optional<LoyaltyEntryKind> LoyaltyEntryKinds::fromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < kKinds.size(); ++i)
        if (raw == QLatin1String(kKinds[i]))
            return LoyaltyEntryKind(int(i));
    return std::nullopt;
}

LoyaltyEntry::LoyaltyEntry(Customer* customer, qint64 points, qint64 balanceAfter, LoyaltyEntryKind kind, QString reference,
                           QString note, double value, User* user, QDateTime timestamp)
    : m_id(newId()), m_points(points), m_balanceAfter(balanceAfter), m_kindRaw(LoyaltyEntryKinds::rawValue(kind)),
      m_reference(std::move(reference)), m_note(std::move(note)), m_value(value), m_timestamp(std::move(timestamp))
{
    m_customer = customer;
    m_user = user;
}

const EntityDescriptor& LoyaltyEntry::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<LoyaltyEntry>("LoyaltyEntry")
        .history()
        .fields()
        .toOne<Customer>("customer", &LoyaltyEntry::m_customer)
        .toOne<User>("user", &LoyaltyEntry::m_user)
        .build();
    return e;
}

QString LoyaltyEntry::description() const
{
    // An unrecognised stored kind lands in the adjustment case, so it reads "Adjustment" or
    // "Adjustment — " followed by the note.
    const auto kind = LoyaltyEntryKinds::fromRaw(m_kindRaw).value_or(LoyaltyEntryKind::adjustment);
    switch (kind) {
    case LoyaltyEntryKind::earned: return QStringLiteral("Earned on ") + m_reference;
    case LoyaltyEntryKind::redeemed: return QStringLiteral("Redeemed on ") + m_reference;
    case LoyaltyEntryKind::refundReversal: return QStringLiteral("Taken back — refund ") + m_reference;
    case LoyaltyEntryKind::refundReturn: return QStringLiteral("Given back — refund ") + m_reference;
    case LoyaltyEntryKind::openingBalance: return QStringLiteral("Opening balance");
    case LoyaltyEntryKind::voidReversal: return QStringLiteral("Taken back — voided ") + m_reference;
    case LoyaltyEntryKind::voidReturn: return QStringLiteral("Given back — voided ") + m_reference;
    case LoyaltyEntryKind::adjustment: break;
    }
    return m_note.isEmpty() ? QStringLiteral("Adjustment") : QStringLiteral("Adjustment — ") + m_note;
}
