/*
 * Staff list and detail built on ListDetailOf: it fetches staff sorted by name, filters them by
 * name or phone, and for the selected member shows the commission, this month's commission row and
 * upcoming booked appointments. Appointments and the month's sales are read again only on the
 * first read, when their record types change, or when DayWatch reports a new day. Field edits go
 * through edit(). The commission field reads a percent and holds refused text through typedText(),
 * refuseTyped() and takeTyped().
 */
#include "ViewModels/StaffViewModel.h"

#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/StaffService.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DecimalInput.h"
#include "Utilities/LocaleNumber.h"
#include "Utilities/TextCase.h"
#include "ViewModels/DayWatch.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/ViewModelsLog.h"

#include <algorithm>

namespace {

const QString kNewStaffName = QStringLiteral("New Staff Member");

} // namespace

// Explicit instantiation of the template for StaffMember.
template class ListDetailOf<StaffMember>;

StaffViewModel::StaffViewModel(AppEnvironment* environment, QObject* parent)
    : ListDetailOf<StaffMember>(environment,
                                {StaffMember::entityDescriptor().name, Appointment::entityDescriptor().name, Sale::entityDescriptor().name,
                                 SaleItem::entityDescriptor().name},
                                parent)
{
    // This month runs through today: left open across midnight, the screen counts the new day.
    connect(new DayWatch(this), &DayWatch::dayChanged, this, &StaffViewModel::dayChanged);
    // This runs the first read; readMore() treats an empty m_history as that first read and loads
    // both appointments and sales.
    refresh();
}

void StaffViewModel::dayChanged()
{
    // Without an environment there is nothing to read.
    if (!environment())
        return;
    try {
        // A failed read is only logged; readThisMonth() has already cleared m_monthRows, so
        // members then show no month row.
        readThisMonth(environment()->modelContext());
    } catch (const StoreError& e) {
        qCWarning(lcViewModels).noquote() << "This month's sales could not be read for the staff:" << e.message();
    }
    // Emitted after a failure too, so the detail redraws either way.
    emit selectionChanged();
}

StaffViewModel::~StaffViewModel() = default;

std::vector<StaffMember*> StaffViewModel::fetch(ModelContext& context)
{
    return context.fetch<StaffMember>(FetchDescriptor<StaffMember>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
}

void StaffViewModel::readMore(ModelContext& context, const QStringList& changed)
{
    // A name typed saves at every key: the appointments and this month's sales are read again
    // only when they changed.
    if (changed.contains(Appointment::entityDescriptor().name) || !m_history)
        m_appointments = context.fetch<Appointment>();
    // A change to either Sale or SaleItem reads the month again.
    const bool salesChanged = changed.contains(Sale::entityDescriptor().name) || changed.contains(SaleItem::entityDescriptor().name);
    if (salesChanged || !m_history)
        readThisMonth(context);
}

void StaffViewModel::readThisMonth(ModelContext& context)
{
    // Rows are cleared first, so a read that throws leaves no rows from an earlier month.
    m_monthRows.clear();
    const QDate today = Clock::now().toLocalTime().date();
    // Example: on day 17 of a month, first is day 1 of that month and the range runs from day 1
    // through day 17.
    const QDate first(today.year(), today.month(), 1);
    // The new read is held before the last one is given back, so what both need stays.
    auto previous = std::move(m_history);
    m_history = std::make_unique<ReadScope>(context);
    const DateHelpers::DayRange month = DateHelpers::dayRange(first, today);
    const auto sales = m_history->fetch<Sale>(FetchDescriptor<Sale>{}.between(QStringLiteral("timestamp"), month.start, month.end));
    // Commission rows for all staff in the month, which thisMonth() searches by staff id.
    m_monthRows = StaffService::commission(sales, first, today);
}

bool StaffViewModel::matches(const StaffMember& m, const QString& search) const
{
    // The name matches ignoring case; the phone must contain the search exactly as typed.
    return search.isEmpty() || TextCase::containsIgnoringCase(m.name(), search) || TextCase::contains(m.phone(), search);
}

QVariant StaffViewModel::cell(const StaffMember& m, int, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return m.name();
    case RecordTableModel::DetailRole: return rowDetail(m);
    // Active members show no badge.
    case RecordTableModel::BadgeRole: return m.isActive() ? QString() : QStringLiteral("Inactive");
    default: return {};
    }
}

QString StaffViewModel::rowDetail(const StaffMember& member)
{
    QString line = Currency::percentText(member.commissionRate()) + QStringLiteral(" commission");
    if (!member.phone().isEmpty())
        line += QStringLiteral(" · ") + member.phone();
    return line;
}

// The stored rate is a fraction: 0.125 times 100 gives 12.5.
QString StaffViewModel::commissionText(const StaffMember& member) { return LocaleNumber::upTo(member.commissionRate() * 100, 2); }

