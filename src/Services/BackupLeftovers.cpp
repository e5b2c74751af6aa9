#include "Services/BackupLeftovers.h"

#include "Persistence/ModelContainer.h"
#include "Services/MarketRegistry.h"
#include "Services/StoreBackupService.h"
#include "Services/StoreFiles.h"
#include "Utilities/Clock.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileLock.h"
#include "Utilities/OutputFile.h"
#include "Services/ServicesLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <set>
#include <unistd.h>

namespace {

// Work files without a lock file come from an older version, or from a copy that has not taken
// its lock yet: they are taken for leftovers only once nothing has touched them for a while.
constexpr qint64 kUnlockedQuietSeconds = 10 * 60;

// Our names are matched exactly, letter case included.
constexpr QDir::Filters kWorkFiles = QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive;
constexpr QDir::Filters kWorkFolders = QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive;

// Removes the leftover at `path` while holding its lock, then lets the lock (and its file) go.
// False when a running copy holds it or it could not be removed.
bool removeUnlessHeld(const QString& lockFile, const QString& path, const std::function<bool()>& remove)
{
    if (!QFileInfo::exists(lockFile)) {
        const QDateTime touched = QFileInfo(path).lastModified();
        if (touched.isValid() && touched.secsTo(Clock::now()) < kUnlockedQuietSeconds)
            return false;
    }
    FileLock lock(lockFile);
    if (!lock.tryLock())
        return false;
    const bool removed = remove();
    lock.unlock();
    return removed;
}

void logKept(const QString& path, int error)
{
    qCWarning(lcServices).noquote() << "A leftover work file could not be removed:" << path << FileIO::describe(error);
}

bool ownedByUs(const QFileInfo& info) { return info.ownerId() == ::getuid(); }

// Our work folders of one kind ("<prefix>XXXXXX") in the temporary folder: each goes with
// everything in it unless a running copy holds its lock.
int removeWorkFolders(const QString& tempFolder, const QString& prefix, const char* what, FileIO& io)
{
    int removed = 0;
    for (const QFileInfo& folder : QDir(tempFolder).entryInfoList({prefix + QLatin1Char('*')}, kWorkFolders)) {
        // The temporary folder is shared: other accounts' folders are theirs.
        if (!ownedByUs(folder))
            continue;
        const QString path = folder.absoluteFilePath();
        const bool gone = removeUnlessHeld(QDir(path).filePath(BackupLeftovers::kSnapshotLock), path, [&] {
            QDir dir(path);
            bool ok = true;
            for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                if (entry.fileName() == BackupLeftovers::kSnapshotLock)
                    continue;
                const int error = entry.isDir() && !entry.isSymLink() ? io.removeFolder(entry.absoluteFilePath()) : io.remove(entry.absoluteFilePath());
                if (error) {
                    logKept(entry.absoluteFilePath(), error);
                    ok = false;
                }
            }
            return ok;
        });
        // The lock file went with the lock; the folder is empty now.
        if (gone && QDir().rmdir(path)) {
            qCInfo(lcServices).noquote() << "Removed the" << what << "left by an interrupted program:" << path;
            ++removed;
        }
    }
    return removed;
}

} // namespace

