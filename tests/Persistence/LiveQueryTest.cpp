/*
 * Tests a live query that keeps the fetch results for one record type up to date. It runs its
 * descriptor as soon as it is built and again whenever setDescriptor is called, and that re-run
 * signals at once. After changes to its own type, or to a type it was told to watch, it re-runs
 * only when the event loop turns, and resultsChanged fires once per turn. A failed run leaves no
 * results and keeps an error message until a later run succeeds. Closing the store empties the
 * query and drops its context.
 */
#include "Persistence/LiveQuery.h"
#include "Persistence/StoreTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(LiveQuery, FollowsEveryChangeOfItsTypeOncePerTurn)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    // The records are saved and their notifications flushed before the query exists, so setup
    // changes never reach the spy.
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    ctx.create<Pet>(QStringLiteral("Rex"))->setOwner(mum);
    ctx.create<Pet>(QStringLiteral("stray"));
    ctx.save();
    ctx.flushChangeNotifications();

    // Only Rex matches at the start, because stray has no owner and the filter compares owner with
    // mum.
    LiveQuery<Pet> query(ctx, FetchDescriptor<Pet>{}.where("owner", Value(static_cast<Record*>(mum))).sortedBy(SortField::asc("name")));
    QSignalSpy spy(&query, &LiveQueryBase::resultsChanged);
    EXPECT_EQ(names(query.results()), (QStringList{"Rex"}));

    struct Step {
        const char* label;
        std::function<void()> change;
        QStringList expected;
    };
    Pet* tom = nullptr;
    // Each step builds on the state the previous steps left. Rex leaves the filter because
    // first<Pet>() is Rex, and fetch<Pet>()[1] is stray. Rollback then drops every unsaved change,
    // including Tom's creation, which brings back the saved state where only Rex belongs to mum.
    const std::vector<Step> steps{
        {"insert", [&] { tom = ctx.create<Pet>(QStringLiteral("Tom")); tom->setOwner(mum); }, {"Rex", "Tom"}},
        {"rename re-sorts", [&] { tom->setName(QStringLiteral("Ace")); }, {"Ace", "Rex"}},
        {"leaves the filter", [&] { ctx.first<Pet>()->setOwner(nullptr); }, {"Ace"}},
        {"joins the filter", [&] { ctx.fetch<Pet>()[1]->setOwner(mum); }, {"Ace", "stray"}},
        {"delete", [&] { ctx.remove(tom); }, {"stray"}},
        {"rollback", [&] { ctx.rollback(); }, {"Rex"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        spy.clear();
        s.change();
        // Changes alone never emit, even a step that makes two calls such as create plus setOwner.
        // The single emission comes from the event-loop turn below.
        EXPECT_EQ(spy.count(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(names(query.results()), s.expected);
        EXPECT_EQ(query.size(), int(s.expected.size()));
    }
}

TEST(LiveQuery, IgnoresOtherTypesUnlessItWatchesThem)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    ctx.create<Note>(QStringLiteral("n"));
    // Setup notifications are flushed here so they are not counted once the spy exists.
    ctx.flushChangeNotifications();
    LiveQuery<Pet> query(ctx);
    QSignalSpy spy(&query, &LiveQueryBase::resultsChanged);

    // Flushing delivers notifications without an event-loop turn, so a count of zero shows that a
    // Note change is ignored, not merely delayed.
    ctx.first<Note>()->setText(QStringLiteral("changed"));
    ctx.flushChangeNotifications();
    EXPECT_EQ(spy.count(), 0);

    // Once Parent is watched, renaming a Parent emits even though no Pet result changes.
    query.watch(QStringLiteral("Parent"));
    mum->setName(QStringLiteral("Mother"));
    ctx.flushChangeNotifications();
    EXPECT_EQ(spy.count(), 1);
}

TEST(LiveQuery, ANewDescriptorRunsAtOnce)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    for (const char* n : {"b", "a", "c"})
        ctx.create<Pet>(QString::fromLatin1(n));
    LiveQuery<Pet> query(ctx);
    // With an empty descriptor the results keep creation order, not name order.
    EXPECT_EQ(names(query.results()), (QStringList{"b", "a", "c"}));
    QSignalSpy spy(&query, &LiveQueryBase::resultsChanged);
    query.setDescriptor(FetchDescriptor<Pet>{}.sortedBy(SortField::desc("name")));
    // A new descriptor runs and emits synchronously, with no processEvents needed.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(names(query.results()), (QStringList{"c", "b", "a"}));
}

TEST(LiveQuery, AFailedRunShowsNoRecordsAndKeepsTheMessage)
{
    TestStore store;
    store.ctx().create<Pet>(QStringLiteral("a"));
    // Filtering on an unknown field makes the run fail rather than throw out of the constructor.
    LiveQuery<Pet> query(store.ctx(), FetchDescriptor<Pet>{}.where("noSuchField", qint64(1)));
    EXPECT_TRUE(query.results().empty());
    EXPECT_FALSE(query.lastError().isEmpty());
    // An empty descriptor runs successfully, which restores the one Pet and clears the message.
    query.setDescriptor({});
    EXPECT_EQ(query.size(), 1);
    EXPECT_TRUE(query.lastError().isEmpty());
}

TEST(LiveQuery, HoldsNoRecordsOnceTheStoreIsClosed)
{
    auto store = std::make_unique<TestStore>();
    store->ctx().create<Pet>(QStringLiteral("a"));
    LiveQuery<Pet> query(store->ctx());
    QSignalSpy spy(&query, &LiveQueryBase::resultsChanged);
    // Closing the store emits once, and the query then holds no records and no context. A later
    // refresh stays empty instead of touching the closed store.
    store->close();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(query.results().empty());
    EXPECT_EQ(query.context(), nullptr);
    query.refresh();
    EXPECT_TRUE(query.results().empty());
}
