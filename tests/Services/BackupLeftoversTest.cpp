#include "Services/BackupActionsHarness.h"
#include "Services/BackupLeftovers.h"
#include "Services/BackupTestStore.h"
#include "Services/StoreFiles.h"
#include "Services/WorkFolder.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/FileLock.h"
#include "Utilities/OutputFile.h"
#include "Utilities/SettingsFile.h"
#include "support/FaultyFileIO.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <sys/time.h>
#include <utility>

namespace {

// Last touched an hour ago.
void makeOld(const QString& path)
{
    timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

} // namespace

TEST(BackupLeftovers, SnapshotsNoRunningCopyHoldsAreRemovedAndNothingElse)
{
    QTemporaryDir temp;
    const QDir t(temp.path());
    // Killed while copying: its lock names a process that is gone.
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-Killed/dravik-backup-1.sqlite")));
    leaveLockOfKilledProcess(t.filePath(QStringLiteral("dravik-backup-Killed/work.lock")));
    // Left by an older version, which took no lock, long ago.
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-Older1/dravik-backup-2.sqlite")));
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-Older1/dravik-backup-2.sqlite-journal")));
    makeOld(t.filePath(QStringLiteral("dravik-backup-Older1")));
    // A backup under way in a running copy (this one).
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-Runnin/dravik-backup-3.sqlite")));
    FileLock running(t.filePath(QStringLiteral("dravik-backup-Runnin/work.lock")));
    ASSERT_TRUE(running.tryLock());
    // Just made, its lock not taken yet.
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-JustMd/dravik-backup-4.sqlite")));
    // Not ours.
    BackupTestStore::writeFile(t.filePath(QStringLiteral("other-app-XXXX/data.sqlite")));
    makeOld(t.filePath(QStringLiteral("other-app-XXXX")));
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-backup-note.txt")));
    makeOld(t.filePath(QStringLiteral("dravik-backup-note.txt")));

    EXPECT_EQ(BackupLeftovers::removeSnapshots(temp.path(), FileIO::system()), 2);
    EXPECT_EQ(BackupTestStore::folderEntries(temp.path()), (QStringList{QStringLiteral("dravik-backup-JustMd"), QStringLiteral("dravik-backup-Runnin"),
                                                   QStringLiteral("dravik-backup-note.txt"), QStringLiteral("other-app-XXXX")}));
    EXPECT_EQ(BackupTestStore::folderEntries(t.filePath(QStringLiteral("dravik-backup-Runnin"))),
              (QStringList{QStringLiteral("dravik-backup-3.sqlite"), QStringLiteral("work.lock")}));

    // Once the copy that ran it is killed, it is a leftover like any other.
    running.unlock();
    leaveLockOfKilledProcess(t.filePath(QStringLiteral("dravik-backup-Runnin/work.lock")));
    EXPECT_EQ(BackupLeftovers::removeSnapshots(temp.path(), FileIO::system()), 1);
    EXPECT_FALSE(t.exists(QStringLiteral("dravik-backup-Runnin")));
}

TEST(BackupLeftovers, UnfinishedBackupFilesAreRemovedButNeverAFinishedBackup)
{
    QTemporaryDir folder;
    const QDir f(folder.path());
    const QString finished = f.filePath(QStringLiteral("Shop 2026-03-05 1400.mvtbackup"));
    BackupTestStore::writeFile(finished);
    makeOld(finished);
    BackupTestStore::writeFile(f.filePath(QStringLiteral("Shop 2026-03-05 1400 (2).mvtbackup")));
    // Killed while writing: the backup file and its lock.
    BackupTestStore::writeFile(f.filePath(QStringLiteral("Shop 2026-03-05 1401.mvtbackup.partial")));
    leaveLockOfKilledProcess(f.filePath(QStringLiteral("Shop 2026-03-05 1401.mvtbackup.partial.lock")));
    // An older version's, long ago, without a lock.
    BackupTestStore::writeFile(f.filePath(QStringLiteral("Shop 2026-03-04 1900.mvtbackup.partial")));
    makeOld(f.filePath(QStringLiteral("Shop 2026-03-04 1900.mvtbackup.partial")));
    // Killed between moving the file to its name and letting the lock go.
    leaveLockOfKilledProcess(f.filePath(QStringLiteral("Shop 2026-03-05 1402.mvtbackup.partial.lock")));
    // Being written by a running copy.
    BackupTestStore::writeFile(f.filePath(QStringLiteral("Shop 2026-03-05 1403.mvtbackup.partial")));
    FileLock running(f.filePath(QStringLiteral("Shop 2026-03-05 1403.mvtbackup.partial.lock")));
    ASSERT_TRUE(running.tryLock());
    // Other people's files.
    BackupTestStore::writeFile(f.filePath(QStringLiteral("report.partial")));
    makeOld(f.filePath(QStringLiteral("report.partial")));
    BackupTestStore::writeFile(f.filePath(QStringLiteral("Shop.MVTBACKUP.partial")));
    makeOld(f.filePath(QStringLiteral("Shop.MVTBACKUP.partial")));

    EXPECT_EQ(BackupLeftovers::removePartialBackups(folder.path(), FileIO::system()), 2);
    EXPECT_EQ(BackupTestStore::folderEntries(folder.path()),
              (QStringList{QStringLiteral("Shop 2026-03-05 1400 (2).mvtbackup"), QStringLiteral("Shop 2026-03-05 1400.mvtbackup"),
                           QStringLiteral("Shop 2026-03-05 1403.mvtbackup.partial"), QStringLiteral("Shop 2026-03-05 1403.mvtbackup.partial.lock"),
                           QStringLiteral("Shop.MVTBACKUP.partial"), QStringLiteral("report.partial")}));
    // A folder that is not there has nothing to remove.
    EXPECT_EQ(BackupLeftovers::removePartialBackups(f.filePath(QStringLiteral("unplugged")), FileIO::system()), 0);
}

TEST(BackupLeftovers, AStoreOfAnInterruptedRestoreIsRemovedButNeverARegisteredOne)
{
    BackupTestStore store(false);
    const QDir markets(store.marketsFolder());
    const auto storeFileOf = [&](const char* id) { return markets.filePath(QString::fromLatin1(id) + QStringLiteral(".store")); };
    // Registered, and open in this copy; its restore was stopped just before taking its mark away.
    const MarketInfo registered = store.registry->createMarket(QStringLiteral("Kumasi"));
    const QString registeredFile = store.registry->storeFilePath(registered);
    auto open = ModelContainer::open(registeredFile, POSSchema::all());
    BackupTestStore::writeFile(BackupLeftovers::restoringMark(registeredFile), {});
    // Killed while restoring: the store, its journal, its support folder, its lock and its mark.
    const QString killed = storeFileOf("11111111-1111-4111-8111-111111111111");
    BackupTestStore::writeFile(killed, QByteArray(4096, 'x'));
    BackupTestStore::writeFile(killed + QStringLiteral("-journal"));
    BackupTestStore::writeFile(markets.filePath(QStringLiteral(".11111111-1111-4111-8111-111111111111_SUPPORT/logo.png")));
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(killed));
    BackupTestStore::writeFile(BackupLeftovers::restoringMark(killed), {});
    // Killed right after it took its lock, before anything was written.
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(storeFileOf("44444444-4444-4444-8444-444444444444")));
    // Being restored by a running copy.
    const QString running = storeFileOf("22222222-2222-4222-8222-222222222222");
    BackupTestStore::writeFile(running);
    FileLock restoring(ModelContainer::lockFilePath(running));
    ASSERT_TRUE(restoring.tryLock());
    BackupTestStore::writeFile(BackupLeftovers::restoringMark(running), {});
    // A store whose registry entry is gone, and one left by a crash while it was open: not ours
    // to judge, they stay.
    const QString unregistered = storeFileOf("33333333-3333-4333-8333-333333333333");
    BackupTestStore::writeFile(unregistered);
    makeOld(unregistered);
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(unregistered));
    // A mark that names no store file the registry could hold.
    BackupTestStore::writeFile(markets.filePath(QStringLiteral("notes.txt.restoring")), {});
    makeOld(markets.filePath(QStringLiteral("notes.txt.restoring")));

    const QStringList before = BackupTestStore::folderEntries(markets.path());
    EXPECT_EQ(BackupLeftovers::removeUnfinishedRestores(*store.registry, FileIO::system()), 1);
    QStringList expected = before;
    for (const QString& gone : {QStringLiteral("11111111-1111-4111-8111-111111111111.store"),
                                QStringLiteral("11111111-1111-4111-8111-111111111111.store-journal"),
                                QStringLiteral("11111111-1111-4111-8111-111111111111.store.lock"),
                                QStringLiteral("11111111-1111-4111-8111-111111111111.store.restoring"),
                                QStringLiteral(".11111111-1111-4111-8111-111111111111_SUPPORT"),
                                QStringLiteral("44444444-4444-4444-8444-444444444444.store.lock"),
                                QFileInfo(BackupLeftovers::restoringMark(registeredFile)).fileName()})
        EXPECT_TRUE(expected.removeOne(gone)) << gone.toStdString();
    EXPECT_EQ(BackupTestStore::folderEntries(markets.path()), expected);
    EXPECT_TRUE(QFileInfo::exists(registeredFile));
    EXPECT_EQ(store.registry->allMarkets().size(), 2u);
    // The registered store is still open and still works.
    EXPECT_NO_THROW(open->mainContext().save());

    // Once the copy that ran the restore is killed, its store goes too.
    restoring.unlock();
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(running));
    EXPECT_EQ(BackupLeftovers::removeUnfinishedRestores(*store.registry, FileIO::system()), 1);
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_FALSE(QFileInfo::exists(BackupLeftovers::restoringMark(running)));
    EXPECT_TRUE(QFileInfo::exists(unregistered));
}