namespace BackupLeftovers {

QString partialLock(const QString& partialFile) { return partialFile + QStringLiteral(".lock"); }

QString restoringMark(const QString& storeFile) { return storeFile + kRestoringSuffix; }

int removeSnapshots(const QString& tempFolder, FileIO& io)
{
    return removeWorkFolders(tempFolder, kSnapshotPrefix, "snapshot of a backup", io);
}

int removePrintFolders(const QString& tempFolder, FileIO& io)
{
    return removeWorkFolders(tempFolder, kPrintPrefix, "files of a print job", io);
}

int removePartialBackups(const QString& backupFolder, FileIO& io)
{
    int removed = 0;
    // Only our own: "<name>.mvtbackup.partial".
    const QString pattern = QStringLiteral("*.") + StoreBackupService::kExtension + kPartialSuffix;
    const QDir folder(backupFolder);
    for (const QFileInfo& partial : folder.entryInfoList({pattern}, kWorkFiles)) {
        const QString path = partial.absoluteFilePath();
        if (removeUnlessHeld(partialLock(path), path, [&] {
                const int error = io.remove(path);
                if (error)
                    logKept(path, error);
                return error == 0;
            })) {
            qCInfo(lcServices).noquote() << "Removed an unfinished backup file:" << path;
            ++removed;
        }
    }
    // A lock whose backup file is gone already (stopped between the two).
    for (const QFileInfo& lock : folder.entryInfoList({pattern + QStringLiteral(".lock")}, kWorkFiles)) {
        const QString partial = lock.absoluteFilePath().chopped(5);
        if (!QFileInfo::exists(partial))
            removeUnlessHeld(lock.absoluteFilePath(), lock.absoluteFilePath(), [] { return true; });
    }
    return removed;
}

int removeUnfinishedRestores(const MarketRegistry& registry, FileIO& io)
{
    int removed = 0;
    const QDir markets(registry.marketsDirectory());
    std::set<QString> registered;
    for (const MarketInfo& m : registry.allMarkets())
        registered.insert(m.storeFileName);
    for (const QFileInfo& mark : markets.entryInfoList({QLatin1Char('*') + kRestoringSuffix}, kWorkFiles)) {
        const QString storeFile = mark.absoluteFilePath().chopped(kRestoringSuffix.size());
        const QString storeName = QFileInfo(storeFile).fileName();
        // Only a store file the restore named itself.
        if (!MarketRegistry::isAllowedStoreFileName(storeName) || storeName == MarketRegistry::kDefaultStoreFileName)
            continue;
        const QString markPath = mark.absoluteFilePath();
        // Registered: the restore was stopped just before it took its mark away. The mark goes,
        // and the stopped restore's lock with it unless the store is open.
        if (registered.count(storeName) > 0) {
            if (!removeUnlessHeld(ModelContainer::lockFilePath(storeFile), markPath, [&] { return io.remove(markPath) == 0; }))
                io.remove(markPath);
            continue;
        }
        const bool gone = removeUnlessHeld(ModelContainer::lockFilePath(storeFile), markPath, [&] {
            // Read again now that the lock is ours: a restore registers its store while it holds
            // this lock, so a restore in another copy may have registered it since the registry
            // was read above, and perhaps ended before it took its mark away.
            if (registry.listsStoreFile(storeName)) {
                io.remove(markPath);
                return false;
            }
            // Or it ended as it should, its mark gone: nothing is left over.
            if (!QFileInfo::exists(markPath))
                return false;
            if (!StoreFiles::removeAllButLock(storeFile, io)) {
                logKept(storeFile, EIO);
                return false;
            }
            // The mark goes last, so that a removal that failed is tried again.
            if (const int error = io.remove(markPath)) {
                logKept(markPath, error);
                return false;
            }
            return true;
        });
        if (gone) {
            qCInfo(lcServices).noquote() << "Removed the store of an interrupted restore:" << storeFile;
            ++removed;
        }
    }
    // A restore stopped right after it took its lock: the lock of a store that was never written.
    for (const QFileInfo& lock : markets.entryInfoList({QStringLiteral("*.store.lock")}, kWorkFiles)) {
        const QString storeFile = lock.absoluteFilePath().chopped(5);
        const QString storeName = QFileInfo(storeFile).fileName();
        if (!MarketRegistry::isAllowedStoreFileName(storeName) || registered.count(storeName) > 0 || QFileInfo::exists(storeFile)
            || QFileInfo::exists(restoringMark(storeFile)))
            continue;
        removeUnlessHeld(lock.absoluteFilePath(), lock.absoluteFilePath(), [] { return true; });
    }
    return removed;
}

int removeUnfinishedSaves(const QString& folder, FileIO& io)
{
    int removed = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral(".*")}, kWorkFiles | QDir::NoSymLinks)) {
        if (!OutputFile::isTemporaryName(file.fileName()) || !ownedByUs(file))
            continue;
        // A save under way writes its file within moments and renames it at once.
        const QDateTime touched = file.lastModified();
        if (touched.isValid() && touched.secsTo(Clock::now()) < kUnlockedQuietSeconds)
            continue;
        const QString path = file.absoluteFilePath();
        if (const int error = io.remove(path)) {
            logKept(path, error);
            continue;
        }
        qCInfo(lcServices).noquote() << "Removed a file an interrupted save left:" << path;
        ++removed;
    }
    return removed;
}

} // namespace BackupLeftovers
