/*
 * Defines the staff member and appointment records. Each constructor stamps a new id and the
 * clock's current time as the creation time. Each entity descriptor lists only plain fields, with
 * no links. Appointment statuses are stored as raw text, and the helpers here map between the enum
 * and that text and give the wording shown to the user.
 */
#include "Models/Staff.h"

#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"

#include <array>

StaffMember::StaffMember(QString name, QString phone, double commissionRate, bool isActive)
    : m_id(newId()), m_name(std::move(name)), m_phone(std::move(phone)), m_commissionRate(commissionRate), m_isActive(isActive),
      m_createdAt(Clock::now())
{
}

const EntityDescriptor& StaffMember::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<StaffMember>("StaffMember")
        .fields()
        .build();
    return e;
}

namespace {
// Indexed by the enum's integer value, so this order has to match AppointmentStatus: booked,
// completed, cancelled, noShow.
constexpr std::array<const char*, 4> kStatuses{"booked", "completed", "cancelled", "noShow"};
}

// Expects one of the four enumerators, because the value indexes kStatuses directly.
QString AppointmentStatuses::rawValue(AppointmentStatus s) { return QString::fromLatin1(kStatuses[std::size_t(s)]); }

// Exact, case-sensitive match: "noShow" gives noShow, while "noshow" or an empty string give no
// value.
std::optional<AppointmentStatus> AppointmentStatuses::fromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < kStatuses.size(); ++i)
        if (raw == QLatin1String(kStatuses[i]))
            return AppointmentStatus(int(i));
    return std::nullopt;
}

QString AppointmentStatuses::displayText(AppointmentStatus s)
{
    switch (s) {
    case AppointmentStatus::booked: return QStringLiteral("Booked");
    case AppointmentStatus::completed: return QStringLiteral("Completed");
    case AppointmentStatus::cancelled: return QStringLiteral("Cancelled");
    case AppointmentStatus::noShow: return QStringLiteral("No-Show");
    }
    // Reached only for a value outside the enumerators; the result is then an empty string.
    return QString();
}

Appointment::Appointment(QDateTime start, qint64 durationMinutes)
    : m_id(newId()), m_start(std::move(start)), m_durationMinutes(durationMinutes), m_createdAt(Clock::now())
{
}

const EntityDescriptor& Appointment::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<Appointment>("Appointment")
        .fields()
        .build();
    return e;
}

QString Appointment::timeRange() const
{
    // Both ends are converted to local time first; a 09:30 start of 45 minutes gives the short
    // times for 09:30 and 10:15 joined by U+2013.
    return DateHelpers::shortTime(m_start.toLocalTime().time()) + QChar(0x2013) + DateHelpers::shortTime(end().toLocalTime().time());
}
