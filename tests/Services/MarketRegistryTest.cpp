/*
 * Exercises MarketRegistry, which keeps the list of stores and the active store's id in a settings
 * file, keeps a copy of the list in the support folder, and maps each store to a file path. Each
 * test gets a fresh temporary directory and a registry built over a settings file and a support
 * folder inside it. Fixture helpers read and write the raw settings values directly, so tests can
 * plant damaged data and inspect exactly what was written. The tests cover first-launch bootstrap,
 * tolerant JSON reading, and fallback when the active id is bad. They also cover creating and
 * removing stores, file name checks, failed writes that must leave disk and memory unchanged,
 * recovery from the list copy, and re-listing store files found on disk.
 */
#include "Services/MarketRegistry.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/FileWriteError.h"
#include "Services/MarketRecovery.h"
#include "Services/StoreBackupService.h"
#include "Utilities/FileIO.h"
#include "Utilities/SettingsFile.h"
#include "support/FaultyFileIO.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Fixed instant behind every expected timestamp here; its 250 ms part appears as the .25 fraction
// of the serialized createdAt below.
const QDateTime kRegistryNow(QDate(2026, 2, 3), QTime(10, 20, 30, 250), Qt::UTC);

} // namespace

// Fresh settings file and support folder per test, so no test sees another's list or active id.
class MarketRegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Tests expect each entry the registry creates to have a createdAt equal to kRegistryNow while
    // this clock exists, and advancing it must not change entries that already exist.
    FixedClock clock{kRegistryNow};
    // Relies on dir being declared above: members are initialized in declaration order, so dir
    // must exist before these paths are built from it.
    MarketRegistry registry{dir.filePath(QStringLiteral("defaults.ini")), dir.filePath(QStringLiteral("Dravik"))};
    // Reference into the registry's own SettingsFile, so values written through it are what the
    // registry reads next; it must stay declared after registry.
    SettingsFile& settings = registry.settings();

    // setRaw and setActiveRaw bypass the registry's writer, so tests can plant any value, even an
    // invalid one, under the keys it reads.
    void setRaw(const QByteArray& json) { settings.setValue(MarketRegistry::kMarketsKey, json); }
    void setActiveRaw(const QString& id) { settings.setValue(MarketRegistry::kActiveMarketKey, id); }
    QByteArray raw() const { return settings.value(MarketRegistry::kMarketsKey).toByteArray(); }
    QString activeRaw() const { return settings.value(MarketRegistry::kActiveMarketKey).toString(); }
    // Collects names in stored order, so comparisons check both the contents and the order of
    // allMarkets().
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const MarketInfo& m : registry.allMarkets())
            out.push_back(m.name);
        return out;
    }
};

namespace {

// Builds one list entry as raw JSON with members in the writer's order; createdAt is spliced in
// unquoted, so a caller can pass a number or a quoted string to test rejection.
QByteArray element(const char* id, const char* name, const QByteArray& createdAt = "760000000.5")
{
    return QByteArray("{\"id\":\"") + id + "\",\"name\":\"" + name + "\",\"storeFileName\":\"__default__\",\"createdAt\":" + createdAt
        + "}";
}

// Both are already upper-case, the form idText produces, so activeRaw() can be compared to them as
// literals after the registry rewrites the active key.
const char* kIdA = "11111111-2222-3333-4444-555555555555";
const char* kIdB = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

} // namespace