// A restore in another running copy registers its store while it holds the store's lock. The sweep
// read the registry before that; it reads it again once it holds the lock, and keeps the store.
TEST(BackupLeftovers, AStoreRegisteredWhileTheSweepRunsIsKept)
{
    BackupTestStore store(false);
    const QDir markets(store.marketsFolder());
    const auto storeFileOf = [&](const char* id) { return markets.filePath(QString::fromLatin1(id) + QStringLiteral(".store")); };
    // Killed while restoring: a leftover, removed first.
    const QString killed = storeFileOf("11111111-1111-4111-8111-111111111111");
    BackupTestStore::writeFile(killed, QByteArray(4096, 'x'));
    leaveLockOfKilledProcess(ModelContainer::lockFilePath(killed));
    BackupTestStore::writeFile(BackupLeftovers::restoringMark(killed), {});
    // Restores under way in another copy when the sweep starts. One registers its store and is
    // killed before it takes its mark away; the other registers its store and ends as it should.
    struct Restore {
        QString storeFile;
        QByteArray bytes;
        bool endsCleanly;
    };
    const std::vector<Restore> restores{{storeFileOf("22222222-2222-4222-8222-222222222222"), QByteArray(4096, 'k'), false},
                                        {storeFileOf("33333333-3333-4333-8333-333333333333"), QByteArray(4096, 'e'), true}};
    for (const Restore& r : restores) {
        BackupTestStore::writeFile(r.storeFile, r.bytes);
        leaveLockOfKilledProcess(ModelContainer::lockFilePath(r.storeFile));
        BackupTestStore::writeFile(BackupLeftovers::restoringMark(r.storeFile), {});
    }

    // The other copy has its own registry on the same settings file.
    MarketRegistry otherCopy(store.registry->settings().path(), store.registry->supportDirectory());
    FaultyFileIO io;
    bool registered = false;
    io.beforeOperation = [&](qint64, FaultyFileIO::Op) {
        if (std::exchange(registered, true))
            return;
        for (const Restore& r : restores) {
            otherCopy.createMarket(QStringLiteral("Restored"), QFileInfo(r.storeFile).fileName());
            if (r.endsCleanly) {
                QFile::remove(BackupLeftovers::restoringMark(r.storeFile));
                QFile::remove(ModelContainer::lockFilePath(r.storeFile));
            }
        }
    };

    EXPECT_EQ(BackupLeftovers::removeUnfinishedRestores(*store.registry, io), 1);
    EXPECT_TRUE(registered);
    EXPECT_FALSE(QFileInfo::exists(killed));
    for (const Restore& r : restores) {
        SCOPED_TRACE(r.storeFile.toStdString());
        EXPECT_EQ(fileBytes(r.storeFile), r.bytes);
        EXPECT_FALSE(QFileInfo::exists(BackupLeftovers::restoringMark(r.storeFile)));
        EXPECT_FALSE(QFileInfo::exists(ModelContainer::lockFilePath(r.storeFile)));
    }
    EXPECT_EQ(store.registry->allMarkets().size(), 3u);
}

