/*
 * Opens a store file whose tables were written directly in SQL with fewer columns than the current
 * schema. Fields the file lacks read as their declared defaults, and a date defaulting to "now"
 * reads as the fixed clock's time. Stored values, ids in both blob and text form, and child rows
 * linked by parent key survive. A second open, after the first one has written and then undone
 * changes, reads the same. A separate test checks that a fresh store records its schema version in
 * the file.
 */
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A file written when Prefs had only three fields and Parent lacked note, amount and rank.
void writeOlderFile(const QString& path)
{
    // The primary keys leave gaps (Prefs 1 and 4, Parent 7), and Child rows point at parent keys 7
    // and 1. One Prefs id is a 16-byte blob, the other is braced text. No metadata table is
    // written.
    execSql(path, QStringLiteral(R"(
        CREATE TABLE "Prefs" (pk INTEGER PRIMARY KEY AUTOINCREMENT, "id" BLOB NOT NULL, "shopName" TEXT NOT NULL, "remindMe" INTEGER NOT NULL);
        INSERT INTO "Prefs" (pk, id, shopName, remindMe) VALUES (1, X'00112233445566778899AABBCCDDEEFF', 'Corner Shop', 0);
        INSERT INTO "Prefs" (pk, id, shopName, remindMe) VALUES (4, '{6f1c1f7e-5d4b-4a43-9e2e-1b2c3d4e5f60}', 'Second', 1);
        CREATE TABLE "Parent" (pk INTEGER PRIMARY KEY AUTOINCREMENT, "id" BLOB NOT NULL, "name" TEXT NOT NULL, "createdAt" INTEGER NOT NULL);
        INSERT INTO "Parent" (pk, id, name, createdAt) VALUES (1, randomblob(16), 'Mum', 1700000000123);
        INSERT INTO "Parent" (pk, id, name, createdAt) VALUES (2, randomblob(16), 'Dad', 1700000000456);
        INSERT INTO "Parent" (pk, id, name, createdAt) VALUES (7, randomblob(16), 'Gran', 1700000000789);
        CREATE TABLE "Child" (pk INTEGER PRIMARY KEY AUTOINCREMENT, "id" BLOB NOT NULL, "name" TEXT NOT NULL, "parent_key" INTEGER);
        INSERT INTO "Child" (pk, id, name, parent_key) VALUES (1, randomblob(16), 'c1', 7);
        INSERT INTO "Child" (pk, id, name, parent_key) VALUES (2, randomblob(16), 'c2', 1);
        INSERT INTO "Child" (pk, id, name, parent_key) VALUES (3, randomblob(16), 'c3', 7);
    )"));
}

} // namespace

TEST(OlderFile, FieldsTheFileLacksReadAtTheirDefaultsAndNothingIsLost)
{
    const QDateTime now = QDateTime(QDate(2025, 3, 4), QTime(10, 30, 15, 250), Qt::UTC);
    // The clock is held fixed, so a "now" default can be compared exactly.
    FixedClock clock(now);
    TempStoreDir dir;
    writeOlderFile(dir.path());

    // The second pass reopens the already upgraded file. Its expectations match the first pass
    // only because pass 0 undoes its changes before closing.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first open" : "second open");
        auto container = ModelContainer::open(dir.path(), TestEntities::schema());
        ModelContext& ctx = container->mainContext();
        // The hand-written file has no version record, so this value is the one the open records.
        EXPECT_EQ(container->recordedSchemaVersion(), QStringLiteral("1.0.0"));

        auto prefs = ctx.fetch<Prefs>();
        ASSERT_EQ(prefs.size(), 2u);
        // The blob id and the text id both read back as QUuid values.
        EXPECT_EQ(prefs[0]->id(), QUuid::fromString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")));
        EXPECT_EQ(prefs[1]->id(), QUuid::fromString(QStringLiteral("{6f1c1f7e-5d4b-4a43-9e2e-1b2c3d4e5f60}")));
        EXPECT_EQ(prefs[0]->shopName(), QStringLiteral("Corner Shop"));
        EXPECT_FALSE(prefs[0]->remindMe());  // present in the file: kept
        EXPECT_TRUE(prefs[1]->remindMe());
        for (Prefs* p : prefs) {
            EXPECT_FALSE(p->backfilled());
            EXPECT_EQ(p->greeting(), QStringLiteral("Hello"));
            EXPECT_EQ(p->limit(), 10.5);
            EXPECT_EQ(p->keepCount(), 7);
            EXPECT_FALSE(p->lastRun().has_value());
            EXPECT_EQ(p->since(), now);  // a date defaulting to "now" reads as the moment the file was brought up to date
        }

        QStringList parents;
        for (Parent* p : ctx.fetch<Parent>()) {
            parents << p->name();
            EXPECT_FALSE(p->note().has_value());
            EXPECT_EQ(p->amount(), 0.0);
            EXPECT_EQ(p->rank(), 0);
        }
        EXPECT_EQ(parents, (QStringList{"Mum", "Dad", "Gran"}));
        // Gran has key 7, so she owns c1 and c3, listed in key order. c2 belongs to Mum.
        Parent* gran = ctx.fetch<Parent>()[2];
        EXPECT_EQ(gran->createdAt().toMSecsSinceEpoch(), 1700000000789);
        ASSERT_EQ(gran->children().size(), 2u);
        EXPECT_EQ(gran->children()[0]->name(), QStringLiteral("c1"));
        EXPECT_EQ(gran->children()[1]->name(), QStringLiteral("c3"));
        EXPECT_EQ(ctx.count<Child>(), 3);

        if (pass == 0) {
            // The brought-up file takes new records and changes as usual.
            prefs[0]->setBackfilled(true);
            ctx.create<Parent>(QStringLiteral("New"));
            ctx.save();
            // The new record's key lands above 7, past the gaps left by the stored rows.
            EXPECT_GT(ctx.fetch<Parent>().back()->storageKey(), 7);
            // Deleting the new parent and clearing the flag again restores what pass 1 expects.
            ctx.remove(ctx.fetch<Parent>().back());
            prefs[0]->setBackfilled(false);
            ctx.save();
        }
    }
}

TEST(OlderFile, TheSchemaVersionIsRecordedInTheFile)
{
    TestStore store;
    EXPECT_EQ(store.container().recordedSchemaVersion(), QStringLiteral("1.0.0"));
    // The row must begin with the metadata table's name and contain the version in quotes.
    bool found = false;
    for (const QString& row : fileSnapshot(store.path()))
        if (row.startsWith(QStringLiteral("dravik_meta")) && row.contains(QStringLiteral("\"1.0.0\"")))
            found = true;
    EXPECT_TRUE(found);
}
