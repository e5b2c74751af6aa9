// Backing up and restoring a large store. Usage: backup_bench <store>
// Works on a copy of the store in a temporary folder; the given file is only read.
#include "support/BenchSupport.h"

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/BackupError.h"
#include "Services/MarketRegistry.h"
#include "Services/StoreBackupService.h"
#include "Utilities/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

namespace {

[[noreturn]] void backupBenchFail(const QString& message)
{
    std::fprintf(stderr, "backup_bench: %s\n", qPrintable(message));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        backupBenchFail(QStringLiteral("usage: backup_bench <store>"));
    const QString original = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(original).isFile())
        backupBenchFail(QStringLiteral("no store at %1").arg(original));

    QTemporaryDir work;
    if (!work.isValid())
        backupBenchFail(QStringLiteral("no temporary folder"));
    const QString store = work.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(original, store))
        backupBenchFail(QStringLiteral("cannot copy the store"));
    const QString folder = work.filePath(QStringLiteral("Backups"));
    MarketRegistry registry(std::make_shared<QSettings>(work.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat),
                            work.filePath(QStringLiteral("Dravik")));

    try {
        // The store is open as the application holds it while it is backed up.
        auto container = ModelContainer::open(store, POSSchema::all());
        StoreBackupService::Source source;
        source.context = &container->mainContext();
        source.storeFile = store;
        source.storeName = QStringLiteral("Bench Store");
        Bench::Stopwatch backupWatch;
        const QString backup = StoreBackupService::createBackup(source, folder, QDateTime::currentDateTime(), FileIO::system());
        const double backupSeconds = backupWatch.milliseconds() / 1000.0;
        container.reset();

        Bench::Stopwatch restoreWatch;
        const MarketInfo restored = StoreBackupService::restore(backup, registry, FileIO::system());
        const double restoreSeconds = restoreWatch.milliseconds() / 1000.0;

        std::printf("store %.1f MiB, backup %.1f MiB, restored as %s\n", double(QFileInfo(store).size()) / 1048576.0,
                    double(QFileInfo(backup).size()) / 1048576.0, qPrintable(restored.storeFileName));
        std::printf("peak memory %.1f MiB\n", Bench::peakMemoryMiB());
        std::printf("backup-bench backup-s=%.2f restore-s=%.2f\n", backupSeconds, restoreSeconds);
    } catch (const DravikError& e) {
        backupBenchFail(e.message());
    }
    return 0;
}