// A copy killed while the printing system held its receipt leaves the receipt's PDF (the business,
// the items, the customer) in the temporary folder: the next start removes it, and never the files
// a running copy prints from, in this process or another.
TEST(BackupLeftovers, PrintFilesOfAKilledCopyAreRemovedButNeverThoseARunningCopyPrintsFrom)
{
    PrivateTempPath temp;
    const QDir t(temp.path());
    QProcess child;
    child.start(QStringLiteral(DRAVIK_PRINT_JOB_CHILD), {QStringLiteral("receipt")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.startsWith("ready ")) << said.constData() << child.readAllStandardError().constData();
    const QString killedFolder = QFile::decodeName(said.mid(6).trimmed());
    EXPECT_EQ(QFileInfo(killedFolder).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(killedFolder).fileName().startsWith(BackupLeftovers::kPrintPrefix));
    EXPECT_EQ(QFileInfo(killedFolder).permissions() & 0x0077, 0) << "readable by others";
    ASSERT_TRUE(QFileInfo::exists(QDir(killedFolder).filePath(QStringLiteral("receipt.pdf"))));

    // This copy prints meanwhile.
    auto running = std::make_unique<WorkFolder>(BackupLeftovers::kPrintPrefix);
    ASSERT_TRUE(running->isValid()) << running->errorString().toStdString();
    BackupTestStore::writeFile(running->filePath(QStringLiteral("Purchase Order PO-0001.pdf")));
    // Not ours, however old.
    BackupTestStore::writeFile(t.filePath(QStringLiteral("other-app-XXXX/receipt.pdf")));
    makeOld(t.filePath(QStringLiteral("other-app-XXXX")));
    BackupTestStore::writeFile(t.filePath(QStringLiteral("dravik-print-note.txt")));
    makeOld(t.filePath(QStringLiteral("dravik-print-note.txt")));

    // Both copies are running: nothing of theirs goes.
    EXPECT_EQ(BackupLeftovers::removePrintFolders(temp.path(), FileIO::system()), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(killedFolder).filePath(QStringLiteral("receipt.pdf"))));

    // The other copy is killed while the printing system still has its receipt.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(BackupLeftovers::removePrintFolders(temp.path(), FileIO::system()), 1);
    EXPECT_FALSE(QFileInfo::exists(killedFolder));
    EXPECT_EQ(BackupTestStore::folderEntries(running->path()), (QStringList{QStringLiteral("Purchase Order PO-0001.pdf"), QStringLiteral("work.lock")}));
    EXPECT_TRUE(t.exists(QStringLiteral("other-app-XXXX/receipt.pdf")));
    EXPECT_TRUE(t.exists(QStringLiteral("dravik-print-note.txt")));

    // A finished job takes its folder with it.
    const QString runningFolder = running->path();
    running.reset();
    EXPECT_FALSE(QFileInfo::exists(runningFolder));
    EXPECT_EQ(temp.leftovers(), QStringList{QStringLiteral("dravik-print-note.txt")});
}

