#include "Models/ModelTestStore.h"
#include "Services/BackupActionsHarness.h"
#include "Services/BackupProgress.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"
#include "Views/Stores/BackupSettingsSection.h"
#include "support/HeldTaskRunner.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// A backup runs through the task runner, away from the window: held here, it is "under way"
// for as long as the test wants, and the window must go on answering meanwhile.
namespace {

struct HeldBackupScreen {
    HeldBackupScreen()
    {
        h.environment->setTaskRunner(&runner);
        h.session.setSettings(h.settings());
    }
    void clickSection(MainNavigationView& nav, AppSection section)
    {
        auto* list = nav.findChild<QListWidget*>(QStringLiteral("sectionList"));
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == AppSections::title(section)) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
                return;
            }
        ADD_FAILURE() << "no section " << AppSections::title(section).toStdString();
    }

    TimeZoneGuard zone{"UTC"};
    FixedClock clock{kBackupNow};
    BackupActionsHarness h;
    HeldTaskRunner runner;
};

} // namespace

TEST(BackupProgressView, TheBannersBackupSaysItIsUnderWayWhileTheWindowGoesOn)
{
    HeldBackupScreen s;
    MainNavigationView nav(*s.h.environment, s.h.session, s.h.bus);
    nav.resize(1280, 800);
    nav.show();
    auto* progress = nav.findChild<QLabel*>(QStringLiteral("backupProgressLabel"));
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    ASSERT_TRUE(nav.reminderArea()->isVisible());
    auto* backUp = nav.findChild<QPushButton*>(QStringLiteral("bannerBackUpNowButton"));
    EXPECT_EQ(backUp->text(), QStringLiteral("Back Up Now"));

    QTest::mouseClick(backUp, Qt::LeftButton);
    // Under way: said in the sidebar and on the button, which takes no second click.
    EXPECT_TRUE(s.runner.holdsWork());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->text(), QStringLiteral("Backing up…"));
    EXPECT_EQ(backUp->text(), QStringLiteral("Backing up…"));
    EXPECT_FALSE(backUp->isEnabled());
    EXPECT_TRUE(s.h.platform.alerts.empty());
    EXPECT_TRUE(s.h.store.backupFiles().isEmpty());
    // The window answers: another section opens, and the store takes a change.
    s.clickSection(nav, AppSection::customers);
    EXPECT_EQ(nav.selection(), AppSection::customers);
    s.h.settings()->setBusinessName(QStringLiteral("Ama's Café"));
    EXPECT_NO_THROW(s.h.store.context().save());
    EXPECT_TRUE(nav.reminderArea()->isVisible());
    EXPECT_EQ(s.runner.started, 1);

    // Its end comes back to the window: the alert, the reminder worked out again, the progress gone.
    s.runner.finish();
    EXPECT_EQ(s.h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_EQ(s.h.store.backupFiles().size(), 1);
    EXPECT_EQ(s.h.settings()->lastBackupAt(), kBackupNow);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(nav.reminderArea()->isVisible());
    EXPECT_FALSE(s.h.environment->backupProgress().isRunning());
}

TEST(BackupProgressView, TheSettingsBackupAndTheMenusSayItIsUnderWayUntilItsResultIsShown)
{
    HeldBackupScreen s;
    BackupSettingsSection section(*s.h.environment, *s.h.settings());
    section.show();
    auto* backUp = section.findChild<QPushButton*>(QStringLiteral("settingsBackUpNowButton"));
    auto* last = section.findChild<QLabel*>(QStringLiteral("lastBackupLabel"));
    EXPECT_EQ(last->text(), QStringLiteral("Never"));
    QTest::mouseClick(backUp, Qt::LeftButton);
    EXPECT_EQ(backUp->text(), QStringLiteral("Backing up…"));
    EXPECT_FALSE(backUp->isEnabled());
    EXPECT_EQ(last->text(), QStringLiteral("Never"));
    // Asked again from the menu meanwhile: nothing more starts, now or once this one has ended.
    {
        RootView root(*s.h.environment, s.h.session, s.h.bus);
        ASSERT_EQ(root.screen(), RootScreen::mainNavigation);
        EXPECT_TRUE(root.findChild<QLabel*>(QStringLiteral("backupProgressLabel"))->isVisibleTo(&root));
        POSActionBus::run(s.h.bus.backUpNow());
        EXPECT_EQ(s.runner.started, 1);
    }
    s.runner.finish();
    EXPECT_EQ(s.h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_NE(last->text(), QStringLiteral("Never"));
    EXPECT_EQ(s.runner.started, 1);
    EXPECT_FALSE(s.runner.holdsWork());
    EXPECT_EQ(s.h.store.backupFiles().size(), 1);
    EXPECT_EQ(backUp->text(), QStringLiteral("Back Up Now"));
    EXPECT_TRUE(backUp->isEnabled());
}