// On empty settings, bootstrap creates and activates one entry; its id is stored as 36-character
// upper-case UUID text without braces (32 hex digits plus 4 dashes).
TEST_F(MarketRegistryTest, FirstLaunchRegistersDefaultMarketAndMakesItActive)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    EXPECT_EQ(first.name, QStringLiteral("Default Market"));
    EXPECT_EQ(first.storeFileName, QStringLiteral("__default__"));
    EXPECT_EQ(first.createdAt, kRegistryNow);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(first.id));
    EXPECT_EQ(activeRaw(), activeRaw().toUpper());
    EXPECT_EQ(activeRaw().size(), 36);

    // Exact JSON: members in declaration order, createdAt as seconds since 2001-01-01 UTC.
    EXPECT_EQ(raw(), "[{\"id\":\"" + activeRaw().toUtf8()
                         + "\",\"name\":\"Default Market\",\"storeFileName\":\"__default__\",\"createdAt\":791806830.25}]");
    ASSERT_EQ(registry.allMarkets().size(), 1u);
    EXPECT_EQ(registry.allMarkets().front(), first);

    // The next launch opens the same store and writes nothing.
    const QByteArray before = raw();
    // Advancing the clock shows that the second call reuses the stored entry instead of making a
    // new one, which would carry a later createdAt.
    clock.advanceSeconds(60);
    EXPECT_EQ(registry.bootstrapIfNeeded(), first);
    EXPECT_EQ(raw(), before);
}

// A createdAt of 0 maps to the reference instant, the JSON escape \/ decodes to a plain slash, and
// the unknown member extra is ignored.
TEST_F(MarketRegistryTest, ReaderAcceptsAnyMemberOrderAndUnknownMembers)
{
    setRaw(QByteArray("[{\"createdAt\":0,\"extra\":[1],\"storeFileName\":\"x\",\"name\":\"Shop \\/ Two\",\"id\":\"") + kIdA
           + "\"}]");
    const auto markets = registry.allMarkets();
    ASSERT_EQ(markets.size(), 1u);
    EXPECT_EQ(markets[0].id, QUuid::fromString(QString::fromLatin1(kIdA)));
    EXPECT_EQ(markets[0].name, QStringLiteral("Shop / Two"));
    EXPECT_EQ(markets[0].createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

// Each planted list has a valid A and a B entry broken in one way: missing createdAt, a string
// date, a non-UUID id, a non-string name, or an element that is not an object. Only A must
// survive.
TEST_F(MarketRegistryTest, ADamagedEntryIsSkippedAndEveryOtherStoreStays)
{
    const QByteArray good = element(kIdA, "A");
    const QByteArray damagedEntries[] = {
        "[" + good + ",{\"id\":\"" + kIdB + "\",\"name\":\"B\",\"storeFileName\":\"__default__\"}]",  // no createdAt
        "[" + good + "," + element(kIdB, "B", "\"2026-02-03T10:20:30Z\"") + "]",                          // ISO text date
        "[" + good + "," + element("not-a-uuid", "B") + "]",
        "[" + good + ",{\"id\":\"" + kIdB + "\",\"name\":5,\"storeFileName\":\"__default__\",\"createdAt\":1}]",
        "[" + good + ",7]",
    };
    for (const QByteArray& data : damagedEntries) {
        setRaw(data);
        EXPECT_EQ(names(), std::vector<QString>{QStringLiteral("A")}) << data.toStdString();
    }
    // The store that still reads stays the one that opens, and adding a store keeps it.
    setActiveRaw(QString::fromLatin1(kIdA));
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("A"));
    registry.createMarket(QStringLiteral("C"));
    EXPECT_EQ(names(), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("C")}));

    // Data that is no array at all, or a value that is not data, is read from the list's copy.
    const std::vector<QString> copied{QStringLiteral("A"), QStringLiteral("C")};
    // Whole-value damage is handled differently from per-entry damage: the reader falls back to
    // the list copy, which still holds A and C from the createMarket call above.
    for (const QByteArray& data : {QByteArray("not json"), QByteArray("{}")}) {
        setRaw(data);
        EXPECT_EQ(names(), copied) << data.toStdString();
    }
    // An integer instead of bytes takes the same fallback path.
    settings.setValue(MarketRegistry::kMarketsKey, 42);
    EXPECT_EQ(names(), copied);
    // Without the copy it reads as empty.
    QFile::remove(QDir(dir.filePath(QStringLiteral("Dravik"))).filePath(MarketRegistry::kListCopyFileName));
    EXPECT_TRUE(registry.allMarkets().empty());
}

