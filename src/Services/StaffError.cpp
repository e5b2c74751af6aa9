/*
 * Builds the staff errors' messages. Kinds with fixed wording take it from a switch. The three
 * kinds that quote a name or a status build their text in named constructors, which also keep the
 * quoted words so that equality can compare them.
 */
#include "Services/StaffError.h"

namespace {

QString staffErrorText(StaffError::Kind kind)
{
    switch (kind) {
    case StaffError::Kind::appointmentNeedsService: return QStringLiteral("Choose the service being booked.");
    case StaffError::Kind::invalidDuration: return QStringLiteral("An appointment lasts at least 5 minutes.");
    case StaffError::Kind::staffMissing:
    case StaffError::Kind::serviceMissing:
    // These kinds get their wording from their named constructors; built from the kind alone they
    // carry an empty message.
    case StaffError::Kind::appointmentNotBooked: break;
    }
    return QString();
}

} // namespace

// A kind-only error keeps no names, so it equals another of the same kind.
StaffError::StaffError(Kind kind) : StaffError(kind, staffErrorText(kind), {}) {}

StaffError::StaffError(Kind kind, QString message, QStringList names) : DravikError(std::move(message)), m_kind(kind), m_names(std::move(names))
{
}

StaffError StaffError::staffMissing(const QStringList& productNames)
{
    // The names are joined with commas: "Cut" and "Colour" read "Choose who did Cut, Colour —
    // click Who? on the line."
    return StaffError(Kind::staffMissing,
                      QStringLiteral("Choose who did ") + productNames.join(QStringLiteral(", ")) + QStringLiteral(" — click Who? on the line."),
                      productNames);
}

StaffError StaffError::serviceMissing(const QString& name)
{
    // The fallback text is also what is stored as the name, so errors for two unnamed services
    // compare equal.
    const QString shown = name.isEmpty() ? QStringLiteral("The service") : name;
    return StaffError(Kind::serviceMissing,
                      shown + QStringLiteral(" is no longer in Products, so it can't be rung up. Add the service to the sale by hand."), {shown});
}

StaffError StaffError::appointmentNotBooked(const QString& statusTitle)
{
    return StaffError(Kind::appointmentNotBooked,
                      QStringLiteral("This appointment is ") + statusTitle + QStringLiteral(", so it can't be rung up."), {statusTitle});
}
