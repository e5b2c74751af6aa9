/*
 * Guards the store file's version across releases. One test hashes the table listing of a freshly
 * opened store and checks it against the pinned version and fingerprint. The others write a store
 * with one sale and use the shared helpers to turn it into a store of the release before. They
 * then check that opening it upgrades it once, that an upgrade killed partway leaves the file byte
 * for byte as it was, and that a store recorded as newer is refused and left untouched. A recorded
 * version reads as text "x.y.z N", where N is major*10000 + minor*100 + patch.
 */
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/StoreVersionFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// The store's version and the fingerprint of the tables a store of that version has. A change of
// a table or a column moves the version in src/Models/POSSchema.cpp, so that an earlier release
// refuses the file, and pins both here; a version once released never takes another fingerprint.
constexpr const char* kPinnedStoreVersion = "1.1.0";
// The first sixteen hex characters of the SHA-256 of the listing, as tablesFingerprint computes
// them from storeTablesListing.
constexpr const char* kPinnedTablesFingerprint = "2efc39c7981ce43a";

namespace {

// Every table of a store file with its columns and their declared types, names sorted: one line a
// table, "Name: column TYPE, column, …".
QString storeTablesListing(const QString& path)
{
    QStringList lines;
    // The backslash escape makes the underscore literal; without it LIKE would treat it as any one
    // character, so every table whose name begins "sqlite" plus any character would be left out.
    // Ordering by name keeps the listing independent of the order in which the tables were
    // created.
    const QStringList tables = storeTextColumn(
        path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    for (const QString& table : tables) {
        QStringList columns = storeColumnsOf(path, table);
        // Sorted so that a column an upgrade appends at the end lists in the same place as it does
        // in a freshly written store; both then give one fingerprint.
        columns.sort();
        lines << table + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

// The listing's UTF-8 is hashed with SHA-256 and hex-encoded to 64 characters, then cut to its
// first 16. Any other table, column or declared type gives another listing and so, in all
// likelihood, another fingerprint.
std::string tablesFingerprint(const QString& listing)
{
    return QCryptographicHash::hash(listing.toUtf8(), QCryptographicHash::Sha256).toHex().left(16).toStdString();
}

// A store written here: a sale of two lines that keep their share of it.
void writeStoreWithASale(const QString& path)
{
    // Written with the schema of this build, so every column of the current version is present,
    // the share columns of SaleItem included.
    auto container = ModelContainer::open(path, POSSchema::all());
    ModelContext& ctx = container->mainContext();
    ctx.create<AppSettings>();
    auto* user = ctx.create<User>("Ama", "ama", "h", "s", UserRole::admin);
    auto* milo = ctx.create<Product>("SKU1", "123", "Milo tin", nullptr, 30.0, 38.5, 0.0, 10.0, 2.0, "", true, ProductType::inventory,
                                     SellingUnit::each);
    auto* sale = ctx.create<Sale>("INV-20260303-0104", user, nullptr, nullptr);
    for (double quantity : {2.0, 1.0}) {
        auto* line = ctx.create<SaleItem>(milo, quantity, 38.5, 30.0, 0.0, 0.0, false);
        line->setSale(sale);
        // The shares this version keeps on a line: 77 for the line of two (38.5 × 2) and 38.5 for
        // the line of one. The upgrade test expects them to read back as absent once
        // makeStoreOfTheReleaseBefore has dropped their columns.
        line->setSharedGoods(38.5 * quantity);
        line->setSharedTax(1.25);
        line->setSharedLeviesRaw(QStringLiteral("125"));
    }
    ctx.save();
}

// The exact refusal text expected from StoreError, with the path filling %1 and the recorded
// version filling %2.
QString newerStoreMessage(const QString& path, const QString& version)
{
    return QStringLiteral("The store file %1 was made by a newer version of Merovant (store version %2). "
                          "Update Merovant on this computer, then open it again.")
        .arg(path, version);
}

// In the child of the interrupted upgrade: killed as the upgrade records the version in the file's
// header, its last statement, every column already added and the version row written.
int killAtTheVersionInTheHeader(void*, int action, const char* name, const char* value, const char*, const char*)
{
    if (action == SQLITE_PRAGMA && name && value && std::strcmp(name, "user_version") == 0)
        raise(SIGKILL);
    // Every other statement is allowed, so the upgrade runs normally up to that point.
    return SQLITE_OK;
}

// Registered through sqlite3_auto_extension, this runs for every connection opened afterwards in
// the process. Whichever connection the container opens therefore carries the authorizer, and its
// SQLITE_OK lets the open go on.
int watchEveryConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    return sqlite3_set_authorizer(db, killAtTheVersionInTheHeader, nullptr);
}

} // namespace

TEST(StoreVersion, TheTablesAreThoseTheVersionWasPinnedWith)
{
    TempStoreDir dir;
    ModelContainer::open(dir.path(), POSSchema::all());
    const QString listing = storeTablesListing(dir.path());
    // The leading line feed requires at least one table to sort before SaleItem, so an empty or
    // failed listing cannot pass with a fingerprint of nothing.
    ASSERT_TRUE(listing.contains(QStringLiteral("\nSaleItem: "))) << listing.toStdString();
    const std::string fingerprint = tablesFingerprint(listing);
    const QString version = POSSchema::all().versionText();
    // Either the version still equals the pinned one and the fingerprint must match, or the
    // version moved and the test fails until both constants here are updated. The message prints
    // the fingerprint to pin, so the version and the fingerprint always move together.
    if (version == QLatin1String(kPinnedStoreVersion)) {
        EXPECT_EQ(fingerprint, kPinnedTablesFingerprint)
            << "The store's tables changed but its version is still " << version.toStdString()
            << ". Move the version in src/Models/POSSchema.cpp (a table or column added: the minor), so that an earlier release refuses "
               "a store this one has upgraded, then pin the new version and the fingerprint "
            << fingerprint << " in this test. The tables now:\n"
            << listing.toStdString();
    } else {
        ADD_FAILURE() << "The store's version is " << version.toStdString() << ", not the pinned " << kPinnedStoreVersion
                      << ": pin it and the fingerprint " << fingerprint << " of its tables in this test.";
    }
}

TEST(StoreVersion, AStoreOfTheReleaseBeforeOpensWithTheLineSharesAndTheNewVersion)
{
    TempStoreDir dir;
    const QString path = dir.path();
    writeStoreWithASale(path);
    // The SaleItem columns of a store written by this version, kept to compare with the upgraded
    // file.
    const QStringList linesHere = storeColumnsOf(path, QStringLiteral("SaleItem"));
    makeStoreOfTheReleaseBefore(path);
    for (const QString& column : kSaleLineShareColumns)
        ASSERT_FALSE(storeColumnsOf(path, QStringLiteral("SaleItem")).join(QLatin1Char(',')).contains(column));
    // The helper leaves the store without the share columns and with the older version recorded,
    // so the open below has something to upgrade.
    ASSERT_EQ(recordedStoreVersion(path).toStdString(), "1.0.0 10000");

    const Schema& ours = POSSchema::all();
    // For 1.1.0 this gives "1.1.0 10100": 1 × 10000 + 1 × 100 + 0.
    const QString oursRecorded = ours.versionText() + QLatin1Char(' ') + QString::number(ours.major * 10000 + ours.minor * 100 + ours.patch);
    {
        // The container lives only in this block, so the file checks after it run once it has been
        // destroyed.
        auto container = ModelContainer::open(path, ours);
        EXPECT_EQ(container->recordedSchemaVersion().toStdString(), ours.versionText().toStdString());
        ModelContext& ctx = container->mainContext();
        const auto sales = ctx.fetch<Sale>();
        ASSERT_EQ(sales.size(), 1u);
        ASSERT_EQ(sales[0]->items().size(), 2u);
        // Written before lines kept their shares: none to read.
        for (SaleItem* line : sales[0]->items()) {
            EXPECT_FALSE(line->sharedGoods().has_value());
            EXPECT_EQ(line->sharedTax(), 0.0);
            EXPECT_TRUE(line->sharedLeviesRaw().isEmpty());
            EXPECT_EQ(line->sharedPoints(), 0);
        }
        // The line of two still comes first, so the upgrade kept the rows and the order of the
        // items.
        EXPECT_EQ(sales[0]->items()[0]->quantity(), 2.0);
    }
    EXPECT_EQ(recordedStoreVersion(path).toStdString(), oursRecorded.toStdString());
    // Equal count and every name contained: the upgraded table has exactly the columns of a
    // freshly written one, none missing and none extra.
    EXPECT_EQ(storeColumnsOf(path, QStringLiteral("SaleItem")).size(), linesHere.size());
    for (const QString& column : linesHere)
        EXPECT_TRUE(storeColumnsOf(path, QStringLiteral("SaleItem")).contains(column)) << column.toStdString();
    // Brought up once: the next open writes nothing.
    const QByteArray upgraded = fileBytes(path);
    // Opened and discarded at once; if the version were not recorded correctly, this open would
    // upgrade again and change the bytes.
    ModelContainer::open(path, ours);
    EXPECT_TRUE(fileBytes(path) == upgraded) << "the file changed";
}

TEST(StoreVersion, AnUpgradeKilledBeforeItEndsLeavesTheStoreAsTheReleaseBeforeWroteIt)
{
    TempStoreDir dir;
    const QString path = dir.path();
    writeStoreWithASale(path);
    makeStoreOfTheReleaseBefore(path);
    const QByteArray before = fileBytes(path);
    const QStringList linesBefore = storeColumnsOf(path, QStringLiteral("SaleItem"));

    // Forked so the kill ends only the child, and the test process survives to inspect what the
    // file holds.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No test-framework code runs here: the upgrade, killed on its way.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchEveryConnection));
        try {
            ModelContainer::open(path, POSSchema::all());
        } catch (...) {
            // Exit code 3 means the open threw and 4 means it returned. Either way the kill never
            // came, WIFSIGNALED fails below, and the code is printed. _exit skips the framework's
            // teardown in the child.
            _exit(3);
        }
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that exited normally reports its code here; one that was killed has no exit code to
    // show.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    // It was under way (its journal holds the pages it changed) and nothing of it reached the
    // file: the release before's, byte for byte, which that release still opens.
    EXPECT_GT(QFileInfo(path + QStringLiteral("-journal")).size(), 0);
    EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    // A fresh connection's first read finds the hot journal and, as SQLite does, rolls it back.
    // After that rollback the file must still equal the bytes of the release before.
    execSql(path, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
    EXPECT_EQ(storeColumnsOf(path, QStringLiteral("SaleItem")).join(QStringLiteral(", ")).toStdString(),
              linesBefore.join(QStringLiteral(", ")).toStdString());
    // The header and the version row still give the older version, so the release before would
    // open it.
    EXPECT_EQ(recordedStoreVersion(path).toStdString(), "1.0.0 10000");

    // And this release brings it up whole.
    auto container = ModelContainer::open(path, POSSchema::all());
    EXPECT_EQ(container->recordedSchemaVersion().toStdString(), POSSchema::all().versionText().toStdString());
    EXPECT_EQ(container->mainContext().count<SaleItem>(), 2);
    for (const QString& column : kSaleLineShareColumns)
        EXPECT_TRUE(storeColumnsOf(path, QStringLiteral("SaleItem")).join(QLatin1Char(',')).contains(column)) << column.toStdString();
}

TEST(StoreVersion, AStoreOfANewerVersionIsRefusedAndLeftAsItWas)
{
    const Schema& ours = POSSchema::all();
    // The same entities as this build, recorded as version 1.0.0. To it, any store upgraded here
    // is newer.
    const Schema releaseBefore{ours.entities, 1, 0, 0};
    const QString nextMinor = QStringLiteral("%1.%2.0").arg(ours.major).arg(ours.minor + 1);
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const Schema* openedBy;
        QString version;
    };
    const std::vector<Case> cases{
        {"a store of the release before upgraded here, opened by the release before",
         [&](const QString& path) {
             makeStoreOfTheReleaseBefore(path);
             ModelContainer::open(path, ours);
         },
         &releaseBefore, ours.versionText()},
        {"a store of our version and a minor more, opened here",
         [&](const QString& path) {
             // Both places where the version is recorded are moved, the schemaVersion row and the
             // header's user_version. For 1.1.0 they become "1.2.0" and 10200.
             execSql(path, QStringLiteral("UPDATE dravik_meta SET value = '%1' WHERE key = 'schemaVersion'; PRAGMA user_version = %2")
                               .arg(nextMinor)
                               .arg(ours.major * 10000 + (ours.minor + 1) * 100));
         },
         &ours, nextMinor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempStoreDir dir;
        const QString path = dir.path();
        writeStoreWithASale(path);
        // Each case starts from the same one-sale store before its own step makes it newer.
        c.make(path);
        const QByteArray before = fileBytes(path);
        const QString recorded = recordedStoreVersion(path);
        // Checks that the make step took effect before the refusal is tested, so a case cannot
        // pass on a store that was never newer.
        ASSERT_TRUE(recorded.startsWith(c.version + QLatin1Char(' '))) << recorded.toStdString();
        try {
            ModelContainer::open(path, *c.openedBy);
            ADD_FAILURE() << "opened a newer store";
        } catch (const StoreError& e) {
            // A StoreError is caught and its message must be exact; an open that returns instead
            // is recorded as a failure just above.
            EXPECT_EQ(e.message().toStdString(), newerStoreMessage(path, c.version).toStdString());
        }
        // The refusal wrote nothing: neither the bytes nor the recorded version moved.
        EXPECT_TRUE(fileBytes(path) == before) << "the file changed";
        EXPECT_EQ(recordedStoreVersion(path).toStdString(), recorded.toStdString());
    }
}
