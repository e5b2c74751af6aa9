/*
 * Checks when and how a ModelContext reports changes. Changes are gathered and announced by one
 * didChange signal at the end of an event loop turn, carrying the names of the types touched;
 * flushChangeNotifications sends that signal at once instead. The tests also cover each record's
 * edit stamp: it moves only with that record's own real changes and with rollbacks, never returns
 * to an earlier value, and is read from the context's editClock. Finally they cover editedSince,
 * which lists the records of one type edited since a clock reading and returns false when it can
 * no longer tell.
 */
#include "Persistence/StoreTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Two parents and a pet, saved.
struct SavedFamily {
    // Members are set up in the order they are declared, so the store exists before ctx refers
    // into it, and ctx exists before the three records are created through it.
    TestStore store;
    ModelContext& ctx = store.ctx();
    Parent* mum = ctx.create<Parent>(QStringLiteral("Mum"));
    Parent* dad = ctx.create<Parent>(QStringLiteral("Dad"));
    Pet* rex = ctx.create<Pet>(QStringLiteral("Rex"));

    // Saving here makes these three records the saved state that a later rollback returns to.
    SavedFamily() { ctx.save(); }
};

} // namespace

TEST(ChangeNotification, ChangesAreAnnouncedOncePerEventLoopTurnWithTheirTypes)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    QSignalSpy spy(&ctx, &ModelContext::didChange);
    // Setting up the store may already have queued an announcement; running one turn and clearing
    // the spy makes every count below start at zero.
    QCoreApplication::processEvents();
    spy.clear();

    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    p->setName(QStringLiteral("Q"));
    p->setAmount(3);
    ctx.create<Pet>(QStringLiteral("Rex"));
    EXPECT_EQ(spy.count(), 0);  // not before the turn ends
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    // Two edits and a create on one Parent plus one Pet still give a single signal, naming each
    // type once.
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), (QStringList{"Parent", "Pet"}));

    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);  // nothing changed since

    // "Q" is already the name, so nothing is queued.
    p->setName(QStringLiteral("Q"));  // the same value is no change
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(ChangeNotification, EveryKindOfChangeNamesTheTypesItTouches)
{
    TestStore store;
    ModelContext& ctx = store.ctx();
    auto* p = ctx.create<Parent>(QStringLiteral("P"));
    auto* c = ctx.create<Child>(QStringLiteral("c"), nullptr);
    auto* box = ctx.create<Box>(QStringLiteral("b"));
    auto* tag = ctx.create<Tag>(QStringLiteral("t"));
    auto* note = ctx.create<Note>(QStringLiteral("n"));
    ctx.save();
    QSignalSpy spy(&ctx, &ModelContext::didChange);
    // Flushing sends at once whatever creating and saving left pending, so the spy starts empty
    // without running the event loop.
    ctx.flushChangeNotifications();
    spy.clear();

    struct Case {
        const char* label;
        std::function<void()> change;
        QStringList types;
    };
    // Cases run in order against the same records, so each starts from the state the previous ones
    // left. The one-way to-one names only Note, not the Parent it points at. The rollback names
    // every type changed since the save, which means all the edits made by the cases before it.
    const std::vector<Case> cases{
        {"field", [&] { c->setName(QStringLiteral("d")); }, {"Child"}},
        {"to-one with inverse", [&] { c->setParent(p); }, {"Child", "Parent"}},
        {"one-way to-one", [&] { note->setAbout(p); }, {"Note"}},
        {"many-to-many", [&] { box->addTag(tag); }, {"Box", "Tag"}},
        {"delete with cascade", [&] { ctx.remove(p); }, {"Child", "Parent"}},
        {"rollback", [&] { ctx.rollback(); }, {"Box", "Child", "Note", "Parent", "Tag"}},
        {"insert", [&] { ctx.create<Pet>(QStringLiteral("x")); }, {"Pet"}},
        {"save announces nothing new", [&] { ctx.save(); }, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        k.change();
        ctx.flushChangeNotifications();
        // An empty list means no signal at all, not a signal carrying an empty list.
        if (k.types.isEmpty()) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            // ASSERT stops this case before first() could be called on an empty spy.
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.first().at(0).toStringList(), k.types);
        }
        spy.clear();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);  // the flush left nothing for the turn's end
}

