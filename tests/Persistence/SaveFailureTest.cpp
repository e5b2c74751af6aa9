#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>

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
