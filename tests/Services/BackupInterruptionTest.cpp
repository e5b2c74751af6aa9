#include "Services/BackupError.h"
#include "Services/BackupLeftovers.h"
#include "Services/BackupTestStore.h"
#include "Services/StoreFiles.h"
#include "Utilities/ZipArchive.h"
#include "support/FaultyFileIO.h"

#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <set>

namespace {

// The points at which a process is stopped: the first and last few operations, the quarters,
// and a seeded random sample of the rest.
std::set<qint64> interruptionPoints(qint64 operations, quint32 seed)
{
    std::set<qint64> points{1, 2, 3, operations / 4, operations / 2, 3 * operations / 4, operations - 2, operations - 1, operations};
    QRandomGenerator random(seed);
    for (int i = 0; i < 10; ++i)
        points.insert(1 + qint64(random.bounded(quint32(operations))));
    std::erase_if(points, [operations](qint64 p) { return p < 1 || p > operations; });
    return points;
}

// Runs the child; true when it was stopped (killed), false when it ran to its end.
bool runInterrupted(const QStringList& args)
{
    QProcess child;
    child.start(QStringLiteral(DRAVIK_BACKUP_CRASH_CHILD), args);
    EXPECT_TRUE(child.waitForFinished(60000)) << args.join(QLatin1Char(' ')).toStdString();
    return child.exitStatus() == QProcess::CrashExit;
}

QString integrityOf(const QString& storeFile)
{
    sqlite3* db = nullptr;
    QString result = QStringLiteral("can't open");
    if (sqlite3_open_v2(QFile::encodeName(storeFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

} // namespace

TEST(BackupInterruption, AKilledBackupLeavesTheStoreSoundAndOnlyWholeBackups)
{
    BackupTestStore store;
    store.container.reset();
    qint64 operations = 0;
    {
        FaultyFileIO counting;
        auto container = ModelContainer::open(store.storeFile, POSSchema::all());
        StoreBackupService::Source source;
        source.context = &container->mainContext();
        source.storeFile = store.storeFile;
        source.storeName = QStringLiteral("Crash Shop");
        StoreBackupService::createBackup(source, store.dir.filePath(QStringLiteral("counting")), kBackupNow, counting);
        operations = counting.operations();
    }
    ASSERT_GT(operations, 10);

    int killed = 0;
    int leftSnapshots = 0;
    int leftPartials = 0;
    for (qint64 point : interruptionPoints(operations, 20)) {
        killed += runInterrupted({QStringLiteral("backup"), store.storeFile, store.backupFolder(), MarketInfo::idText(store.market.id),
                                  QString::number(point)});
        EXPECT_EQ(integrityOf(store.storeFile), QStringLiteral("ok")) << point;
        // Every file that carries a backup's name is a whole backup.
        const QStringList finished = store.backupFiles();
        for (const QString& name : finished) {
            const QString path = QDir(store.backupFolder()).filePath(name);
            EXPECT_NO_THROW(StoreBackupService::read(path)) << point << " " << name.toStdString();
            EXPECT_NO_THROW(ZipArchive::verify(path)) << point << " " << name.toStdString();
        }
        // What the killed copy left is removed as the next start-up removes it: all of it, and
        // nothing else.
        leftSnapshots += BackupLeftovers::removeSnapshots(store.temp.path(), FileIO::system());
        leftPartials += BackupLeftovers::removePartialBackups(store.backupFolder(), FileIO::system());
        EXPECT_TRUE(store.temp.leftovers().isEmpty()) << point << " " << store.temp.leftovers().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(store.folderEntries(store.backupFolder()), finished) << point;
    }
    EXPECT_GT(killed, 5);
    EXPECT_GT(leftSnapshots, 3);
    EXPECT_GT(leftPartials, 0);
    // A run that is not stopped still works after all that.
    EXPECT_FALSE(runInterrupted({QStringLiteral("backup"), store.storeFile, store.backupFolder(), MarketInfo::idText(store.market.id),
                                 QString::number(operations + 1)}));
    EXPECT_FALSE(store.backupFiles().isEmpty());
}

TEST(BackupInterruption, AKilledRestoreNeverLeavesTheRegistryNamingAMissingOrBrokenStore)
{
    BackupTestStore store;
    const QString backup = StoreBackupService::createBackup(store.source(), store.backupFolder(), kBackupNow, FileIO::system());
    store.container.reset();
    const QString registryFile = store.dir.filePath(QStringLiteral("registry.ini"));
    const QString dataFolder = store.dir.filePath(QStringLiteral("Dravik"));
    qint64 operations = 0;
    {
        FaultyFileIO counting;
        const MarketInfo m = StoreBackupService::restore(backup, *store.registry, counting);
        operations = counting.operations();
        StoreFiles::remove(store.registry->storeFilePath(m), FileIO::system());
        store.registry->removeMarket(m.id);
    }
    ASSERT_GT(operations, 3);

    int leftStores = 0;
    for (qint64 point : interruptionPoints(operations, 7)) {
        runInterrupted({QStringLiteral("restore"), backup, registryFile, dataFolder, QString::number(point)});
            QStringList registered;
        for (const MarketInfo& m : store.registry->allMarkets()) {
            const QString file = store.registry->storeFilePath(m);
            ASSERT_TRUE(QFileInfo::exists(file)) << point << " " << m.name.toStdString();
            EXPECT_EQ(integrityOf(file), QStringLiteral("ok")) << point;
            registered << QFileInfo(file).fileName();
        }
        // The next start-up removes what the killed restore left: the Markets folder then holds
        // the registered stores only.
        leftStores += BackupLeftovers::removeUnfinishedRestores(*store.registry, FileIO::system());
        for (const QString& name : store.folderEntries(store.marketsFolder()))
            EXPECT_TRUE(registered.contains(name)) << point << " " << name.toStdString();
    }
    EXPECT_GT(leftStores, 3);
    // Stopped only as it took away its mark, a restore is registered and whole; a run that is
    // not stopped adds its store.
    const std::size_t before = store.registry->allMarkets().size();
    EXPECT_LE(before, 2u);
    EXPECT_FALSE(runInterrupted({QStringLiteral("restore"), backup, registryFile, dataFolder, QString::number(operations + 1)}));
    EXPECT_EQ(store.registry->allMarkets().size(), before + 1);
}