// Only unreadable text is under the list key. activeMarket() therefore has no value even though an
// active id is set, and bootstrap starts a new list while the original bytes are kept under
// kUnreadableMarketsKey.
TEST_F(MarketRegistryTest, UnreadableRegistryIsKeptAsideAndReplacedByAFreshDefaultMarket)
{
    setRaw("garbage");
    setActiveRaw(QString::fromLatin1(kIdA));
    EXPECT_FALSE(registry.activeMarket().has_value());
    const MarketInfo m = registry.bootstrapIfNeeded();
    EXPECT_EQ(m.name, QStringLiteral("Default Market"));
    ASSERT_EQ(registry.allMarkets().size(), 1u);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(m.id));
    EXPECT_EQ(settings.value(MarketRegistry::kUnreadableMarketsKey).toByteArray(), QByteArray("garbage"));
}

// Each pass of the loop rewrites the active key to A's id, and the next pass overwrites or removes
// that key first, so the three invalid values are tested independently.
TEST_F(MarketRegistryTest, BootstrapFallsBackToTheFirstStore)
{
    setRaw("[" + element(kIdA, "A") + "," + element(kIdB, "B") + "]");
    // Missing, not UUID text, or naming a removed store: the first store opens and becomes active.
    for (const QString& active : {QString(), QStringLiteral("nonsense"), QStringLiteral("99999999-2222-3333-4444-555555555555")}) {
        if (active.isEmpty())
            settings.remove(MarketRegistry::kActiveMarketKey);
        else
            setActiveRaw(active);
        EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("A"));
        EXPECT_EQ(activeRaw(), QString::fromLatin1(kIdA));
    }
    // A valid active id wins; lower-case text still reads as that id.
    setActiveRaw(QString::fromLatin1(kIdB).toLower());
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("B"));

    // "[]" with no active id is like empty defaults.
    setRaw("[]");
    settings.remove(MarketRegistry::kActiveMarketKey);
    EXPECT_EQ(registry.bootstrapIfNeeded().storeFileName, QStringLiteral("__default__"));
}

// A duplicate name is accepted because entries are told apart by id; without an explicit file
// name, the store file is the upper-case id plus .store.
TEST_F(MarketRegistryTest, CreateMarketAppendsWithoutChangingTheActiveStore)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo second = registry.createMarket(QStringLiteral("Default Market"));
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.storeFileName, MarketInfo::idText(second.id) + QStringLiteral(".store"));
    // fileId is unrelated to the new entry's id, which shows that a caller-chosen file name is
    // stored as given.
    const QString fileId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const MarketInfo third = registry.createMarket(QStringLiteral("Branch"), fileId + QStringLiteral(".store"));
    EXPECT_EQ(third.storeFileName, fileId + QStringLiteral(".store"));
    EXPECT_EQ(names(), (std::vector<QString>{QStringLiteral("Default Market"), QStringLiteral("Default Market"), QStringLiteral("Branch")}));
    EXPECT_EQ(registry.activeMarket(), first);

    // An unregistered store can be set active; the next launch falls back to the first.
    const MarketInfo ghost{QUuid::createUuid(), QStringLiteral("Ghost"), QStringLiteral("__default__"), kRegistryNow};
    registry.setActive(ghost);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(ghost.id));
    // The ghost's id is not in the list, so bootstrap falls back to the first entry, as with the
    // invalid ids tested earlier.
    EXPECT_EQ(registry.bootstrapIfNeeded(), first);
}

