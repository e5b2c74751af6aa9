/*
 * Tests the main navigation's backup reminder banner against a harness store at a fixed clock in
 * the UTC zone. The banner is checked hidden for one signed-in account and shown for another. Its
 * settings button, back-up-now button and dismiss button are then clicked in turn, and each step
 * reads back the selected section, the alerts, the backup files and whether the banner shows.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupActionsHarness.h"
#include "ViewModels/BackupRemindersModel.h"
#include "Views/Navigation/MainNavigationView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(BackupReminderBanner, ShowsAboveTheSectionForAnAdministratorAndItsButtonsWork)
{
    // The zone and clock guards are declared before the harness, so they are in place while it is
    // built and, as locals are destroyed in reverse order, they outlive it.
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    BackupActionsHarness h;
    h.session.setSettings(h.settings());
    h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("yaa"))));
    {
        MainNavigationView cashierNav(*h.environment, h.session, h.bus);
        EXPECT_TRUE(cashierNav.reminderArea()->isHidden());
    }

    h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("kwame"))));
    MainNavigationView nav(*h.environment, h.session, h.bus);
    nav.resize(1100, 720);
    nav.show();
    ASSERT_TRUE(nav.reminderArea()->isVisible());
    auto* lines = nav.findChild<QLabel*>(QStringLiteral("backupReminderLines"));
    EXPECT_EQ(nav.findChild<QLabel*>(QStringLiteral("backupReminderHeadline"))->text(), QStringLiteral("Time to back up"));
    EXPECT_EQ(lines->text(), QStringLiteral("This store has never been backed up."));
    EXPECT_EQ(nav.findChild<QToolButton*>(QStringLiteral("bannerDismissButton"))->toolTip(), QStringLiteral("Hide until next sign-in"));

    // "Backup Settings" opens the settings; the banner stays.
    QTest::mouseClick(nav.findChild<QPushButton*>(QStringLiteral("bannerBackupSettingsButton")), Qt::LeftButton);
    EXPECT_EQ(nav.selection(), AppSection::settings);
    EXPECT_TRUE(nav.reminderArea()->isVisible());

    // "Back Up Now": the backup with its alert, and the banner goes with the overdue line.
    QTest::mouseClick(nav.findChild<QPushButton*>(QStringLiteral("bannerBackUpNowButton")), Qt::LeftButton);
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Backup complete")});
    EXPECT_EQ(h.store.backupFiles().size(), 1);
    EXPECT_FALSE(nav.reminderArea()->isVisible());

    // Closed by hand, it stays closed until the next sign-in.
    h.settings()->setBackupFolderPath(h.store.dir.filePath(QStringLiteral("Unplugged")));
    h.store.context().save();
    // The changed folder path is saved and then refreshed by hand, which brings the banner back;
    // the next assertion needs that before the dismiss button can be clicked.
    nav.backupReminders().refresh();
    ASSERT_TRUE(nav.reminderArea()->isVisible());
    QTest::mouseClick(nav.findChild<QToolButton*>(QStringLiteral("bannerDismissButton")), Qt::LeftButton);
    EXPECT_FALSE(nav.reminderArea()->isVisible());
}
