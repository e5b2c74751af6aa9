#include "Persistence/StoreInUseError.h"
#include "Persistence/StoreTestSupport.h"
#include "Utilities/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

// One copy of the application per store file, and what a save does when the file was changed
// underneath anyway (a second copy with the lock bypassed stands in for any other writer).
namespace {

ModelContainer::Options withoutLock()
{
    ModelContainer::Options o;
    o.lock = false;
    return o;
}

struct StoreChildResult {
    int exitCode = -1;
    QString output;
};

// Another process at the store file (tests/support/store_open_child.cpp): "open" as a second copy
// of the application would, "write" as SQLite alone asking for its write lock.
StoreChildResult runStoreChild(const QString& what, const QString& storeFile)
{
    QProcess child;
    child.start(QStringLiteral(DRAVIK_STORE_OPEN_CHILD), {what, storeFile});
    StoreChildResult result;
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = child.exitCode();
    result.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return result;
}

QString oneCopyMessage(const QString& storeFile)
{
    return QStringLiteral("The store file %1 is already open in another copy of Merovant.").arg(storeFile);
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

// A hard link is a second name of the same file, in a folder of its own: the lock beside the store
// does not see it, the lock by the file's identity does, in this process and in another one.
TEST(OneCopyPerStore, AStoreReachedThroughAHardLinkIsTheSameStore)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    QTemporaryDir elsewhere;
    const QString sameFolder = store.path() + QStringLiteral("-second-name.store");
    const QString otherFolder = QDir(elsewhere.path()).filePath(QStringLiteral("shop.store"));
    for (const QString& name : {sameFolder, otherFolder})
        ASSERT_EQ(::link(QFile::encodeName(store.path()).constData(), QFile::encodeName(name).constData()), 0) << name.toStdString();
    const QByteArray before = fileBytes(store.path());

    for (const QString& name : {sameFolder, otherFolder}) {
        SCOPED_TRACE(name.toStdString());
        try {
            ModelContainer::open(name, TestEntities::schema());
            ADD_FAILURE() << "a second name opened the store";
        } catch (const StoreInUseError& e) {
            EXPECT_EQ(e.message(), oneCopyMessage(name));
        }
        const StoreChildResult other = runStoreChild(QStringLiteral("open"), name);
        EXPECT_EQ(other.exitCode, 3) << other.output.toStdString();
        EXPECT_EQ(other.output, oneCopyMessage(name));
        // Refused, it left no lock file of its own behind.
        EXPECT_FALSE(QFileInfo::exists(ModelContainer::lockFilePath(name)));
    }
    EXPECT_EQ(fileBytes(store.path()), before);
    store.ctx().create<Parent>(QStringLiteral("Dad"));
    EXPECT_NO_THROW(store.ctx().save());

    // Once the first copy has closed it, the store opens through the other name, and then the
    // first name is refused.
    store.close();
    auto second = ModelContainer::open(otherFolder, TestEntities::schema());
    EXPECT_EQ(second->mainContext().count<Parent>(), 2);
    EXPECT_FALSE(second->previousRunEndedUncleanly());
    EXPECT_THROW(ModelContainer::open(store.path(), TestEntities::schema()), StoreInUseError);
    EXPECT_EQ(runStoreChild(QStringLiteral("open"), store.path()).exitCode, 3);
    second.reset();
    EXPECT_NO_THROW(store.open());
    EXPECT_FALSE(store.container().previousRunEndedUncleanly());
}

// Closing any descriptor of a file drops every lock its process holds on it. A second open that is
// refused must not do that to the store that is open: SQLite's own lock still keeps another writer
// out, and the open store goes on saving.
TEST(OneCopyPerStore, ARefusedSecondNameLeavesSQLitesLockInPlace)
{
    TestStore store;
    store.ctx().create<Parent>(QStringLiteral("Mum"));
    store.ctx().save();
    QTemporaryDir elsewhere;
    const QString hardLink = QDir(elsewhere.path()).filePath(QStringLiteral("shop.store"));
    ASSERT_EQ(::link(QFile::encodeName(store.path()).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString symLink = QDir(elsewhere.path()).filePath(QStringLiteral("link.store"));
    ASSERT_TRUE(QFile::link(store.path(), symLink));

    // The open store is in the middle of writing: SQLite holds its write lock on the file.
    sqlite3* db = store.container().database();
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(runStoreChild(QStringLiteral("write"), store.path()).exitCode, 3);
    for (const QString& name : {hardLink, symLink, store.path()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(ModelContainer::open(name, TestEntities::schema()), StoreInUseError);
        EXPECT_EQ(runStoreChild(QStringLiteral("write"), store.path()).exitCode, 3) << "SQLite's lock was dropped";
        EXPECT_EQ(runStoreChild(QStringLiteral("open"), name).exitCode, 3);
    }
    ASSERT_EQ(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    store.ctx().create<Parent>(QStringLiteral("Dad"));
    EXPECT_NO_THROW(store.ctx().save());
    EXPECT_EQ(sqlCount(store.path(), QStringLiteral("SELECT count(*) FROM Parent")), 2);
    // Nobody is writing now: another process gets the write lock.
    EXPECT_EQ(runStoreChild(QStringLiteral("write"), store.path()).exitCode, 0);
}
