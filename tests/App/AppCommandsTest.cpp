/*
 * Tests for the menu commands built over a main window's menu bar. They check that the commands
 * carry the right titles, order and shortcuts, and that each one is enabled only as the session's
 * user role, the action bus's workspace flag and callbacks, and the store registry allow. Every
 * test reads actions by object name from the window and drives the harness's session, bus and
 * registry. Some tests call `refresh` after changing the registry. Session and bus changes show up
 * in the actions with no further call.
 */
#include "App/AppCommands.h"
#include "App/ShellHarness.h"

#include <QAction>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <iterator>

struct CommandsFixture : ::testing::Test {
    // `findChild` gives null when no action has the name. Tests that call a method straight on the
    // result depend on the name existing.
    QAction* action(const char* name) { return window.findChild<QAction*>(QString::fromLatin1(name)); }

    ShellHarness h;
    QMainWindow window;
    // Members are built in declaration order, so the harness and the window exist before
    // `commands` takes references to the menu bar, environment, session and bus.
    AppCommands commands{*window.menuBar(), *h.environment, h.session, h.bus};
};

namespace {

// One row per Sale menu command: the object name to find the action by, the menu title, the
// shortcut, and the bus setter that installs its callback.
struct SaleCommand {
    const char* objectName;
    const char* title;
    QKeySequence key;
    // Member-function pointer called as `(h.bus.*install)(callback)`, so one loop can install a
    // callback for every command.
    void (POSActionBus::*install)(POSActionBus::Callback);
};

// Row order is the order the Sale menu must show; the first test compares it index by index.
const SaleCommand kSaleCommands[]{
    {"newSaleAction", "New Sale", QKeySequence(Qt::CTRL | Qt::Key_N), &POSActionBus::setNewSale},
    {"findProductAction", "Find Product", QKeySequence(Qt::CTRL | Qt::Key_F), &POSActionBus::setFindProduct},
    {"saleDiscountAction", "Sale Discount\u2026", QKeySequence(Qt::CTRL | Qt::Key_D), &POSActionBus::setSaleDiscount},
    {"completeSaleAction", "Complete Sale", QKeySequence(Qt::CTRL | Qt::Key_Return), &POSActionBus::setCompleteSale},
    {"holdSaleAction", "Hold Sale", QKeySequence(Qt::CTRL | Qt::Key_H), &POSActionBus::setHoldSale},
    {"recallSaleAction", "Recall Held Sale", QKeySequence(Qt::CTRL | Qt::Key_R), &POSActionBus::setRecallSale},
    {"printLastReceiptAction", "Print Last Receipt", QKeySequence(Qt::CTRL | Qt::Key_P), &POSActionBus::setPrintReceipt},
};
// Seven rows, cast to int to match the `QStringList` size and the loop indices.
constexpr int kSaleCommandCount = int(std::size(kSaleCommands));

} // namespace

TEST_F(CommandsFixture, MenusHoldTheCommandsInOrderWithTheirShortcuts)
{
    QStringList fileTitles;
    for (QAction* a : commands.fileMenu()->actions())
        if (!a->isSeparator())
            fileTitles << a->text();
    // Only the first four non-separator File items are compared, so items after them may change
    // freely.
    EXPECT_EQ(fileTitles.mid(0, 4), (QStringList{QStringLiteral("New Store\u2026"), QStringLiteral("Switch Store"),
                                                  QStringLiteral("Back Up Now"), QStringLiteral("Restore from Backup\u2026")}));

    QStringList saleTitles;
    for (QAction* a : commands.saleMenu()->actions())
        if (!a->isSeparator())
            saleTitles << a->text();
    // An ASSERT, so the indexed loop below never reads past the end of `saleTitles`.
    ASSERT_EQ(saleTitles.size(), kSaleCommandCount);
    for (int i = 0; i < kSaleCommandCount; ++i) {
        EXPECT_EQ(saleTitles[i], QString::fromUtf8(kSaleCommands[i].title));
        QAction* a = action(kSaleCommands[i].objectName);
        ASSERT_NE(a, nullptr) << kSaleCommands[i].objectName;
        EXPECT_EQ(a->shortcut(), kSaleCommands[i].key) << kSaleCommands[i].title;
    }
}

