/*
 * Tests backups: zip archives that hold the store database and a JSON manifest. Each test makes a
 * backup from a BackupTestStore at a fixed time, reads its manifest, and restores it into the
 * registry as a further store. Other backups are built by hand with craftBackup, so the reader's
 * checks can be tried one member or field at a time. Faults are injected through FaultyFileIO;
 * every failure must raise a BackupError of a set kind and leave no partial file, temporary file,
 * registry entry or new store file behind. backupErrorOf keeps each message in lastMessage so
 * tests can compare the wording users see.
 */
#include "Models/ModelTestStore.h"
#include "Services/AppInfo.h"
#include "Services/BackupError.h"
#include "Services/StoreFiles.h"
#include "Services/BackupTestStore.h"
#include "Utilities/FileIOError.h"
#include "Utilities/ZipArchive.h"
#include "support/FaultyFileIO.h"
#include "support/StoreVersionFiles.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/resource.h>

class StoreBackupServiceTest : public ::testing::Test {
protected:
    // Holds the clock at kBackupNow for the fixture's life, so creation times and file names can
    // be predicted.
    FixedClock clock{kBackupNow};
    BackupTestStore store;

    // Tests pass a FaultyFileIO here to make chosen file operations fail.
    QString backUp(FileIO& io = FileIO::system())
    {
        return StoreBackupService::createBackup(store.source(), store.backupFolder(), kBackupNow, io);
    }

    // Returns the kind of the BackupError that f throws and keeps its message for later checks. If
    // f throws nothing, the test already fails through ADD_FAILURE.
    BackupError::Kind backupErrorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const BackupError& e) {
            lastMessage = e.message();
            return e.kind();
        }
        ADD_FAILURE() << "no backup error";
        return BackupError::Kind::couldNotSave;
    }

    // An archive holding `database` as its store and a manifest with these members.
    QString craftBackup(const QByteArray& database, const QJsonObject& manifest, const QString& name = QStringLiteral("crafted.mvtbackup"))
    {
        const QString path = store.dir.filePath(name);
        std::vector<ZipArchive::Entry> entries;
        // A null array leaves the store member out; an empty but non-null one is still written as
        // an empty member.
        if (!database.isNull())
            entries.push_back({StoreBackupService::kStoreMember, database});
        entries.push_back({StoreBackupService::kManifestMember, QJsonDocument(manifest).toJson()});
        ZipArchive::write(entries, path, FileIO::system());
        return path;
    }

    QJsonObject manifestOf(const QString& backup)
    {
        // Reads the manifest member back from an archive this fixture made, so the member is
        // expected to be there.
        return QJsonDocument::fromJson(*ZipArchive::read(StoreBackupService::kManifestMember, backup)).object();
    }

    // The raw bytes of the live store file, used as the database member of crafted archives.
    QByteArray storeBytes()
    {
        QFile f(store.storeFile);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    QString lastMessage;
};

