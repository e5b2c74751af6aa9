#pragma once

#include "Services/CommissionRow.h"
#include "ViewModels/ListDetailViewModel.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class Appointment;
class ReadScope;
class StaffMember;

extern template class ListDetailOf<StaffMember>;

// The staff screen: every member by name with a search, the selected member edited in place with
// what they earned this month and their next bookings, a new member with one click, and deleting.
// Edits are saved as the screen says; a failed save is shown and undoes this screen's own unsaved
// edits. Only this month's sales are read, and read again only when sales changed.
class StaffViewModel : public ListDetailOf<StaffMember> {
    Q_OBJECT
public:
    explicit StaffViewModel(AppEnvironment* environment, QObject* parent = nullptr);
    ~StaffViewModel() override;

    const std::vector<StaffMember*>& staff() const { return records(); }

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

    QString deleteQuestion() override;
    QString deleteMessage() override;

    // A saved active member named "New Staff Member", selected.
    void newMember() { addNew(); }
    // Name, the rate and Active save at once; phone and notes on Return, with Save or on leaving
    // the member.
    void setName(const QString& text);
    void setPhone(const QString& text);
    void setNotes(const QString& text);
    void setActive(bool active);
    // A typed percentage: above 100 is 100 %, below 0 is 0 %. Unreadable text is refused: the
    // rate stays as stored and the field keeps the text with its message until a rate is typed
    // or the field is emptied (it then shows the stored rate).
    void setCommissionText(const QString& text);
    static inline const QString commissionField = QStringLiteral("commission");
    // The commission field's label.
    static inline const QString commissionTitle = QStringLiteral("Commission");
    // What the selected member's commission field shows: the text typed while refused, else the rate.
    QString commissionFieldText() const;

protected:
    std::vector<StaffMember*> fetch(ModelContext& context) override;
    // The appointments, and this month's sales when they changed.
    void readMore(ModelContext& context, const QStringList& changed) override;
    // The name holding the search ignoring case, or the phone holding it as typed; untrimmed.
    bool matches(const StaffMember& member, const QString& search) const override;
    QVariant cell(const StaffMember& member, int column, int role) override;
    std::function<void()> keepFields(StaffMember& member) const override;
    QUuid createRecord(ModelContext& context) override;
    // Named "New Staff Member" (or nothing), active, with no phone, notes or commission.
    bool isBlank(const StaffMember& member) const override;
    QString recordTitle() const override;
    QString fieldTitle(const QString& field) const override;

private:
    void readThisMonth(ModelContext& context);
    // Reads this month through the new day.
    void dayChanged();

    std::vector<Appointment*> m_appointments;
    std::unique_ptr<ReadScope> m_history; // this month's sales; given back when read again
    std::vector<CommissionRow> m_monthRows;
};
