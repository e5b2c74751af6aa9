/*
 * Tests the backup settings section and the stores section against a BackupActionsHarness, whose
 * fake platform records alerts, hands back the folders a picker would return and counts
 * relaunches. Each control is clicked or stepped, and the harness's settings or market registry is
 * checked right away to show that the change is stored without leaving pending changes in the
 * context. sectionChild looks up a named child and reports a missing one as a non-fatal failure.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupActionsHarness.h"
#include "ViewModels/StoresSettingsModel.h"
#include "Views/Stores/BackupSettingsSection.h"
#include "Views/Stores/StoresSettingsSection.h"
#include "support/LayoutCheck.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// EXPECT_NE is used because gtest's ASSERT macros can only sit in functions returning void, and
// this one must return the child it finds.
template <typename T>
T* sectionChild(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace

TEST(BackupSettingsSection, ControlsSaveAtOnceAndFollowTheRecord)
{
    // The UTC zone and the fixed clock keep every time-dependent text the same from run to run.
    TimeZoneGuard zone("UTC");
    FixedClock clock(kBackupNow);
    BackupActionsHarness h;
    BackupSettingsSection section(*h.environment, *h.settings());
    section.show();
    // Shown as written: the "&" is not taken for a mnemonic.
    EXPECT_EQ(LayoutCheck::shownText(section.title()), QStringLiteral("Backup & Restore"));
    EXPECT_EQ(sectionChild<QLabel>(section, "backupFolderPathLabel")->text(), h.store.backupFolder());
    EXPECT_FALSE(sectionChild<QPushButton>(section, "useDefaultBackupFolderButton")->isEnabled());
    EXPECT_FALSE(sectionChild<QWidget>(section, "backupFolderWarning")->isVisible());
    // Before any backup has been made, the last-backup label reads "Never".
    EXPECT_EQ(sectionChild<QLabel>(section, "lastBackupLabel")->text(), QStringLiteral("Never"));
    EXPECT_TRUE(sectionChild<QLabel>(section, "keepBackupsExplanation")->text().contains(QStringLiteral("<b>Keep Only the Newest Backups</b>")));
    EXPECT_TRUE(sectionChild<QLabel>(section, "backupExplanation")->text().contains(QStringLiteral("not encrypted")));

    auto* reminder = sectionChild<QSpinBox>(section, "backupReminderDaysStepper");
    // The reminder starts at 3 days. Stepping down 2 gives the singular "1 day", and one step more
    // gives 0, which is shown as "Off" and stored as 0.
    EXPECT_EQ(reminder->text(), QStringLiteral("3 days"));
    reminder->stepBy(-2);
    EXPECT_EQ(reminder->text(), QStringLiteral("1 day"));
    reminder->stepBy(-1);
    EXPECT_EQ(reminder->text(), QStringLiteral("Off"));
    EXPECT_EQ(h.settings()->backupReminderDays(), 0);
    EXPECT_FALSE(h.store.context().hasChanges());

    // The keep row only while keeping the newest is on.
    auto* keepRow = sectionChild<QWidget>(section, "backupsToKeepRow");
    // The keep row stays disabled until the keep-only-newest toggle is turned on.
    EXPECT_FALSE(keepRow->isEnabled());
    auto* keepOnly = sectionChild<QCheckBox>(section, "keepOnlyNewestBackupsToggle");
    QTest::mouseClick(keepOnly, Qt::LeftButton, {}, QPoint(8, keepOnly->height() / 2));
    EXPECT_TRUE(h.settings()->keepOnlyNewestBackups());
    EXPECT_TRUE(keepRow->isEnabled());
    // With no backups on disk, Clean Up Now raises the "Nothing to clean up" alert.
    QTest::mouseClick(sectionChild<QPushButton>(section, "cleanUpNowButton"), Qt::LeftButton);
    EXPECT_EQ(h.platform.alertTitles(), QStringList{QStringLiteral("Nothing to clean up")});

    // Choosing an unplugged folder: the default is used and the warning says so.
    const QString usb = h.store.dir.filePath(QStringLiteral("USB"));
    QDir().mkpath(usb);
    // The fake picker returns the new USB folder, so the folder button stores that path and the
    // default button becomes enabled.
    h.platform.folders = {usb};
    QTest::mouseClick(sectionChild<QPushButton>(section, "chooseBackupFolderButton"), Qt::LeftButton);
    EXPECT_EQ(sectionChild<QLabel>(section, "backupFolderPathLabel")->text(), usb);
    EXPECT_TRUE(sectionChild<QPushButton>(section, "useDefaultBackupFolderButton")->isEnabled());
    // The folder is deleted before backing up. The backup then completes in the default folder,
    // the warning shows and the path label goes back to the default.
    QDir(usb).removeRecursively();
    QTest::mouseClick(sectionChild<QPushButton>(section, "settingsBackUpNowButton"), Qt::LeftButton);
    EXPECT_EQ(h.platform.alertTitles().last(), QStringLiteral("Backup complete"));
    EXPECT_TRUE(sectionChild<QWidget>(section, "backupFolderWarning")->isVisible());
    EXPECT_EQ(sectionChild<QLabel>(section, "backupFolderPathLabel")->text(), h.store.backupFolder());
    EXPECT_NE(sectionChild<QLabel>(section, "lastBackupLabel")->text(), QStringLiteral("Never"));
    // Going back to the default folder hides the warning.
    QTest::mouseClick(sectionChild<QPushButton>(section, "useDefaultBackupFolderButton"), Qt::LeftButton);
    EXPECT_FALSE(sectionChild<QWidget>(section, "backupFolderWarning")->isVisible());
}

TEST(StoresSettingsSection, RowsMarkTheOpenStoreAndOfferTheOthers)
{
    BackupActionsHarness h;
    MarketRegistry& registry = *h.store.registry;
    // The name holds markup, and its label reads back exactly the same string.
    const MarketInfo osu = registry.createMarket(QStringLiteral("Osu <b>Branch</b>"));
    StoresSettingsSection section(*h.environment);
    section.show();
    EXPECT_EQ(section.title(), QStringLiteral("Stores"));
    const auto names = section.findChildren<QLabel*>(QStringLiteral("storeName"));
    // There are two rows: the harness's own store and Osu. Only the open one carries the "open
    // now" label, and only the other one has a switch button.
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1]->text(), QStringLiteral("Osu <b>Branch</b>"));
    EXPECT_EQ(section.findChildren<QLabel*>(QStringLiteral("openNowLabel")).size(), 1);
    const auto switches = section.findChildren<QPushButton*>(QStringLiteral("switchStoreButton"));
    ASSERT_EQ(switches.size(), 1);
    EXPECT_EQ(sectionChild<QLabel>(section, "storesCaption")->text(), StoresSettingsModel::kCaption);
    // Switching makes Osu the active market and asks the platform for exactly one relaunch.
    QTest::mouseClick(switches[0], Qt::LeftButton);
    EXPECT_EQ(registry.activeMarketID(), osu.id);
    EXPECT_EQ(h.platform.relaunches, 1);

    // New Store does not open a dialog itself; it sets the bus's request to show the new-market
    // sheet.
    QTest::mouseClick(sectionChild<QPushButton>(section, "settingsNewStoreButton"), Qt::LeftButton);
    EXPECT_TRUE(h.bus.showNewMarketSheet());
}
