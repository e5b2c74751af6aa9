/*
 * Exercises the backup settings model, the stores list and the new-store sheet on a
 * BackupActionsHarness, which fakes the file I/O, the platform and the session. The backup model
 * works out the folder in use from the stored path. It falls back to the store's own backup
 * folder, with a warning, when the chosen folder is missing or read-only. Its steppers clamp
 * values, save each change at once, and undo only their own change when a save fails. The stores
 * model lists the registry's markets and marks the active one. Only an administrator can switch
 * markets, which relaunches the app. A store made through the sheet is announced to the stores
 * model before the sheet's create call returns.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupActions.h"
#include "Services/BackupActionsHarness.h"
#include "ViewModels/BackupSettingsModel.h"
#include "ViewModels/NewMarketViewModel.h"
#include "ViewModels/StoresSettingsModel.h"
#include "Utilities/SettingsFile.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(BackupSettingsModel, FolderRowsFollowTheChosenFolder)
{
    BackupActionsHarness h;
    BackupSettingsModel m(*h.environment, *h.settings());
    // The store's own backup folder is what everything falls back to.
    const QString fallback = h.store.backupFolder();
    EXPECT_EQ(m.folderInUse(), fallback);
    // With nothing stored, "Use Default" has nothing to undo, so it is not offered.
    EXPECT_FALSE(m.canUseDefault());
    EXPECT_FALSE(m.folderWarning());
    EXPECT_EQ(m.lastBackupText(), QStringLiteral("Never"));

    const QString usb = h.store.dir.filePath(QStringLiteral("USB"));
    struct Case {
        QString stored;
        bool exists;
        bool writable;
        QString inUse;
        bool warns;
    };
    // The cases share one path and run in order. A blank path falls back without a warning, but
    // "Use Default" is still offered because something is stored. A padded path is trimmed, so the
    // warning names the bare USB path.
    const Case cases[] = {
        {QStringLiteral("   "), false, false, fallback, false},                // blank: "Use Default" still offered
        {QStringLiteral(" ") + usb + QStringLiteral(" "), false, false, fallback, true}, // unplugged
        {usb, true, false, usb, true},                                           // there but read-only
        {usb, true, true, usb, false},
    };
    for (const Case& c : cases) {
        if (c.exists)
            QDir().mkpath(usb);
        else
            QDir(usb).removeRecursively();
        // The read-only set is cleared each time so one case's setting cannot leak into the next.
        h.io.readOnlyFolders.clear();
        if (!c.writable)
            h.io.readOnlyFolders.insert(usb);
        h.settings()->setBackupFolderPath(c.stored);
        EXPECT_EQ(m.folderInUse(), c.inUse) << c.stored.toStdString();
        EXPECT_TRUE(m.canUseDefault());
        EXPECT_EQ(m.folderWarning().has_value(), c.warns) << c.stored.toStdString();
        if (c.warns) {
            EXPECT_EQ(*m.folderWarning(), QStringLiteral("The backup folder \"%1\" can't be reached — is the USB drive plugged in? Until it "
                                                         "is, backups are saved in \"%2\".")
                                              .arg(usb, fallback));
        }
    }
    // Use Default stores an empty path and saves it.
    m.useDefault();
    EXPECT_EQ(h.settings()->backupFolderPath(), QString());
    EXPECT_FALSE(h.store.context().hasChanges());
}

TEST(BackupSettingsModel, SteppersKeepToTheirRangesAndEveryChangeIsSaved)
{
    BackupActionsHarness h;
    BackupSettingsModel m(*h.environment, *h.settings());
    // Zero reads as "Off", and only 1 takes the singular "day".
    for (const auto& [days, label] : std::vector<std::pair<int, QString>>{{0, QStringLiteral("Off")}, {1, QStringLiteral("1 day")},
                                                                           {2, QStringLiteral("2 days")}, {60, QStringLiteral("60 days")}})
        EXPECT_EQ(BackupSettingsModel::reminderDaysLabel(days), label);

    // Reminder days are clamped to 0 through 60, and the keep count to 1 through 365.
    m.setReminderDays(61);
    EXPECT_EQ(h.settings()->backupReminderDays(), 60);
    m.setReminderDays(-1);
    EXPECT_EQ(h.settings()->backupReminderDays(), 0);
    m.setKeepCount(0);
    EXPECT_EQ(h.settings()->keepBackupCount(), 1);
    m.setKeepCount(400);
    EXPECT_EQ(h.settings()->keepBackupCount(), 365);
    m.setKeepOnlyNewest(true);
    m.setAutoBackupOnTillClose(false);
    EXPECT_FALSE(h.store.context().hasChanges());

    // A failed save is shown and undoes only its own change.
    h.store.context().failNextSaveAtStatement(1);
    m.setKeepCount(5);
    ASSERT_TRUE(m.errorMessage());
    EXPECT_EQ(m.keepCount(), 365);
    EXPECT_FALSE(h.store.context().hasChanges());
    // The same change tried again saves and clears the message.
    m.setKeepCount(5);
    EXPECT_FALSE(m.errorMessage());
    EXPECT_EQ(h.settings()->keepBackupCount(), 5);

    // Switched off, closing the till makes no backup.
    EXPECT_FALSE(tillBackupMessage(*h.environment));
    EXPECT_TRUE(h.store.backupFiles().isEmpty());
}

TEST(StoresSettingsModel, ListsTheStoresMarksTheOpenOneAndSwitchesToAnother)
{
    BackupActionsHarness h;
    MarketRegistry& registry = *h.store.registry;
    const MarketInfo second = registry.createMarket(QStringLiteral("Osu Branch"));
    const MarketInfo third = registry.createMarket(QStringLiteral("Kumasi"));
    // Rows come in the registry's order: the default market, then the two created. Only the active
    // second market is marked open.
    registry.setActive(second);
    StoresSettingsModel m(*h.environment);
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].market.name, QStringLiteral("Default Market"));
    EXPECT_FALSE(rows[0].isOpen);
    EXPECT_TRUE(rows[1].isOpen);
    EXPECT_FALSE(rows[2].isOpen);

    // With the session as the harness leaves it, switching does not relaunch.
    m.switchTo(second);
    EXPECT_EQ(h.platform.relaunches, 0);
    // Only an administrator switches.
    h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("yaa"))));
    // The cashier account cannot switch either.
    m.switchTo(third);
    EXPECT_EQ(h.platform.relaunches, 0);
    h.session.setCurrentUser(h.store.context().first<User>(FetchDescriptor<User>{}.where("username", QStringLiteral("kwame"))));
    m.switchTo(third);
    // The administrator's switch sets the active id and relaunches once.
    EXPECT_EQ(registry.activeMarketID(), third.id);
    EXPECT_EQ(h.platform.relaunches, 1);

    // An active id naming no store marks no row.
    registry.settings().setValue(MarketRegistry::kActiveMarketKey, QStringLiteral("not a uuid"));
    for (const auto& row : m.rows())
        EXPECT_FALSE(row.isOpen);

    // newStore only raises the bus's flag for the new-store sheet.
    m.newStore();
    EXPECT_TRUE(h.bus.showNewMarketSheet());
}

TEST(StoresSettingsModel, AStoreMadeFromTheNewStoreSheetIsListedAtOnce)
{
    BackupActionsHarness h;
    StoresSettingsModel m(*h.environment);
    // The spy counts rowsChanged so the test can see when the list is told about a new store.
    QSignalSpy listed(&m, &StoresSettingsModel::rowsChanged);
    NewMarketViewModel sheet(*h.environment);
    sheet.marketName = QStringLiteral("Osu Branch");
    sheet.adminName = QStringLiteral("Efua");
    sheet.adminUsername = QStringLiteral("efua");
    sheet.adminPassword = QStringLiteral("secret1");
    sheet.confirmPassword = QStringLiteral("secret2");
    // The password and its confirmation differ, so create fails and no signal is sent.
    ASSERT_FALSE(sheet.create());
    EXPECT_EQ(listed.count(), 0);
    sheet.confirmPassword = sheet.adminPassword;
    // With matching passwords the store is made: the signal fires once and the new store is listed
    // second, not open, because creating does not switch to it.
    ASSERT_TRUE(sheet.create());
    // Told at once, before the sheet offers to switch: the rows have it.
    EXPECT_EQ(listed.count(), 1);
    const auto rows = m.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].market.name, QStringLiteral("Osu Branch"));
    EXPECT_FALSE(rows[1].isOpen);
}
