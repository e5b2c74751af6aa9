/*
 * Implements the staff side of the till: listing active staff, turning a booked appointment into a
 * cart, checking and saving bookings, finding overlaps, listing a day's appointments, and working
 * out commission from sales. Booking saves check their input first and then write inside one unit
 * of work. The cart it builds is linked to its appointment by id and carries the booked staff
 * member on its single line. Commission reads each sale's per-line amounts from SaleMoney and
 * groups the lines by staff member.
 */
#include "Services/StaffService.h"

#include "Services/SaleMoney.h"

#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Persistence/ModelContext.h"
#include "Services/SaleMoney.h"
#include "Services/StaffError.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"

#include <QHash>
#include <algorithm>

namespace {

// Only the booked status counts, so an appointment in any other status never clashes.
bool countsAsBooked(const Appointment& a) { return a.status() == AppointmentStatus::booked; }

} // namespace

StaffService::StaffService(ModelContext& modelContext) : m_modelContext(modelContext) {}

std::vector<StaffMember*> StaffService::activeStaff()
{
    std::vector<StaffMember*> out;
    // Sorted by name in localized text order; inactive members are skipped after the fetch.
    for (StaffMember* m : m_modelContext.fetch<StaffMember>(
             FetchDescriptor<StaffMember>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized))))
        if (m->isActive())
            out.push_back(m);
    return out;
}

// Refuses any appointment that is not booked. The service is looked up by its stored id, and a
// missing id or a missing product both give serviceMissing with the stored name.
Cart StaffService::cart(const Appointment& appointment)
{
    const AppointmentStatus status = appointment.status();
    if (status != AppointmentStatus::booked)
        throw StaffError::appointmentNotBooked(AppointmentStatuses::displayText(status));
    Product* service = nullptr;
    if (appointment.serviceID())
        service = m_modelContext.first<Product>(FetchDescriptor<Product>{}.where(QStringLiteral("id"), *appointment.serviceID()));
    if (!service)
        throw StaffError::serviceMissing(appointment.serviceName());

    Cart cart;
    if (appointment.customerID())
        cart.setCustomer(m_modelContext.first<Customer>(FetchDescriptor<Customer>{}.where(QStringLiteral("id"), *appointment.customerID())));
    // The cart is empty until now, so the line at the front is this one unit of the service.
    cart.addOrIncrement(service, 1);
    CartLine& line = cart.lines.front();
    StaffMember* member = nullptr;
    if (appointment.staffID())
        member = m_modelContext.first<StaffMember>(FetchDescriptor<StaffMember>{}.where(QStringLiteral("id"), *appointment.staffID()));
    if (member) {
        cart.setStaff(line.id, member);
    } else if (!appointment.staffName().isEmpty()) {
        line.staffID = appointment.staffID();
        line.staffName = appointment.staffName();
    }
    // Links the cart to its appointment, so checkout can complete the booking.
    cart.appointmentID = appointment.id();
    return cart;
}

void StaffService::checkBooking(const Appointment& appointment, const Product* service)
{
    if (!service)
        throw StaffError(StaffError::Kind::appointmentNeedsService);
    // A 4-minute booking is refused and a 5-minute one passes.
    if (appointment.durationMinutes() < 5)
        throw StaffError(StaffError::Kind::invalidDuration);
}

void StaffService::copyBooking(Appointment& appointment, const Product& service, const StaffMember* staff, const Customer* customer,
                               KeptBookingLinks kept)
{
    appointment.setServiceID(service.id());
    appointment.setServiceName(service.name());
    // A null staff member clears the link only when kept.staff is false; with it true the existing
    // link stays. The service is always overwritten.
    if (staff || !kept.staff) {
        appointment.setStaffID(staff ? std::optional<QUuid>(staff->id()) : std::nullopt);
        appointment.setStaffName(staff ? staff->name() : QString());
    }
    // The customer link follows the same rule through kept.customer.
    if (customer || !kept.customer)
        appointment.setCustomerID(customer ? std::optional<QUuid>(customer->id()) : std::nullopt);
    // A walk-in keeps the name and phone typed for it.
    if (customer) {
        appointment.setCustomerName(customer->name());
        appointment.setCustomerPhone(customer->phone());
    }
}

void StaffService::save(Appointment& appointment, const Product* service, const StaffMember* staff, const Customer* customer, KeptBookingLinks kept)
{
    // Checks run before the unit opens, and *service is only used after the null check has passed.
    checkBooking(appointment, service);
    UnitOfWork unit(m_modelContext);
    copyBooking(appointment, *service, staff, customer, kept);
    unit.commit();
}

Appointment* StaffService::save(std::unique_ptr<Appointment> appointment, const Product* service, const StaffMember* staff,
                                const Customer* customer)
{
    checkBooking(*appointment, service);
    UnitOfWork unit(m_modelContext);
    // The context takes ownership; the returned pointer is its stored record.
    Appointment* stored = m_modelContext.insert(std::move(appointment));
    copyBooking(*stored, *service, staff, customer, {});
    unit.commit();
    return stored;
}