namespace {

// On Linux ru_maxrss is the process's peak resident size in kilobytes. It never goes down, so a
// difference between two readings bounds growth between them.
long backupMaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(StoreBackupServiceTest, RoundTripGivesBackEveryRowOfEveryRecordType)
{
    const QString backup = backUp();
    // The file name is built from the store name and the backup time.
    EXPECT_EQ(QFileInfo(backup).fileName(), StoreBackupService::fileName(QStringLiteral("Ama's Café"), kBackupNow));
    EXPECT_EQ(store.backupFiles().size(), 1);
    // The archive holds exactly these two members, the database first.
    EXPECT_EQ(ZipArchive::entryNames(backup), (QStringList{QStringLiteral("store.sqlite"), QStringLiteral("manifest.json")}));
    // Only the backup is left behind: no working file, no snapshot.
    EXPECT_EQ(store.folderEntries(store.backupFolder()), QStringList{QFileInfo(backup).fileName()});
    EXPECT_TRUE(store.temp.leftovers().isEmpty()) << store.temp.leftovers().join(QLatin1Char(' ')).toStdString();
    // The backup can be read by neither the group nor others.
    EXPECT_EQ(QFile(backup).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // The manifest's keys, sorted, and what they say.
    const QByteArray manifestText = *ZipArchive::read(StoreBackupService::kManifestMember, backup);
    const QJsonObject manifest = QJsonDocument::fromJson(manifestText).object();
    // keys() returns names sorted, so this compares the set of keys; the next two checks also
    // require that order in the file's text.
    EXPECT_EQ(manifest.keys(), (QStringList{"AppVersion", "BusinessName", "CreatedAt", "Platform", "ProductCount", "SaleCount", "SchemaVersion",
                                            "StoreID", "StoreName"}));
    EXPECT_LT(manifestText.indexOf("AppVersion"), manifestText.indexOf("BusinessName"));
    EXPECT_LT(manifestText.indexOf("StoreID"), manifestText.indexOf("StoreName"));
    EXPECT_EQ(manifest.value("Platform").toString(), QStringLiteral("Linux"));
    EXPECT_EQ(manifest.value("AppVersion").toString(), QStringLiteral("2.4.0"));
    EXPECT_EQ(manifest.value("CreatedAt").toString(), QStringLiteral("2026-03-05T14:07:30Z"));
    EXPECT_EQ(manifest.value("BusinessName").toString(), QStringLiteral("Ama's Café — Ɔdɔ ₵"));
    EXPECT_EQ(manifest.value("StoreName").toString(), QStringLiteral("Ama's Café"));
    EXPECT_EQ(manifest.value("StoreID").toString(), MarketInfo::idText(store.market.id));
    // Two products are counted.
    EXPECT_EQ(manifest.value("ProductCount").toInt(), 2);
    // The refund is not a sale; the voided sale is.
    EXPECT_EQ(manifest.value("SaleCount").toInt(), 2);
    // A newline followed by four spaces and a quote shows the manifest is written indented, one
    // key per line.
    EXPECT_TRUE(manifestText.contains("\n    \""));

    const BackupInfo info = StoreBackupService::read(backup);
    EXPECT_EQ(info.createdAt, kBackupNow);
    EXPECT_EQ(info.storeID, store.market.id);

    // Restored as a further store, not active, and identical row by row.
    const MarketInfo restored = StoreBackupService::restore(backup, *store.registry, FileIO::system());
    EXPECT_EQ(restored.name, QStringLiteral("Ama's Café"));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(restored.storeFileName));
    EXPECT_EQ(store.registry->allMarkets().size(), 2u);
    EXPECT_EQ(store.registry->activeMarketID(), store.market.id);
    const QString restoredFile = store.registry->storeFilePath(restored);
    EXPECT_EQ(QFile(restoredFile).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    const auto original = dumpStoreTables(store.storeFile);
    const auto copy = dumpStoreTables(restoredFile);
    // The dump holds more tables than there are entities, so the row-by-row comparison reaches
    // beyond the entity tables.
    EXPECT_GT(original.size(), POSSchema::all().entities.size());
    for (const auto& [table, rows] : original) {
        ASSERT_TRUE(copy.count(table)) << table.toStdString();
        EXPECT_EQ(copy.at(table), rows) << table.toStdString();
    }
    auto reopened = ModelContainer::open(restoredFile, POSSchema::all());
    // The logo's PNG bytes survive the round trip exactly.
    EXPECT_EQ(reopened->mainContext().first<AppSettings>()->logoPNG(), backupTestLogo());
}

TEST_F(StoreBackupServiceTest, AnyZipToolTestsTheBackupClean)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    const QString backup = backUp();
    QProcess p;
    // "unzip -t" checks every member's CRC without extracting anything. The test is skipped where
    // the tool is missing.
    p.start(unzip, {QStringLiteral("-t"), backup});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("testing: store.sqlite") && out.contains("testing: manifest.json") && out.contains("No errors detected"))
        << out.toStdString();
}

