/*
 * Tests the helpers under the backup flows with temporary folders, a fault-injecting FileIO and
 * fixed time zones. StoreBackupService turns a store name and a time into a file name, picks a
 * free copy name and chooses the default folder. BackupHousekeeping lists one store's backups
 * newest first, moves files to the Trash and judges whether a folder is usable. The reminder rule
 * turns the signed-in user, the settings and the current time into reminders.
 */
#include "Models/ModelTestStore.h"
#include "Services/BackupHousekeeping.h"
#include "Services/BackupTestStore.h"
#include "support/FaultyFileIO.h"

#include <gtest/gtest.h>

namespace {

// Lists are compared by file name alone, so they don't depend on the temporary folder's path.
QStringList housekeepingNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

TEST(BackupFileNames, StoreNamesAreCleanedAndStampedInLocalTime)
{
    TimeZoneGuard zone("UTC");
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 4, 59), Qt::UTC);
    struct Case {
        QString store;
        QString expected;
    };
    // Characters from " /:*?\"<>|", tabs, line breaks, separators and invisible format characters
    // become "_", with a run giving one "_". Leading and trailing ones are dropped, and outer
    // whitespace, including no-break space, is trimmed. For example, "/Shop/:Main: Street" loses
    // its leading "/", "/:" becomes one "_" and ":" another, giving "Shop_Main_ Street". A name
    // with nothing left becomes "Store".
    const std::vector<Case> cases{
        {QStringLiteral("Ama's Café"), QStringLiteral("Ama's Café 2026-03-05 0904.mvtbackup")},
        {QStringLiteral("/Shop/:Main: Street"), QStringLiteral("Shop_Main_ Street 2026-03-05 0904.mvtbackup")},
        {QStringLiteral("a/:b"), QStringLiteral("a_b 2026-03-05 0904.mvtbackup")},
        {QStringLiteral("  Tabs\tand spaces \u00A0"), QStringLiteral("Tabs_and spaces 2026-03-05 0904.mvtbackup")},
        {QStringLiteral("Line\nbreak\u2028and\u200Bformat"), QStringLiteral("Line_break_and_format 2026-03-05 0904.mvtbackup")},
        {QStringLiteral(" /:*?\"<>|"), QStringLiteral("Store 2026-03-05 0904.mvtbackup")},
        {QString(), QStringLiteral("Store 2026-03-05 0904.mvtbackup")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreBackupService::fileName(c.store, at).toStdString(), c.expected.toStdString()) << c.store.toStdString();

    TimeZoneGuard accra("Asia/Tokyo");
    // The stamp is local time as yyyy-MM-dd HHmm: 09:04 UTC is 18:04 in Tokyo, nine hours ahead.
    EXPECT_EQ(StoreBackupService::fileName(QStringLiteral("Shop"), at), QStringLiteral("Shop 2026-03-05 1804.mvtbackup"));
}

TEST(BackupFileNames, FreeNamesFillGapsAndDefaultFolderPrefersTheCurrentName)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("Shop 2026-03-05 0904.mvtbackup"));
    // A free path comes back unchanged. When it is taken, the lowest free copy number from 2 up is
    // used, so a removed "(2)" is filled again before a higher one.
    EXPECT_EQ(StoreBackupService::uniqueURL(plain), plain);
    BackupTestStore::writeFile(plain);
    BackupTestStore::writeFile(dir.filePath(QStringLiteral("Shop 2026-03-05 0904 (2).mvtbackup")));
    EXPECT_EQ(QFileInfo(StoreBackupService::uniqueURL(plain)).fileName(), QStringLiteral("Shop 2026-03-05 0904 (3).mvtbackup"));
    QFile::remove(dir.filePath(QStringLiteral("Shop 2026-03-05 0904 (2).mvtbackup")));
    BackupTestStore::writeFile(dir.filePath(QStringLiteral("Shop 2026-03-05 0904 (3).mvtbackup")));
    EXPECT_EQ(QFileInfo(StoreBackupService::uniqueURL(plain)).fileName(), QStringLiteral("Shop 2026-03-05 0904 (2).mvtbackup"));

    const QString base = dir.filePath(QStringLiteral("Documents"));
    // The default folder is only named, not created. An existing alternative folder is used while
    // the usual one is missing; once both exist, the usual one wins.
    EXPECT_EQ(StoreBackupService::defaultFolder(base), QDir(base).filePath(QStringLiteral("Merovant Backups")));
    EXPECT_FALSE(QFileInfo::exists(QDir(base).filePath(QStringLiteral("Merovant Backups"))));
    QDir().mkpath(QDir(base).filePath(QStringLiteral("Halvorn POS Backups")));
    EXPECT_EQ(StoreBackupService::defaultFolder(base), QDir(base).filePath(QStringLiteral("Halvorn POS Backups")));
    QDir().mkpath(QDir(base).filePath(QStringLiteral("Merovant Backups")));
    EXPECT_EQ(StoreBackupService::defaultFolder(base), QDir(base).filePath(QStringLiteral("Merovant Backups")));
}

