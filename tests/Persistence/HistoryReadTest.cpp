#include "Persistence/ReadScope.h"
#include "Persistence/StoreTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <sqlite3.h>

// History (orders and their lines here) read by period and by owner through the file's indexes,
// merged with pending changes, and given back when the read scope that read it ends.
namespace {

const QDateTime kHistoryStart(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);

// 60 orders, one a day from 1 January 2024, each with two lines of one of three items; the first
// line of every tenth order takes back the order before it. Reopened with nothing read.
struct OrderHistory {
    TestStore store;
    std::vector<QUuid> orderIds;

    OrderHistory()
    {
        ModelContext& c = store.ctx();
        std::vector<Item*> items{c.create<Item>(QStringLiteral("tea")), c.create<Item>(QStringLiteral("rice")),
                                 c.create<Item>(QStringLiteral("oil"))};
        Order* previous = nullptr;
        for (int d = 0; d < 60; ++d) {
            auto* o = c.create<Order>(QStringLiteral("order %1").arg(d));
            o->setPlacedAt(kHistoryStart.addDays(d).addSecs(9 * 3600));
            o->setTotal(double(d));
            for (int l = 0; l < 2; ++l) {
                auto* line = c.create<Line>(QStringLiteral("line %1.%2").arg(d).arg(l));
                line->setQuantity(1.5 + l);
                line->setOrder(o);
                line->setItem(items[std::size_t(d % 3)]);
                if (l == 0 && d % 10 == 9)
                    line->setReturnOf(previous);
            }
            orderIds.push_back(o->id());
            previous = o;
        }
        c.save();
        store.reopen();
    }

    ModelContext& ctx() { return store.ctx(); }
    FetchDescriptor<Order> days(int from, int to)
    {
        return FetchDescriptor<Order>{}.between(QStringLiteral("placedAt"), kHistoryStart.addDays(from), kHistoryStart.addDays(to));
    }
    Item* item(const QString& name) { return ctx().first(FetchDescriptor<Item>{}.where(QStringLiteral("name"), name)); }
};

} // namespace

TEST(HistoryRead, APeriodReadsOnlyItsOwnOrders)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    const auto week = c.fetch(h.days(7, 14));
    ASSERT_EQ(week.size(), 7u);
    EXPECT_EQ(week.front()->name(), QStringLiteral("order 7"));
    EXPECT_EQ(week.back()->name(), QStringLiteral("order 13"));
    EXPECT_FALSE(c.isLoaded(Order::entityDescriptor()));
    EXPECT_LE(c.recordsInMemory(), 7u + 3u);  // the week, and nothing else of the history

    // The same rows again are the same objects; an open end reads to the first or last order.
    EXPECT_EQ(c.fetch(h.days(7, 14)), week);
    EXPECT_EQ(c.fetch(FetchDescriptor<Order>{}.between(QStringLiteral("placedAt"), kHistoryStart.addDays(58), QDateTime())).size(), 2u);
    EXPECT_EQ(c.fetch(FetchDescriptor<Order>{}.between(QStringLiteral("placedAt"), QDateTime(), kHistoryStart.addDays(2))).size(), 2u);
    // Half-open: an order exactly at the end is in the next period.
    const QDateTime nine = kHistoryStart.addDays(3).addSecs(9 * 3600);
    EXPECT_EQ(c.count(FetchDescriptor<Order>{}.between(QStringLiteral("placedAt"), nine, nine.addMSecs(1))), 1);
    EXPECT_EQ(c.count(FetchDescriptor<Order>{}.between(QStringLiteral("placedAt"), nine.addMSecs(-1), nine)), 0);
}

TEST(HistoryRead, APeriodSeesPendingChangesAndKeepsIdentity)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    auto week = c.fetch(h.days(7, 14));
    ASSERT_EQ(week.size(), 7u);
    Order* moved = week[0];
    moved->setPlacedAt(kHistoryStart.addDays(40));  // leaves the week
    c.remove(week[1]);
    auto* fresh = c.create<Order>(QStringLiteral("new"));
    fresh->setPlacedAt(kHistoryStart.addDays(10).addSecs(60));
    // An order outside the week, changed into it before it was ever read.
    Order* late = c.first(h.days(50, 51));
    late->setPlacedAt(kHistoryStart.addDays(8));

    QStringList names;
    for (Order* o : c.fetch(h.days(7, 14).sortedBy(SortField::asc(QStringLiteral("placedAt")))))
        names << o->name();
    EXPECT_EQ(names, (QStringList{"order 50", "order 9", "new", "order 10", "order 11", "order 12", "order 13"}));
    EXPECT_EQ(c.count(h.days(7, 14)), 7);
    EXPECT_DOUBLE_EQ(c.sum(QStringLiteral("total"), h.days(7, 14)), 50 + 9 + 10 + 0 + 11 + 12 + 13);
    EXPECT_EQ(c.first(h.days(40, 41)), moved);  // the object already in memory, as changed

    c.save();
    h.store.reopen();
    EXPECT_EQ(h.ctx().count(h.days(7, 14)), 7);
    EXPECT_DOUBLE_EQ(h.ctx().sum(QStringLiteral("total"), h.days(7, 14)), 105);
}

