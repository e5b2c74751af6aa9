/*
 * Tests the main navigation view: which sidebar rows appear for each role and the appointments
 * setting, how the title and rows follow saved settings, which screen each section shows, and how
 * requested sections, sign out and pending edits are handled. A fixture creates accounts through a
 * shell harness and clears the section screen registrations before and after each test, since
 * registerScreen and clear are static and a registration would otherwise reach later tests.
 * Screens are registered before the navigation is built, and cart screens are handed the
 * navigation's own point-of-sale view model.
 */
#include "App/ShellHarness.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/Customer.h"
#include "ViewModels/CustomersViewModel.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/SectionScreens.h"
#include "ViewModels/POSViewModel.h"
#include "support/ScreenTestSupport.h"
#include "support/StoreReadBack.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

// Each test gets a fresh harness, and the counter gives every account signed in within it a
// distinct username.
struct NavigationFixture : ::testing::Test {
    void SetUp() override { SectionScreens::clear(); }
    void TearDown() override { SectionScreens::clear(); }

    User* signIn(const QString& role)
    {
        // The account is created as a cashier and then given the raw role text, so tests can store
        // any string, including an empty or capitalised one, and see how the view reads it.
        User* u = h.addAccount(QStringLiteral("Yaw Boateng"), QStringLiteral("yaw") + QString::number(++count), UserRole::cashier);
        u->setRoleRaw(role);
        h.context().save();
        h.session.setCurrentUser(u);
        return u;
    }

