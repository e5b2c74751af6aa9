/*
 * Keeps, in a single table, each navigation section's stored name, sidebar title, symbol name and
 * administrator flag, and derives from that table the lists of sections a user may see. Lookups by
 * section index the table directly, while lookup by stored name scans it. The derived lists are
 * built once, on first use. Availability runs from a session to the user and settings it holds, so
 * the action-bus request is judged by the same list the sidebar shows.
 */
#include "Services/AppSection.h"

#include "Models/AppSettings.h"
#include "Models/User.h"
#include "Services/SessionStore.h"
#include "Services/POSActionBus.h"
#include "Utilities/Brand.h"

#include <algorithm>

namespace AppSections {

namespace {

// One row per section. The raw field is the name that rawValue returns and that fromRaw matches.
struct Info {
    AppSection section;
    const char* raw;
    const char* title;
    const char* icon;
    bool adminOnly;
};

// The rows must stay in the enum's declaration order, because info() indexes this array by the
// enumerator's integer value. A reordered or missing row gives one section another section's data.
const Info kInfo[] = {
    {AppSection::dashboard, "dashboard", "Dashboard", "gauge.with.dots.needle.50percent", true},
    {AppSection::pos, "pos", "POS Workspace", "cart.fill", false},
    {AppSection::appointments, "appointments", "Appointments", "calendar", false},
    {AppSection::products, "products", "Products", "shippingbox.fill", true},
    {AppSection::inventory, "inventory", "Inventory", "archivebox.fill", true},
    {AppSection::purchaseOrders, "purchaseOrders", "Purchase Orders", "doc.text.fill", true},
    {AppSection::suppliers, "suppliers", "Suppliers", "truck.box.fill", true},
    {AppSection::customers, "customers", "Customers", "person.2.fill", false},
    {AppSection::staff, "staff", "Staff", "person.crop.rectangle.stack.fill", true},
    {AppSection::salesHistory, "salesHistory", "Sales History", "receipt", false},
    {AppSection::refunds, "refunds", "Refunds", "arrow.uturn.backward.circle", false},
    {AppSection::till, "till", "Till & Shifts", "banknote", false},
    {AppSection::reports, "reports", "Reports", "chart.bar.doc.horizontal", true},
    {AppSection::auditLog, "auditLog", "Audit Log", "list.bullet.clipboard", true},
    {AppSection::settings, "settings", "Settings", "gearshape.fill", true},
};

const Info& info(AppSection section)
{
    return kInfo[static_cast<int>(section)];
}

} // namespace

const std::vector<AppSection>& allCases()
{
    // Built once, on the first call, in table order, which is also the sidebar order. The returned
    // reference stays valid for the rest of the program.
    static const std::vector<AppSection> all = [] {
        std::vector<AppSection> v;
        for (const Info& i : kInfo)
            v.push_back(i.section);
        return v;
    }();
    return all;
}

QString rawValue(AppSection section)
{
    return QString::fromLatin1(info(section).raw);
}

std::optional<AppSection> fromRaw(const QString& raw)
{
    // The match is exact and case-sensitive, so an unknown or empty string gives none.
    for (const Info& i : kInfo)
        if (raw == QLatin1String(i.raw))
            return i.section;
    return std::nullopt;
}

QString title(AppSection section)
{
    return QString::fromUtf8(info(section).title);
}

QString icon(AppSection section)
{
    return QString::fromLatin1(info(section).icon);
}

bool isAdminOnly(AppSection section)
{
    return info(section).adminOnly;
}

const std::vector<AppSection>& adminOnly()
{
    static const std::vector<AppSection> list = [] {
        std::vector<AppSection> v;
        for (const Info& i : kInfo)
            if (i.adminOnly)
                v.push_back(i.section);
        return v;
    }();
    return list;
}

std::vector<AppSection> sections(UserRole role)
{
    if (role == UserRole::admin)
        return allCases();
    std::vector<AppSection> v;
    for (AppSection s : allCases())
        if (!isAdminOnly(s))
            v.push_back(s);
    return v;
}

std::vector<AppSection> availableSections(const User* user, const AppSettings* settings)
{
    // Only a signed-in administrator gets the full list. A null user counts as a cashier and sees
    // only pos, appointments, customers, salesHistory, refunds and till.
    std::vector<AppSection> v = sections(user && user->isAdmin() ? UserRole::admin : UserRole::cashier);
    // Without a settings record the book stays listed.
    if (settings && !settings->appointmentsEnabled())
        v.erase(std::remove(v.begin(), v.end(), AppSection::appointments), v.end());
    return v;
}

std::vector<AppSection> availableSections(const SessionStore& session)
{
    return availableSections(session.currentUser(), session.settings());
}

bool isAvailable(AppSection section, const SessionStore& session)
{
    // Rebuilds the whole list on each call, so a section stops counting as available as soon as
    // the session's settings switch appointments off.
    const auto list = availableSections(session);
    return std::find(list.begin(), list.end(), section) != list.end();
}

std::optional<AppSection> takeRequestedSection(POSActionBus& bus, const SessionStore& session)
{
    const std::optional<AppSection> requested = bus.requestedSection();
    if (!requested)
        return std::nullopt;
    // The request is cleared before the check, so a request the user may not open is dropped
    // rather than kept for later.
    bus.setRequestedSection(std::nullopt);
    if (isAvailable(*requested, session))
        return requested;
    return std::nullopt;
}

std::optional<AppSection> selectionAfterRoleChange(std::optional<AppSection> selection, const User* user)
{
    // A null user counts as a non-administrator, so signing out while on settings gives pos. A
    // section cashiers can see, or no selection at all, passes through unchanged.
    if (selection && isAdminOnly(*selection) && !(user && user->isAdmin()))
        return AppSection::pos;
    return selection;
}

QString sidebarTitle(const AppSettings* settings)
{
    return settings ? settings->businessName() : Brand::productName();
}

QString roleLabel(const User* user)
{
    if (!user)
        return QString();
    return user->isAdmin() ? QStringLiteral("Admin") : QStringLiteral("Cashier");
}

} // namespace AppSections