TEST(ChangeNotification, ARecordsEditStampMovesWithItsOwnChangesAndWithARollback)
{
    SavedFamily family;
    ModelContext& ctx = family.ctx;
    Parent* mum = family.mum;
    Parent* dad = family.dad;
    Pet* rex = family.rex;
    struct Stamps {
        quint64 mum, dad, rex;
    };
    // Reads all three stamps afresh on each call, so before and after are separate snapshots.
    const auto stamps = [&] { return Stamps{mum->editStamp(), dad->editStamp(), rex->editStamp()}; };

    struct Case {
        const char* what;
        std::function<void()> change;
        bool mum, dad, rex;  // whose stamp moves
    };
    // These cases also build on one another. The second sets the name the first already set. The
    // unit's rollback moves Dad's stamp even though his amount ends up unchanged. The last case
    // restores "Mother", the name saved by the earlier save case, and gives Mum a stamp that
    // matches neither the one before nor the one after the edit.
    const std::vector<Case> cases{
        {"a field", [&] { mum->setName(QStringLiteral("Mother")); }, true, false, false},
        {"the same value again", [&] { mum->setName(QStringLiteral("Mother")); }, false, false, false},
        {"a relationship", [&] { rex->setOwner(dad); }, false, false, true},
        {"a save", [&] { ctx.save(); }, false, false, false},
        {"a unit rolled back", [&] {
             UnitOfWork unit(ctx);
             dad->setAmount(3);
             unit.rollback();
         }, false, true, false},
        {"a rollback of everything since the save", [&] {
             mum->setName(QStringLiteral("Mum"));
             const Stamps edited = stamps();
             ctx.rollback();
             EXPECT_NE(mum->editStamp(), edited.mum);
             EXPECT_EQ(mum->name(), QStringLiteral("Mother"));
         }, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Stamps before = stamps();
        c.change();
        const Stamps after = stamps();
        // Each check asks only whether a stamp moved, not by how much.
        EXPECT_EQ(after.mum != before.mum, c.mum);
        EXPECT_EQ(after.dad != before.dad, c.dad);
        EXPECT_EQ(after.rex != before.rex, c.rex);
    }
}

TEST(ChangeNotification, AnEditStampNeverComesBackToAValueItHad)
{
    // As an import repeating one code edits one record over and over between two readings.
    SavedFamily family;
    ModelContext& ctx = family.ctx;
    Parent* mum = family.mum;
    const quint64 read = mum->editStamp();
    // Edit 1 sets 2, edit 2 sets 1, and so on, so the last edit, 65536, which is even, leaves 1.
    // The stamp still differs from the first reading even after that many back-and-forth edits.
    for (int edit = 1; edit <= 65536; ++edit)
        mum->setAmount(edit % 2 == 0 ? 1 : 2);
    EXPECT_EQ(mum->amount(), 1);
    EXPECT_NE(mum->editStamp(), read);
    // The stamp of the last edit equals the context's current clock.
    EXPECT_EQ(mum->editStamp(), ctx.editClock());
}

TEST(ChangeNotification, TheContextNamesTheRecordsOfATypeEditedSinceAReading)
{
    SavedFamily family;
    ModelContext& ctx = family.ctx;
    Parent* mum = family.mum;
    Parent* dad = family.dad;
    // Sorting and removing repeats lets a record named more than once still compare as one entry.
    const auto editedSince = [&](quint64 clock) {
        std::vector<Record*> edited;
        EXPECT_TRUE(ctx.editedSince(Parent::entityDescriptor(), clock, edited));
        std::sort(edited.begin(), edited.end());
        edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
        return edited;
    };
    const auto sorted = [](std::vector<Record*> records) {
        std::sort(records.begin(), records.end());
        return records;
    };

    quint64 read = ctx.editClock();
    EXPECT_TRUE(editedSince(read).empty());
    mum->setName(QStringLiteral("Mother"));
    mum->setAmount(2);
    family.rex->setName(QStringLiteral("Max"));  // another type
    auto* gran = ctx.create<Parent>(QStringLiteral("Gran"));
    // Rex is a Pet, so a query for Parent leaves him out; Gran is new and counts as edited.
    EXPECT_EQ(editedSince(read), sorted({mum, gran}));
    read = ctx.editClock();
    ctx.remove(dad);
    // A deleted record is still named as edited.
    EXPECT_EQ(editedSince(read), std::vector<Record*>{dad});
    // A rollback may put back any record changed since the save, and takes the new one out.
    read = ctx.editClock();
    ctx.rollback();
    // Mum gets her name back, Dad is undeleted and Gran is taken out, so all three are named.
    EXPECT_EQ(editedSince(read), sorted({mum, dad, gran}));
    read = ctx.editClock();
    ctx.save();
    EXPECT_TRUE(editedSince(read).empty());

    // Too many records edited since to tell: the reader reads them all.
    for (int i = 0; i < 5000; ++i)
        ctx.create<Parent>(QStringLiteral("P%1").arg(i));
    std::vector<Record*> edited;
    // Here the answer is false and the output list is left empty, so the caller has to read every
    // Parent.
    EXPECT_FALSE(ctx.editedSince(Parent::entityDescriptor(), read, edited));
    EXPECT_TRUE(edited.empty());
    read = ctx.editClock();
    mum->setAmount(3);
    // Once the clock is read again, a single edit is tracked exactly once more.
    EXPECT_EQ(editedSince(read), std::vector<Record*>{mum});
    // History is read by period, not followed.
    EXPECT_FALSE(ctx.editedSince(Order::entityDescriptor(), read, edited));
}
