#include "ViewModels/StaffViewModel.h"

#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/StaffService.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/LocaleNumber.h"
#include "Utilities/TextCase.h"

#include <algorithm>

StaffViewModel::StaffViewModel(AppEnvironment* environment, QObject* parent) : QObject(parent), m_environment(environment)
{
    refresh();
}

StaffViewModel::~StaffViewModel() = default;

void StaffViewModel::refresh(bool sales)
{
    m_staff.clear();
    m_appointments.clear();
    if (m_environment) {
        ModelContext& context = m_environment->modelContext();
        try {
            m_staff = context.fetch<StaffMember>(FetchDescriptor<StaffMember>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
            m_appointments = context.fetch<Appointment>();
            if (sales || !m_history)
                readThisMonth();
        } catch (const StoreError& e) {
            setError(e.message());
        }
    }
    emit listChanged();
    emit selectionChanged();
}

void StaffViewModel::readThisMonth()
{
    m_monthRows.clear();
    ModelContext& context = m_environment->modelContext();
    const QDate today = Clock::now().toLocalTime().date();
    const QDate first(today.year(), today.month(), 1);
    // The new read is held before the last one is given back, so what both need stays.
    auto previous = std::move(m_history);
    m_history = std::make_unique<ReadScope>(context);
    const DateHelpers::DayRange month = DateHelpers::dayRange(first, today);
    const auto sales = m_history->fetch<Sale>(FetchDescriptor<Sale>{}.between(QStringLiteral("timestamp"), month.start, month.end));
    m_monthRows = StaffService::commission(sales, first, today);
}

void StaffViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit listChanged();
}

std::vector<StaffMember*> StaffViewModel::filtered() const
{
    if (m_searchText.isEmpty())
        return m_staff;
    std::vector<StaffMember*> out;
    std::copy_if(m_staff.begin(), m_staff.end(), std::back_inserter(out), [this](const StaffMember* m) {
        return TextCase::containsIgnoringCase(m->name(), m_searchText) || TextCase::contains(m->phone(), m_searchText);
    });
    return out;
}

void StaffViewModel::select(const std::optional<QUuid>& id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit selectionChanged();
}

StaffMember* StaffViewModel::selected() const
{
    if (!m_selectedID)
        return nullptr;
    auto it = std::find_if(m_staff.begin(), m_staff.end(), [this](const StaffMember* m) { return m->id() == *m_selectedID; });
    return it == m_staff.end() ? nullptr : *it;
}

QString StaffViewModel::rowDetail(const StaffMember& member)
{
    QString line = Currency::percentText(member.commissionRate()) + QStringLiteral(" commission");
    if (!member.phone().isEmpty())
        line += QStringLiteral(" · ") + member.phone();
    return line;
}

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
    for (Appointment* a : m_appointments)
        if (a->staffID() == member.id() && a->status() == AppointmentStatus::booked && a->end() >= now)
            out.push_back(a);
    std::stable_sort(out.begin(), out.end(), [](const Appointment* x, const Appointment* y) { return x->start() < y->start(); });
    return out;
}

QString StaffViewModel::upcomingWhen(const Appointment& appointment) { return DateHelpers::abbreviatedDateTime(appointment.start()); }

void StaffViewModel::setError(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

bool StaffViewModel::save()
{
    if (!m_environment)
        return true;
    try {
        m_edits.save(m_environment->modelContext());
    } catch (const StoreError& e) {
        // The records show what the store holds again.
        setError(e.message());
        refresh();
        return false;
    }
    setError(QString());
    return true;
}

template <class F> void StaffViewModel::edit(F&& change, bool saveNow)
{
    StaffMember* m = selected();
    if (!m)
        return;
    m_edits.remember(m, [m]() -> std::function<void()> {
        return [m, name = m->name(), phone = m->phone(), notes = m->notes(), rate = m->commissionRate(), active = m->isActive()] {
            m->setName(name);
            m->setPhone(phone);
            m->setNotes(notes);
            m->setCommissionRate(rate);
            m->setIsActive(active);
        };
    });
    change(*m);
    if (saveNow)
        save();
    emit listChanged();
}

void StaffViewModel::setName(const QString& text)
{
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

void StaffViewModel::setCommissionText(const QString& text)
{
    const std::optional<double> typed = LocaleNumber::parse(text.trimmed());
    if (!typed) {
        // The field shows the stored rate again.
        emit selectionChanged();
        return;
    }
    const double rate = *typed > 100 ? 1.0 : std::max(*typed, 0.0) / 100;
    edit([&](StaffMember& m) { m.setCommissionRate(rate); }, true);
    emit selectionChanged();
}

void StaffViewModel::newMember()
{
    if (!m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    StaffMember* created = context.create<StaffMember>(QStringLiteral("New Staff Member"), QString(), 0.0, true);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setError(e.message());
        return;
    }
    setError(QString());
    refresh();
    select(created->id());
}

void StaffViewModel::saveAndClose()
{
    if (save())
        select(std::nullopt);
}

void StaffViewModel::deleteSelected()
{
    StaffMember* m = selected();
    if (!m || !m_environment)
        return;
    ModelContext& context = m_environment->modelContext();
    UnitOfWork unit(context);
    context.remove(m);
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setError(e.message());
        refresh();
        return;
    }
    m_edits.forget(m);
    setError(QString());
    select(std::nullopt);
    refresh();
}
