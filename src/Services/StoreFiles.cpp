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

void remove(const QString& storeFile, FileIO& io)
{
    for (const QString& path : companions(storeFile))
        io.remove(path);
    const QFileInfo info(storeFile);
    io.removeFolder(info.dir().filePath(QLatin1Char('.') + info.completeBaseName() + QStringLiteral("_SUPPORT")));
}

} // namespace StoreFiles
