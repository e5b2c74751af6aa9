/*
 * Checks that a RootView puts the backup and restore commands on the action bus and takes them off
 * again. A backup made in a separate harness is the file that gets restored. The menu backup runs
 * only for an administrator, and destroying the view clears both callbacks. On first run, with no
 * accounts and nobody signed in, the restore button takes the chosen file, asks for confirmation,
 * relaunches and leaves one active market.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupActions.h"
#include "Services/BackupActionsHarness.h"
#include "Views/Navigation/RootView.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(RootViewBackups, TheMenuBackupNeedsAnAdministratorAndFirstRunRestoresOverTheEmptyStore)
{
    // Both guards live until the end of the test, so the zone and the fixed clock cover the backup
    // made here and the restore below.
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    BackupActionsHarness elsewhere;
    // The backup is made in a separate store so the first-run restore below has a real file to
    // read; the result of backUpAndWait is dereferenced directly.
    const QString backup = *backUpAndWait(*elsewhere.environment, false, false);

    {
        BackupActionsHarness h;
        auto root = std::make_unique<RootView>(*h.environment, h.session, h.bus);
        ASSERT_TRUE(h.bus.backUpNow());
        ASSERT_TRUE(h.bus.restoreFromBackup());
        h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("yaa"))));
        // This user's backup is turned down with no alert and no file written.
        POSActionBus::run(h.bus.backUpNow());
        EXPECT_TRUE(h.platform.alerts.empty());
        EXPECT_TRUE(h.store.backupFiles().isEmpty());

        h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("kwame"))));
        POSActionBus::run(h.bus.backUpNow());
        ASSERT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
        EXPECT_EQ(h.store.backupFiles().size(), 1);
        // The menu's callbacks go with the window that served them.
        root.reset();
        EXPECT_FALSE(h.bus.backUpNow());
        EXPECT_FALSE(h.bus.restoreFromBackup());
    }

    // First run: nobody is signed in, and the store has no account yet.
    BackupActionsHarness fresh(false);
    RootView root(*fresh.environment, fresh.session, fresh.bus);
    ASSERT_EQ(root.screen(), RootScreen::firstRun);
    // The platform fake offers this file to the file picker and queues 0 as the answer to the
    // confirmation question.
    fresh.platform.files = {backup};
    fresh.platform.answers = {0};
    auto* restore = root.findChild<QPushButton*>(QStringLiteral("restoreBackupButton"));
    ASSERT_NE(restore, nullptr);
    QTest::mouseClick(restore, Qt::LeftButton);
    ASSERT_EQ(fresh.platform.alertTitles(), QStringList{QStringLiteral("Restore \"Ama's Café — Ɔdɔ ₵\"?")});
    EXPECT_EQ(fresh.platform.relaunches, 1);
    // The restore replaces the store, so the fresh store's own file is scheduled for removal once
    // the app closes.
    EXPECT_EQ(fresh.platform.removedAfterClose, QStringList{fresh.store.storeFile});
    EXPECT_EQ(fresh.store.registry->allMarkets().size(), 1u);
    EXPECT_EQ(fresh.store.registry->activeMarketID(), fresh.store.registry->allMarkets().front().id);
}