// A program killed while it saved a file whole leaves the new file beside it: the next start
// removes those in the data folder and the settings folder once nothing has touched them for a
// while, and nothing else.
TEST(BackupLeftovers, FilesAnInterruptedSaveLeftAreRemovedAtStartUp)
{
    BackupActionsHarness h;
    const QDir data(h.store.registry->supportDirectory());
    const QDir settings(QFileInfo(h.store.registry->settings().path()).absolutePath());
    ASSERT_NE(data, settings);
    // Stopped after the new file was written, before it was put in place: as a kill leaves it.
    const auto interruptedSave = [](const QDir& folder, const QString& name) {
        const QStringList before = BackupTestStore::folderEntries(folder.path());
        FaultyFileIO stopped;
        stopped.failures = {{FaultyFileIO::Op::rename, 1, EIO}, {FaultyFileIO::Op::remove, 1, EIO}};
        try {
            OutputFile::replace(folder.filePath(name), "half saved", stopped);
            ADD_FAILURE() << "the save went through";
        } catch (const FileIOError& e) {
            EXPECT_EQ(e.code(), EIO);
        }
        QStringList left = BackupTestStore::folderEntries(folder.path());
        for (const QString& entry : before)
            left.removeAll(entry);
        EXPECT_EQ(left.size(), 1);
        EXPECT_TRUE(left.value(0).startsWith(QLatin1Char('.') + name + QLatin1Char('.'))) << left.value(0).toStdString();
        return left.value(0);
    };
    const QString oldInData = interruptedSave(data, MarketRegistry::kListCopyFileName);
    makeOld(data.filePath(oldInData));
    const QString oldInSettings = interruptedSave(settings, QStringLiteral("registry.ini"));
    makeOld(settings.filePath(oldInSettings));
    // Another running copy may be saving this one still.
    const QString fresh = interruptedSave(settings, QStringLiteral("registry.ini"));
    // Not of that making.
    const QStringList others{QStringLiteral(".notes.saving"), QStringLiteral("Markets.json.0123456789ab.saving"),
                             QStringLiteral(".Markets.json.0123456789AB.saving"), QStringLiteral(".0123456789ab.saving")};
    for (const QString& other : others) {
        BackupTestStore::writeFile(data.filePath(other));
        makeOld(data.filePath(other));
    }
    const QStringList dataBefore = BackupTestStore::folderEntries(data.path());
    const QStringList settingsBefore = BackupTestStore::folderEntries(settings.path());
    ASSERT_TRUE(dataBefore.contains(oldInData));
    ASSERT_TRUE(settingsBefore.contains(oldInSettings));

    BackupActions::removeLeftovers(*h.environment);
    QStringList dataAfter = dataBefore;
    dataAfter.removeAll(oldInData);
    QStringList settingsAfter = settingsBefore;
    settingsAfter.removeAll(oldInSettings);
    EXPECT_EQ(BackupTestStore::folderEntries(data.path()), dataAfter);
    EXPECT_EQ(BackupTestStore::folderEntries(settings.path()), settingsAfter);
    EXPECT_TRUE(settingsAfter.contains(fresh));
}
