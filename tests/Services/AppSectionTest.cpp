/*
 * Tests for the AppSections helpers that describe the app's fifteen sections and decide which of
 * them a user may open. The titles helper turns a section list into display titles, in order, so
 * whole lists can be compared. The tests check the fixed tables of titles, icons and raw values.
 * They also check filtering by role and by the appointments setting. They cover the one-shot
 * section request taken from a POSActionBus against a SessionStore. Finally, they check where the
 * selection falls after a user loses the administrator role.
 */
#include "Services/AppSection.h"

#include "Models/AppSettings.h"
#include "Services/SessionStore.h"
#include "Services/ShellTestStore.h"
#include "Services/POSActionBus.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the input, so comparing lists also checks the order the sections are listed
// in.
QStringList titles(const std::vector<AppSection>& sections)
{
    QStringList out;
    for (AppSection s : sections)
        out << AppSections::title(s);
    return out;
}

} // namespace

TEST(AppSection, FifteenCasesWithTitlesIconsAndRawValues)
{
    const auto& all = AppSections::allCases();
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(titles(all), (QStringList{"Dashboard", "POS Workspace", "Appointments", "Products", "Inventory", "Purchase Orders",
                                        "Suppliers", "Customers", "Staff", "Sales History", "Refunds", "Till & Shifts", "Reports",
                                        "Audit Log", "Settings"}));
    EXPECT_EQ(AppSections::icon(AppSection::dashboard), QStringLiteral("gauge.with.dots.needle.50percent"));
    EXPECT_EQ(AppSections::icon(AppSection::staff), QStringLiteral("person.crop.rectangle.stack.fill"));
    EXPECT_EQ(AppSections::icon(AppSection::settings), QStringLiteral("gearshape.fill"));
    // Each raw value must map back to its own section.
    for (AppSection s : all)
        EXPECT_EQ(AppSections::fromRaw(AppSections::rawValue(s)), s);
    EXPECT_EQ(AppSections::rawValue(AppSection::purchaseOrders), QStringLiteral("purchaseOrders"));
    // Raw values are matched exactly and differ from titles, so a title such as this one finds no
    // section.
    EXPECT_FALSE(AppSections::fromRaw(QStringLiteral("Settings")).has_value());
    // Nine administrator-only sections out of fifteen leave the six a cashier sees below.
    EXPECT_EQ(AppSections::adminOnly().size(), 9u);
}

TEST(AppSection, SectionsByRoleAndAppointmentsSetting)
{
    ShellTestStore store;
    User* admin = store.addUser(QStringLiteral("a"), UserRole::admin);
    User* cashier = store.addUser(QStringLiteral("c"));
    // A new settings record has appointments enabled, so the administrator gets all fifteen
    // sections.
    AppSettings* settings = store.context.create<AppSettings>();

    EXPECT_EQ(AppSections::availableSections(admin, settings).size(), 15u);
    const QStringList cashierList{"POS Workspace", "Appointments", "Customers", "Sales History", "Refunds", "Till & Shifts"};
    EXPECT_EQ(titles(AppSections::availableSections(cashier, settings)), cashierList);
    // Nobody signed in, or a role text that is not exactly "admin", counts as a cashier.
    EXPECT_EQ(titles(AppSections::availableSections(nullptr, nullptr)), cashierList);
    for (const QString& role : {QStringLiteral("Admin"), QString()}) {
        // Role text is compared exactly: a capitalised "Admin" or an empty text gives cashier
        // sections and the Cashier label.
        cashier->setRoleRaw(role);
        EXPECT_EQ(titles(AppSections::availableSections(cashier, settings)), cashierList);
        EXPECT_EQ(AppSections::roleLabel(cashier), QStringLiteral("Cashier"));
    }
    EXPECT_EQ(AppSections::roleLabel(admin), QStringLiteral("Admin"));
    EXPECT_EQ(AppSections::roleLabel(nullptr), QString());

    settings->setAppointmentsEnabled(false);
    const auto adminList = AppSections::availableSections(admin, settings);
    // Turning appointments off removes that one section for everybody: 15 − 1 = 14 for an
    // administrator, and 6 − 1 = 5 for a cashier.
    EXPECT_EQ(adminList.size(), 14u);
    EXPECT_FALSE(titles(adminList).contains(QStringLiteral("Appointments")));
    EXPECT_EQ(AppSections::availableSections(cashier, settings).size(), 5u);
    // Without a settings record Appointments stays.
    EXPECT_EQ(AppSections::availableSections(cashier, nullptr).size(), 6u);

    // With no settings the sidebar shows the app's own name; once a business name is set, that
    // name is shown instead.
    EXPECT_EQ(AppSections::sidebarTitle(nullptr), QStringLiteral("Merovant"));
    settings->setBusinessName(QStringLiteral("Kofi's Shop"));
    EXPECT_EQ(AppSections::sidebarTitle(settings), QStringLiteral("Kofi's Shop"));
}

