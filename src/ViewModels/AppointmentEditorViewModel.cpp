/*
 * Edits one appointment or makes a new one. The form's fields are copied from the stored booking
 * once, in the constructor, and afterwards only the setters change them, each emitting changed()
 * when the value differs. The stored booking is fetched again by id through appointment() whenever
 * it is needed, so a deletion elsewhere shows as null. refresh() re-reads the services, customers
 * and staff for the pickers when a StoreWatch reports a change. save, the status actions and
 * delete write inside a UnitOfWork; save and delete end in done().
 */
#include "ViewModels/AppointmentEditorViewModel.h"

#include "Models/Customer.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/StaffService.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <algorithm>

AppointmentEditorViewModel::AppointmentEditorViewModel(AppEnvironment* environment, Appointment* appointment, const QDateTime& defaultDay,
                                                       QObject* parent)
    : QObject(parent), m_environment(environment)
{
    // The default start is set first and load() then overwrites it for an existing booking.
    m_start = newStart(defaultDay, Clock::now());
    if (appointment) {
        // Only the id is kept, not the pointer passed in; appointment() fetches the booking again
        // each time.
        m_appointmentID = appointment->id();
        load(*appointment);
    }
    // The active services among every product by name, shared with the other lists over the
    // catalogue: a save places again only the products it changed.
    m_services = new RecordTableModel(RecordTableModel::cells<Product>([](const Product&, int, int) { return QVariant(); }), this);
    // No cell roles are compared: the rows are only read through at<Product>() for
    // serviceChoices().
    m_services->setComparedRoles({});
    if (m_environment) {
        ModelContext& context = m_environment->modelContext();
        m_services->followReading<Product>(CatalogueReading::byName(context), context, [](const Product& p) {
            return p.productTypeRaw() == QLatin1String("service") && p.isActive();
        });
    }
    // The pickers list the services, customers and staff; the clash warning reads the bookings.
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(),
                       {Product::entityDescriptor().name, Customer::entityDescriptor().name, StaffMember::entityDescriptor().name,
                        Appointment::entityDescriptor().name},
                       [this](const QStringList&) { refresh(); }, this);
    refresh();
}

QDateTime AppointmentEditorViewModel::newStart(const QDateTime& defaultDay, const QDateTime& now)
{
    const QDate day = defaultDay.toLocalTime().date();
    // Today at 10:07 starts from now and is rounded below to 10:30. Any other day starts at 09:00.
    QDateTime base = day == now.toLocalTime().date() ? now.toLocalTime() : QDateTime(day, QTime(9, 0), Qt::LocalTime);
    // 09:00 may not exist on a day of a clock change; the default day's own local time is then
    // used.
    if (!base.isValid())
        base = defaultDay.toLocalTime();
    const int minute = base.time().minute();
    // Rounds up to the next half hour. At minute 40, 20 minutes are added, giving :00 of the next
    // hour; 23:45 rolls into the next day's 00:00.
    if (minute % 30 != 0)
        base = base.addSecs(qint64(30 - minute % 30) * 60);
    // Rebuilding from hour and minute drops the seconds and milliseconds.
    return QDateTime(base.date(), QTime(base.time().hour(), base.time().minute()), Qt::LocalTime);
}

const std::vector<qint64>& AppointmentEditorViewModel::lengthChoices()
{
    static const std::vector<qint64> choices{15, 30, 45, 60, 90, 120, 180};
    return choices;
}

QString AppointmentEditorViewModel::lengthLabel(qint64 minutes)
{
    // 45 gives "45 min", 120 gives "2 hr" and 90 gives "1 hr 30 min".
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min");
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QStringLiteral(" hr");
    return QString::number(minutes / 60) + QStringLiteral(" hr ") + QString::number(minutes % 60) + QStringLiteral(" min");
}

void AppointmentEditorViewModel::load(Appointment& a)
{
    m_start = a.start();
    m_duration = a.durationMinutes();
    m_customerID = a.customerID();
    // Name and phone fill the walk-in fields only when no customer is linked, so they start blank
    // for a linked customer.
    m_walkInName = a.customerID() ? QString() : a.customerName();
    m_walkInPhone = a.customerID() ? QString() : a.customerPhone();
    m_serviceID = a.serviceID();
    m_staffID = a.staffID();
    m_notes = a.notes();
}