TEST(HistoryRead, CountAndSumAreWorkedOutInTheFile)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    const std::size_t before = c.recordsInMemory();
    EXPECT_EQ(c.count<Order>(), 60);
    EXPECT_EQ(c.count(h.days(0, 31)), 31);
    EXPECT_DOUBLE_EQ(c.sum(QStringLiteral("total"), h.days(0, 31)), 465.0);  // 0 + 1 + ... + 30
    EXPECT_DOUBLE_EQ(c.sum<Line>(QStringLiteral("quantity")), 60 * (1.5 + 2.5));
    EXPECT_EQ(c.recordsInMemory(), before);  // no records made

    // Pending changes count as they are in memory.
    Order* first = c.first(h.days(0, 1));
    first->setTotal(100);
    c.create<Order>(QStringLiteral("new"))->setPlacedAt(kHistoryStart.addDays(1));
    c.remove(c.first(h.days(30, 31)));
    EXPECT_EQ(c.count(h.days(0, 31)), 31);
    EXPECT_DOUBLE_EQ(c.sum(QStringLiteral("total"), h.days(0, 31)), 465.0 + 100 - 30);
    EXPECT_EQ(c.count<Order>(), 60);
}

TEST(HistoryRead, AnOwnersRecordsAreReadThroughItsIndex)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    Item* tea = h.item(QStringLiteral("tea"));
    ASSERT_NE(tea, nullptr);
    const auto teaLines = c.fetch(FetchDescriptor<Line>{}.where(QStringLiteral("item"), Value(static_cast<Record*>(tea))));
    EXPECT_EQ(teaLines.size(), 40u);
    EXPECT_FALSE(c.isLoaded(Line::entityDescriptor()));
    EXPECT_FALSE(c.isLoaded(Order::entityDescriptor()));
    // Each line's order came with it, and holds its lines in order.
    Order* order3 = teaLines[2]->order();
    ASSERT_NE(order3, nullptr);
    EXPECT_EQ(order3->name(), QStringLiteral("order 3"));
    EXPECT_EQ(names(order3->lines()), (QStringList{"line 3.0", "line 3.1"}));
    EXPECT_EQ(tea->lines().size(), 40u);
    EXPECT_EQ(c.count(FetchDescriptor<Line>{}.where(QStringLiteral("order"), Value(static_cast<Record*>(order3)))), 2);

    // A line's one-way reference to an order is read by key.
    Line* giveBack = nullptr;
    for (Line* l : teaLines)
        if (l->name() == QLatin1String("line 9.0"))
            giveBack = l;
    ASSERT_NE(giveBack, nullptr);
    ASSERT_NE(giveBack->returnOf(), nullptr);
    EXPECT_EQ(giveBack->returnOf()->name(), QStringLiteral("order 8"));
    EXPECT_FALSE(c.isLoaded(Order::entityDescriptor()));
}

TEST(HistoryRead, DeletingAnOwnerUnlinksItsHistoryWithoutReadingTheRest)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    c.remove(h.item(QStringLiteral("rice")));
    EXPECT_FALSE(c.isLoaded(Line::entityDescriptor()));
    EXPECT_LT(c.recordsInMemory(), 3u + 40u + 20u + 1u);
    c.save();
    h.store.reopen();
    EXPECT_EQ(h.ctx().count(FetchDescriptor<Line>{}.where(QStringLiteral("item"), Value())), 40);
    EXPECT_EQ(h.ctx().count<Line>(), 120);
}