// Passing a file name that is already listed reuses that entry: its id and list position stay and
// only the name changes. Because it was active, it stays active under the new name.
TEST_F(MarketRegistryTest, CreatingAStoreWhoseFileIsListedReplacesThatEntryUnderItsId)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".store");
    const MarketInfo found = registry.createMarket(QStringLiteral("Recovered Store"), fileName);
    const MarketInfo other = registry.createMarket(QStringLiteral("Tema"));
    registry.setActive(found);

    const MarketInfo made = registry.createMarket(QStringLiteral("Osu Branch"), fileName);
    EXPECT_EQ(made.id, found.id);
    EXPECT_EQ(made.name, QStringLiteral("Osu Branch"));
    EXPECT_EQ(made.storeFileName, fileName);
    // made sits between first and other, so the entry was updated in place rather than removed and
    // appended.
    EXPECT_EQ(registry.allMarkets(), (std::vector<MarketInfo>{first, made, other}));
    EXPECT_EQ(registry.activeMarket(), made);
}

// Refused cases: path traversal, an absolute path, a bare UUID, a wrong extension, the default
// token in the wrong case, a subdirectory, and an empty name. Accepted: exactly __default__, or
// UUID text in either case plus .store.
TEST_F(MarketRegistryTest, BadStoreFileNamesAreRefused)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    for (const QString& bad : {QStringLiteral("../evil.store"), QStringLiteral("/tmp/x.store"), uuid, uuid + QStringLiteral(".sqlite"),
                               QStringLiteral("__DEFAULT__"), QStringLiteral("a/") + uuid + QStringLiteral(".store"), QString()}) {
        EXPECT_FALSE(MarketRegistry::isAllowedStoreFileName(bad)) << bad.toStdString();
        // createMarket and storeFilePath must both throw for every bad name; the empty list
        // afterwards shows that a refused createMarket adds nothing.
        EXPECT_THROW(registry.createMarket(QStringLiteral("X"), bad), StoreFileNameError);
        EXPECT_THROW(registry.storeFilePath(MarketInfo{QUuid::createUuid(), QStringLiteral("X"), bad, kRegistryNow}), StoreFileNameError);
    }
    EXPECT_TRUE(registry.allMarkets().empty());
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(uuid + QStringLiteral(".store")));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(uuid.toLower() + QStringLiteral(".store")));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(QStringLiteral("__default__")));
}

// __default__ maps to default.store directly in the support folder, while every other name lives
// under Markets, which exists once these calls have run.
TEST_F(MarketRegistryTest, StoreFilesLiveInMarketsExceptTheDefaultOne)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo other = registry.createMarket(QStringLiteral("Branch"));
    const QString support = dir.filePath(QStringLiteral("Dravik"));
    EXPECT_EQ(registry.storeFilePath(first), QDir(support).filePath(QStringLiteral("default.store")));
    EXPECT_EQ(registry.storeFilePath(other), QDir(support).filePath(QStringLiteral("Markets/") + other.storeFileName));
    EXPECT_TRUE(QDir(registry.marketsDirectory()).exists());
}

// There is no bootstrap here, so the list holds only the three created entries; a and c share a
// name but not an id.
TEST_F(MarketRegistryTest, RemovingStores)
{
    const MarketInfo a = registry.createMarket(QStringLiteral("A"));
    const MarketInfo b = registry.createMarket(QStringLiteral("B"));
    const MarketInfo c = registry.createMarket(QStringLiteral("A"));

    // Removing a store that is not active, or an unknown id, leaves the active id.
    registry.setActive(b);
    registry.removeMarket(QUuid::createUuid());
    EXPECT_EQ(registry.allMarkets().size(), 3u);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(b.id));

    // Removing the active second of three: the first becomes active, the others keep their order.
    registry.removeMarket(b.id);
    EXPECT_EQ(registry.allMarkets(), (std::vector<MarketInfo>{a, c}));
    EXPECT_EQ(activeRaw(), MarketInfo::idText(a.id));

    // Same names, different ids: removing one keeps the other.
    registry.removeMarket(c.id);
    EXPECT_EQ(registry.allMarkets(), (std::vector<MarketInfo>{a}));
    EXPECT_EQ(activeRaw(), MarketInfo::idText(a.id));

    // Removing the only, active store empties the registry and deletes the active key.
    registry.removeMarket(a.id);
    // Removing the last entry writes [] instead of deleting the list key, but it does delete the
    // active key, so the next bootstrap creates a fresh default entry.
    EXPECT_EQ(raw(), QByteArray("[]"));
    EXPECT_FALSE(settings.value(MarketRegistry::kActiveMarketKey).isValid());
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("Default Market"));
}