TEST_F(CommandsFixture, NothingIsEnabledBeforeAnyoneServesIt)
{
    // Nobody signed in, no workspace on screen, no store features installed.
    for (const char* name : {"newStoreAction", "backUpNowAction", "restoreFromBackupAction"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    for (const auto& c : kSaleCommands)
        EXPECT_FALSE(action(c.objectName)->isEnabled()) << c.objectName;
    // One registered store: no Switch Store submenu.
    h.registry->bootstrapIfNeeded();
    commands.refresh();
    EXPECT_FALSE(commands.switchStoreMenu()->menuAction()->isVisible());
}

TEST_F(CommandsFixture, SaleCommandsFollowTheWorkspaceAndRunItsCallbacks)
{
    // One counter per command. Each lambda captures its own index by value, so triggering action 3
    // raises only `runs[3]`, from 0 to 1.
    int runs[kSaleCommandCount] = {};
    for (int i = 0; i < kSaleCommandCount; ++i)
        (h.bus.*kSaleCommands[i].install)([&runs, i] { ++runs[i]; });
    for (const auto& c : kSaleCommands)
        EXPECT_FALSE(action(c.objectName)->isEnabled()) << "workspace not shown: " << c.objectName;

    // With callbacks installed but the workspace flag false, every command stayed disabled.
    // Setting the flag is what enables them.
    h.bus.setIsPOSWorkspaceActive(true);
    for (int i = 0; i < kSaleCommandCount; ++i) {
        QAction* a = action(kSaleCommands[i].objectName);
        EXPECT_TRUE(a->isEnabled()) << kSaleCommands[i].objectName;
        a->trigger();
        EXPECT_EQ(runs[i], 1) << kSaleCommands[i].objectName;
    }

    // Leaving the workspace disables them although the callbacks stay.
    h.bus.setIsPOSWorkspaceActive(false);
    for (const auto& c : kSaleCommands)
        EXPECT_FALSE(action(c.objectName)->isEnabled()) << c.objectName;
}

TEST_F(CommandsFixture, BackUpNowNeedsAnAdministratorAndAnInstalledBackup)
{
    int backups = 0;
    h.bus.setBackUpNow([&] { ++backups; });
    EXPECT_FALSE(action("backUpNowAction")->isEnabled());

    // A cashier is not enough even with the backup callback installed. Only the admin enables the
    // action, and signing out disables it again.
    User* cashier = h.addAccount(QStringLiteral("C"), QStringLiteral("c"), UserRole::cashier);
    h.session.setCurrentUser(cashier);
    EXPECT_FALSE(action("backUpNowAction")->isEnabled());

    User* admin = h.addAccount(QStringLiteral("A"), QStringLiteral("a"), UserRole::admin);
    h.session.setCurrentUser(admin);
    ASSERT_TRUE(action("backUpNowAction")->isEnabled());
    action("backUpNowAction")->trigger();
    EXPECT_EQ(backups, 1);

    h.session.setCurrentUser(nullptr);
    EXPECT_FALSE(action("backUpNowAction")->isEnabled());
}

TEST_F(CommandsFixture, SwitchStoreListsTheStoresAndRelaunchesIntoAnotherOne)
{
    const MarketInfo first = h.registry->bootstrapIfNeeded();
    const MarketInfo second = h.registry->createMarket(QStringLiteral("Second Shop"));
    User* admin = h.addAccount(QStringLiteral("A"), QStringLiteral("a"), UserRole::admin);
    h.session.setCurrentUser(admin);
    commands.refresh();

    QAction* submenu = commands.switchStoreMenu()->menuAction();
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_TRUE(submenu->isEnabled());
    const auto items = commands.switchStoreMenu()->actions();
    // Both stores are listed in registry order; only the active one, made by `bootstrapIfNeeded`
    // as "Default Market", is checked.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Default Market"));
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(items[1]->text(), QStringLiteral("Second Shop"));
    EXPECT_FALSE(items[1]->isChecked());

    // The active store: nothing happens.
    commands.switchTo(first);
    EXPECT_EQ(h.platform.relaunches, 0);

    commands.switchTo(second);
    EXPECT_EQ(h.platform.relaunches, 1);
    EXPECT_EQ(h.registry->activeMarketID(), second.id);

    // A cashier cannot switch stores.
    User* cashier = h.addAccount(QStringLiteral("C"), QStringLiteral("c"), UserRole::cashier);
    h.session.setCurrentUser(cashier);
    EXPECT_FALSE(submenu->isEnabled());
    commands.switchTo(first);
    EXPECT_EQ(h.platform.relaunches, 1);
}

TEST_F(CommandsFixture, StoreNamesAreShownAsTypedInSwitchStore)
{
    h.registry->bootstrapIfNeeded();
    h.registry->createMarket(QStringLiteral("Joe & Sons"));
    h.session.setCurrentUser(h.addAccount(QStringLiteral("A"), QStringLiteral("a"), UserRole::admin));
    commands.refresh();
    const auto items = commands.switchStoreMenu()->actions();
    ASSERT_EQ(items.size(), 2);
    // "&" is not taken as a mnemonic marker: the menu shows the name itself.
    EXPECT_EQ(items[1]->iconText(), QStringLiteral("Joe & Sons"));
}

TEST_F(CommandsFixture, AccountingExportOpensTheSheetForAnAdministratorOnly)
{
    EXPECT_FALSE(action("accountingExportAction")->isEnabled());
    User* cashier = h.addAccount(QStringLiteral("C"), QStringLiteral("c"), UserRole::cashier);
    h.session.setCurrentUser(cashier);
    EXPECT_FALSE(action("accountingExportAction")->isEnabled());

    User* admin = h.addAccount(QStringLiteral("A"), QStringLiteral("a"), UserRole::admin);
    h.session.setCurrentUser(admin);
    ASSERT_TRUE(action("accountingExportAction")->isEnabled());
    action("accountingExportAction")->trigger();
    // The sheet is found as a child of the window, so it must be created with the window as an
    // ancestor. `reject` closes it before the fixture is destroyed.
    auto* sheet = window.findChild<QDialog*>(QStringLiteral("accountingExportSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
}