TEST(HistoryRead, WhatAScopeReadIsGivenBackWhenItEnds)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    Item* oil = h.item(QStringLiteral("oil"));  // reference data stays
    const std::size_t before = c.recordsInMemory();
    Order* kept = nullptr;
    Order* changed = nullptr;
    Line* keptLine = nullptr;
    {
        ReadScope scope(c);
        const auto all = scope.fetch(h.days(0, 60));
        ASSERT_EQ(all.size(), 60u);
        std::size_t lines = 0;
        for (Order* o : all)
            lines += o->lines().size();  // read for the scope: the order is its
        EXPECT_EQ(lines, 120u);
        EXPECT_GE(c.recordsInMemory(), before + 180);
        kept = all[5];
        changed = all[6];
        changed->setName(QStringLiteral("changed"));
        // A record that stays (a new line) keeps the order it points at.
        keptLine = c.create<Line>(QStringLiteral("extra"));
        keptLine->setReturnOf(kept);
    }
    EXPECT_LE(c.recordsInMemory(), before + 4);
    EXPECT_EQ(changed->name(), QStringLiteral("changed"));
    EXPECT_EQ(keptLine->returnOf(), kept);
    EXPECT_EQ(c.first(h.days(5, 6)), kept);  // still the same object
    EXPECT_EQ(oil->lines().size(), 40u);
    c.save();
    h.store.reopen();
    EXPECT_EQ(h.ctx().first(h.days(6, 7))->name(), QStringLiteral("changed"));
}

// A fetch that names no period or owner still never loads history whole: in a scope it reads
// every row for the scope, and gives all of it back.
TEST(HistoryRead, AWholeReadOfHistoryInAScopeIsGivenBackToo)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    const std::size_t before = c.recordsInMemory();
    {
        ReadScope scope(c);
        ReadScope::Active active(scope);
        const auto all = c.fetch(FetchDescriptor<Order>{}.where(QStringLiteral("total"), 3.0));
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(c.fetch<Line>().size(), 120u);
        EXPECT_FALSE(c.isLoaded(Order::entityDescriptor()));
        EXPECT_FALSE(c.isLoaded(Line::entityDescriptor()));
        EXPECT_GE(c.recordsInMemory(), before + 180);
    }
    EXPECT_LE(c.recordsInMemory(), before + 3);  // the items, reference data, stay
    EXPECT_EQ(c.fetch<Order>().size(), 60u);
}

TEST(HistoryRead, ARecordHeldByAnotherScopeOrFetchedWithoutOneStays)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    ReadScope outer(c);
    const auto month = outer.fetch(h.days(0, 30));
    Order* unscoped = nullptr;
    {
        ReadScope inner(c);
        EXPECT_EQ(inner.fetch(h.days(0, 60)).size(), 60u);
        unscoped = c.first(h.days(45, 46));  // no scope active: kept for good
    }
    // The inner scope's second month is gone, the month the outer scope holds is not.
    EXPECT_EQ(outer.fetch(h.days(0, 30)), month);
    EXPECT_EQ(unscoped->name(), QStringLiteral("order 45"));
    EXPECT_EQ(c.first(h.days(45, 46)), unscoped);
    const std::size_t withMonth = c.recordsInMemory();
    outer.release();
    EXPECT_LT(c.recordsInMemory(), withMonth);
    EXPECT_EQ(c.first(h.days(45, 46)), unscoped);
}

// A screen that reads its period again before giving the last read back (a report recomputed)
// takes over the orders, and with them the lines read for them: they stay with their orders.
TEST(HistoryRead, AScopeThatTakesOverARecordKeepsWhatHangsOffIt)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    h.item(QStringLiteral("tea"));  // reference data stays
    const std::size_t before = c.recordsInMemory();
    auto first = std::make_unique<ReadScope>(c);
    const auto orders = first->fetch(h.days(0, 30));
    std::size_t lines = 0;
    for (Order* o : orders)
        lines += o->lines().size();  // read for the first scope
    EXPECT_EQ(lines, 60u);
    const std::size_t withLines = c.recordsInMemory();
    ReadScope second(c);
    EXPECT_EQ(second.fetch(h.days(0, 30)), orders);
    first.reset();
    EXPECT_EQ(c.recordsInMemory(), withLines);
    EXPECT_EQ(orders[3]->lines().size(), 2u);
    EXPECT_EQ(orders[3]->lines()[0]->order(), orders[3]);
    second.release();
    EXPECT_LE(c.recordsInMemory(), before);
}