void StaffService::checkStaff(const Cart& cart, bool staffAvailable)
{
    QStringList names;
    for (const CartLine& line : cart.linesMissingStaff(staffAvailable))
        names << line.product->name();
    if (!names.isEmpty())
        throw StaffError::staffMissing(names);
}

// Booked appointments of the same staff member whose times overlap. The ends count as open, so
// 10:00–10:30 and 10:30–11:00 do not clash. Without a staff member there are no clashes, and the
// appointment itself is skipped by id.
std::vector<Appointment*> StaffService::clashes(const Appointment& a, const std::vector<Appointment*>& all)
{
    std::vector<Appointment*> out;
    if (!a.staffID())
        return out;
    for (Appointment* b : all) {
        if (!b || b->id() == a.id() || !countsAsBooked(*b) || b->staffID() != a.staffID())
            continue;
        if (b->start() < a.end() && a.start() < b->end())
            out.push_back(b);
    }
    return out;
}

std::vector<Appointment*> StaffService::appointments(const QDate& day, const std::vector<Appointment*>& all,
                                                     const std::optional<QUuid>& staffID)
{
    const DateHelpers::DayRange range = DateHelpers::dayRange(day, day);
    std::vector<Appointment*> out;
    for (Appointment* a : all) {
        if (!a || !range.contains(a->start()))
            continue;
        // With a staff id given, appointments with no staff are left out.
        if (staffID && a->staffID() != staffID)
            continue;
        out.push_back(a);
    }
    // A stable sort, so appointments that start at the same moment keep their input order.
    std::stable_sort(out.begin(), out.end(), [](const Appointment* x, const Appointment* y) { return x->start() < y->start(); });
    return out;
}

std::vector<CommissionRow> StaffService::commission(const std::vector<Sale*>& sales, const QDate& from, const QDate& to)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    std::vector<CommissionRow> rows;
    QHash<QString, std::size_t> byKey;
    for (Sale* sale : sales) {
        // Voided sales count for nothing; refunds count against the staff member.
        if (!sale || sale->isVoided() || !period.contains(sale->timestamp()))
            continue;
        const std::vector<SaleItem*> items = sale->items().toVector();
        // A sale with no staffed line is skipped before SaleMoney is worked out for it.
        if (std::none_of(items.begin(), items.end(), [](const SaleItem* i) { return i->staffID() || !i->staffName().isEmpty(); }))
            continue;
        // What each line came to before tax, as its receipt line and the sales reports have it.
        const SaleMoney money = SaleMoney::of(*sale, SaleMoney::Detail::amounts);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const SaleItem* item = items[i];
            if (!item->staffID() && item->staffName().isEmpty())
                continue;
            // Lines are grouped by staff id, or by the typed name when there is no id. Rows appear
            // in the order their key is first met.
            const QString key = item->staffID() ? item->staffID()->toString() : item->staffName();
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                it = byKey.insert(key, rows.size());
                rows.push_back({item->staffID(), item->staffName(), 0, 0, 0});
            }
            CommissionRow& row = rows[*it];
            // Pre-tax takings rounded to pesewas; a line that SaleMoney gives no entry for adds
            // nothing.
            const double takings = i < money.lines().size() ? PesewaShares::money(money.line(i).amount - money.line(i).tax) : 0.0;
            row.services += item->quantity();
            row.revenue += takings;
            // Only a line with a staff id earns commission: 50.00 at a rate of 0.1 gives 5.00. A
            // line with a name alone adds to revenue only.
            row.commission += item->staffID() ? takings * item->commissionRate() : 0.0;
        }
    }
    // Highest commission first, with ties ordered by name.
    std::stable_sort(rows.begin(), rows.end(), [](const CommissionRow& a, const CommissionRow& b) {
        if (a.commission != b.commission)
            return a.commission > b.commission;
        return a.staffName < b.staffName;
    });
    return rows;
}

QString StaffService::commissionRateMessage() { return QStringLiteral("Enter the commission as a percentage, e.g. 10."); }

// 10 gives 0.1, 150 gives 1.0 and -5 gives 0.
double StaffService::commissionRateOfPercent(double percent) { return std::clamp(percent, 0.0, 100.0) / 100.0; }

QStringList StaffService::commissionHeaders()
{
    return {QStringLiteral("Staff"), QStringLiteral("Services"), QStringLiteral("Revenue (ex tax)"), QStringLiteral("Commission")};
}

std::vector<QStringList> StaffService::commissionTable(const std::vector<Sale*>& sales, const QDate& from, const QDate& to)
{
    const auto rows = commission(sales, from, to);
    std::vector<QStringList> table;
    // With no rows the table is empty, with not even a Total row.
    if (rows.empty())
        return table;
    double services = 0, revenue = 0, earned = 0;
    for (const CommissionRow& r : rows) {
        table.push_back({r.staffName, Quantity::format(r.services), Currency::format(r.revenue), Currency::format(r.commission)});
        services += r.services;
        revenue += r.revenue;
        earned += r.commission;
    }
    // The totals add up the unrounded row values and are formatted only at the end.
    table.push_back({QStringLiteral("Total"), Quantity::format(services), Currency::format(revenue), Currency::format(earned)});
    return table;
}
