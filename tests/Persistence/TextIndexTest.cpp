/*
 * Tests TextIndex, which maps a key text derived by a function to the Parent records with that
 * text. It is checked against a plain scan of every fetched Parent. The first test mixes random
 * edits, inserts, deletes, saves and rollbacks between lookups. Other tests count how often the
 * index reads everything (wholeReadings) against how many single entries it moves (entriesMoved).
 * They also show that ModelContext::textIndex hands out one shared index per entity and key
 * function for as long as it is held.
 */
#include "Persistence/StoreTestSupport.h"

#include "Persistence/TextIndex.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A parent is found by its name, lower-cased and without the blanks around it.
void textIndexKeyOf(const Record& r, QString& out)
{
    // Appends to out instead of returning. Trimming and lower-casing make " HW-1" and "hw-1" give
    // the same key.
    out += static_cast<const Parent&>(r).name().trimmed().toLower();
}

void textIndexNoteOf(const Record& r, QString& out)
{
    // A second key function, used only to show that a different function gets its own index.
    out += static_cast<const Parent&>(r).note().value_or(QString());
}

const QStringList& textIndexNames()
{
    // Chosen to collide after trimming and lower-casing: "HW-1" and " hw-1" both key as "hw-1",
    // and "Äb" and "äB " both key as "äb". "" and "  " both key as empty text.
    static const QStringList names{QStringLiteral("HW-1"), QStringLiteral(" hw-1"), QStringLiteral("hw-2"), QStringLiteral("Äb"),
                                   QStringLiteral("äB "),  QStringLiteral(""),      QStringLiteral("  "),   QStringLiteral("x")};
    return names;
}

// What a pass over a fetch of every parent finds.
std::vector<Record*> textIndexScan(ModelContext& ctx, const QString& key)
{
    std::vector<Record*> found;
    // An empty key finds nothing. This rule, not the comparison below, decides the result for
    // records named "" or "  ".
    if (key.isEmpty())
        return found;
    for (Record* r : ctx.fetchRecords(Parent::entityDescriptor(), {}, {}, {})) {
        QString text;
        textIndexKeyOf(*r, text);
        // Matches follow fetchRecords order, so the equality with the index's vector also checks
        // order.
        if (text == key)
            found.push_back(r);
    }
    return found;
}

} // namespace

TEST(TextIndex, EveryLookupFindsWhatAPassOverAFetchFindsReadingWholeOnlyWhenTheJournalCannotTell)
{
    // Lookups drawn from a fixed seed between edits, inserts, deletes, saves and rollbacks, a few
    // or many at a time; once more changes than the journal keeps.
    TestStore store;
    ModelContext& ctx = store.ctx();
    // The fixed seed makes every run draw the same sequence, so a failing round can be replayed.
    std::mt19937 random(7);
    const auto name = [&random] { return textIndexNames()[int(random() % textIndexNames().size())]; };
    std::vector<Parent*> made;
    for (int i = 0; i < 200; ++i)
        made.push_back(ctx.create<Parent>(name()));
    ctx.save();
    TextIndex index(Parent::entityDescriptor(), &textIndexKeyOf);
    const QStringList keys{QStringLiteral("hw-1"), QStringLiteral("hw-2"), QStringLiteral("äb"), QStringLiteral("x"), QString(),
                           QStringLiteral("HW-1"), QStringLiteral("nobody")};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Round 150 makes 5000 edits, more than the journal keeps, which forces the second whole
        // reading. Every 25th round makes 120 edits; the rest make 0 to 3.
        const int edits = round == 150 ? 5000 : round % 25 == 0 ? 120 : int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            Parent* some = made[random() % made.size()];
            // A removed or rolled-back record may be deleted or may no longer belong to ctx, so a
            // fresh record replaces it and every case acts on a live one.
            if (some->modelContext() != &ctx || some->isDeleted())
                some = made.emplace_back(ctx.create<Parent>(name()));
            switch (random() % 8) {
            case 0: made.push_back(ctx.create<Parent>(name())); break;
            case 1: ctx.remove(some); break;
            // Saves and rollbacks are skipped in the 5000-edit round, so all of its changes are
            // still pending at the lookups.
            case 2: if (random() % 5 == 0 && edits < 1000) ctx.save(); break;
            case 3: if (random() % 3 == 0 && edits < 1000) ctx.rollback(); break;
            case 4: some->setAmount(double(random() % 3)); break;
            default: some->setName(name()); break;
            }
        }
        for (const QString& key : keys)
            ASSERT_EQ(index.find(ctx, key), textIndexScan(ctx, key)) << key.toStdString();
    }
    EXPECT_EQ(index.wholeReadings(), 2u) << "the first lookup and the one after more changes than the journal keeps";
}