// A separate QSettings and a second registry both see the change, which shows it reached the file
// immediately instead of staying in the first registry's memory.
TEST_F(MarketRegistryTest, RegistryIsWrittenThroughToTheFile)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    QSettings reread(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    EXPECT_EQ(reread.value(MarketRegistry::kActiveMarketKey).toString(), MarketInfo::idText(first.id));
    MarketRegistry again(dir.filePath(QStringLiteral("defaults.ini")), dir.filePath(QStringLiteral("Dravik")));
    EXPECT_EQ(again.activeMarket(), first);
}

// Each change is tried against a registry whose FaultyFileIO has no room or a little room, and
// against the fixture registry under FileSizeLimit. Every attempt must throw FileWriteError naming
// the cause and leave both files, the in-memory list and the active id exactly as they were.
TEST_F(MarketRegistryTest, AListThatCannotBeWrittenStaysWholeAndEveryChangeSaysWhy)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo osu = registry.createMarket(QStringLiteral("Osu Branch"));
    const MarketInfo kumasi = registry.createMarket(QStringLiteral("Kumasi"));
    registry.setActive(osu);
    const QString settingsFile = dir.filePath(QStringLiteral("defaults.ini"));
    const QString copyFile = QDir(dir.filePath(QStringLiteral("Dravik"))).filePath(MarketRegistry::kListCopyFileName);
    // Byte snapshots of both files, so even a rewrite with the same parsed content but different
    // bytes is caught.
    const QByteArray settingsBefore = fileBytes(settingsFile);
    const QByteArray copyBefore = fileBytes(copyFile);
    const std::vector<MarketInfo> listBefore = registry.allMarkets();

    struct Change {
        const char* what;
        std::function<void(MarketRegistry&)> make;
    };
    const Change changes[] = {
        {"New Store", [](MarketRegistry& r) { r.createMarket(QStringLiteral("Tema")); }},
        {"Switch Store", [&](MarketRegistry& r) { r.setActive(kumasi); }},
        {"removing the open store", [&](MarketRegistry& r) { r.removeMarket(osu.id); }},
        {"removing another store", [&](MarketRegistry& r) { r.removeMarket(first.id); }},
    };
    // Reads through the fixture registry, which after the FileSizeLimit case must not hold the
    // unsaved change in memory either.
    const auto checkUnchanged = [&](const std::string& where) {
        EXPECT_EQ(fileBytes(settingsFile), settingsBefore) << where;
        EXPECT_EQ(fileBytes(copyFile), copyBefore) << where;
        EXPECT_EQ(registry.allMarkets(), listBefore) << where;
        EXPECT_EQ(registry.activeMarketID(), osu.id) << where;
    };
    for (const Change& c : changes) {
        // A disk with no room, and one that fills up part-way through the list.
        for (const qint64 room : {qint64(0), qint64(40)}) {
            FaultyFileIO io;
            io.diskSpace = room;
            // A separate registry over the same files is built for each attempt so the faulty IO
            // affects only it; the fixture registry keeps real IO for the checks.
            MarketRegistry full(settingsFile, dir.filePath(QStringLiteral("Dravik")), io);
            try {
                c.make(full);
                // Reaching this line means the change returned normally, which counts as a
                // failure.
                ADD_FAILURE() << c.what << ": reported saved";
            } catch (const FileWriteError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("The list of stores couldn’t be saved: No space left on device.")) << c.what;
            }
            checkUnchanged(std::string(c.what) + " with room for " + std::to_string(room));
        }
        // The system cutting the write short: QSettings put the shortened list in place and said nothing.
        std::optional<QString> failure;
        {
            // Scoped to this block, so the limit ends before the checks read the files.
            FileSizeLimit limit(64);
            try {
                c.make(registry);
            } catch (const FileWriteError& e) {
                failure = e.message();
            }
        }
        // value_or turns a silent success into text that can never match, so the failure prints a
        // readable value.
        EXPECT_EQ(failure.value_or(QStringLiteral("reported saved")),
                  QStringLiteral("The list of stores couldn’t be saved: ") + FileSizeLimit::reason() + QLatin1Char('.'))
            << c.what;
        checkUnchanged(c.what);
    }
    // The next start opens the same store, with every other one still listed.
    MarketRegistry nextStart(settingsFile, dir.filePath(QStringLiteral("Dravik")));
    EXPECT_EQ(nextStart.bootstrapIfNeeded(), osu);
    EXPECT_EQ(nextStart.allMarkets(), listBefore);
}

