// Runs one backup or restore and kills itself at the n-th file operation, as a power cut or a
// killed process would stop it. Used by the tests that check what such a stop leaves behind.
//
//   backup_crash_child backup  <store file> <backup folder> <store id> <n>
//   backup_crash_child restore <backup file> <registry ini> <data folder> <n>

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/BackupError.h"
#include "Services/MarketRegistry.h"
#include "Services/StoreBackupService.h"
#include "support/FaultyFileIO.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    const qint64 killAt = args[5].toLongLong();
    FaultyFileIO io;
    io.beforeOperation = [killAt](qint64 number, FaultyFileIO::Op) {
        if (number == killAt)
            std::raise(SIGKILL);
    };
    try {
        if (args[1] == QLatin1String("backup")) {
            auto container = ModelContainer::open(args[2], POSSchema::all());
            StoreBackupService::Source source;
            source.context = &container->mainContext();
            source.storeFile = args[2];
            source.storeName = QStringLiteral("Crash Shop");
            source.storeID = QUuid::fromString(args[4]);
            StoreBackupService::createBackup(source, args[3], QDateTime::currentDateTime(), io);
        } else if (args[1] == QLatin1String("restore")) {
            MarketRegistry registry(args[3], args[4]);
            StoreBackupService::restore(args[2], registry, io);
        } else {
            return 2;
        }
    } catch (const BackupError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("operations=%lld\n", static_cast<long long>(io.operations()));
    return 0;
}
