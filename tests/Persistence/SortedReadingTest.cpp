/*
 * Tests SortedReading, which keeps a type's records in one sort order for a context and hands them
 * back from readRecords. Random edits between readings check it always equals a fresh sorted
 * fetch; a different context or default locale makes it sort afresh; and the context shares one
 * reading per type and order among its holders until the last shared_ptr is released.
 */
#include "Persistence/StoreTestSupport.h"

#include "Persistence/SortedReading.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <random>

namespace {

// The names a random reading gives its records: equal ones, ones equal but for letter case,
// numbers that sort by value, accents.
QString sortedReadingName(std::mt19937& random)
{
    static const QStringList names{QStringLiteral("Item 2"),  QStringLiteral("item 10"), QStringLiteral("Item 1"), QStringLiteral("apple"),
                                   QStringLiteral("Apple"),   QStringLiteral("Äpfel"),   QStringLiteral("zebra"),  QStringLiteral(""),
                                   QStringLiteral("Banana"), QStringLiteral("banana 3")};
    return names[int(random() % names.size())];
}

} // namespace

TEST(SortedReading, EveryReadingIsWhatASortedFetchGives)
{
    // Readings drawn from a fixed seed between edits, inserts, deletes, saves and rollbacks, a few
    // or many at a time, in one order and in two fields at once.
    const std::vector<std::vector<SortField>> orders{
        {SortField::asc(QStringLiteral("name"), TextOrder::Localized)},
        {SortField::asc(QStringLiteral("name"), TextOrder::Localized), SortField::desc(QStringLiteral("amount"))},
    };
    for (const std::vector<SortField>& order : orders) {
        SCOPED_TRACE(order.size());
        TestStore store;
        ModelContext& ctx = store.ctx();
        // The fixed seed 11 makes every run draw the same names and edits, so a failure replays
        // exactly.
        std::mt19937 random(11);
        std::vector<Parent*> made;
        for (int i = 0; i < 300; ++i)
            made.push_back(ctx.create<Parent>(sortedReadingName(random)));
        ctx.save();
        SortedReading reading(Parent::entityDescriptor(), order);
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            // Every 25th round makes 120 edits, so bulk changes are checked besides the usual zero
            // to three.
            const int edits = round % 25 == 0 ? 120 : int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                // Only records still in the store are edited or deleted.
                Parent* some = made[random() % made.size()];
                // A record rolled back out of the context or deleted is replaced by a fresh
                // insert, which is also added to made.
                if (some->modelContext() != &ctx || some->isDeleted())
                    some = made.emplace_back(ctx.create<Parent>(sortedReadingName(random)));
                // Eight outcomes: insert, delete, a save one time in five, a rollback one time in
                // three, an amount of 0 to 2, and three chances of a rename.
                switch (random() % 8) {
                case 0: made.push_back(ctx.create<Parent>(sortedReadingName(random))); break;
                case 1: ctx.remove(some); break;
                case 2: if (random() % 5 == 0) ctx.save(); break;
                case 3: if (random() % 3 == 0) ctx.rollback(); break;
                case 4: some->setAmount(double(random() % 3)); break;
                default: some->setName(sortedReadingName(random)); break;
                }
            }
            // The reference is fetchRecords with the same order and empty further arguments, so
            // each reading must equal that full sorted fetch.
            ASSERT_EQ(reading.readRecords(ctx), ctx.fetchRecords(Parent::entityDescriptor(), {}, {}, order));
        }
    }
}

TEST(SortedReading, ANewContextOrLanguageIsSortedAfresh)
{
    const std::vector<SortField> byName{SortField::asc(QStringLiteral("name"), TextOrder::Localized)};
    // One reading is used against two stores, so it must notice the new context and not return the
    // first store's records.
    SortedReading reading(Parent::entityDescriptor(), byName);
    TestStore first;
    first.ctx().create<Parent>(QStringLiteral("b"));
    first.ctx().create<Parent>(QStringLiteral("a"));
    ASSERT_EQ(reading.readRecords(first.ctx()).size(), 2u);
    TestStore second;
    auto* only = second.ctx().create<Parent>(QStringLiteral("c"));
    // The second store holds only c, so a reading still holding b and a would fail here.
    EXPECT_EQ(reading.readRecords(second.ctx()), std::vector<Record*>{only});

    // Swedish sorts "ö" after "z"; English beside "o".
    const QLocale before;
    auto* oe = second.ctx().create<Parent>(QStringLiteral("ö"));
    auto* zed = second.ctx().create<Parent>(QStringLiteral("z"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Switching the default locale with no record edits still changes the order, so the reading
    // must sort again when the locale changes.
    EXPECT_EQ(reading.readRecords(second.ctx()), (std::vector<Record*>{only, oe, zed}));
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(reading.readRecords(second.ctx()), (std::vector<Record*>{only, zed, oe}));
    // Restores the default locale so later tests see the one they started with.
    QLocale::setDefault(before);
}

TEST(SortedReading, TheListsOverATypeInOneOrderShareOneReading)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    std::mt19937 random(3);
    for (int i = 0; i < 50; ++i)
        ctx.create<Parent>(sortedReadingName(random));
    const std::vector<SortField> byName{SortField::asc(QStringLiteral("name"), TextOrder::Localized)};
    std::shared_ptr<SortedReading> first = ctx.sortedReading(Parent::entityDescriptor(), byName);
    std::shared_ptr<SortedReading> second = ctx.sortedReading(Parent::entityDescriptor(), byName);
    // The same type and order give the same shared object; a descending order or a non-localized
    // one gives another.
    EXPECT_EQ(first, second);
    EXPECT_NE(first, ctx.sortedReading(Parent::entityDescriptor(), {SortField::desc(QStringLiteral("name"), TextOrder::Localized)}));
    EXPECT_NE(first, ctx.sortedReading(Parent::entityDescriptor(), {SortField::asc(QStringLiteral("name"))}));

    // The second list finds it sorted; its order is the one before() tells.
    const std::vector<Record*> sorted = first->readRecords(ctx);
    EXPECT_EQ(second->readRecords(ctx), sorted);
    // Only one whole sort is done although two lists read, since the second finds the reading
    // already sorted.
    EXPECT_EQ(first->wholeSorts(), 1u);
    // before() orders each neighbouring pair one way and not the other.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        EXPECT_TRUE(first->before(*sorted[i - 1], *sorted[i]));
        EXPECT_FALSE(first->before(*sorted[i], *sorted[i - 1]));
    }

    // Once no list holds it, it goes.
    const std::weak_ptr<SortedReading> held = first;
    // Releasing both holders destroys the reading; a new request builds one that has not sorted
    // yet, so wholeSorts is 0.
    first.reset();
    second.reset();
    EXPECT_TRUE(held.expired());
    EXPECT_EQ(ctx.sortedReading(Parent::entityDescriptor(), byName)->wholeSorts(), 0u);
}
