#include "Persistence/StoreTestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

namespace {

// A saved store with every kind of record and relationship.
void buildSavedState(ModelContext& ctx)
{
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    auto* dad = ctx.create<Parent>(QStringLiteral("Dad"));
    ctx.create<Child>(QStringLiteral("c1"), mum);
    ctx.create<Child>(QStringLiteral("c2"), mum);
    ctx.create<Child>(QStringLiteral("c3"), dad);
    auto* rex = ctx.create<Pet>(QStringLiteral("Rex"));
    rex->setOwner(dad);
    auto* box = ctx.create<Box>(QStringLiteral("box"));
    auto* t1 = ctx.create<Tag>(QStringLiteral("t1"));
    ctx.create<Tag>(QStringLiteral("t2"));
    box->addTag(t1);
    ctx.create<Note>(QStringLiteral("n"))->setAbout(mum);
    ctx.save();
}

// Pending inserts, changes, deletes and relationship changes of every kind.
void makePendingChanges(ModelContext& ctx)
{
    auto parents = ctx.fetch<Parent>();
    Parent* mum = parents[0];
    Parent* dad = parents[1];
    mum->setName(QStringLiteral("Mother"));
    mum->setAmount(-0.0);
    mum->setNote(QStringLiteral("changed"));
    auto* gran = ctx.create<Parent>(QStringLiteral("Gran"));
    ctx.create<Child>(QStringLiteral("c4"), gran);
    ctx.remove(mum->children()[0]);
    ctx.fetch<Pet>()[0]->setOwner(gran);
    auto tags = ctx.fetch<Tag>();
    Box* box = ctx.first<Box>();
    box->addTag(tags[1]);
    ctx.remove(tags[0]);
    auto* box2 = ctx.create<Box>(QStringLiteral("box2"));
    box2->addTag(tags[1]);
    ctx.remove(dad);  // cascades to c3, nullifies Rex... which moved to Gran
    auto* s = ctx.create<Sample>();
    s->setText(QStringLiteral("₵"));
    s->setBytes(QByteArray("\0\1", 2));
}

} // namespace

TEST(SaveFailure, ASaveFailingAtAnyStatementChangesNothingAndALaterSaveSucceeds)
{
    TestStore store;
    buildSavedState(store.ctx());
    store.reopen();
    ModelContext& ctx = store.ctx();
    const QStringList savedFile = fileSnapshot(store.path());
    const QStringList savedMemory = memorySnapshot(ctx);
    makePendingChanges(ctx);
    const QStringList pendingMemory = memorySnapshot(ctx);
    ASSERT_NE(savedMemory, pendingMemory);

    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ctx.failNextSaveAtStatement(n);
        try {
            ctx.save();
        } catch (const StoreError& e) {
            ++failures;
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(fileSnapshot(store.path()), savedFile);
            EXPECT_EQ(memorySnapshot(ctx), pendingMemory);
            EXPECT_TRUE(ctx.hasChanges());
            ASSERT_LT(n, 200);
            continue;
        }
        break;
    }
    EXPECT_GE(failures, 12);  // one per written row at least
    EXPECT_EQ(memorySnapshot(ctx), pendingMemory);
    EXPECT_NE(fileSnapshot(store.path()), savedFile);

    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), pendingMemory);
}

TEST(SaveFailure, ARealWriteErrorReportsItsCauseAndChangesNothing)
{
    TestStore store;
    buildSavedState(store.ctx());
    ModelContext& ctx = store.ctx();
    makePendingChanges(ctx);
    const QStringList pendingMemory = memorySnapshot(ctx);

    // Another connection makes renaming Mum to "Mother" fail once the save is under way (the
    // store runs no triggers, so a constraint stands in for a failing disk).
    execSql(store.path(), QStringLiteral("UPDATE \"Parent\" SET name = 'Mother' WHERE name = 'Dad';"
                                         "CREATE UNIQUE INDEX refuse ON \"Parent\" (name)"));
    const QStringList fileWithIndex = fileSnapshot(store.path());
    try {
        ctx.save();
        FAIL() << "the save should have failed";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE constraint failed: Parent.name"))) << e.message().toStdString();
    }
    EXPECT_EQ(fileSnapshot(store.path()), fileWithIndex);
    EXPECT_EQ(memorySnapshot(ctx), pendingMemory);

    execSql(store.path(), QStringLiteral("DROP INDEX refuse"));
    ctx.save();
    EXPECT_FALSE(ctx.hasChanges());
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), pendingMemory);
}