// Truncating the settings file to zero bytes loses both keys. The new registry must rebuild the
// list from the copy with every id intact, and bootstrap must reactivate the first entry and write
// its id back.
TEST_F(MarketRegistryTest, AListLostFromTheSettingsIsReadFromItsCopyWithTheSameIds)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo osu = registry.createMarket(QStringLiteral("Osu Branch"));
    // Emptied, as earlier versions left it on a full disk.
    const QString settingsFile = dir.filePath(QStringLiteral("defaults.ini"));
    QFile::resize(settingsFile, 0);
    MarketRegistry nextStart(settingsFile, dir.filePath(QStringLiteral("Dravik")));
    EXPECT_EQ(nextStart.allMarkets(), (std::vector<MarketInfo>{first, osu}));
    // The default store keeps its id, so its earlier backups still count as its own.
    EXPECT_EQ(nextStart.bootstrapIfNeeded(), first);
    EXPECT_EQ(QSettings(settingsFile, QSettings::IniFormat).value(MarketRegistry::kActiveMarketKey).toString(), MarketInfo::idText(first.id));
    EXPECT_EQ(nextStart.allMarkets(), (std::vector<MarketInfo>{first, osu}));
}

// At bootstrap, store files that no list names are listed again. The default store and the branch
// get the ids their backups were made under, and the store whose backups carry two ids is still
// listed under its business name. The file marked .restoring and the file that is not a store are
// left out, so the count is three.
TEST_F(MarketRegistryTest, StoreFilesThatNoListNamesAreListedAgainWithTheIdsTheirBackupsCarry)
{
    const QString backups = dir.filePath(QStringLiteral("Backups"));
    ASSERT_TRUE(QDir().mkpath(backups));
    // A store, and the backups of it made under these ids and names.
    const auto makeStore = [&](const QString& path, const QString& business, const std::vector<std::pair<QUuid, QString>>& backedUpAs) {
        auto container = ModelContainer::open(path, POSSchema::all());
        AppSettings* settings = container->mainContext().create<AppSettings>();
        settings->setBusinessName(business);
        settings->setBackupFolderPath(backups);
        container->mainContext().save();
        int minute = 0;
        for (const auto& [id, name] : backedUpAs) {
            StoreBackupService::Source source;
            source.context = &container->mainContext();
            source.storeFile = path;
            source.storeName = name;
            source.storeID = id;
            StoreBackupService::createBackup(source, backups, kRegistryNow.addSecs(60 * ++minute), FileIO::system());
        }
    };
    const QString markets = registry.marketsDirectory();
    const auto storeFileName = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".store"); };
    const QString branch = storeFileName();
    const QString copied = storeFileName();
    const QString restoring = storeFileName();
    const QString foreign = storeFileName();
    // These random ids are known only to the backups, so matching them after bootstrap shows the
    // ids were taken from the backups.
    const QUuid defaultID = QUuid::createUuid();
    const QUuid branchID = QUuid::createUuid();
    makeStore(registry.defaultStoreLocation(), QStringLiteral("Kofi's Corner"), {{defaultID, QStringLiteral("Default Market")}});
    // Both backups use the same id under different names, so they agree on the id.
    makeStore(QDir(markets).filePath(branch), QStringLiteral("Osu Branch"),
              {{branchID, QStringLiteral("Osu")}, {branchID, QStringLiteral("Osu Branch")}});
    // Backups of one business under two ids say nothing sure about either.
    makeStore(QDir(markets).filePath(copied), QStringLiteral("Tema Shop"),
              {{QUuid::createUuid(), QStringLiteral("Tema")}, {QUuid::createUuid(), QStringLiteral("Tema (restored)")}});
    // A restore under way lists its store itself; a file that is no store is no store.
    makeStore(QDir(markets).filePath(restoring), QStringLiteral("Half Restored"), {});
    // An empty .restoring file beside the store is enough to keep it out of the list.
    QFile mark(QDir(markets).filePath(restoring + QStringLiteral(".restoring")));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    QFile junk(QDir(markets).filePath(foreign));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a store");
    junk.close();

    const MarketInfo opened = registry.bootstrapIfNeeded();
    EXPECT_EQ(opened.name, QStringLiteral("Default Market"));
    EXPECT_EQ(opened.storeFileName, QStringLiteral("__default__"));
    // Its backups count as its own again.
    EXPECT_EQ(opened.id, defaultID);
    std::vector<MarketInfo> listed = registry.allMarkets();
    ASSERT_EQ(listed.size(), 3u);
    // Entries after the first are sorted by name, so the checks do not depend on the order in
    // which found files are appended.
    std::sort(listed.begin() + 1, listed.end(), [](const MarketInfo& a, const MarketInfo& b) { return a.name < b.name; });
    EXPECT_EQ(listed[1].name, QStringLiteral("Osu Branch"));
    EXPECT_EQ(listed[1].storeFileName, branch);
    EXPECT_EQ(listed[1].id, branchID);
    EXPECT_EQ(listed[2].name, QStringLiteral("Tema Shop"));
    EXPECT_EQ(listed[2].storeFileName, copied);
    EXPECT_EQ(registry.activeMarket(), opened);
    // Listed once: the next start finds nothing more to add.
    const std::vector<MarketInfo> before = registry.allMarkets();
    // A second bootstrap must not append the recovered files again or change the active entry.
    EXPECT_EQ(registry.bootstrapIfNeeded(), opened);
    EXPECT_EQ(registry.allMarkets(), before);
}