std::optional<CommissionRow> StaffViewModel::thisMonth(const StaffMember& member) const
{
    for (const CommissionRow& row : m_monthRows)
        if (row.staffID == member.id())
            return row;
    return std::nullopt;
}

std::vector<Appointment*> StaffViewModel::upcoming(const StaffMember& member) const
{
    const QDateTime now = Clock::now();
    std::vector<Appointment*> out;
    // Only booked appointments whose end has not yet passed count, so one already under way is
    // still listed.
    for (Appointment* a : m_appointments)
        if (a->staffID() == member.id() && a->status() == AppointmentStatus::booked && a->end() >= now)
            out.push_back(a);
    // stable_sort keeps the fetch order among appointments with the same start.
    std::stable_sort(out.begin(), out.end(), [](const Appointment* x, const Appointment* y) { return x->start() < y->start(); });
    return out;
}

QString StaffViewModel::upcomingWhen(const Appointment& appointment) { return DateHelpers::abbreviatedDateTime(appointment.start()); }

std::function<void()> StaffViewModel::keepFields(StaffMember& m) const
{
    // The values are copied now and the member is captured by reference, so running the function
    // puts them back; the member must outlive it.
    return [&m, name = m.name(), phone = m.phone(), notes = m.notes(), rate = m.commissionRate(), active = m.isActive()] {
        m.setName(name);
        m.setPhone(phone);
        m.setNotes(notes);
        m.setCommissionRate(rate);
        m.setIsActive(active);
    };
}

void StaffViewModel::setName(const QString& text)
{
    // Name, active and commission pass true to edit(); phone and notes pass false.
    edit([&](StaffMember& m) { m.setName(text); }, true);
}

void StaffViewModel::setPhone(const QString& text)
{
    edit([&](StaffMember& m) { m.setPhone(text); }, false);
}

void StaffViewModel::setNotes(const QString& text)
{
    edit([&](StaffMember& m) { m.setNotes(text); }, false);
}

void StaffViewModel::setActive(bool active)
{
    edit([&](StaffMember& m) { m.setIsActive(active); }, true);
}

QString StaffViewModel::commissionFieldText() const
{
    const StaffMember* m = selected();
    // Held refused text wins; otherwise the stored rate as commissionText() formats it.
    return m ? typedText({commissionField}, commissionText(*m)) : QString();
}

void StaffViewModel::setCommissionText(const QString& text)
{
    // Read with the percent field's rules, not readBounded(); the percent is turned into a rate
    // only after it reads.
    const DecimalInput::Typed typed = DecimalInput::readTyped(text, DecimalInput::percent);
    if (typed.isBlank()) {
        // The field shows the stored rate again.
        takeTyped({commissionField});
        emit selectionChanged();
        return;
    }
    if (!typed.value) {
        // The stored rate stays as it was; the field keeps the text and shows the message.
        refuseTyped({commissionField}, text, typed.message(StaffService::commissionRateMessage()));
        return;
    }
    // The refusal is dropped before the edit, as in enterNumber().
    takeTyped({commissionField});
    const double rate = StaffService::commissionRateOfPercent(*typed.value);
    edit([&](StaffMember& m) { m.setCommissionRate(rate); }, true);
    emit selectionChanged();
}

QUuid StaffViewModel::createRecord(ModelContext& context)
{
    // A new member starts with the placeholder name, no phone, a zero rate and active, which is
    // exactly what isBlank() counts as blank.
    return context.create<StaffMember>(kNewStaffName, QString(), 0.0, true)->id();
}

bool StaffViewModel::isBlank(const StaffMember& m) const
{
    const QString name = m.name().trimmed();
    // Blank means untouched: an empty or placeholder name, no phone or notes, a zero rate and
    // still active; an inactive member is never blank.
    return (name.isEmpty() || name == kNewStaffName) && m.phone().trimmed().isEmpty() && m.notes().trimmed().isEmpty()
        && m.commissionRate() == 0 && m.isActive();
}

QString StaffViewModel::recordTitle() const
{
    const StaffMember* m = selected();
    return EditsInPlace::recordTitle(QStringLiteral("staff member"), m ? m->name() : QString());
}

QString StaffViewModel::fieldTitle(const QString& field) const
{
    // Only the commission field has its own title; every other field takes the base's.
    return field == commissionField ? commissionTitle : ListDetailOf<StaffMember>::fieldTitle(field);
}

QString StaffViewModel::deleteQuestion()
{
    const StaffMember* m = selected();
    // With nothing selected the question is empty.
    return m ? QStringLiteral("Delete ") + m->name() + QStringLiteral("?") : QString();
}

QString StaffViewModel::deleteMessage()
{
    return QStringLiteral("Past sales and appointments keep their name, and commission already earned stays in the reports. To stop "
                          "someone being chosen but keep them on file, turn off Active instead.");
}