TEST_F(StoreBackupServiceTest, NamesCopiesSettingsAndOddPaths)
{
    // Two backups in one minute: the second is copy 2.
    const QString first = backUp();
    const QString second = backUp();
    // A second backup in the same minute gets " (2)" before the extension instead of replacing the
    // first.
    EXPECT_EQ(QFileInfo(second).fileName(), QFileInfo(first).completeBaseName() + QStringLiteral(" (2).mvtbackup"));

    // No settings record: the business name is the store name; an empty one stays empty.
    BackupTestStore bare(false);
    auto source = bare.source(QStringLiteral("Shop"));
    // With no settings record, the business name falls back to the store name.
    EXPECT_EQ(StoreBackupService::read(StoreBackupService::createBackup(source, bare.backupFolder(), kBackupNow, FileIO::system())).businessName,
              QStringLiteral("Shop"));
    // A settings record with an empty business name stays empty; the fallback applies only when
    // there is no record.
    bare.context().create<AppSettings>()->setBusinessName(QString());
    EXPECT_EQ(StoreBackupService::read(StoreBackupService::createBackup(source, bare.backupFolder(), kBackupNow, FileIO::system())).businessName,
              QString());

    // A store file and a folder whose paths hold quotes.
    const QString odd = store.dir.filePath(QStringLiteral("it's \"here\"/O'Brien.store"));
    QDir().mkpath(QFileInfo(odd).absolutePath());
    ASSERT_TRUE(QFile::copy(store.storeFile, odd));
    source = store.source();
    source.storeFile = odd;
    // Quotes and apostrophes appear in both paths, and the "b'ups" folder does not exist yet, so
    // createBackup must make it.
    const QString oddBackup = StoreBackupService::createBackup(source, store.dir.filePath(QStringLiteral("it's \"here\"/b'ups")), kBackupNow,
                                                               FileIO::system());
    EXPECT_EQ(StoreBackupService::read(oddBackup).productCount, 2);
    EXPECT_TRUE(store.temp.leftovers().isEmpty()) << store.temp.leftovers().join(QLatin1Char(' ')).toStdString();

    // A store whose file cannot be found.
    source.storeFile.clear();
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::createBackup(source, store.backupFolder(), kBackupNow, FileIO::system()); }),
              BackupError::Kind::couldNotSave);
    EXPECT_TRUE(lastMessage.endsWith(QStringLiteral("the store's file couldn't be located.")));
    source.storeFile = store.dir.filePath(QStringLiteral("gone.store"));
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::createBackup(source, store.backupFolder(), kBackupNow, FileIO::system()); }),
              BackupError::Kind::couldNotSave);
    EXPECT_TRUE(lastMessage.endsWith(QStringLiteral("can't open the store"))) << lastMessage.toStdString();
    EXPECT_TRUE(store.temp.leftovers().isEmpty());
}

TEST_F(StoreBackupServiceTest, ADamagedOpenStoreIsNotBackedUp)
{
    // Overwrite a page in the middle of the file, as a failing disk would, while the store is open.
    QByteArray bytes = storeBytes();
    // The file must have at least six 4096-byte pages, so the range overwritten below lies wholly
    // inside it.
    ASSERT_GT(bytes.size(), 4096 * 6);
    // Overwrites the fifth 4096-byte page from 100 bytes in to its end, while the store is still
    // open.
    for (int i = 4096 * 4 + 100; i < 4096 * 5; ++i)
        bytes[i] = char(0xA5);
    {
        QFile f(store.storeFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
    }
    // The copy checks the database and refuses it; the message may say "damaged" or "malformed".
    EXPECT_EQ(backupErrorOf([&] { backUp(); }), BackupError::Kind::couldNotSave);
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("damaged")) || lastMessage.contains(QStringLiteral("malformed"))) << lastMessage.toStdString();
    // Checked on the backup's own connection, the damage still stops the open store's writes.
    EXPECT_TRUE(store.context().isDamaged()) << lastMessage.toStdString();
    // Without the open store's context the copy checks the file itself.
    store.container.reset();
    EXPECT_EQ(backupErrorOf([&] { backUp(); }), BackupError::Kind::couldNotSave);
    EXPECT_TRUE(lastMessage.contains(QStringLiteral("is damaged"))) << lastMessage.toStdString();
    // Neither refusal leaves a backup file in the folder.
    EXPECT_TRUE(store.backupFiles().isEmpty());
}