void AppointmentEditorViewModel::refresh()
{
    m_staff.clear();
    m_customers.clear();
    if (m_environment) {
        try {
            ModelContext& context = m_environment->modelContext();
            // The customer and staff lists were cleared above, so a failed read leaves those
            // pickers empty and shows the store's message as the error.
            m_services->readFollowed();
            // Customers are sorted by name in the locale's text order.
            m_customers = context.fetch<Customer>(FetchDescriptor<Customer>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
            m_staff = m_environment->staffService().activeStaff();
        } catch (const StoreError& e) {
            setError(e.message());
        }
    }
    emit changed();
}

Appointment* AppointmentEditorViewModel::storedByID(const std::optional<QUuid>& id) const
{
    if (!m_environment || !id)
        return nullptr;
    try {
        // Fetched from the store on each call, so edits and deletions made elsewhere are seen. A
        // read error is logged and treated like a missing booking.
        return m_environment->modelContext().first<Appointment>(FetchDescriptor<Appointment>{}.where(QStringLiteral("id"), *id));
    } catch (const StoreError& e) {
        qCWarning(lcViewModels).noquote() << "The appointment being edited could not be read:" << e.message();
        return nullptr;
    }
}

Appointment* AppointmentEditorViewModel::appointment() const { return storedByID(m_appointmentID); }

template <class T> T* AppointmentEditorViewModel::byID(const std::vector<T*>& list, const std::optional<QUuid>& id) const
{
    if (!id)
        return nullptr;
    // A linear search; no id gives null, as does an id not in the list.
    auto it = std::find_if(list.begin(), list.end(), [&](const T* r) { return r->id() == *id; });
    return it == list.end() ? nullptr : *it;
}

// --- the form ---------------------------------------------------------------------------------

void AppointmentEditorViewModel::setStart(const QDateTime& start)
{
    if (m_start == start)
        return;
    m_start = start;
    emit changed();
}

void AppointmentEditorViewModel::setDuration(qint64 minutes)
{
    if (m_duration == minutes)
        return;
    m_duration = minutes;
    emit changed();
}

void AppointmentEditorViewModel::setCustomerID(const std::optional<QUuid>& id)
{
    if (m_customerID == id)
        return;
    m_customerID = id;
    emit changed();
}

void AppointmentEditorViewModel::setWalkInName(const QString& text)
{
    if (m_walkInName == text)
        return;
    m_walkInName = text;
    emit changed();
}

void AppointmentEditorViewModel::setWalkInPhone(const QString& text)
{
    if (m_walkInPhone == text)
        return;
    m_walkInPhone = text;
    emit changed();
}

void AppointmentEditorViewModel::setServiceID(const std::optional<QUuid>& id)
{
    if (m_serviceID == id)
        return;
    m_serviceID = id;
    emit changed();
}

void AppointmentEditorViewModel::setStaffID(const std::optional<QUuid>& id)
{
    if (m_staffID == id)
        return;
    m_staffID = id;
    emit changed();
}

void AppointmentEditorViewModel::setNotes(const QString& text)
{
    if (m_notes == text)
        return;
    m_notes = text;
    emit changed();
}

void AppointmentEditorViewModel::setError(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit changed();
}

// --- what the form offers ---------------------------------------------------------------------

std::vector<AppointmentEditorViewModel::Choice> AppointmentEditorViewModel::serviceChoices() const
{
    // The first choice has no id and stands for no service chosen. Each service shows its name and
    // formatted selling price.
    std::vector<Choice> out{{std::nullopt, QStringLiteral("Choose…")}};
    for (int row = 0, count = m_services->rowCount(); row < count; ++row) {
        const Product* p = m_services->at<Product>(row);
        out.push_back({p->id(), p->name() + QStringLiteral(" — ") + Currency::format(p->sellingPrice())});
    }
    return out;
}

std::vector<AppointmentEditorViewModel::Choice> AppointmentEditorViewModel::staffChoices() const
{
    std::vector<Choice> out{{std::nullopt, QStringLiteral("Anyone")}};
    for (StaffMember* m : m_staff)
        out.push_back({m->id(), m->name()});
    const Appointment* a = appointment();
    // A booked staff member missing from the active list is still offered, so the picker can show
    // the booking's current value. A store read decides between "(inactive)" for a member still on
    // file and "(removed)" otherwise.
    if (a && a->staffID() && !byID(m_staff, a->staffID())) {
        bool onFile = false;
        try {
            onFile = m_environment->modelContext().first<StaffMember>(FetchDescriptor<StaffMember>{}.where(QStringLiteral("id"), *a->staffID()))
                != nullptr;
        } catch (const StoreError& e) {
            // The booking's staff member is then shown as removed.
            qCWarning(lcViewModels).noquote() << "The booked staff member could not be read:" << e.message();
        }
        out.push_back({a->staffID(), a->staffName() + (onFile ? QStringLiteral(" (inactive)") : QStringLiteral(" (removed)"))});
    }
    return out;
}

std::vector<AppointmentEditorViewModel::Choice> AppointmentEditorViewModel::customerChoices() const
{
    std::vector<Choice> out{{std::nullopt, QStringLiteral("Walk-in / not in Customers")}};
    for (Customer* c : m_customers)
        out.push_back({c->id(), c->name()});
    const Appointment* a = appointment();
    // A linked customer missing from the list is offered as "(removed)", without reading the
    // store.
    if (a && a->customerID() && !byID(m_customers, a->customerID()))
        out.push_back({a->customerID(), a->customerName() + QStringLiteral(" (removed)")});
    return out;
}

QString AppointmentEditorViewModel::title() const
{
    const Appointment* a = appointment();
    return a ? a->serviceName() : QStringLiteral("New Appointment");
}

AppointmentStatus AppointmentEditorViewModel::storedStatus() const
{
    const Appointment* a = appointment();
    return a ? a->status() : AppointmentStatus::booked;
}

// A new booking counts as booked, as storedStatus() gives booked without a stored one.
bool AppointmentEditorViewModel::isBooked() const { return storedStatus() == AppointmentStatus::booked; }

QString AppointmentEditorViewModel::statusLine() const
{
    const Appointment* a = appointment();
    if (!a || a->status() == AppointmentStatus::booked)
        return QString();
    QString line = AppointmentStatuses::displayText(a->status());
    if (!a->saleInvoiceNumber().isEmpty())
        line += QStringLiteral(" · ") + a->saleInvoiceNumber();
    return line;
}

QString AppointmentEditorViewModel::saveTitle() const { return isNew() ? QStringLiteral("Book Appointment") : QStringLiteral("Save"); }

// A completed booking never offers Book Again or Delete. A cancelled or no-show booking can be
// booked again.
bool AppointmentEditorViewModel::showsBookAgain() const { return !isNew() && !isBooked() && storedStatus() != AppointmentStatus::completed; }

bool AppointmentEditorViewModel::showsDelete() const { return !isNew() && storedStatus() != AppointmentStatus::completed; }

// A new appointment, or one deleted elsewhere, never reports unsaved changes.
bool AppointmentEditorViewModel::hasUnsavedChanges() const
{
    const Appointment* a = appointment();
    if (!a)
        return false;
    // The walk-in fields count only when no customer is linked, the same condition under which
    // save() writes them.
    const bool walkInChanged = !m_customerID && (m_walkInName != a->customerName() || m_walkInPhone != a->customerPhone());
    return m_start != a->start() || m_duration != a->durationMinutes() || m_customerID != a->customerID() || walkInChanged
        || m_serviceID != a->serviceID() || m_staffID != a->staffID() || m_notes != a->notes();
}

Appointment* AppointmentEditorViewModel::clash() const
{
    if (!m_staffID || !m_environment)
        return nullptr;
    // A temporary booking built from the form's start, length and staff is tested, so the unsaved
    // values are what is checked.
    Appointment probe(m_start, m_duration);
    probe.setStaffID(m_staffID);
    std::vector<Appointment*> candidates;
    try {
        // Every appointment is read again on each call, not taken from a cached list.
        candidates = m_environment->modelContext().fetch<Appointment>();
    } catch (const StoreError& e) {
        // No clash warning then: a clash is only warned of, never refused.
        qCWarning(lcViewModels).noquote() << "The appointments could not be read to look for a clash:" << e.message();
        return nullptr;
    }
    // The booking being edited is removed from the candidates so it cannot clash with itself.
    if (m_appointmentID)
        std::erase_if(candidates, [this](const Appointment* a) { return a->id() == *m_appointmentID; });
    const auto found = StaffService::clashes(probe, candidates);
    // Only the first clash found is reported.
    return found.empty() ? nullptr : found.front();
}

QString AppointmentEditorViewModel::clashText() const
{
    const Appointment* c = clash();
    if (!c)
        return QString();
    return c->staffName() + QStringLiteral(" already has ") + c->serviceName() + QStringLiteral(" at ") + c->timeRange()
        + QStringLiteral(". You can still save.");
}

// --- actions ----------------------------------------------------------------------------------

bool AppointmentEditorViewModel::keepsStoredStaff() const
{
    const Appointment* a = appointment();
    // True when the form still holds the booking's own staff member, who is no longer among the
    // active staff. save() then passes this in KeptBookingLinks beside a null member.
    return a && m_staffID && m_staffID == a->staffID() && !byID(m_staff, m_staffID);
}

bool AppointmentEditorViewModel::keepsStoredCustomer() const
{
    const Appointment* a = appointment();
    return a && m_customerID && m_customerID == a->customerID() && !byID(m_customers, m_customerID);
}

bool AppointmentEditorViewModel::save()
{
    if (!m_environment)
        return false;
    ModelContext& context = m_environment->modelContext();
    Appointment* stored = appointment();
    // An existing booking deleted elsewhere is refused rather than saved again as a new one.
    if (!isNew() && !stored) {
        setError(QStringLiteral("This appointment has been deleted."));
        return false;
    }
    // Worked out before any write, from the stored booking as it still is.
    const KeptBookingLinks kept{keepsStoredStaff(), keepsStoredCustomer()};
    // A new booking is built only when none is stored, and its ownership moves into
    // StaffService::save below.
    std::unique_ptr<Appointment> fresh = stored ? nullptr : std::make_unique<Appointment>(m_start, m_duration);
    Appointment& target = stored ? *stored : *fresh;
    Customer* customer = byID(m_customers, m_customerID);
    StaffMember* member = byID(m_staff, m_staffID);

    // Exactly the editor's own writes go again when the save fails; other screens' edits stay.
    UnitOfWork unit(context);
    try {
        // A service deactivated or retyped since it was booked is not offered, yet the booking keeps it.
        Product* service = m_serviceID ? context.first(FetchDescriptor<Product>{}.where(QStringLiteral("id"), *m_serviceID)) : nullptr;
        target.setStart(m_start);
        target.setDurationMinutes(m_duration);
        target.setNotes(m_notes);
        // With no customer record chosen or kept, the booking becomes a walk-in: the link is
        // cleared and the trimmed name and phone are stored.
        if (!customer && !kept.customer) {
            target.setCustomerID(std::nullopt);
            target.setCustomerName(DecimalInput::trimSpacesAndTabs(m_walkInName));
            target.setCustomerPhone(DecimalInput::trimSpacesAndTabs(m_walkInPhone));
        }
        // Only the stored path passes the kept links; a new booking has no earlier links to keep.
        if (stored)
            m_environment->staffService().save(*stored, service, member, customer, kept);
        else
            m_environment->staffService().save(std::move(fresh), service, member, customer);
    } catch (const DravikError& e) {
        unit.rollback();
        setError(e.message());
        return false;
    }
    // The error is cleared before done(), since the host may close the editor inside done().
    setError(QString());
    done();
    return true;
}

void AppointmentEditorViewModel::setStatus(AppointmentStatus status)
{
    // Does nothing for a new booking or one deleted elsewhere.
    Appointment* a = appointment();
    if (!m_environment || !a)
        return;
    UnitOfWork unit(m_environment->modelContext());
    // The status is written straight on the stored booking and committed on its own, apart from
    // the form's unsaved fields.
    a->setStatusRaw(AppointmentStatuses::rawValue(status));
    try {
        unit.commit();
    } catch (const DravikError& e) {
        setError(e.message());
        // setError emits only when the message differs, so this emit lets listeners see the
        // outcome even when the message was already the same.
        emit changed();
        return;
    }
    setError(QString());
    emit changed();
}

void AppointmentEditorViewModel::markNoShow() { setStatus(AppointmentStatus::noShow); }

void AppointmentEditorViewModel::cancelAppointment() { setStatus(AppointmentStatus::cancelled); }

void AppointmentEditorViewModel::bookAgain() { setStatus(AppointmentStatus::booked); }

bool AppointmentEditorViewModel::deleteAppointment()
{
    Appointment* a = appointment();
    // With no environment or no stored booking, delete still succeeds and closes the editor: a
    // booking already gone counts as deleted.
    if (m_environment && a) {
        UnitOfWork unit(m_environment->modelContext());
        m_environment->modelContext().remove(a);
        try {
            unit.commit();
        } catch (const DravikError& e) {
            // The booking is back in the book; the editor stays to say why.
            setError(e.message());
            return false;
        }
    }
    setError(QString());
    done();
    return true;
}

void AppointmentEditorViewModel::ringUp()
{
    Appointment* a = appointment();
    // Nothing happens without a stored booking, a ring-up callback, or canRingUp() allowing it.
    if (a && canRingUp() && m_onRingUp)
        m_onRingUp(*a);
}

// Nothing has been written for a new appointment, so leaving only calls done().
void AppointmentEditorViewModel::cancelNew() { done(); }

void AppointmentEditorViewModel::done()
{
    // The host may close the editor from here: nothing of this object is touched afterwards.
    if (m_onDone)
        m_onDone();
}
