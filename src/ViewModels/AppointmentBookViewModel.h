#pragma once

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class AppEnvironment;
class Appointment;
class RecordTableModel;
class StaffMember;

// The appointment book: one day of bookings in time order, for all staff or one member, each
// with its status and a warning when its staff member is double-booked, and the booking chosen
// for the editor. It follows the store's appointments and staff; the book itself changes no
// record.
class AppointmentBookViewModel : public QObject {
    Q_OBJECT
public:
    // What a row of listModel() holds beside the service (Qt::DisplayRole), the appointment's id
    // (RecordTableModel::IdRole), the customer and staff (DetailRole) and the status badge with its
    // colour (BadgeRole, BadgeColorRole).
    enum Role : int {
        TimesRole = Qt::UserRole + 16,  // RecordTableModel::FirstScreenRole
        ClashRole,                      // double-booked
    };

    // Starts on now, all staff, nothing selected.
    explicit AppointmentBookViewModel(AppEnvironment* environment, QObject* parent = nullptr);

    // Reads every appointment (by start) and the active staff (by name) again.
    void refresh();
    const std::vector<Appointment*>& appointments() const { return m_appointments; }
    const std::vector<StaffMember*>& staff() const { return m_staff; }

    // Only its calendar day matters.
    const QDateTime& day() const { return m_day; }
    void setDay(const QDateTime& day);
    // A day before or after, keeping the time of day; clears the selection.
    void moveDay(int days);
    void today();
    // The clock's day moved on while the book is open (heard from a DayWatch): a book still on
    // the day before shows the new day, as "Today" does; a day the person chose stays.
    void dayChanged(const QDate& before, const QDate& today);
    // The shown day as weekday, day and month in the locale's order, without the year.
    QString dayTitle() const;

    const std::optional<QUuid>& staffFilter() const { return m_staffFilter; }
    void setStaffFilter(const std::optional<QUuid>& id);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void select(const std::optional<QUuid>& id);
    // Looked up among every appointment, so it stays while another day or member is shown.
    Appointment* selected() const;

    // The day's bookings of the chosen member (all, also those without staff, for "All Staff").
    std::vector<Appointment*> dayList() const;
    // The same as rows, changed in place on every change of the book (before changed()).
    RecordTableModel* listModel() const { return m_rows; }
    // None outside the rows.
    Appointment* appointmentAt(int row) const;
    // Whether a booked appointment of the same member overlaps it, on any day.
    bool clashes(const Appointment& appointment) const;

    // The row's second line: the customer (or "Walk-in") and "with" the staff member.
    static QString rowDetail(const Appointment& appointment);
    static QString clashWarning(const Appointment& appointment);
    static QString badgeText(const Appointment& appointment);
    // The longest time range the locale writes (two afternoon times with two-digit hours), so the
    // times column is wide enough for every row.
    static QString widestTimeRange();
    static QColor tint(const Appointment& appointment);

signals:
    void changed();

private:
    AppEnvironment* m_environment;
    RecordTableModel* m_rows = nullptr;
    std::vector<Appointment*> m_appointments;
    std::vector<StaffMember*> m_staff;
    QDateTime m_day;
    std::optional<QUuid> m_staffFilter;
    std::optional<QUuid> m_selectedID;
};
