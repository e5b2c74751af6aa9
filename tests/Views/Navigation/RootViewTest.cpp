/*
 * Tests that RootView chooses its content from the store's accounts and the session's user. It
 * shows first-run setup when there are no users, sign-in when users exist but nobody is signed in,
 * and main navigation once someone is. The fixture replaces the new-market sheet factory with one
 * that makes a plain named dialog and counts it. TearDown restores the default factory so later
 * tests get the real one. The other tests check that the settings record is loaded when the view
 * is shown, and that the sheet opens only for an administrator.
 */
#include "App/ShellHarness.h"
#include "Views/Login/LoginView.h"
#include "Views/Navigation/FirstRunSetupView.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"
#include "support/ScreenTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

struct RootViewFixture : ::testing::Test {
    void SetUp() override
    {
        // The lambda captures this, so the factory must not outlive the fixture; TearDown clears
        // it by passing an empty function.
        RootView::setNewMarketSheetFactory([this](AppEnvironment&, QWidget* parent) {
            auto* sheet = new QDialog(parent);
            sheet->setObjectName(QStringLiteral("newMarketSheet"));
            lastSheet = sheet;
            ++sheetsMade;
            return sheet;
        });
    }
    void TearDown() override { RootView::setNewMarketSheetFactory({}); }

    ShellHarness h;
    // QPointer turns null if the dialog is deleted, so the tests can check it after the sheet
    // closes without touching freed memory.
    QPointer<QDialog> lastSheet;
    int sheetsMade = 0;
};

TEST_F(RootViewFixture, ContentFollowsTheAccountsAndTheSignedInUser)
{
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    EXPECT_EQ(root.screen(), RootScreen::firstRun);
    EXPECT_NE(qobject_cast<FirstRunSetupView*>(root.content()), nullptr);

    // A store whose only account is inactive still has users: sign-in, not first-run setup.
    User* off = h.addAccount(QStringLiteral("Off"), QStringLiteral("off"), UserRole::cashier);
    h.environment->authService().setActive(*off, false, nullptr);
    // settle lets the queued store change reach the view before the screen is read.
    ScreenTest::settle(h.context());
    EXPECT_EQ(root.screen(), RootScreen::signIn);
    EXPECT_NE(qobject_cast<LoginView*>(root.content()), nullptr);

    User* admin = h.addAccount(QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    h.session.setCurrentUser(admin);
    EXPECT_EQ(root.screen(), RootScreen::mainNavigation);
    EXPECT_NE(qobject_cast<MainNavigationView*>(root.content()), nullptr);

    h.session.setCurrentUser(nullptr);
    EXPECT_EQ(root.screen(), RootScreen::signIn);
    // The new sign-in screen is ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), root.content()->findChild<QLineEdit*>(QStringLiteral("usernameField")));
}

TEST_F(RootViewFixture, ComingOnScreenLoadsTheSettingsRecordIntoTheSession)
{
    RootView root(*h.environment, h.session, h.bus);
    EXPECT_EQ(h.session.settings(), nullptr);
    // Nothing is loaded at construction; showing the view loads the settings record into the
    // session, and the store then holds exactly one.
    showActive(root);
    ASSERT_NE(h.session.settings(), nullptr);
    EXPECT_EQ(h.context().count<AppSettings>(), 1);
}

TEST_F(RootViewFixture, NewStoreSheetOpensForAnAdministratorOverAnyScreenAndClearsTheFlagWhenClosed)
{
    User* admin = h.addAccount(QStringLiteral("Ama"), QStringLiteral("ama"), UserRole::admin);
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    h.session.setCurrentUser(admin);
    ASSERT_EQ(root.screen(), RootScreen::mainNavigation);

    h.bus.setShowNewMarketSheet(true);
    ASSERT_NE(lastSheet, nullptr);
    EXPECT_TRUE(lastSheet->isVisible());
    // Asking again while it is open makes no second sheet.
    h.bus.setShowNewMarketSheet(false);
    h.bus.setShowNewMarketSheet(true);
    EXPECT_EQ(sheetsMade, 1);

    // Cancelling (Escape) closes it and clears the flag.
    QTest::keyClick(lastSheet, Qt::Key_Escape);
    EXPECT_FALSE(h.bus.showNewMarketSheet());
}

TEST_F(RootViewFixture, NewStoreSheetIsRefusedUnlessAnAdministratorIsSignedIn)
{
    User* cashier = h.addAccount(QStringLiteral("Kofi"), QStringLiteral("kofi"), UserRole::cashier);
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    // Runs once with nobody signed in and once with a cashier; in both cases the factory is never
    // called and the bus flag is put back to false.
    for (User* who : {static_cast<User*>(nullptr), cashier}) {
        h.session.setCurrentUser(who);
        h.bus.setShowNewMarketSheet(true);
        EXPECT_EQ(sheetsMade, 0);
        EXPECT_FALSE(h.bus.showNewMarketSheet());
    }
}