TEST_F(StoreBackupServiceTest, ReadingChecksTheArchiveThePlatformAndTheManifest)
{
    const QByteArray db = storeBytes();
    // A manifest from a real backup; each case below changes one thing in a copy of it.
    QJsonObject good = manifestOf(backUp());

    // A text file named like a backup.
    const QString text = store.dir.filePath(QStringLiteral("notes.mvtbackup"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some notes\n");
    }
    // A file that is not a zip archive is reported as notABackup, with a fixed message.
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::read(text); }), BackupError::Kind::notABackup);
    EXPECT_EQ(lastMessage, QStringLiteral("That file isn't a Merovant backup, or it's damaged."));
    // A missing file is a read error of the system, not a damaged backup.
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::read(store.dir.filePath(QStringLiteral("none.mvtbackup"))); }),
              BackupError::Kind::couldNotRestore);
    EXPECT_TRUE(lastMessage.startsWith(QStringLiteral("Couldn't restore the backup: ")));

    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> edit;
        bool withStore;
        std::optional<BackupError::Kind> kind;
        QString message;
    };
    const QString windows = QStringLiteral("This backup was made by Merovant for Windows. Windows backups can only be restored on a Windows PC — "
                                           "on this computer, choose a backup made by the Linux app.");
    const std::vector<Case> cases{
        {"sound", [](QJsonObject&) {}, true, std::nullopt, {}},
        {"platform in capitals", [](QJsonObject& m) { m["Platform"] = "LINUX"; }, true, std::nullopt, {}},
        {"no platform", [](QJsonObject& m) { m.remove("Platform"); }, true, BackupError::Kind::madeOnAnotherPlatform, windows},
        {"platform not text", [](QJsonObject& m) { m["Platform"] = 3; }, true, BackupError::Kind::madeOnAnotherPlatform, windows},
        {"windows", [](QJsonObject& m) { m["Platform"] = "Windows"; }, true, BackupError::Kind::madeOnAnotherPlatform, windows},
        {"macOS", [](QJsonObject& m) { m["Platform"] = "macOS"; }, true, BackupError::Kind::madeOnAnotherPlatform,
         QStringLiteral("This backup was made by Merovant for macOS. macOS backups can only be restored on a macOS computer — on this computer, "
                        "choose a backup made by the Linux app.")},
        {"empty object", [](QJsonObject& m) { m = QJsonObject(); }, true, BackupError::Kind::madeOnAnotherPlatform, windows},
        {"no store member", [](QJsonObject&) {}, false, BackupError::Kind::notABackup, {}},
        {"count as text", [](QJsonObject& m) { m["SaleCount"] = "2"; }, true, BackupError::Kind::notABackup, {}},
        {"date not ISO 8601", [](QJsonObject& m) { m["CreatedAt"] = "yesterday"; }, true, BackupError::Kind::notABackup, {}},
        {"date without a time", [](QJsonObject& m) { m["CreatedAt"] = "2025-03-05"; }, true, BackupError::Kind::notABackup, {}},
        {"time not in UTC", [](QJsonObject& m) { m["CreatedAt"] = "2025-03-05T10:00:00+01:00"; }, true, BackupError::Kind::notABackup, {}},
        {"no business name", [](QJsonObject& m) { m.remove("BusinessName"); }, true, BackupError::Kind::notABackup, {}},
    };
    for (const Case& c : cases) {
        QJsonObject manifest = good;
        c.edit(manifest);
        // Without withStore the archive has no database member at all.
        const QString path = craftBackup(c.withStore ? db : QByteArray(), manifest);
        if (!c.kind) {
            EXPECT_NO_THROW(StoreBackupService::read(path)) << c.what;
            continue;
        }
        EXPECT_EQ(backupErrorOf([&] { StoreBackupService::read(path); }), *c.kind) << c.what;
        // An empty message means only the kind is checked for that case.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(lastMessage, c.message) << c.what;
        }
    }
    // A manifest that is no JSON object.
    const QString array = store.dir.filePath(QStringLiteral("array.mvtbackup"));
    // Valid JSON that is an array and not an object is refused as notABackup.
    ZipArchive::write({{StoreBackupService::kStoreMember, db}, {StoreBackupService::kManifestMember, QByteArray("[1,2]")}}, array, FileIO::system());
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::read(array); }), BackupError::Kind::notABackup);
}

