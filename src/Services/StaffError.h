/*
 * An error for the staff and booking rules that carries its kind and the words quoted in its
 * message. Equality looks at the kind and those words, never at the message text.
 */
#pragma once

#include "Utilities/DravikError.h"

#include <QStringList>

// Failures of the staff, booking and ring-up rules.
class StaffError : public DravikError {
public:
    enum class Kind { staffMissing, serviceMissing, appointmentNotBooked, appointmentNeedsService, invalidDuration };

    explicit StaffError(Kind kind);
    static StaffError staffMissing(const QStringList& productNames);
    // An empty name reads "The service".
    static StaffError serviceMissing(const QString& name);
    static StaffError appointmentNotBooked(const QString& statusTitle);

    Kind kind() const { return m_kind; }
    // For serviceMissing this holds the shown service name, and for appointmentNotBooked the
    // status title.
    const QStringList& productNames() const { return m_names; }
    bool operator==(const StaffError& other) const { return m_kind == other.m_kind && m_names == other.m_names; }

private:
    // Private, so an error with its own message comes only from the named constructors.
    StaffError(Kind kind, QString message, QStringList names);

    Kind m_kind;
    QStringList m_names;
};
