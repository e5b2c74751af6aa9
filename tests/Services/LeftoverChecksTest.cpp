#include "Services/BackupActionsHarness.h"
#include "Services/BackupLeftovers.h"
#include "Services/BackupTestStore.h"
#include "Utilities/FileIO.h"
#include "support/FaultyFileIO.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

void writeLeftoverCheckFile(const QString& path, const QDateTime& touched)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("leftover");
    ASSERT_TRUE(f.setFileTime(touched, QFileDevice::FileModificationTime));
}

} // namespace

// A store file in the markets folder may be a link to the file elsewhere (another disk, say): the
// lock the open store holds is the one every other check finds.
TEST(LeftoverChecks, AnOpenLinkedStoreIsNeverTakenForALeftover)
{
    BackupTestStore store(false);
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("shop.store"));
    const QString linked = QDir(store.marketsFolder()).filePath(QStringLiteral("55555555-5555-4555-8555-555555555555.store"));
    ASSERT_TRUE(QFile::link(target, linked));
    auto open = ModelContainer::open(linked, POSSchema::all());
    // Its restore's mark, left long ago; the store is not registered yet.
    const QString mark = BackupLeftovers::restoringMark(linked);
    writeLeftoverCheckFile(mark, QDateTime::currentDateTime().addSecs(-3600));

    EXPECT_EQ(BackupLeftovers::removeUnfinishedRestores(*store.registry, FileIO::system()), 0);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(mark));
    EXPECT_NO_THROW(open->mainContext().save());
}

// A work file without a lock is judged by the application's clock, and removed through the
// application's file operations.
TEST(LeftoverChecks, UnlockedSnapshotsAgeByTheClockAndGoThroughTheFileOperations)
{
    QTemporaryDir temp;
    const QDateTime now = QDateTime::currentDateTime();
    const QString leftover = QDir(temp.path()).filePath(QStringLiteral("dravik-backup-Older2/dravik-backup-5.sqlite"));
    writeLeftoverCheckFile(leftover, now);
    FixedClock clock(now.addSecs(5 * 60));
    FaultyFileIO io;
    EXPECT_EQ(BackupLeftovers::removeSnapshots(temp.path(), io), 0);
    EXPECT_EQ(io.operations(), 0);
    // Quiet for an hour by the clock: a leftover, but the disk refuses to let it go.
    clock.set(now.addSecs(3600));
    io.failures = {{FaultyFileIO::Op::remove, 1, EACCES}};
    {
        LogCapture log;
        EXPECT_EQ(BackupLeftovers::removeSnapshots(temp.path(), io), 0);
        EXPECT_TRUE(log.lines().join(QLatin1Char('\n')).contains(leftover)) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(leftover));
    EXPECT_EQ(BackupLeftovers::removeSnapshots(temp.path(), io), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
}

TEST(LeftoverChecks, AnAlertWithNobodyToShowItIsLogged)
{
    BackupActionsHarness h;
    h.environment->setAlertPresenter(nullptr);
    h.io.diskSpace = 4096;
    LogCapture log;
    EXPECT_FALSE(backUpAndWait(*h.environment, false, true));
    const QString logged = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Backup failed"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Couldn't save the backup to"))) << logged.toStdString();
}