TEST_F(StoreBackupServiceTest, RestoreRefusesNewerVersionsAndWhatIsNoStore)
{
    const QByteArray db = storeBytes();
    const QJsonObject good = manifestOf(backUp());
    const QStringList marketsBefore = store.folderEntries(store.marketsFolder());

    struct Case {
        QString version;
        bool refused;
    };
    // Versions compare by number: "2.4.1" and "10" are newer than 2.4.0. If the text were
    // compared, "10" would sort before "2.4.0". "2.4" matches 2.4.0, and "2.3.9" is older; both
    // restore.
    for (const Case& c : {Case{"2.4.1", true}, Case{"10", true}, Case{"2.4", false}, Case{"2.3.9", false}}) {
        QJsonObject manifest = good;
        manifest["AppVersion"] = c.version;
        const QString path = craftBackup(db, manifest);
        if (c.refused) {
            EXPECT_EQ(backupErrorOf([&] { StoreBackupService::restore(path, *store.registry, FileIO::system()); }),
                      BackupError::Kind::madeByNewerVersion);
            EXPECT_EQ(lastMessage, QStringLiteral("This backup was made by a newer version of Merovant (%1). Update the app on this computer, "
                                                  "then restore it again.")
                                       .arg(c.version));
        } else {
            EXPECT_NO_THROW(StoreBackupService::restore(path, *store.registry, FileIO::system())) << c.version.toStdString();
        }
    }
    // The original store plus the two accepted restores.
    EXPECT_EQ(store.registry->allMarkets().size(), 3u);

    // Stores that are not usable: refused, nothing left in Markets, the registry unchanged.
    for (const MarketInfo& m : store.registry->allMarkets())
        if (m.id != store.market.id) {
            StoreFiles::remove(store.registry->storeFilePath(m), FileIO::system());
            store.registry->removeMarket(m.id);
        }
    const auto registryBefore = store.registry->allMarkets();

    // A store with settings but no User rows, closed so that its file on disk is complete before
    // it is read.
    BackupTestStore noUsers(false);
    noUsers.context().create<AppSettings>();
    noUsers.context().save();
    noUsers.container.reset();
    QByteArray withoutUsers;
    {
        QFile f(noUsers.storeFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        withoutUsers = f.readAll();
    }
    QByteArray damaged = db;
    // The same page as in the damaged-store test, overwritten in a copy of the database bytes.
    for (int i = 4096 * 4 + 100; i < 4096 * 5; ++i)
        damaged[i] = char(0x5A);
    QByteArray withTrigger;
    {
        // A trigger is added with sqlite directly on a copy, so the database is otherwise sound
        // but holds something the restore must refuse.
        const QString path = store.dir.filePath(QStringLiteral("trigger.store"));
        ASSERT_TRUE(QFile::copy(store.storeFile, path));
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &raw);
        sqlite3_exec(raw, "CREATE TRIGGER t AFTER INSERT ON \"User\" BEGIN DELETE FROM \"Sale\"; END", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        withTrigger = f.readAll();
    }
    const std::vector<std::pair<const char*, QByteArray>> unusable{
        {"no accounts", withoutUsers},
        {"damaged database", damaged},
        {"database with a trigger", withTrigger},
        {"not SQLite", QByteArray("SQLite format 2\0 and more", 25)},
        {"empty", QByteArray("")},
    };
    for (const auto& [what, bytes] : unusable) {
        const QString path = craftBackup(bytes, good);
        EXPECT_EQ(backupErrorOf([&] { StoreBackupService::restore(path, *store.registry, FileIO::system()); }), BackupError::Kind::notABackup)
            << what;
        // A refused restore leaves the Markets folder and the registry exactly as before.
        EXPECT_EQ(store.folderEntries(store.marketsFolder()), marketsBefore) << what;
        EXPECT_EQ(store.registry->allMarkets(), registryBefore) << what;
    }
}

TEST_F(StoreBackupServiceTest, ABackupCarriesTheStoreVersionAndAnOlderOneRestoresButNotANewerOne)
{
    const Schema& ours = POSSchema::all();
    const QString backup = backUp();
    const QJsonObject good = manifestOf(backup);
    EXPECT_EQ(good.value("SchemaVersion").toString(), ours.versionText());
    EXPECT_EQ(StoreBackupService::read(backup).schemaVersion, ours.versionText());

    // The same store as the release before wrote it, in a backup that release made.
    const QString olderFile = store.dir.filePath(QStringLiteral("older.store"));
    ASSERT_TRUE(QFile::copy(store.storeFile, olderFile));
    // The helper rewrites the copied file into the layout of the release before, and the manifest
    // below names store version 1.0.0 to match.
    makeStoreOfTheReleaseBefore(olderFile);
    QJsonObject olderManifest = good;
    olderManifest["SchemaVersion"] = "1.0.0";
    const QString older = craftBackup(fileBytes(olderFile), olderManifest, QStringLiteral("older.mvtbackup"));
    const MarketInfo restored = StoreBackupService::restore(older, *store.registry, FileIO::system());
    const QString restoredFile = store.registry->storeFilePath(restored);
    // The restored store records the current store version followed by a space, so the restore
    // upgraded it.
    EXPECT_TRUE(recordedStoreVersion(restoredFile).startsWith(ours.versionText() + QLatin1Char(' '))) << recordedStoreVersion(restoredFile).toStdString();
    QStringList linesHere = storeColumnsOf(store.storeFile, QStringLiteral("SaleItem"));
    QStringList linesRestored = storeColumnsOf(restoredFile, QStringLiteral("SaleItem"));
    linesHere.sort();
    linesRestored.sort();
    // After the upgrade, SaleItem has the same columns as a store made by this release.
    EXPECT_EQ(linesRestored, linesHere);
    const auto original = dumpStoreTables(store.storeFile);
    const auto copy = dumpStoreTables(restoredFile);
    ASSERT_GT(original.at(QStringLiteral("SaleItem")).size(), 0u);
    // Every table survives with the same number of rows.
    for (const auto& [table, rows] : original) {
        ASSERT_TRUE(copy.count(table)) << table.toStdString();
        EXPECT_EQ(copy.at(table).size(), rows.size()) << table.toStdString();
    }

    // A store version newer than ours, whatever application version the backup names: refused
    // before anything is written.
    const QStringList marketsBefore = store.folderEntries(store.marketsFolder());
    const auto registryBefore = store.registry->allMarkets();
    // The minor number is one above ours, for example 3.2 would become 3.3.0. AppVersion stays as
    // in the good manifest, so the refusal comes from the store version alone.
    const QString newerVersion = QStringLiteral("%1.%2.0").arg(ours.major).arg(ours.minor + 1);
    QJsonObject newer = good;
    newer["SchemaVersion"] = newerVersion;
    const QString newerBackup = craftBackup(storeBytes(), newer, QStringLiteral("newer.mvtbackup"));
    EXPECT_EQ(backupErrorOf([&] { StoreBackupService::restore(newerBackup, *store.registry, FileIO::system()); }),
              BackupError::Kind::madeByNewerVersion);
    EXPECT_EQ(lastMessage, QStringLiteral("This backup was made by a newer version of Merovant (store version %1). Update the app on this "
                                          "computer, then restore it again.")
                               .arg(newerVersion));
    EXPECT_EQ(store.folderEntries(store.marketsFolder()), marketsBefore);
    EXPECT_EQ(store.registry->allMarkets(), registryBefore);
}

TEST_F(StoreBackupServiceTest, AStoreNameFromAManifestIsCleanedAndShortenedBeforeItIsRegistered)
{
    const QByteArray db = storeBytes();
    QJsonObject manifest = manifestOf(backUp());
    // The name holds direction marks, isolates, a NUL, line breaks and 200,000 'x' characters.
    QString name = QStringLiteral("\u202EMain\u202C") + QChar(0) + QStringLiteral("\nShop\r\n\u200F\u2066");
    name += QString(200000, QLatin1Char('x'));
    manifest["StoreName"] = name;
    manifest["BusinessName"] = QStringLiteral("Ama") + QChar(0) + QStringLiteral("\u2028's");
    const QString crafted = craftBackup(db, manifest);
    const BackupInfo info = StoreBackupService::read(crafted);
    // The NUL and the line separator are removed from the business name as well.
    EXPECT_EQ(info.businessName, QStringLiteral("Ama's"));
    const MarketInfo restored = StoreBackupService::restore(crafted, *store.registry, FileIO::system());
    // Control and direction characters are dropped and the name is cut to 100 characters: 8
    // letters plus 92 'x'.
    const QString expected = QStringLiteral("MainShop") + QString(92, QLatin1Char('x'));
    EXPECT_EQ(restored.name, expected);
    const auto registered = store.registry->allMarkets();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered.back().name, expected);

    // Nothing left of the name: the store is still called something.
    manifest["StoreName"] = QStringLiteral("\u200E\n\t ");
    // When cleaning leaves nothing, the restored store is named "Store".
    EXPECT_EQ(StoreBackupService::restore(craftBackup(db, manifest), *store.registry, FileIO::system()).name, QStringLiteral("Store"));
}