// A long read shares a text repeated from row to row; changing one record's copy changes only it.
TEST(HistoryRead, RepeatedTextsOfALongReadChangeApart)
{
    TestStore store;
    ModelContext& c = store.ctx();
    auto* order = c.create<Order>(QStringLiteral("big"));
    order->setPlacedAt(kHistoryStart);
    const QStringList names{QStringLiteral("tea"), QStringLiteral("rice ☕"), QString(), QStringLiteral("tea")};
    for (int i = 0; i < 200; ++i)
        c.create<Line>(names[i % names.size()])->setOrder(order);
    c.save();
    store.reopen();
    ModelContext& again = store.ctx();
    ReadScope scope(again);
    Order* read = scope.first(FetchDescriptor<Order>{}.where(QStringLiteral("name"), QStringLiteral("big")));
    ASSERT_NE(read, nullptr);
    const auto lines = read->lines().toVector();
    ASSERT_EQ(lines.size(), 200u);
    int wrong = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        wrong += lines[i]->name() != names[int(i % names.size())];
    EXPECT_EQ(wrong, 0);
    lines[100]->setName(QStringLiteral("green tea"));
    EXPECT_EQ(lines[100]->name(), QStringLiteral("green tea"));
    EXPECT_EQ(lines[96]->name(), QStringLiteral("tea"));
    EXPECT_EQ(lines[103]->name(), QStringLiteral("tea"));
    again.save();
    store.reopen();
    int greens = 0;
    for (Line* l : store.ctx().fetch<Line>())
        greens += l->name() == QLatin1String("green tea");
    EXPECT_EQ(greens, 1);
}

TEST(HistoryRead, BatchesHoldOneBatchAtATime)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    const std::size_t before = c.recordsInMemory();
    std::size_t most = 0;
    QStringList seen;
    c.forEachBatch<Order>(7, [&](const std::vector<Order*>& batch) {
        EXPECT_LE(batch.size(), 7u);
        for (Order* o : batch)
            seen << o->name();
        most = std::max(most, c.recordsInMemory() - before);
        if (batch.front()->name() == QLatin1String("order 14"))
            batch.front()->setTotal(-1);  // a change stays until saved
    });
    EXPECT_EQ(seen.size(), 60);
    EXPECT_EQ(seen.front(), QStringLiteral("order 0"));
    EXPECT_EQ(seen.back(), QStringLiteral("order 59"));
    EXPECT_LE(most, 7u + 1u);  // a batch, and the order changed in an earlier one
    EXPECT_LE(c.recordsInMemory(), before + 1);
    EXPECT_TRUE(c.hasChanges());
    c.save();
    EXPECT_DOUBLE_EQ(c.first(h.days(14, 15))->total(), -1);
}

TEST(HistoryRead, TheFileHasIndexesForDatesAndOwners)
{
    TestStore store;
    QStringList indexes;
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(store.container().database(), "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name", -1, &s,
                                 nullptr),
              SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW)
        indexes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    for (const char* name : {"idx_Order_placedAt", "idx_Line_order_key", "idx_Line_item_key", "idx_Line_returnOf_key", "idx_Child_parent_key"})
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(name))) << name;
}

// Reading a period does not file its lines under their items; an item's lines are read whole when
// asked for, then hold every line once, by key, whatever was read, changed or undone before.
TEST(HistoryRead, AnItemsLinesAreFilledWhenAskedForAndHoldEachLineOnce)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    Item* tea = h.item(QStringLiteral("tea"));
    Item* rice = h.item(QStringLiteral("rice"));
    const auto week = c.fetch(h.days(0, 7));
    ASSERT_EQ(week.size(), 7u);
    Line* first = week[0]->lines()[0];  // line 0.0, a tea line
    ASSERT_EQ(first->item(), tea);

    // Moved to rice in memory and back by a rollback: the tea lines are what the file says.
    first->setItem(rice);
    EXPECT_EQ(rice->lines().size(), 41u);
    EXPECT_EQ(tea->lines().size(), 39u);
    c.rollback();
    EXPECT_EQ(first->item(), tea);
    EXPECT_EQ(rice->lines().size(), 40u);
    ASSERT_EQ(tea->lines().size(), 40u);
    EXPECT_EQ(tea->lines()[0], first);
    QStringList teaNames = names(tea->lines());
    EXPECT_EQ(teaNames.removeDuplicates(), 0);
    EXPECT_EQ(teaNames.first(), QStringLiteral("line 0.0"));
    EXPECT_EQ(teaNames.last(), QStringLiteral("line 57.1"));

    // A line read before its item's lines were, deleted and brought back, is there once.
    Item* oil = h.item(QStringLiteral("oil"));
    Line* oilLine = week[2]->lines()[1];  // line 2.1
    c.remove(oilLine);
    EXPECT_EQ(oil->lines().size(), 39u);
    c.rollback();
    ASSERT_EQ(oil->lines().size(), 40u);
    EXPECT_EQ(std::count(oil->lines().begin(), oil->lines().end(), oilLine), 1);
    EXPECT_EQ(names(oil->lines()).mid(0, 2), (QStringList{"line 2.0", "line 2.1"}));
}