TEST(TextIndex, AnEditThatKeepsTheTextLeavesItsEntryWhereItIs)
{
    // Among many records, an edit to something else or to the same text (by case and blanks)
    // moves no entry; a new text takes one out and puts one in.
    TestStore store;
    ModelContext& ctx = store.ctx();
    std::vector<Parent*> made;
    for (int i = 0; i < 50; ++i)
        made.push_back(ctx.create<Parent>(QStringLiteral("p%1").arg(i)));
    ctx.save();
    TextIndex index(Parent::entityDescriptor(), &textIndexKeyOf);
    ASSERT_EQ(index.find(ctx, QStringLiteral("p7")), std::vector<Record*>{made[7]});
    // The amount is not part of the key, and " P8 " still keys as "p8", so neither edit moves an
    // entry and entriesMoved stays 0.
    made[7]->setAmount(3);
    made[8]->setName(QStringLiteral(" P8 "));
    ctx.save();
    EXPECT_EQ(index.find(ctx, QStringLiteral("p8")), std::vector<Record*>{made[8]});
    EXPECT_EQ(index.entriesMoved(), 0u);
    // Takes the "p9" entry out and puts a "p7" one in: two moves and no new whole reading. The
    // expected order follows fetchRecords.
    made[9]->setName(QStringLiteral("p7"));
    EXPECT_EQ(index.find(ctx, QStringLiteral("p7")), (std::vector<Record*>{made[7], made[9]}));
    EXPECT_TRUE(index.find(ctx, QStringLiteral("p9")).empty());
    EXPECT_EQ(index.entriesMoved(), 2u);
    EXPECT_EQ(index.wholeReadings(), 1u);
}

TEST(TextIndex, ANewContextIsReadAfresh)
{
    // One index serves two stores; moving to the second context forces a second whole reading.
    TextIndex index(Parent::entityDescriptor(), &textIndexKeyOf);
    TestStore first;
    // Never saved, yet found, so lookups see pending inserts.
    first.ctx().create<Parent>(QStringLiteral("a"));
    ASSERT_EQ(index.find(first.ctx(), QStringLiteral("a")).size(), 1u);
    TestStore second;
    EXPECT_TRUE(index.find(second.ctx(), QStringLiteral("a")).empty());
    // "A " keys as "a" after trimming and lower-casing.
    auto* b = second.ctx().create<Parent>(QStringLiteral("A "));
    EXPECT_EQ(index.find(second.ctx(), QStringLiteral("a")), std::vector<Record*>{b});
    EXPECT_EQ(index.wholeReadings(), 2u);
}

TEST(TextIndex, TheLookupsByOneTextShareOneIndexWhileHeld)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* hammer = ctx.create<Parent>(QStringLiteral("Hammer"));
    // The same entity and the same function pointer give back the same shared index; a different
    // function gives a different one.
    std::shared_ptr<TextIndex> first = ctx.textIndex(Parent::entityDescriptor(), &textIndexKeyOf);
    std::shared_ptr<TextIndex> second = ctx.textIndex(Parent::entityDescriptor(), &textIndexKeyOf);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, ctx.textIndex(Parent::entityDescriptor(), &textIndexNoteOf));
    EXPECT_EQ(first->find(ctx, QStringLiteral("hammer")), std::vector<Record*>{hammer});
    hammer->setName(QStringLiteral("Saw"));
    // second is the object first already read, so the rename is found without another whole
    // reading.
    EXPECT_EQ(second->find(ctx, QStringLiteral("saw")), std::vector<Record*>{hammer});
    EXPECT_EQ(second->wholeReadings(), 1u) << "the second lookup finds it read";

    // Once nothing holds it, it goes.
    const std::weak_ptr<TextIndex> held = first;
    first.reset();
    second.reset();
    EXPECT_TRUE(held.expired());
    // Once both holders have let go, the next request builds a new index that has not read yet.
    EXPECT_EQ(ctx.textIndex(Parent::entityDescriptor(), &textIndexKeyOf)->wholeReadings(), 0u);
}