TEST_F(StoreBackupServiceTest, ARestoredStoreWhoseNameIsTakenIsMarkedRestored)
{
    // The suffix holds a month and day, so the time zone is fixed to make the text predictable.
    TimeZoneGuard zone("UTC");
    const QString backup = backUp();
    store.registry->createMarket(QStringLiteral("ama's café"));
    // The existing name differs only in case and still counts as taken, so the restored store gets
    // a "(restored …)" suffix.
    EXPECT_EQ(StoreBackupService::restore(backup, *store.registry, FileIO::system()).name, QStringLiteral("Ama's Café (restored Mar 5)"));
    // The new name is not compared again.
    EXPECT_EQ(StoreBackupService::restore(backup, *store.registry, FileIO::system()).name, QStringLiteral("Ama's Café (restored Mar 5)"));
}

TEST_F(StoreBackupServiceTest, EveryFailedStepOfABackupIsReportedAndLeavesNoBackupBehind)
{
    // A run that fails nowhere tells where the snapshot ends and the archive begins.
    std::vector<FaultyFileIO::Op> trace;
    // The number of bytes written when the first open happens, which is where the snapshot ends
    // and the archive begins.
    qint64 snapshotBytes = -1;
    {
        FaultyFileIO counting;
        // The counting run records every file operation in order, and the archive cases below are
        // built from that record.
        counting.beforeOperation = [&](qint64, FaultyFileIO::Op op) {
            if (op == FaultyFileIO::Op::open && snapshotBytes < 0)
                snapshotBytes = counting.bytesWritten();
            trace.push_back(op);
        };
        backUp(counting);
    }
    ASSERT_GT(snapshotBytes, 0);
    const QStringList sound = store.backupFiles();

    struct Case {
        QString what;
        std::function<void(FaultyFileIO&)> arrange;
    };
    std::vector<Case> cases{
        {"disk full during the snapshot", [](FaultyFileIO& io) { io.diskSpace = 8192; }},
        {"disk full during the archive", [&](FaultyFileIO& io) { io.diskSpace = snapshotBytes + 64; }},
    };
    // Every operation of the archive: its creation, each write, the flush, the close, the move
    // and the folder's flush.
    std::vector<int> seen(10, 0);
    bool archive = false;
    for (FaultyFileIO::Op op : trace) {
        const int nth = ++seen[std::size_t(op)];
        // Everything from the first open onwards belongs to the archive.
        archive = archive || op == FaultyFileIO::Op::open;
        // Each archive operation except making a folder gets its own case, which fails that exact
        // occurrence with EIO.
        if (archive && op != FaultyFileIO::Op::makeFolder)
            cases.push_back({QStringLiteral("operation %1 #%2 of the archive").arg(int(op)).arg(nth),
                             [op, nth](FaultyFileIO& io) { io.failures.push_back({op, nth, EIO}); }});
    }
    // More than seven cases: the two disk-full cases plus at least six archive operations.
    ASSERT_GT(cases.size(), 7u);
    for (const Case& c : cases) {
        FaultyFileIO io;
        c.arrange(io);
        EXPECT_EQ(backupErrorOf([&] { backUp(io); }), BackupError::Kind::couldNotSave) << c.what.toStdString();
        EXPECT_TRUE(lastMessage.startsWith(QStringLiteral("Couldn't save the backup to \""))) << lastMessage.toStdString();
        // Whatever is left in the folder reads back in full; the working file is gone.
        for (const QString& name : store.folderEntries(store.backupFolder())) {
            EXPECT_FALSE(name.endsWith(QStringLiteral(".partial"))) << c.what.toStdString();
            // A file that was not there after the counting run must verify in full; a failure
            // after the move may leave a complete backup, but never a truncated one.
            if (!sound.contains(name)) {
                EXPECT_NO_THROW(ZipArchive::verify(QDir(store.backupFolder()).filePath(name))) << c.what.toStdString();
            }
        }
        EXPECT_TRUE(store.temp.leftovers().isEmpty()) << c.what.toStdString();
    }
}