    // Returns the sidebar row texts in order, read from the list widget found by object name.
    static QStringList rows(MainNavigationView& nav)
    {
        QStringList out;
        auto* list = nav.findChild<QListWidget*>(QStringLiteral("sectionList"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    ShellHarness h;
    int count = 0;
};

namespace {

// Sidebar order for an administrator with appointments shown; the keyboard test takes row indices
// from it, so it must match the order the view builds.
const QStringList kAllSections{"Dashboard", "POS Workspace", "Appointments", "Products", "Inventory",
                               "Purchase Orders", "Suppliers", "Customers", "Staff", "Sales History",
                               "Refunds", "Till & Shifts", "Reports", "Audit Log", "Settings"};
// The rows expected for a cashier with appointments shown; the cases table removes Appointments
// from a copy when the setting is off.
const QStringList kCashierSections{"POS Workspace", "Appointments", "Customers", "Sales History", "Refunds", "Till & Shifts"};

} // namespace

TEST_F(NavigationFixture, SidebarListsTheSectionsForTheRoleAndTheAppointmentsSetting)
{
    struct Case {
        const char* role;
        bool appointments;
        QStringList expected;
        const char* roleLabel;
    };
    QStringList adminNoAppointments = kAllSections;
    adminNoAppointments.removeAll(QStringLiteral("Appointments"));
    QStringList cashierNoAppointments = kCashierSections;
    cashierNoAppointments.removeAll(QStringLiteral("Appointments"));
    // Only the exact lowercase role text gives every section: a capitalised role and an empty one
    // both fall back to the cashier rows and the Cashier label.
    const std::vector<Case> cases{
        {"admin", true, kAllSections, "Admin"},
        {"admin", false, adminNoAppointments, "Admin"},
        {"cashier", true, kCashierSections, "Cashier"},
        {"cashier", false, cashierNoAppointments, "Cashier"},
        {"Admin", true, kCashierSections, "Cashier"},
        {"", true, kCashierSections, "Cashier"},
    };
    AppSettings* settings = h.settings();
    h.session.setSettings(settings);
    // Every case signs in a new account but reuses one settings object, and each opens on the
    // point-of-sale section.
    for (const auto& c : cases) {
        settings->setAppointmentsEnabled(c.appointments);
        signIn(QString::fromLatin1(c.role));
        MainNavigationView nav(*h.environment, h.session, h.bus);
        EXPECT_EQ(rows(nav), c.expected) << c.role << " appointments " << c.appointments;
        EXPECT_EQ(nav.findChild<QLabel*>(QStringLiteral("userRoleLabel"))->text(), QString::fromLatin1(c.roleLabel));
        EXPECT_EQ(nav.findChild<QLabel*>(QStringLiteral("userNameLabel"))->text(), QStringLiteral("Yaw Boateng"));
        EXPECT_EQ(nav.selection(), AppSection::pos);
    }
}

TEST_F(NavigationFixture, TitleFollowsTheSettingsAndAppointmentsToggleUpdatesTheSidebar)
{
    signIn(QStringLiteral("admin"));
    MainNavigationView nav(*h.environment, h.session, h.bus);
    // Before any settings reach the session, the title shows the default name and Appointments is
    // listed.
    EXPECT_EQ(nav.findChild<QLabel*>(QStringLiteral("sidebarTitle"))->text(), QStringLiteral("Merovant"));
    EXPECT_TRUE(rows(nav).contains(QStringLiteral("Appointments")));

    AppSettings* settings = h.settings();
    settings->setBusinessName(QStringLiteral("Esi's Salon"));
    // Handing the settings to the session changes the title at once, with no save; the later
    // changes instead go through a save and a settle.
    h.session.setSettings(settings);
    EXPECT_EQ(nav.findChild<QLabel*>(QStringLiteral("sidebarTitle"))->text(), QStringLiteral("Esi's Salon"));

    // A name that looks like markup is shown as typed.
    settings->setBusinessName(QStringLiteral("<b>Esi</b> & Co"));
    h.context().save();
    // The label is read only after both the save and the settle step, which is how stored changes
    // reach the view in these tests.
    ScreenTest::settle(h.context());
    auto* title = nav.findChild<QLabel*>(QStringLiteral("sidebarTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("<b>Esi</b> & Co"));
    // Plain text format is what keeps the tags from being rendered, so the name shows as typed.
    EXPECT_EQ(title->textFormat(), Qt::PlainText);

    settings->setAppointmentsEnabled(false);
    h.context().save();
    ScreenTest::settle(h.context());
    EXPECT_FALSE(rows(nav).contains(QStringLiteral("Appointments")));
}

TEST_F(NavigationFixture, UnbuiltSectionsSayTheyAreNotAvailableAndRegisteredScreensAreShown)
{
    signIn(QStringLiteral("admin"));
    // Registered before the view is built; sections with no registration get an empty state
    // instead, as the loop below checks for four of them.
    SectionScreens::registerScreen(AppSection::staff, [](AppEnvironment&, SessionStore&, POSActionBus&) {
        auto* label = new QLabel(QStringLiteral("staff screen"));
        label->setObjectName(QStringLiteral("registeredStaffScreen"));
        return label;
    });
    MainNavigationView nav(*h.environment, h.session, h.bus);
    showActive(nav);

    for (AppSection section : {AppSection::pos, AppSection::products, AppSection::reports, AppSection::settings}) {
        nav.select(section);
        // qobject_cast gives null when the current screen is not an empty state, which the
        // assertion reports with the section title.
        auto* empty = qobject_cast<EmptyStateView*>(nav.currentScreen());
        ASSERT_NE(empty, nullptr) << AppSections::title(section).toStdString();
        EXPECT_EQ(empty->title(), AppSections::title(section));
        EXPECT_EQ(empty->message(), AppSections::title(section) + QStringLiteral(" isn't available in this version of Merovant yet."));
    }

    // Choosing a row with the keyboard shows that section.
    nav.select(AppSection::pos);
    auto* list = nav.findChild<QListWidget*>(QStringLiteral("sectionList"));
    list->setFocus();
    // Staff's position in the full list is its row, since this administrator sees every section.
    const int staffRow = int(kAllSections.indexOf(QStringLiteral("Staff")));
    // Row 1 is the point-of-sale row, after Dashboard, so Down is pressed once per row until Staff
    // is reached.
    ASSERT_EQ(list->currentRow(), 1);
    while (list->currentRow() < staffRow)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentItem()->text(), QStringLiteral("Staff"));
    // Moving the current row with the keyboard alone, with no click or Return, changes the
    // selection and the screen.
    EXPECT_EQ(nav.selection(), AppSection::staff);
    EXPECT_EQ(nav.currentScreen()->objectName(), QStringLiteral("registeredStaffScreen"));
}

TEST_F(NavigationFixture, ThePosScreenSurvivesVisitsToOtherSections)
{
    signIn(QStringLiteral("cashier"));
    MainNavigationView nav(*h.environment, h.session, h.bus);
    // Compared by pointer: coming back to point of sale gives the same widget, not a newly built
    // one.
    QWidget* pos = nav.currentScreen();
    nav.select(AppSection::customers);
    EXPECT_NE(nav.currentScreen(), pos);
    nav.select(AppSection::pos);
    EXPECT_EQ(nav.currentScreen(), pos);
}

TEST_F(NavigationFixture, RequestedSectionsAreGrantedOnlyWhenAllowedAndAlwaysCleared)
{
    User* user = signIn(QStringLiteral("cashier"));
    MainNavigationView nav(*h.environment, h.session, h.bus);
    // A cashier's request for settings is dropped and the selection stays on point of sale; in
    // both cases the bus no longer holds a request afterwards.
    h.bus.setRequestedSection(AppSection::settings);
    EXPECT_EQ(nav.selection(), AppSection::pos);
    EXPECT_FALSE(h.bus.requestedSection().has_value());

    h.bus.setRequestedSection(AppSection::refunds);
    EXPECT_EQ(nav.selection(), AppSection::refunds);
    EXPECT_FALSE(h.bus.requestedSection().has_value());

    // Losing the administrator role moves off an administrator section only.
    user->setRoleRaw(QStringLiteral("admin"));
    // The promotion is saved and settled before reports is selected; after the demotion is saved
    // and settled, the selection is back on point of sale.
    h.context().save();
    ScreenTest::settle(h.context());
    nav.select(AppSection::reports);
    user->setRoleRaw(QStringLiteral("cashier"));
    h.context().save();
    ScreenTest::settle(h.context());
    EXPECT_EQ(nav.selection(), AppSection::pos);
}

TEST_F(NavigationFixture, SignOutEmptiesTheSessionUserButKeepsTheSettings)
{
    signIn(QStringLiteral("admin"));
    h.session.setSettings(h.settings());
    MainNavigationView nav(*h.environment, h.session, h.bus);
    QTest::mouseClick(nav.findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
    EXPECT_EQ(h.session.currentUser(), nullptr);
    EXPECT_NE(h.session.settings(), nullptr);
}

TEST_F(NavigationFixture, AnotherSectionOrSigningOutSavesWhatWasTypedFirstAndWaitsWhenItCannot)
{
    User* user = signIn(QStringLiteral("admin"));
    // The customer is stored with an empty phone; stored() reads it back through a separate reader
    // of the store directory, so it sees only what was written to disk.
    auto* kofi = h.context().create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    h.context().save();
    const auto stored = [this, id = kofi->id()] {
        StoreReadBack back(h.dir.path());
        return back.find<Customer>(id)->phone();
    };
    // Customers gets a real customers view, so an edit can be pending when the section changes.
    SectionScreens::registerScreen(AppSection::customers, [](AppEnvironment& environment, SessionStore& session, POSActionBus&) -> QWidget* {
        return new CustomersView(&environment, &session);
    });
    MainNavigationView nav(*h.environment, h.session, h.bus);
    showActive(nav);
    auto* list = nav.findChild<QListWidget*>(QStringLiteral("sectionList"));
    nav.select(AppSection::customers);
    auto* customers = qobject_cast<CustomersView*>(nav.currentScreen());
    ASSERT_NE(customers, nullptr);
    customers->viewModel().select(kofi->id());
    auto* phone = customers->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"));

    // The save fails: the screen stays, the sidebar on it, with the message.
    QTest::keyClicks(phone, QStringLiteral("0244"));
    // Makes the next save fail, so the save run on leaving the section cannot store the typed
    // phone.
    h.context().failNextSaveAtStatement(1);
    // Setting the list's current row is how a section change is asked for here; after the failed
    // save the row returns to Customers while the screen and its error message stay.
    list->setCurrentRow(int(kAllSections.indexOf(QStringLiteral("Products"))));
    EXPECT_EQ(nav.selection(), AppSection::customers);
    EXPECT_EQ(nav.currentScreen(), customers);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Customers"));
    EXPECT_FALSE(customers->findChild<MessageLabel*>(QStringLiteral("customerErrorLabel"))->message().isEmpty());
    // Sign Out waits the same way.
    QTest::keyClicks(phone, QStringLiteral("0244"));
    // A second failing save stops sign out: the user stays signed in and the store still holds an
    // empty phone.
    h.context().failNextSaveAtStatement(1);
    QTest::mouseClick(nav.findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
    EXPECT_EQ(h.session.currentUser(), user);
    EXPECT_EQ(stored(), QString());

    // Typed again, choosing Products saves it before the customers screen goes.
    QTest::keyClicks(phone, QStringLiteral("0244"));
    // With no failure set, the same row change saves first, so the store holds the number by the
    // time products is shown.
    list->setCurrentRow(int(kAllSections.indexOf(QStringLiteral("Products"))));
    EXPECT_EQ(nav.selection(), AppSection::products);
    EXPECT_EQ(stored(), QStringLiteral("0244"));
}

TEST_F(NavigationFixture, CartScreensShareTheNavigationsPointOfSaleViewModel)
{
    signIn(QStringLiteral("admin"));
    std::vector<POSViewModel*> given;
    // The factory records which view model it is handed each time a cart screen is built.
    const auto factory = [&given](AppEnvironment&, SessionStore&, POSActionBus&, POSViewModel& viewModel) -> QWidget* {
        given.push_back(&viewModel);
        return new QLabel(QStringLiteral("cart screen"));
    };
    SectionScreens::registerCartScreen(AppSection::pos, factory);
    SectionScreens::registerCartScreen(AppSection::appointments, factory);
    MainNavigationView nav(*h.environment, h.session, h.bus);
    showActive(nav);
    // Point of sale is built with the view and appointments on its visit; going back to point of
    // sale reuses the first screen, so the factory runs twice.
    nav.select(AppSection::appointments);
    nav.select(AppSection::pos);

    ASSERT_EQ(given.size(), 2u);
    // Both calls received the address of the navigation's own view model, so the two cart screens
    // share one object.
    EXPECT_EQ(given[0], &nav.posViewModel());
    EXPECT_EQ(given[1], &nav.posViewModel());
}
