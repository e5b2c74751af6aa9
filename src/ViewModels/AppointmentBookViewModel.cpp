/*
 * Keeps the appointment book's data: every appointment sorted by start, and the active staff.
 * refresh() reads both again whenever a StoreWatch reports a change to appointments or staff
 * members. The shown day, staff filter and selection are plain state, and each setter that changes
 * one emits changed(). A connection made first in the constructor refills the RecordTableModel
 * with dayList() on every changed(), and each row's cells are computed by role through the static
 * helpers.
 */
#include "ViewModels/AppointmentBookViewModel.h"

#include "Models/Staff.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/StaffService.h"
#include "Utilities/Clock.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/Palette.h"
#include "ViewModels/DayWatch.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <algorithm>

AppointmentBookViewModel::AppointmentBookViewModel(AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_environment(environment), m_day(Clock::now())
{
    // The build fails if TimesRole stops equalling RecordTableModel::FirstScreenRole, the value
    // the enum's comment records for it.
    static_assert(int(TimesRole) == int(RecordTableModel::FirstScreenRole));
    m_rows = new RecordTableModel(RecordTableModel::cells<Appointment>([this](const Appointment& a, int, int role) -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return a.serviceName();
        case RecordTableModel::DetailRole: return rowDetail(a);
        case RecordTableModel::BadgeRole: return badgeText(a);
        case RecordTableModel::BadgeColorRole: return tint(a);
        case TimesRole: return a.timeRange();
        case ClashRole: return clashes(a);
        default: return {};
        }
    }),
                                  this);
    // Only these roles are compared when rows are replaced. BadgeColorRole is left out because
    // tint() and badgeText() both follow from the status, which BadgeRole already compares.
    m_rows->setComparedRoles({Qt::DisplayRole, RecordTableModel::DetailRole, RecordTableModel::BadgeRole, TimesRole, ClashRole});
    // The rows follow first, so whoever hears changed() finds them current.
    connect(this, &AppointmentBookViewModel::changed, this, [this] { m_rows->setRecords(dayList()); });
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(), {Appointment::entityDescriptor().name, StaffMember::entityDescriptor().name},
                       [this](const QStringList&) { refresh(); }, this);
    // Left open across midnight on today, the book shows the new day.
    connect(new DayWatch(this), &DayWatch::dayChanged, this, &AppointmentBookViewModel::dayChanged);
    // This first refresh emits changed(), which fills the rows through the connection above.
    refresh();
}

void AppointmentBookViewModel::refresh()
{
    // Both lists are emptied first, so a failed read never leaves stale records. If only the staff
    // read fails, the appointments stay and the staff list is empty.
    m_appointments.clear();
    m_staff.clear();
    if (m_environment) {
        try {
            m_appointments = m_environment->modelContext().fetch<Appointment>(
                FetchDescriptor<Appointment>{}.sortedBy(SortField::asc(QStringLiteral("start"))));
            m_staff = m_environment->staffService().activeStaff();
        } catch (const StoreError& e) {
            // The book shows what it could read; the editor reports the store's error.
            qCWarning(lcViewModels).noquote() << "The appointment book could not be read:" << e.message();
        }
    }
    emit changed();
}

void AppointmentBookViewModel::setDay(const QDateTime& day)
{
    // An invalid date-time is ignored, so setDay never makes the day invalid.
    if (m_day == day || !day.isValid())
        return;
    m_day = day;
    emit changed();
}

void AppointmentBookViewModel::moveDay(int days)
{
    // addDays keeps the local time of day. An invalid result leaves the day as it was, yet the
    // selection is still cleared and changed() still emitted.
    const QDateTime moved = m_day.toLocalTime().addDays(days);
    if (moved.isValid())
        m_day = moved;
    m_selectedID.reset();
    emit changed();
}

void AppointmentBookViewModel::today() { setDay(Clock::now()); }

void AppointmentBookViewModel::dayChanged(const QDate& before, const QDate& today)
{
    // Only the shown calendar day is compared. When follow() agrees, today() moves to the current
    // time, which setDay ignores if nothing changed.
    QDate shown = m_day.toLocalTime().date();
    if (DayWatch::follow(shown, before, today))
        this->today();
}

QString AppointmentBookViewModel::dayTitle() const { return DateHelpers::weekdayDayMonth(m_day); }

void AppointmentBookViewModel::setStaffFilter(const std::optional<QUuid>& id)
{
    if (m_staffFilter == id)
        return;
    m_staffFilter = id;
    emit changed();
}

void AppointmentBookViewModel::select(const std::optional<QUuid>& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit changed();
}

Appointment* AppointmentBookViewModel::selected() const
{
    if (!m_selectedID)
        return nullptr;
    // The search runs over every appointment read, not the day's list. A booking deleted elsewhere
    // gives null after the next refresh.
    auto it = std::find_if(m_appointments.begin(), m_appointments.end(), [this](const Appointment* a) { return a->id() == *m_selectedID; });
    return it == m_appointments.end() ? nullptr : *it;
}

std::vector<Appointment*> AppointmentBookViewModel::dayList() const
{
    return StaffService::appointments(m_day.toLocalTime().date(), m_appointments, m_staffFilter);
}

Appointment* AppointmentBookViewModel::appointmentAt(int row) const { return m_rows->at<Appointment>(row); }

bool AppointmentBookViewModel::clashes(const Appointment& appointment) const
{
    // Any non-empty result from StaffService over all the appointments read counts as a clash,
    // whatever day it falls on.
    return !StaffService::clashes(appointment, m_appointments).empty();
}

QString AppointmentBookViewModel::rowDetail(const Appointment& a)
{
    QString line = a.customerName().isEmpty() ? QStringLiteral("Walk-in") : a.customerName();
    if (!a.staffName().isEmpty())
        line += QStringLiteral(" · with ") + a.staffName();
    return line;
}

QString AppointmentBookViewModel::clashWarning(const Appointment& a)
{
    return QStringLiteral("Overlaps another booking for ") + a.staffName();
}

QString AppointmentBookViewModel::widestTimeRange()
{
    QString widest;
    // Each time is paired with itself, since only the length matters. Morning and evening markers
    // can differ in length in a locale, so both are tried and the longer kept. 0x2013 is the en
    // dash between the two times.
    for (const QTime& t : {QTime(10, 58), QTime(22, 58)}) {
        const QString range = DateHelpers::shortTime(t) + QChar(0x2013) + DateHelpers::shortTime(t);
        if (range.size() > widest.size())
            widest = range;
    }
    return widest;
}

QString AppointmentBookViewModel::badgeText(const Appointment& a) { return AppointmentStatuses::displayText(a.status()); }

QColor AppointmentBookViewModel::tint(const Appointment& a)
{
    switch (a.status()) {
    case AppointmentStatus::booked: return Palette::blue();
    case AppointmentStatus::completed: return Palette::success();
    case AppointmentStatus::cancelled: return Palette::grey();
    case AppointmentStatus::noShow: return Palette::warning();
    }
    // A status outside the four named cases gets the booked colour.
    return Palette::blue();
}