// A store file no list names is read only for what its settings table says: a view, a trigger
// or a function in the file's schema does not choose what is read.
TEST_F(MarketRegistryTest, AnUnlistedStoresNameIsReadOnlyFromItsSettingsTable)
{
    struct Case {
        const char* what;
        const char* schema;
        const char* businessName;
    };
    const Case cases[] = {
        {"a settings table", "CREATE TABLE AppSettings (businessName TEXT, backupFolderPath TEXT);"
                             "INSERT INTO AppSettings VALUES ('Kofi''s Corner', '/srv/backups');",
         "Kofi's Corner"},
        {"a view in its place", "CREATE TABLE Other (name TEXT); INSERT INTO Other VALUES ('Not Ours');"
                                "CREATE VIEW AppSettings AS SELECT name AS businessName, '/srv' AS backupFolderPath FROM Other;",
         ""},
        {"no settings at all", "CREATE TABLE Other (name TEXT);", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("found.store"));
        // Each case starts from a new database; otherwise sqlite3_open would reopen the previous
        // case's tables and the CREATE statements would fail.
        QFile::remove(file);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The connection is closed before readFacts opens the file on its own.
        sqlite3_close(db);
        EXPECT_EQ(MarketRecovery::readFacts(file).businessName, QString::fromUtf8(c.businessName));
    }
}
