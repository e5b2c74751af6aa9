#include "Persistence/StoreInUseError.h"
#include "Persistence/StoreTestSupport.h"
#include "Utilities/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One copy of the application per store file, and what a save does when the file was changed
// underneath anyway (a second copy with the lock bypassed stands in for any other writer).
namespace {

ModelContainer::Options withoutLock()
{
    ModelContainer::Options o;
    o.lock = false;
    return o;
}

} // namespace

TEST(OneCopyPerStore, ASecondOpenOfTheSameFileIsRefusedBeforeItReadsOrWrites)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    const QByteArray before = fileBytes(store.path());
    try {
        ModelContainer::open(store.path(), TestEntities::schema());
        FAIL() << "a second copy opened the store";
    } catch (const StoreInUseError& e) {
        EXPECT_TRUE(e.message().contains(store.path())) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("already open"))) << e.message().toStdString();
    }
    EXPECT_EQ(fileBytes(store.path()), before);
    // The first copy goes on as before.
    store.ctx().create<Parent>(QStringLiteral("Dad"));
    EXPECT_NO_THROW(store.ctx().save());

    // Closed, the store opens again, and its lock is gone with it.
    store.close();
    EXPECT_FALSE(QFileInfo::exists(ModelContainer::lockFilePath(store.path())));
    store.open();
    EXPECT_EQ(store.ctx().count<Parent>(), 2);
    EXPECT_FALSE(store.container().previousRunEndedUncleanly());
}

TEST(OneCopyPerStore, ALockLeftByAnEndedProcessIsTakenOverAndTheFileChecked)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    store.close();
    leaveStaleLock(store.path());

    store.open();
    EXPECT_TRUE(store.container().previousRunEndedUncleanly());
    EXPECT_EQ(store.ctx().count<Parent>(), 1);
    EXPECT_THROW(ModelContainer::open(store.path(), TestEntities::schema()), StoreInUseError);
}

TEST(OneCopyPerStore, AnUpdateOfARowThatChangedUnderneathFailsCleanly)
{
    TestStore first;
    auto* mum = first.ctx().create<Parent>(QStringLiteral("Mum"));
    auto* dad = first.ctx().create<Parent>(QStringLiteral("Dad"));
    first.ctx().create<Child>(QStringLiteral("c1"), mum);
    first.ctx().save();

    auto second = ModelContainer::open(first.path(), TestEntities::schema(), withoutLock());
    ModelContext& other = second->mainContext();
    auto theirs = other.fetch<Parent>();
    ASSERT_EQ(theirs.size(), 2u);

    mum->setAmount(10.0);
    first.ctx().save();
    first.ctx().remove(dad);
    first.ctx().save();
    const QStringList fileAfterFirst = fileSnapshot(first.path());

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases{
        {"a stale update", [&] { theirs[0]->setAmount(99.0); }},
        {"an update of a row deleted meanwhile", [&] { theirs[1]->setName(QStringLiteral("Father")); }},
        {"a delete of a row changed meanwhile", [&] { other.remove(theirs[0]); }},
        {"a new record whose key was taken meanwhile", [&] { other.create<Parent>(QStringLiteral("Gran")); }},
    };
    // The first copy's new record takes the next key; the second copy still thinks it free.
    first.ctx().create<Parent>(QStringLiteral("Aunt"));
    first.ctx().save();
    const QStringList fileBefore = fileSnapshot(first.path());
    ASSERT_NE(fileBefore, fileAfterFirst);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList memoryBefore = memorySnapshot(other);
        UnitOfWork unit(other);
        c.change();
        try {
            unit.commit();
            ADD_FAILURE() << "the second copy overwrote the file";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("changed by another program"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("UNIQUE"))) << e.message().toStdString();
        }
        EXPECT_EQ(fileSnapshot(first.path()), fileBefore);
        EXPECT_EQ(memorySnapshot(other), memoryBefore) << "the unit's own changes are rolled back";
        EXPECT_FALSE(other.hasChanges());
    }
    // The first copy's own saves go on.
    mum->setAmount(11.0);
    EXPECT_NO_THROW(first.ctx().save());
}

TEST(OneCopyPerStore, AStoreReachedThroughALinkOrAnotherPathIsTheSameStore)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    const QFileInfo real(store.path());
    QTemporaryDir links;
    const QString fileLink = links.filePath(QStringLiteral("link.store"));
    ASSERT_TRUE(QFile::link(store.path(), fileLink));
    const QString folderLink = links.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QFile::link(real.absolutePath(), folderLink));
    const QString viaFolder = QDir(folderLink).filePath(real.fileName());
    const QString viaDots = real.absolutePath() + QStringLiteral("/../") + QDir(real.absolutePath()).dirName() + QLatin1Char('/') + real.fileName();
    for (const QString& other : {fileLink, viaFolder, viaDots}) {
        EXPECT_THROW(ModelContainer::open(other, TestEntities::schema()), StoreInUseError) << other.toStdString();
        // Every other check of the lock (leftovers, a restore) reaching the store by that path
        // sees the lock the open store holds.
        EXPECT_EQ(ModelContainer::lockFilePath(other), ModelContainer::lockFilePath(store.path())) << other.toStdString();
        FileLock check(ModelContainer::lockFilePath(other));
        EXPECT_FALSE(check.tryLock()) << other.toStdString();
        EXPECT_TRUE(check.heldElsewhere()) << other.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(fileLink + QStringLiteral(".lock")));
    store.ctx().create<Parent>(QStringLiteral("Dad"));
    EXPECT_NO_THROW(store.ctx().save());

    // The other way round: opened through the link first, the file itself is refused.
    store.close();
    auto viaLink = ModelContainer::open(fileLink, TestEntities::schema());
    EXPECT_EQ(viaLink->mainContext().count<Parent>(), 2);
    EXPECT_THROW(ModelContainer::open(store.path(), TestEntities::schema()), StoreInUseError);
    EXPECT_THROW(ModelContainer::open(viaFolder, TestEntities::schema()), StoreInUseError);
    viaLink.reset();
    EXPECT_FALSE(QFileInfo::exists(ModelContainer::lockFilePath(store.path())));
    EXPECT_NO_THROW(store.open());
}
