/*
 * Names a store's database file and its companion files, and deletes them with a hidden support
 * folder beside the store, the lock file last or not at all.
 */
#include "Services/StoreFiles.h"

#include "Persistence/ModelContainer.h"
#include "Utilities/FileIO.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace StoreFiles {

QStringList companions(const QString& storeFile)
{
    return {storeFile,
            storeFile + QStringLiteral("-journal"),
            storeFile + QStringLiteral("-wal"),
            storeFile + QStringLiteral("-shm"),
            ModelContainer::lockFilePath(storeFile)};
}

bool removeAllButLock(const QString& storeFile, FileIO& io)
{
    bool removed = true;
    const QString lock = ModelContainer::lockFilePath(storeFile);
    // The deletion runs before the && so a failure never skips the remaining paths; only the
    // result is combined.
    for (const QString& path : companions(storeFile))
        if (path != lock)
            removed = io.remove(path) == 0 && removed;
    const QFileInfo info(storeFile);
    // For /m/abc.store the folder is /m/.abc_SUPPORT.
    removed = io.removeFolder(info.dir().filePath(QLatin1Char('.') + info.completeBaseName() + QStringLiteral("_SUPPORT"))) == 0 && removed;
    return removed;
}

void remove(const QString& storeFile, FileIO& io)
{
    removeAllButLock(storeFile, io);
    io.remove(ModelContainer::lockFilePath(storeFile));
}

} // namespace StoreFiles
