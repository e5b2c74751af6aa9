// Backing up and restoring a large store. Usage: backup_bench <store>
// Works on a copy of the store in a temporary folder; the given file is only read.
// The backup runs as the application runs it (Back Up Now, the work on a pool thread) while a
// 1 ms timer ticks on the main event loop: stall-ms is the longest the loop went without
// turning, that is the longest the window would not have answered.
#include "support/BenchSupport.h"

#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/BackupError.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/StoreBackupService.h"
#include "Services/TaskRunner.h"
#include "Utilities/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

[[noreturn]] void backupBenchFail(const QString& message)
{
    std::fprintf(stderr, "backup_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// A failed backup shows its alert and nothing else: the bench prints it, so that a failure says why.
class AlertsToStderr : public AlertPresenter {
public:
    int showAlert(const Alert& alert) override
    {
        std::fprintf(stderr, "backup_bench: %s: %s\n", qPrintable(alert.title), qPrintable(alert.text));
        return -1;
    }
};

struct TimedBackup {
    QString file;
    double seconds = 0;
    qint64 stallMs = 0;
};

// Back Up Now on the open store, without alerts, timed, with the event loop's longest stall.
TimedBackup backUpWhileTheLoopTicks(AppEnvironment& environment)
{
    TimedBackup result;
    QEventLoop loop;
    std::optional<QString> made;
    bool finished = false;
    Bench::StallTicker stalls(1);
    Bench::Stopwatch watch;
    // The call itself is on the loop's thread: its time shows as a gap before the next tick.
    BackupActions::backUpNow(environment, false, false, nullptr, [&](const std::optional<QString>& file) {
        made = file;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    result.seconds = watch.milliseconds() / 1000.0;
    // One more turn, so that a stall at the very end is counted too.
    QEventLoop last;
    QTimer::singleShot(2, &last, &QEventLoop::quit);
    last.exec();
    result.stallMs = stalls.longestMs();
    if (!made)
        backupBenchFail(QStringLiteral("the backup failed"));
    result.file = *made;
    return result;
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
    auto registry = std::make_shared<MarketRegistry>(
        work.filePath(QStringLiteral("registry.ini")), work.filePath(QStringLiteral("Dravik")));

    try {
        // The store is open as the application holds it while it is backed up.
        auto container = ModelContainer::open(store, POSSchema::all());
        ThreadPoolTaskRunner runner;
        AppEnvironment environment(container->mainContext());
        environment.setTaskRunner(&runner);
        AlertsToStderr alerts;
        environment.setAlertPresenter(&alerts);
        environment.setMarketRegistry(registry);
        environment.setDocumentsFolder(work.filePath(QStringLiteral("Documents")));
        environment.setOpenStore(std::nullopt, store);
        const TimedBackup backup = backUpWhileTheLoopTicks(environment);
        container.reset();

        Bench::Stopwatch restoreWatch;
        const MarketInfo restored = StoreBackupService::restore(backup.file, *registry, FileIO::system());
        const double restoreSeconds = restoreWatch.milliseconds() / 1000.0;

        std::printf("store %.1f MiB, backup %.1f MiB, restored as %s\n", double(QFileInfo(store).size()) / 1048576.0,
                    double(QFileInfo(backup.file).size()) / 1048576.0, qPrintable(restored.storeFileName));
        std::printf("peak memory %.1f MiB\n", Bench::peakMemoryMiB());
        std::printf("backup-bench backup-s=%.2f restore-s=%.2f stall-ms=%lld\n", backup.seconds, restoreSeconds,
                    static_cast<long long>(backup.stallMs));
    } catch (const DravikError& e) {
        backupBenchFail(e.message());
    }
    return 0;
}
