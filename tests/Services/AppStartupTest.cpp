/*
 * Tests for AppStartup, which opens the active market's store from a MarketRegistry and may run a
 * maintenance callback on it. It then builds the AppEnvironment and, when the root window appears,
 * fills a SessionStore with the settings and any open till shift. openActiveStore returns the
 * market, the store path, the container and any maintenance problem. buildEnvironment and
 * rootAppeared then run on that container's main context. The tests cover first launch, reopening
 * with data, other markets, stores that cannot be opened or are already open, bad registry
 * entries, and failures in maintenance or in reading till shifts.
 */
#include "Services/AppStartup.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreTestSupport.h"
#include "Services/AppEnvironment.h"
#include "Services/MarketRegistry.h"
#include "Services/SessionStore.h"
#include "Utilities/SettingsFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each test gets its own temporary folder, so the registry's defaults file and store folder start
// out empty.
class AppStartupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // The registry keeps its settings in a file and its stores in a folder, both inside the
    // temporary folder.
    MarketRegistry registry{dir.filePath(QStringLiteral("defaults.ini")), dir.filePath(QStringLiteral("Dravik"))};
};

TEST_F(AppStartupTest, FirstLaunchOpensTheDefaultStoreAndTheWindowCreatesSettings)
{
    int maintenanceRuns = 0;
    auto opened = AppStartup::openActiveStore(registry, [&](ModelContext&) { ++maintenanceRuns; });
    EXPECT_EQ(opened.market.name, QStringLiteral("Default Market"));
    // On first launch the registry makes a default market, whose store file is created in the
    // store folder.
    EXPECT_EQ(opened.path, QDir(dir.filePath(QStringLiteral("Dravik"))).filePath(QStringLiteral("default.store")));
    EXPECT_TRUE(QFileInfo::exists(opened.path));
    // No settings record yet: the maintenance leaves the new store alone.
    EXPECT_EQ(maintenanceRuns, 0);

    ModelContext& context = opened.container->mainContext();
    auto env = AppStartup::buildEnvironment(context);
    SessionStore session;
    // Settings are loaded or created only here, when the root window appears, not while the store
    // opens.
    AppStartup::rootAppeared(*env, session);
    ASSERT_NE(session.settings(), nullptr);
    EXPECT_EQ(context.count<AppSettings>(), 1);
    // No till shift is open and nobody is signed in yet.
    EXPECT_EQ(session.currentTillShift(), nullptr);
    EXPECT_EQ(session.currentUser(), nullptr);
}

TEST_F(AppStartupTest, MaintenanceRunsWhenTheStoreHasSettingsAndAnOpenShiftIsInTheSession)
{
    {
        // The enclosing block lets this first container go before the store is opened again below.
        auto opened = AppStartup::openActiveStore(registry);
        ModelContext& c = opened.container->mainContext();
        c.create<AppSettings>();
        User* u = c.create<User>(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("y"), UserRole::cashier);
        TillShift* closed = c.create<TillShift>(u, 50.0);
        // Of the two shifts only the second stays open, with an opening float of 80.
        closed->setStatusRaw(QStringLiteral("closed"));
        c.create<TillShift>(u, 80.0);
        c.save();
    }
    int maintenanceRuns = 0;
    auto opened = AppStartup::openActiveStore(registry, [&](ModelContext&) { ++maintenanceRuns; });
    // With a settings record present, maintenance runs once as the store opens.
    EXPECT_EQ(maintenanceRuns, 1);
    auto env = AppStartup::buildEnvironment(opened.container->mainContext());
    SessionStore session;
    AppStartup::rootAppeared(*env, session);
    ASSERT_NE(session.currentTillShift(), nullptr);
    // The open shift is the one put in the session, told apart from the closed one by its float.
    EXPECT_EQ(session.currentTillShift()->openingFloat(), 80.0);
    // An open shift does not sign its user in.
    EXPECT_EQ(session.currentUser(), nullptr);
}

TEST_F(AppStartupTest, AnotherStoreOpensFromTheMarketsFolder)
{
    registry.bootstrapIfNeeded();
    const MarketInfo branch = registry.createMarket(QStringLiteral("Branch"));
    // Once another market is active, its store file is looked for in the registry's markets
    // folder.
    registry.setActive(branch);
    auto opened = AppStartup::openActiveStore(registry);
    EXPECT_EQ(opened.market, branch);
    EXPECT_EQ(opened.path, QDir(registry.marketsDirectory()).filePath(branch.storeFileName));
}