TEST(SaveFailure, AnyExceptionInsideTheSaveRollsTheTransactionBack)
{
    TestStore store;
    buildSavedState(store.ctx());
    ModelContext& ctx = store.ctx();
    const QStringList savedFile = fileSnapshot(store.path());
    makePendingChanges(ctx);
    const QStringList pendingMemory = memorySnapshot(ctx);

    ctx.failNextSaveAtStatement(3, [] { throw std::runtime_error("out of cheese"); });
    EXPECT_THROW(ctx.save(), std::runtime_error);
    EXPECT_EQ(fileSnapshot(store.path()), savedFile);
    EXPECT_EQ(memorySnapshot(ctx), pendingMemory);
    EXPECT_TRUE(ctx.hasChanges());

    // No write transaction was left open: another connection writes, and so does the next save.
    execSql(store.path(), QStringLiteral("CREATE TABLE scratch (x); DROP TABLE scratch;"));
    ctx.save();
    EXPECT_FALSE(ctx.hasChanges());
    store.reopen();
    EXPECT_EQ(memorySnapshot(store.ctx()), pendingMemory);
}

// A backup's snapshot reads the store through a connection of its own; a save that needs the file
// meanwhile waits for it up to the busy time-out, then says so and writes nothing.
TEST(SaveFailure, ASaveKeptWaitingByAnotherConnectionSaysTheStoreIsBusyAndWritesNothing)
{
    TestStore store;
    buildSavedState(store.ctx());
    // Not the five seconds the application waits.
    ASSERT_EQ(sqlite3_busy_timeout(store.container().database(), 20), SQLITE_OK);
    const QString busy = QStringLiteral("The store is busy with a backup, so nothing was saved. Try again in a moment.");

    struct Case {
        const char* what;
        const char* hold;
        bool inUnit;
    };
    const std::vector<Case> cases{
        {"reading, as a snapshot does; a save", "BEGIN; SELECT count(*) FROM sqlite_master;", false},
        {"reading, as a snapshot does; a unit of work", "BEGIN; SELECT count(*) FROM sqlite_master;", true},
        {"writing; a save", "BEGIN IMMEDIATE;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelContext& ctx = store.ctx();
        const QStringList savedFile = fileSnapshot(store.path());
        const QStringList savedMemory = memorySnapshot(ctx);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(store.path()).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK);

        std::optional<UnitOfWork> unit;
        if (c.inUnit)
            unit.emplace(ctx);
        ctx.create<Parent>(QStringLiteral("Gran"))->setAmount(12.5);
        ctx.fetch<Parent>()[0]->setNote(QString::fromLatin1(c.what));
        const QStringList pendingMemory = memorySnapshot(ctx);
        try {
            if (unit)
                unit->commit();
            else
                ctx.save();
            ADD_FAILURE() << "saved while another connection held the store";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.message(), busy);
        }
        // The unit's changes are rolled back; a plain save keeps them waiting for the next one.
        EXPECT_EQ(memorySnapshot(ctx), unit ? savedMemory : pendingMemory);
        EXPECT_EQ(ctx.hasChanges(), !unit);
        EXPECT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        EXPECT_EQ(fileSnapshot(store.path()), savedFile);

        // Let go, the store takes the next save.
        if (unit)
            ctx.create<Parent>(QStringLiteral("Gran"))->setAmount(12.5);
        const QStringList toSave = memorySnapshot(ctx);
        EXPECT_NO_THROW(ctx.save());
        EXPECT_NE(fileSnapshot(store.path()), savedFile);
        store.reopen();
        EXPECT_EQ(memorySnapshot(store.ctx()), toSave);
        ASSERT_EQ(sqlite3_busy_timeout(store.container().database(), 20), SQLITE_OK);
    }
}
