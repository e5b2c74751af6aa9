/*
 * Checks how start-up reports locks on a small file system that it can fill, make read-only or
 * seed with a stale lock. The same five situations run twice: once against the data folder's
 * instance lock and once against the store's lock when the active store is opened. Only a lock
 * held by another running copy may be reported as one. A full or read-only disk must be described
 * as such, and a lock left behind by a killed or stopped copy must not block start-up. For each
 * situation arrange prepares a fresh disk, sometimes starting an OtherCopy that takes the lock
 * through the take callback it is given.
 */
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppStartup.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "support/OtherCopy.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Arrangement { full, fullAfterAKill, readOnly, emptyLockLongAgo, heldByARunningCopy };

struct Situation {
    const char* what;
    Arrangement arrangement;
};

// The text of each situation becomes its SCOPED_TRACE label, so a failure says which setup it came
// from.
const std::vector<Situation> kSituations{
    {"the disk is full", Arrangement::full},
    {"the disk is full and a killed copy left its lock", Arrangement::fullAfterAKill},
    {"the disk can only be read", Arrangement::readOnly},
    {"an empty lock a stopped copy left long ago", Arrangement::emptyLockLongAgo},
    {"another running copy holds it", Arrangement::heldByARunningCopy},
};

// Sets the disk up; false when the situation could not be made.
bool arrange(Arrangement arrangement, SmallDisk& disk, const QString& lockFile, const std::function<bool()>& take,
             std::unique_ptr<OtherCopy>& other)
{
    switch (arrangement) {
    case Arrangement::full: disk.fill(); return true;
    // The situation's own text says a killed copy left its lock here. The disk is filled only
    // after that copy has taken its lock.
    case Arrangement::fullAfterAKill:
        other = std::make_unique<OtherCopy>(take, true);
        disk.fill();
        // The situation only counts as made if the lock file is still on the full disk.
        return QFile::exists(lockFile);
    // Some systems cannot remount the disk read-only, and that comes back as false.
    case Arrangement::readOnly: return disk.makeReadOnly();
    case Arrangement::emptyLockLongAgo: {
        // Opening for writing creates the lock file empty.
        QFile empty(lockFile);
        if (!empty.open(QIODevice::WriteOnly))
            return false;
        // Its modification time is set an hour back, so the empty lock looks long abandoned;
        // failing to set it means the situation was not made.
        return empty.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    case Arrangement::heldByARunningCopy:
        // holds() confirms the other copy really took the lock before the test relies on it.
        other = std::make_unique<OtherCopy>(take);
        return other->holds();
    }
    return false;
}

} // namespace

// Only a lock another running copy holds reads as "already open"; a full disk (also after a kill
// left the locks behind), a disk that can only be read and a half-made lock are told as what they
// are, or the lock is taken.
TEST(StartUpOnAFullDisk, TheDataFoldersLockIsRefusedAsAnotherCopyOnlyWhenOneRuns)
{
    for (const Situation& s : kSituations) {
        SCOPED_TRACE(s.what);
        SmallDisk disk;
        // GTEST_SKIP ends the whole test, not just this situation, since no situation can run
        // without the disk.
        if (!disk.available())
            GTEST_SKIP() << "no small file system can be mounted here: " << disk.problem().toStdString();
        const QString folder = disk.path(QStringLiteral("Dravik"));
        InstanceLock lock(folder);
        const QString lockFile = QDir(folder).filePath(InstanceLock::kFileName);
        std::unique_ptr<OtherCopy> other;
        // The InstanceLock made here is never deleted, so the lock it takes stays held for the
        // other copy.
        ASSERT_TRUE(arrange(s.arrangement, disk, lockFile, [&folder] { return (new InstanceLock(folder))->tryLock(); }, other));
        const bool taken = lock.tryLock();
        switch (s.arrangement) {
        case Arrangement::full:
            EXPECT_FALSE(taken);
            EXPECT_EQ(lock.failureMessage(), QStringLiteral("Merovant can't start: its data folder %1 can't be written: No space left on device. "
                                                            "Make room on that disk, then start Merovant again.")
                                                 .arg(folder));
            break;
        case Arrangement::fullAfterAKill:
            // The killed copy's lock makes the room for this one's.
            EXPECT_TRUE(taken) << lock.failureMessage().toStdString();
            break;
        case Arrangement::readOnly:
            EXPECT_FALSE(taken);
            EXPECT_EQ(lock.failureMessage(),
                      QStringLiteral("Merovant can't start: its data folder %1 can't be written: Read-only file system.").arg(folder));
            break;
        case Arrangement::emptyLockLongAgo: EXPECT_TRUE(taken) << lock.failureMessage().toStdString(); break;
        case Arrangement::heldByARunningCopy:
            EXPECT_FALSE(taken);
            EXPECT_EQ(lock.failureMessage(), InstanceLock::refusalMessage());
            break;
        }
        // Only the running-copy case may use the "already open" wording that would send the user
        // looking for another window.
        if (s.arrangement != Arrangement::heldByARunningCopy) {
            EXPECT_FALSE(lock.failureMessage().contains(QStringLiteral("already open")));
        }
        lock.unlock();
        disk.makeRoom();
    }
}

TEST(StartUpOnAFullDisk, TheStoresLockIsRefusedAsInUseOnlyWhenAnotherCopyRuns)
{
    for (const Situation& s : kSituations) {
        SCOPED_TRACE(s.what);
        // This disk is 4 MiB, leaving room to create a store before it is filled.
        SmallDisk disk(4 * 1024 * 1024);
        if (!disk.available())
            GTEST_SKIP() << "no small file system can be mounted here: " << disk.problem().toStdString();
        TempStoreDir elsewhere;
        // The registry file lives in a separate temporary folder and only the store folder is on
        // the small disk, so filling or locking the disk affects the store alone.
        MarketRegistry registry(elsewhere.path(QStringLiteral("registry.ini")),
                                disk.path(QStringLiteral("Dravik")));
        // The store was made and closed while there was room.
        const QString store = registry.storeFilePath(registry.bootstrapIfNeeded());
        // Resetting closes the store at once: it exists with room to spare, and the lock is left
        // free for arrange.
        ModelContainer::open(store, POSSchema::all()).reset();
        const QString lockFile = ModelContainer::lockFilePath(store);
        std::unique_ptr<OtherCopy> other;
        // The container is released and not destroyed, so the store lock it holds stays taken.
        ASSERT_TRUE(arrange(s.arrangement, disk, lockFile, [&store] { return ModelContainer::open(store, POSSchema::all()).release() != nullptr; }, other));
        QString said;
        try {
            // A successful open throws nothing, which leaves said empty; that is the result
            // expected for the two leftover-lock situations.
            AppStartup::openActiveStore(registry);
        } catch (const StartupError& e) {
            said = e.message();
        }
        switch (s.arrangement) {
        case Arrangement::full:
            EXPECT_EQ(said, QStringLiteral("The store \u201CDefault Market\u201D can\u2019t be opened: its folder can\u2019t be written: No space left "
                                           "on device. Make room on that disk, then open Merovant again."));
            break;
        case Arrangement::readOnly:
            EXPECT_EQ(said, QStringLiteral("The store \u201CDefault Market\u201D can\u2019t be opened: its folder can\u2019t be written: Read-only "
                                           "file system."));
            break;
        case Arrangement::fullAfterAKill:
        case Arrangement::emptyLockLongAgo: EXPECT_EQ(said, QString()); break;
        case Arrangement::heldByARunningCopy: EXPECT_EQ(said, AppStartup::inUseMessage(QStringLiteral("Default Market"))); break;
        }
        disk.makeRoom();
    }
}
