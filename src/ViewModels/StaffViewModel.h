#pragma once

#include "Services/CommissionRow.h"
#include "ViewModels/UnsavedEdits.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class Appointment;
class ReadScope;
class StaffMember;

// The staff screen: every member by name with a search, the selected member edited in place with
// what they earned this month and their next bookings, a new member with one click, and deleting.
// Edits are saved as the screen says; a failed save is shown and undoes this screen's own unsaved
// edits. Only this month's sales are read.
class StaffViewModel : public QObject {
    Q_OBJECT
public:
    explicit StaffViewModel(AppEnvironment* environment, QObject* parent = nullptr);
    ~StaffViewModel() override;

    // Reads the members and the appointments again, and this month's sales when they changed.
    void refresh(bool sales = true);
    const std::vector<StaffMember*>& staff() const { return m_staff; }

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // Members whose name holds the search ignoring case, or whose phone holds it as typed; the
    // text is used untrimmed.
    std::vector<StaffMember*> filtered() const;

    const std::optional<QUuid>& selectedID() const { return m_selectedID; }
    void select(const std::optional<QUuid>& id);
    // Looked up among all members; none when gone.
    StaffMember* selected() const;

    // "12.5% commission · 0244".
    static QString rowDetail(const StaffMember& member);
    // The rate as a percentage in the locale, up to two decimals: "15", "12.5".
    static QString commissionText(const StaffMember& member);

    // The member's figures from the first of this month through today; none without sales.
    std::optional<CommissionRow> thisMonth(const StaffMember& member) const;
    // Booked appointments of the member that have not ended, by start.
    std::vector<Appointment*> upcoming(const StaffMember& member) const;
    // "Mar 2, 2026, 10:00 AM".
    static QString upcomingWhen(const Appointment& appointment);

    // A saved active member named "New Staff Member", selected.
    void newMember();
    // Name, the rate and Active save at once; phone and notes with the next save.
    void setName(const QString& text);
    void setPhone(const QString& text);
    void setNotes(const QString& text);
    void setActive(bool active);
    // A typed percentage: unreadable text changes nothing, above 100 is 100 %, below 0 is 0 %.
    void setCommissionText(const QString& text);
    // Saves the pending edits; true when saved.
    bool save();
    // Save, then close the detail when it was saved.
    void saveAndClose();
    // Deletes the selected member and closes the detail; sales and bookings keep their name.
    void deleteSelected();

    // The last failed save's message; empty otherwise.
    const QString& errorMessage() const { return m_errorMessage; }

signals:
    void listChanged();
    void selectionChanged();
    void errorChanged();

private:
    void setError(const QString& message);
    void readThisMonth();
    template <class F> void edit(F&& change, bool saveNow);

    AppEnvironment* m_environment;
    std::vector<StaffMember*> m_staff;
    std::vector<Appointment*> m_appointments;
    std::unique_ptr<ReadScope> m_history; // this month's sales; given back when read again
    std::vector<CommissionRow> m_monthRows;
    QString m_searchText;
    std::optional<QUuid> m_selectedID;
    UnsavedEdits m_edits;
    QString m_errorMessage;
};