TEST(BackupHousekeepingList, OnlyThisStoresBackupsNewestFirstWhateverTheirNames)
{
    // Two stores with one business name, and a third with another name.
    BackupTestStore shop;
    BackupTestStore twin;
    BackupTestStore other;
    const QString folder = shop.backupFolder();
    // Every store writes into the same folder, so the listing has to tell the stores apart.
    const auto backUpAt = [&folder](BackupTestStore& s, const QString& name, const QDateTime& at) {
        return StoreBackupService::createBackup(s.source(name), folder, at, FileIO::system());
    };
    TimeZoneGuard zone("UTC");
    const QDateTime day(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
    // Three backups at the same minute get the plain name, then "(2)" and "(3)".
    const QString a = backUpAt(shop, QStringLiteral("Shop"), day);
    const QString a2 = backUpAt(shop, QStringLiteral("Shop"), day);
    const QString a3 = backUpAt(shop, QStringLiteral("Shop"), day);
    const QString later = backUpAt(shop, QStringLiteral("Shop"), day.addSecs(3600));
    // Renamed since: still this store's.
    const QString renamed = backUpAt(shop, QStringLiteral("Shop Renamed"), day.addSecs(-3600));
    backUpAt(twin, QStringLiteral("Shop"), day.addSecs(7200));
    backUpAt(other, QStringLiteral("Shop 2"), day.addSecs(7200));
    // Copy (1) written out sorts like no copy number; other files never count.
    const QString explicitOne = QDir(folder).filePath(QStringLiteral("Shop 2026-03-05 0800 (1).mvtbackup"));
    QFile::copy(renamed, explicitOne);
    BackupTestStore::writeFile(QDir(folder).filePath(QStringLiteral("Shop 2026-03-05 1300.mvtbackup.partial")));
    BackupTestStore::writeFile(QDir(folder).filePath(QStringLiteral("Shop 2026-03-05 1300.MVTBACKUP")));
    BackupTestStore::writeFile(QDir(folder).filePath(QStringLiteral("Shop 2026-03-05 1400.mvtbackup")), "not a backup");

    // Backups are matched to the store, not to the name in the file name: the renamed one is
    // included and the twin's is not. The order is newest stamp first, with higher copy numbers
    // first within a minute. The .partial file, the upper-case extension and the file that isn't a
    // backup are left out.
    EXPECT_EQ(housekeepingNames(BackupHousekeeping::backups(shop.market.id, folder)),
              housekeepingNames({later, a3, a2, a, explicitOne, renamed}));
    EXPECT_EQ(BackupHousekeeping::backups(twin.market.id, folder).size(), 1);
    EXPECT_EQ(BackupHousekeeping::backups(other.market.id, folder).size(), 1);
    // A null store id or a missing folder gives an empty list.
    EXPECT_TRUE(BackupHousekeeping::backups(QUuid(), folder).isEmpty());
    EXPECT_TRUE(BackupHousekeeping::backups(shop.market.id, shop.dir.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(BackupHousekeepingTrash, CountsWhatWasMovedAndReachabilityNeedsAWritableFolder)
{
    QTemporaryDir dir;
    FaultyFileIO io;
    io.trashFolder = dir.filePath(QStringLiteral("Trash"));
    const QString a = dir.filePath(QStringLiteral("a.mvtbackup"));
    BackupTestStore::writeFile(a);
    // The missing second path is skipped, so one of the two is counted.
    EXPECT_EQ(BackupHousekeeping::moveToTrash({a, dir.filePath(QStringLiteral("gone.mvtbackup"))}, io), 1);
    EXPECT_EQ(io.trashed, QStringList{QStringLiteral("a.mvtbackup")});

    const QString locked = dir.filePath(QStringLiteral("locked"));
    BackupTestStore::writeFile(QDir(locked).filePath(QStringLiteral("b.mvtbackup")));
    io.readOnlyFolders.insert(locked);
    // Nothing can be moved out of a read-only folder, so the count is 0.
    EXPECT_EQ(BackupHousekeeping::moveToTrash({QDir(locked).filePath(QStringLiteral("b.mvtbackup"))}, io), 0);

    // A folder is reachable only if it exists, is a folder, or a link to one, and can be written.
    // A missing path, a plain file, a read-only folder and an empty path all fail.
    EXPECT_TRUE(BackupHousekeeping::isReachable(dir.path(), io));
    EXPECT_FALSE(BackupHousekeeping::isReachable(locked, io));
    EXPECT_FALSE(BackupHousekeeping::isReachable(dir.filePath(QStringLiteral("missing")), io));
    EXPECT_FALSE(BackupHousekeeping::isReachable(a + QStringLiteral("x"), io));
    BackupTestStore::writeFile(dir.filePath(QStringLiteral("file")));
    EXPECT_FALSE(BackupHousekeeping::isReachable(dir.filePath(QStringLiteral("file")), io));
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath(QStringLiteral("link"))));
    EXPECT_TRUE(BackupHousekeeping::isReachable(dir.filePath(QStringLiteral("link")), io));
    EXPECT_FALSE(BackupHousekeeping::isReachable(QString(), io));
}

TEST(BackupReminders, SentencesAndTheRuleForAdministrators)
{
    // A missing last backup reads "never backed up"; otherwise the day count is worded with
    // singular or plural.
    EXPECT_EQ(BackupReminder::overdue(std::nullopt, 3).message(), QStringLiteral("This store has never been backed up."));
    EXPECT_EQ(BackupReminder::overdue(1, 1).message(), QStringLiteral("The last backup was 1 day ago (the reminder is set to 1)."));
    EXPECT_EQ(BackupReminder::overdue(0, 0).message(), QStringLiteral("The last backup was 0 days ago (the reminder is set to 0)."));
    EXPECT_EQ(BackupReminder::overdue(2, 1).message(), QStringLiteral("The last backup was 2 days ago (the reminder is set to 1)."));
    EXPECT_EQ(BackupReminder::folderUnavailable(QStringLiteral("/media/usb"), QStringLiteral("/home/a/Documents/Merovant Backups")).message(),
              QStringLiteral("The backup folder \"/media/usb\" can't be reached — is the USB drive plugged in? Until it is, backups are saved in "
                             "\"/home/a/Documents/Merovant Backups\"."));

    TimeZoneGuard zone("Africa/Accra");
    QTemporaryDir dir;
    FaultyFileIO io;
    AppSettings settings;
    User admin(QStringLiteral("A"), QStringLiteral("a"), QString(), QString(), UserRole::admin);
    User cashier(QStringLiteral("C"), QStringLiteral("c"), QString(), QString(), UserRole::cashier);
    // The raw role string differs in case from the admin role, and the rule below treats this user
    // as no administrator.
    User odd(QStringLiteral("O"), QStringLiteral("o"), QString(), QString(), UserRole::cashier);
    odd.setRoleRaw(QStringLiteral("Admin"));
    const QString fallback = dir.filePath(QStringLiteral("Merovant Backups"));
    const QDateTime now(QDate(2026, 3, 5), QTime(0, 5), Qt::UTC);
    const auto rule = [&](const User* u, const AppSettings* s) { return BackupHousekeeping::reminders(u, s, now, fallback, io); };

    // Reminders go only to an administrator with settings; no user, a cashier, the odd role or
    // missing settings give none.
    EXPECT_TRUE(rule(nullptr, &settings).empty());
    EXPECT_TRUE(rule(&cashier, &settings).empty());
    EXPECT_TRUE(rule(&odd, &settings).empty());
    EXPECT_TRUE(rule(&admin, nullptr).empty());
    // Fresh settings have no backup recorded, so an administrator is reminded straight away, with
    // a limit of 3 days.
    EXPECT_EQ(rule(&admin, &settings), std::vector<BackupReminder>{BackupReminder::overdue(std::nullopt, 3)});

    struct Case {
        int limit;
        QDateTime last;
        std::vector<BackupReminder> expected;
    };
    // A reminder comes when the calendar days since the last backup reach the limit. A backup
    // stamped in the future or a limit of 0 gives none.
    const std::vector<Case> cases{
        {3, now.addDays(-2), {}},
        {3, now.addDays(-3), {BackupReminder::overdue(3, 3)}},
        // Late yesterday is one calendar day ago just after midnight.
        {1, QDateTime(QDate(2026, 3, 4), QTime(23, 59), Qt::UTC), {BackupReminder::overdue(1, 1)}},
        {1, now.addDays(1), {}},
        {0, now.addDays(-100), {}},
    };
    for (const Case& c : cases) {
        settings.setBackupReminderDays(c.limit);
        settings.setLastBackupAt(c.last);
        EXPECT_EQ(rule(&admin, &settings), c.expected) << c.limit << " " << c.last.toString().toStdString();
    }

    // An unreachable chosen folder comes first, quoted trimmed; blank counts as none.
    settings.setBackupReminderDays(1);
    settings.setLastBackupAt(std::nullopt);
    settings.setBackupFolderPath(QStringLiteral("  /media/usb/backups \n"));
    // An unreachable chosen folder comes first, quoted trimmed and naming the fallback, followed
    // by the overdue reminder.
    EXPECT_EQ(rule(&admin, &settings), (std::vector<BackupReminder>{BackupReminder::folderUnavailable(QStringLiteral("/media/usb/backups"), fallback),
                                                                   BackupReminder::overdue(std::nullopt, 1)}));
    settings.setBackupReminderDays(0);
    // With the limit at 0, only the folder reminder is left.
    EXPECT_EQ(rule(&admin, &settings).size(), 1u);
    io.readOnlyFolders.insert(dir.path());
    settings.setBackupFolderPath(dir.path());
    // A chosen folder that exists but is read-only still counts as unreachable.
    EXPECT_EQ(rule(&admin, &settings).size(), 1u);
    settings.setBackupFolderPath(QStringLiteral("   "));
    // A blank chosen path counts as no choice, so with the limit at 0 nothing is left to remind.
    EXPECT_TRUE(rule(&admin, &settings).empty());
}
