/*
 * Declares the staff member record and the appointment record with its status enum. Appointment
 * keeps its status as text in statusRaw. status() reads that text through
 * AppointmentStatuses::fromRaw and falls back to booked. end() derives the finish time from start
 * and duration, and timeRange() formats both ends.
 */
#pragma once

#include "Persistence/RecordMacros.h"

#include <optional>

// A person who performs services and earns commission; not a user.
class StaffMember : public Record {
    DRAVIK_RECORD(StaffMember)
    StaffMember(QString name, QString phone, double commissionRate, bool isActive);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(QString, phone, setPhone)
    DRAVIK_FIELD(double, commissionRate, setCommissionRate, 0)
    DRAVIK_FIELD(bool, isActive, setIsActive, true)
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
};

// Enumerator order is the index into the raw-text table in Staff.cpp, so reordering changes which
// stored text each value maps to.
enum class AppointmentStatus { booked, completed, cancelled, noShow };

namespace AppointmentStatuses {
QString rawValue(AppointmentStatus s);
// Returns no value for text that matches none of the four raw strings exactly.
std::optional<AppointmentStatus> fromRaw(const QString& raw);
QString displayText(AppointmentStatus s);
} // namespace AppointmentStatuses

// A booking of one service.
class Appointment : public Record {
    DRAVIK_RECORD(Appointment)
    Appointment(QDateTime start, qint64 durationMinutes);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QDateTime, start, setStart)
    DRAVIK_FIELD(qint64, durationMinutes, setDurationMinutes, 30)
    DRAVIK_FIELD(std::optional<QUuid>, customerID, setCustomerID)
    DRAVIK_FIELD(QString, customerName, setCustomerName)
    DRAVIK_FIELD(QString, customerPhone, setCustomerPhone)
    DRAVIK_FIELD(std::optional<QUuid>, serviceID, setServiceID)
    DRAVIK_FIELD(QString, serviceName, setServiceName)
    DRAVIK_FIELD(std::optional<QUuid>, staffID, setStaffID)
    DRAVIK_FIELD(QString, staffName, setStaffName)
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_FIELD(QString, statusRaw, setStatusRaw, QStringLiteral("booked"))
    DRAVIK_FIELD(QString, saleInvoiceNumber, setSaleInvoiceNumber)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)

public:
    // Unknown or empty stored text reads as booked rather than failing; "noshow" gives booked.
    AppointmentStatus status() const { return AppointmentStatuses::fromRaw(m_statusRaw).value_or(AppointmentStatus::booked); }
    // Minutes are converted to seconds: a 10:00 start with the default 30 minutes ends at 10:30.
    QDateTime end() const { return m_start.addSecs(m_durationMinutes * 60); }
    // Local short times of start and end joined by an en dash.
    QString timeRange() const;
};