TEST_F(StoreBackupServiceTest, ADiskThatFillsDuringARestoreChangesNothing)
{
    const QString backup = backUp();
    const auto registryBefore = store.registry->allMarkets();
    const QStringList marketsBefore = store.folderEntries(store.marketsFolder());
    // The disk fills during the copy; too little free space is reported before it starts; the file
    // sync fails; the close fails; the folder sync fails.
    const std::vector<std::function<void(FaultyFileIO&)>> faults{
        [](FaultyFileIO& io) { io.diskSpace = 10000; },
        [](FaultyFileIO& io) { io.reportedFreeSpace = 1000; },
        [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::sync, 1, EIO}); },
        [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::close, 1, EIO}); },
        [](FaultyFileIO& io) { io.failures.push_back({FaultyFileIO::Op::syncDirectory, 1, EIO}); },
    };
    for (std::size_t i = 0; i < faults.size(); ++i) {
        FaultyFileIO io;
        faults[i](io);
        EXPECT_EQ(backupErrorOf([&] { StoreBackupService::restore(backup, *store.registry, io); }), BackupError::Kind::couldNotRestore) << i;
        EXPECT_TRUE(lastMessage.startsWith(QStringLiteral("Couldn't restore the backup: "))) << lastMessage.toStdString();
        EXPECT_EQ(store.registry->allMarkets(), registryBefore) << i;
        EXPECT_EQ(store.folderEntries(store.marketsFolder()), marketsBefore) << i;
    }
}