TEST_F(AppStartupTest, AStoreThatCannotBeOpenedStopsWithTheFatalMessage)
{
    // A folder where the database file should be.
    QDir().mkpath(QDir(dir.filePath(QStringLiteral("Dravik"))).filePath(QStringLiteral("default.store")));
    try {
        // A folder at the store's path cannot be opened as a database, so opening throws
        // StartupError.
        AppStartup::openActiveStore(registry);
        FAIL() << "opened";
    } catch (const StartupError& e) {
        // What could not be done, for which store, and why.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Merovant couldn’t open the store “Default Market”: "))) << e.message().toStdString();
        // The message must go on past the prefix with a reason longer than two characters.
        EXPECT_GT(e.message().size(), QStringLiteral("Merovant couldn’t open the store “Default Market”: ").size() + 2);
    }
    // What the registry wrote on this first launch stays.
    ASSERT_EQ(registry.allMarkets().size(), 1u);
    // The market the registry wrote before the failure stays registered and active.
    EXPECT_EQ(registry.activeMarket()->name, QStringLiteral("Default Market"));
}

TEST_F(AppStartupTest, AStoreOpenInAnotherCopyIsRefusedWithItsName)
{
    // This container stays open for the whole test, holding the store.
    auto first = AppStartup::openActiveStore(registry);
    const QByteArray before = fileBytes(first.path);
    int maintenanceRuns = 0;
    try {
        // A second open of the same store is refused before maintenance runs and before anything
        // is written.
        AppStartup::openActiveStore(registry, [&](ModelContext&) { ++maintenanceRuns; });
        FAIL() << "a second copy opened the store";
    } catch (const StartupError& e) {
        EXPECT_EQ(e.message(), AppStartup::inUseMessage(QStringLiteral("Default Market")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("\u201CDefault Market\u201D is already open"))) << e.message().toStdString();
    }
    EXPECT_EQ(maintenanceRuns, 0);
    // Comparing the file's bytes shows the refused open changed nothing.
    EXPECT_EQ(fileBytes(first.path), before);
}

TEST_F(AppStartupTest, ARegistryEntryWithABadFileNameIsNotOpened)
{
    // A stored market list whose file name climbs out of the markets folder, made active below,
    // must be refused instead of opened.
    registry.settings().setValue(MarketRegistry::kMarketsKey,
                       QByteArray("[{\"id\":\"11111111-2222-3333-4444-555555555555\",\"name\":\"X\",\"storeFileName\":\"..\\/..\\/x\","
                                  "\"createdAt\":1}]"));
    registry.settings().setValue(MarketRegistry::kActiveMarketKey, QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_THROW(AppStartup::openActiveStore(registry), StartupError);
}

TEST_F(AppStartupTest, FailingMaintenanceIsLoggedAndNotedAndStartUpGoesOn)
{
    {
        auto opened = AppStartup::openActiveStore(registry);
        opened.container->mainContext().create<AppSettings>();
        opened.container->mainContext().save();
    }
    // A maintenance callback that throws StoreError does not stop the open; its message is kept in
    // the result.
    auto opened = AppStartup::openActiveStore(registry, [](ModelContext&) { throw StoreError(QStringLiteral("disk I/O error")); });
    ASSERT_NE(opened.container, nullptr);
    // The problem text wraps the error's own message.
    EXPECT_EQ(opened.maintenanceProblem, AppStartup::maintenanceProblemMessage(QStringLiteral("disk I/O error")));
    EXPECT_EQ(opened.maintenanceProblem,
              QStringLiteral("Merovant couldn’t finish bringing this store’s records up to date: disk I/O error\n\nYou can go on "
                             "working. The update runs again the next time the store opens."));
}

TEST_F(AppStartupTest, AnUnreadableTillShiftTableIsReportedNotTakenForAClosedTill)
{
    auto opened = AppStartup::openActiveStore(registry);
    ModelContext& c = opened.container->mainContext();
    c.create<AppSettings>();
    c.save();
    auto env = AppStartup::buildEnvironment(c);
    // The table is renamed behind the context's back after the settings exist.
    execSql(opened.path, QStringLiteral("ALTER TABLE TillShift RENAME TO Elsewhere"));
    // A failed read throws instead of returning no open shift.
    EXPECT_THROW(AppStartup::currentOpenShift(c), StoreError);
    SessionStore session;
    // rootAppeared turns that failure into a returned problem text, still setting the settings but
    // leaving the shift empty.
    const auto problem = AppStartup::rootAppeared(*env, session);
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->isEmpty());
    EXPECT_NE(session.settings(), nullptr);
    EXPECT_EQ(session.currentTillShift(), nullptr);
}
