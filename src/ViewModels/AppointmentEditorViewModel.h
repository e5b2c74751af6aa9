#pragma once

#include "Models/Staff.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class AppEnvironment;
class Customer;
class Product;
class RecordTableModel;

// The form of one booking, new or stored: service, staff member, customer or walk-in, start,
// length and notes, with the clash warning, the status actions, Delete and Ring Up. Saving goes
// through the staff service; a failed save, status change or delete is shown and exactly the
// editor's own changes are rolled back. The stored booking is looked up by id every time, so one
// deleted meanwhile is simply gone.
class AppointmentEditorViewModel : public QObject {
    Q_OBJECT
public:
    // One entry of a picker; none stands for "Choose…", "Anyone" or the walk-in.
    struct Choice {
        std::optional<QUuid> id;
        QString title;
    };

    // `appointment` is none for a new booking, which then starts on `defaultDay` (see newStart).
    AppointmentEditorViewModel(AppEnvironment* environment, Appointment* appointment, const QDateTime& defaultDay,
                               QObject* parent = nullptr);

    // The start of a new booking: now on today's date, else 09:00 of that day, moved up to the
    // next whole or half hour, without seconds.
    static QDateTime newStart(const QDateTime& defaultDay, const QDateTime& now);
    static const std::vector<qint64>& lengthChoices();
    // "45 min", "1 hr", "1 hr 30 min".
    static QString lengthLabel(qint64 minutes);

    bool isNew() const { return !m_appointmentID; }
    // The stored booking; none for a new one or once it was deleted.
    Appointment* appointment() const;

    const QDateTime& start() const { return m_start; }
    void setStart(const QDateTime& start);
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 minutes);
    const std::optional<QUuid>& customerID() const { return m_customerID; }
    void setCustomerID(const std::optional<QUuid>& id);
    const QString& walkInName() const { return m_walkInName; }
    void setWalkInName(const QString& text);
    const QString& walkInPhone() const { return m_walkInPhone; }
    void setWalkInPhone(const QString& text);
    const std::optional<QUuid>& serviceID() const { return m_serviceID; }
    void setServiceID(const std::optional<QUuid>& id);
    const std::optional<QUuid>& staffID() const { return m_staffID; }
    void setStaffID(const std::optional<QUuid>& id);
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& text);
    // The last failure's message; empty when none (or once something succeeded since).
    const QString& errorMessage() const { return m_errorMessage; }

    // "Choose…", then the active services by name with their price.
    std::vector<Choice> serviceChoices() const;
    // "Anyone", the active staff by name, then the booking's stored member when no longer active.
    std::vector<Choice> staffChoices() const;
    // The walk-in, the customers by name, then the booking's stored customer when deleted.
    std::vector<Choice> customerChoices() const;
    // Name and Phone are asked for only for a walk-in.
    bool asksForWalkIn() const { return !m_customerID; }

    // "New Appointment", or the service as stored.
    QString title() const;
    // For a completed, cancelled or no-show booking its status, with the sale's invoice number.
    QString statusLine() const;
    QString saveTitle() const;
    // True for a new booking and for a stored one that is booked (or whose status names none).
    bool isBooked() const;
    AppointmentStatus storedStatus() const;
    // Whether the form differs from the stored booking.
    bool hasUnsavedChanges() const;
    bool showsCancel() const { return isNew(); }
    bool showsRingUp() const { return !isNew() && isBooked(); }
    // The sale credits what is stored: with unsaved changes the booking is saved first.
    bool canRingUp() const { return showsRingUp() && !hasUnsavedChanges(); }
    bool showsNoShowAndCancel() const { return !isNew() && isBooked(); }
    bool showsBookAgain() const;
    bool showsDelete() const;

    // The first booked appointment of the chosen staff member that overlaps the form's times.
    Appointment* clash() const;
    // "Esi already has Haircut at 10:00–10:30. You can still save."; empty without a clash.
    QString clashText() const;

    // Saves the form; true (and onDone) when saved.
    bool save();
    void markNoShow();
    void cancelAppointment();
    void bookAgain();
    // Deletes the stored booking after the screen's confirmation; true (and onDone) when gone.
    bool deleteAppointment();
    // Hands the stored booking to the till.
    void ringUp();
    // The form's new booking was dismissed.
    void cancelNew();

    void setOnDone(std::function<void()> f) { m_onDone = std::move(f); }
    void setOnRingUp(std::function<void(Appointment&)> f) { m_onRingUp = std::move(f); }

    // Reads the lists again (the store changed).
    void refresh();

signals:
    void changed();

private:
    void load(Appointment& appointment);
    void setStatus(AppointmentStatus status);
    void setError(const QString& message);
    Appointment* storedByID(const std::optional<QUuid>& id) const;
    template <class T> T* byID(const std::vector<T*>& list, const std::optional<QUuid>& id) const;
    // The stored staff member or customer the pickers still offer although it is not in the list.
    bool keepsStoredStaff() const;
    bool keepsStoredCustomer() const;
    void done();

    AppEnvironment* m_environment;
    std::optional<QUuid> m_appointmentID;
    // The services the picker offers.
    RecordTableModel* m_services = nullptr;
    std::vector<StaffMember*> m_staff;
    std::vector<Customer*> m_customers;

    QDateTime m_start;
    qint64 m_duration = 30;
    std::optional<QUuid> m_customerID;
    QString m_walkInName;
    QString m_walkInPhone;
    std::optional<QUuid> m_serviceID;
    std::optional<QUuid> m_staffID;
    QString m_notes;
    QString m_errorMessage;

    std::function<void()> m_onDone;
    std::function<void(Appointment&)> m_onRingUp;
};