TEST_F(StoreBackupServiceTest, TruncatedAndFlippedArchivesNeverCrashAndKeepMemoryBounded)
{
    const QString backup = backUp();
    QByteArray bytes;
    {
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    const auto registryBefore = store.registry->allMarkets();
    const QStringList marketsBefore = store.folderEntries(store.marketsFolder());
    // One file changed in place, so the disk is not asked to free blocks at every step.
    const QString damaged = store.dir.filePath(QStringLiteral("damaged.mvtbackup"));
    ASSERT_TRUE(QFile::copy(backup, damaged));
    QFile file(damaged);
    // Unbuffered, so each single-byte write reaches the file before the next read.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    const auto putByte = [&](qsizetype at, char value) {
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(&value, 1), 1);
    };
    // The two fixed messages a refusal may carry; errors of the platform and newer-version kinds
    // are allowed whatever their text.
    const QStringList messages{
        BackupError::notABackup().message(),
        BackupError::madeOnAnotherPlatform(QString()).message(),
    };
    const long rssBefore = backupMaxRssKb();

    // Every single flipped byte: refused with one of the service's messages, or, where the byte
    // is one no reader looks at, restored whole. The stored database is deflated data whose
    // every byte fails alike: a sample of it is flipped, every other byte is.
    const qsizetype dataStart = 30 + StoreBackupService::kStoreMember.size();
    // The next local header signature marks the end of the database data.
    const qsizetype dataEnd = bytes.indexOf(QByteArray("PK\x03\x04", 4), dataStart);
    ASSERT_GT(dataEnd, dataStart);
    int restoredWhole = 0;
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        // Inside the data, more than 64 bytes from either end, only every 16th byte is flipped.
        if (at > dataStart + 64 && at < dataEnd - 64 && at % 16 != 0)
            continue;
        // XOR with 0xFF flips every bit of the byte.
        putByte(at, char(bytes[at] ^ 0xFF));
        // A byte no reader looks at leaves a sound backup: a few of those are restored in full.
        bool sound = false;
        try {
            StoreBackupService::read(damaged);
            ZipArchive::verify(damaged);
            sound = true;
        } catch (const DravikError&) {
        }
        // After five harmless flips have been restored, later harmless ones are skipped to keep
        // the run short.
        if (sound && ++restoredWhole > 5) {
            putByte(at, bytes[at]);
            continue;
        }
        try {
            const MarketInfo m = StoreBackupService::restore(damaged, *store.registry, FileIO::system());
            // A successful restore is only acceptable for a harmless flip. It must hold both user
            // accounts, and it is then removed, so the registry stays as before.
            EXPECT_TRUE(sound) << at;
            const QString restoredFile = store.registry->storeFilePath(m);
            EXPECT_EQ(dumpStoreTables(restoredFile).at(QStringLiteral("User")).size(), 2u) << at;
            StoreFiles::remove(restoredFile, FileIO::system());
            store.registry->removeMarket(m.id);
        } catch (const BackupError& e) {
            EXPECT_TRUE(messages.contains(e.message()) || e.kind() == BackupError::Kind::madeOnAnotherPlatform
                        || e.kind() == BackupError::Kind::madeByNewerVersion)
                << at << " " << e.message().toStdString();
        }
        putByte(at, bytes[at]);
    }
    // Harmless bytes must stay rare, fewer than 200.
    EXPECT_LT(restoredWhole, 200);
    EXPECT_EQ(store.registry->allMarkets(), registryBefore);
    EXPECT_EQ(store.folderEntries(store.marketsFolder()), marketsBefore);

    // Every shorter length: the end record is gone, so none is a backup.
    for (qsizetype length = bytes.size() - 1; length >= 0; --length) {
        ASSERT_TRUE(file.resize(length));
        EXPECT_EQ(backupErrorOf([&] { StoreBackupService::restore(damaged, *store.registry, FileIO::system()); }), BackupError::Kind::notABackup)
            << length;
    }
    EXPECT_EQ(store.registry->allMarkets(), registryBefore);
    EXPECT_EQ(store.folderEntries(store.marketsFolder()), marketsBefore);
    // Nothing declared by a damaged header was allocated.
    EXPECT_LT(backupMaxRssKb() - rssBefore, 64 * 1024);
}