// A large read runs on read lanes, each with a connection of its own: the records are the ones a
// read on the context's own thread makes, pending changes still count, what the scope read is given
// back alike, and no lane keeps the file locked once the read is over (the save would wait and fail).
TEST(HistoryRead, AReadSpreadOverLanesMakesTheSameRecordsAndLeavesTheFileFree)
{
    struct Outcome {
        QStringList read;
        std::size_t recordsAfterScope = 0;
        int readsInLanes = 0;
    };
    const auto run = [](int lanes) {
        Outcome out;
        OrderHistory h;
        ModelContext& c = h.ctx();
        c.setReadLanesForTests(8, lanes);
        Item* rice = h.item(QStringLiteral("rice"));
        // Pending: one stored order moved out of the period, one new order in it.
        Order* moved = c.fetch(h.days(20, 21)).front();
        moved->setPlacedAt(kHistoryStart.addDays(100));
        auto* fresh = c.create<Order>(QStringLiteral("new"));
        fresh->setPlacedAt(kHistoryStart.addDays(3).addSecs(12 * 3600));
        {
            ReadScope scope(c);
            const auto orders = scope.fetch(h.days(0, 60).sortedBy(SortField::asc(QStringLiteral("placedAt"))));
            EXPECT_EQ(orders.size(), 60u);  // 59 stored, and the new one
            if (orders.size() == 60u) {
                EXPECT_EQ(orders[3]->name(), QStringLiteral("order 3"));
                EXPECT_EQ(orders[4], fresh);
                EXPECT_EQ(orders.back()->name(), QStringLiteral("order 59"));
            }
            EXPECT_EQ(std::count(orders.begin(), orders.end(), moved), 0);
            for (Order* o : orders) {
                QStringList lines;
                for (Line* l : o->lines()) {
                    EXPECT_EQ(l->order(), o);
                    lines << QStringLiteral("%1 %2 of %3%4")
                                 .arg(l->name())
                                 .arg(l->quantity())
                                 .arg(l->item() ? l->item()->name() : QStringLiteral("-"),
                                      l->returnOf() ? QStringLiteral(" back to ") + l->returnOf()->name() : QString());
                }
                out.read << QStringLiteral("%1 %2 %3: %4")
                                .arg(o->name(), o->placedAt().toString(Qt::ISODate))
                                .arg(o->total())
                                .arg(lines.join(QStringLiteral(", ")));
            }
            EXPECT_EQ(rice->lines().size(), 40u);
            // The same period again: the same objects, from memory.
            EXPECT_EQ(c.fetch(h.days(0, 60).sortedBy(SortField::asc(QStringLiteral("placedAt")))), orders);
            moved->setTotal(1000);
        }
        out.recordsAfterScope = c.recordsInMemory();
        out.readsInLanes = c.readsInLanes();
        c.save();
        h.store.reopen();
        EXPECT_EQ(h.ctx().first(h.days(100, 101))->total(), 1000.0);
        EXPECT_EQ(h.ctx().count(h.days(0, 60)), 60);
        return out;
    };
    const Outcome here = run(0);
    const Outcome inLanes = run(3);
    EXPECT_EQ(here.readsInLanes, 0);
    EXPECT_EQ(inLanes.readsInLanes, 2);  // the period, and the lines of its orders
    EXPECT_EQ(inLanes.read.size(), 60);
    EXPECT_EQ(inLanes.read, here.read);
    // The items, rice's lines and their orders, the two orders changed.
    EXPECT_EQ(inLanes.recordsAfterScope, here.recordsAfterScope);
    EXPECT_LT(inLanes.recordsAfterScope, 70u);
}

// A lane that cannot read fails the read as the context's own connection would, and leaves
// nothing of it behind: the same read succeeds in full once the file can be read again.
TEST(HistoryRead, AReadWhoseLanesFailLeavesNothingHalfRead)
{
    OrderHistory h;
    ModelContext& c = h.ctx();
    c.setReadLanesForTests(8, 2);
    const std::size_t before = c.recordsInMemory();
    // The context's connection keeps the file it opened; the lanes open it by its name.
    const QString path = h.store.path();
    const QString aside = path + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(path, aside));
    {
        ReadScope scope(c);
        EXPECT_THROW(scope.fetch(h.days(0, 60)), StoreError);
    }
    EXPECT_EQ(c.recordsInMemory(), before);
    ASSERT_TRUE(QFile::rename(aside, path));
    ReadScope scope(c);
    const auto orders = scope.fetch(h.days(0, 60));
    EXPECT_EQ(orders.size(), 60u);
    std::size_t lines = 0;
    for (Order* o : orders)
        lines += o->lines().size();
    EXPECT_EQ(lines, 120u);
    EXPECT_GE(c.readsInLanes(), 2);
    EXPECT_FALSE(c.isDamaged());
}