TEST(AppSection, RequestedSectionIsGrantedOnlyWhenAllowedAndAlwaysCleared)
{
    ShellTestStore store;
    User* admin = store.addUser(QStringLiteral("a"), UserRole::admin);
    User* cashier = store.addUser(QStringLiteral("c"));
    AppSettings* settings = store.context.create<AppSettings>();
    SessionStore session;
    session.setSettings(settings);
    POSActionBus bus;

    // One request per case: the signed-in user, whether appointments are on, the section asked for
    // and the section expected back, if any.
    struct Case {
        User* user;
        bool appointments;
        AppSection requested;
        std::optional<AppSection> granted;
    };
    // A section is granted only if it is among the sections available to that user under that
    // setting; a null user is treated as a cashier and gets no administrator section.
    const Case cases[] = {
        {admin, true, AppSection::settings, AppSection::settings},
        {cashier, true, AppSection::settings, std::nullopt},
        {nullptr, true, AppSection::reports, std::nullopt},
        {cashier, true, AppSection::customers, AppSection::customers},
        {cashier, false, AppSection::appointments, std::nullopt},
        {admin, false, AppSection::appointments, std::nullopt},
        {admin, true, AppSection::appointments, AppSection::appointments},
    };
    for (const Case& c : cases) {
        session.setCurrentUser(c.user);
        settings->setAppointmentsEnabled(c.appointments);
        bus.setRequestedSection(c.requested);
        // The raw value names the failing case in the test output.
        EXPECT_EQ(AppSections::takeRequestedSection(bus, session), c.granted) << AppSections::rawValue(c.requested).toStdString();
        // The request is cleared whether or not it was granted, so a refused request does not
        // linger to be granted later.
        EXPECT_FALSE(bus.requestedSection().has_value());
    }
    // With nothing requested, the call returns nothing.
    EXPECT_FALSE(AppSections::takeRequestedSection(bus, session).has_value());
}

TEST(AppSection, LosingTheAdminRoleLeavesAdministratorSections)
{
    ShellTestStore store;
    User* user = store.addUser(QStringLiteral("a"), UserRole::admin);
    // While the user is still an administrator, the current section stays.
    EXPECT_EQ(AppSections::selectionAfterRoleChange(AppSection::reports, user), AppSection::reports);
    user->setRoleRaw(QStringLiteral("cashier"));
    // Once the role is gone, an administrator-only section falls back to the POS workspace, while
    // a section a cashier may open stays.
    EXPECT_EQ(AppSections::selectionAfterRoleChange(AppSection::reports, user), AppSection::pos);
    EXPECT_EQ(AppSections::selectionAfterRoleChange(AppSection::customers, user), AppSection::customers);
    EXPECT_EQ(AppSections::selectionAfterRoleChange(AppSection::settings, nullptr), AppSection::pos);
    // With no section selected there is nothing to move.
    EXPECT_EQ(AppSections::selectionAfterRoleChange(std::nullopt, nullptr), std::nullopt);
}
