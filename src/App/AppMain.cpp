#include "App/AppMain.h"

#include "App/DravikApp.h"
#include "App/QuitSignals.h"
#include "Components/NestedLoop.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "Utilities/Brand.h"

#include <QApplication>
#include <QMessageBox>
#include <csignal>
#include <cstdio>

namespace {

// Before the window exists nothing can be torn down under the message, but it runs through the
// one nested-loop path all the same (a quit signal ends it).
void tellBeforeTheWindow(QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, Brand::productName(), text, QMessageBox::Ok);
    NestedLoop::exec(box);
}

} // namespace

void AppMain::ignoreFileSizeLimitSignal()
{
    // Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, which ends the process
    // unless ignored; ignored, the write fails with EFBIG and is told like a full disk.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int AppMain::run(std::shared_ptr<MarketRegistry> registry, const std::function<void(DravikApp&)>& started)
{
    ignoreFileSizeLimitSignal();
    // Taken first: a signal that comes while the store opens is handled once the event loop runs.
    QuitSignals quitSignals;
    std::unique_ptr<DravikApp> dravik;
    QObject::connect(&quitSignals, &QuitSignals::received, [&dravik](int signal) {
        if (dravik)
            dravik->endFromOutside(QuitSignals::name(signal) + QStringLiteral(" came"));
        else
            QCoreApplication::exit(EXIT_FAILURE);  // a message before the window: it goes
    });

    // One running copy per user: a second one would open the same stores behind the first.
    InstanceLock instance(registry->supportDirectory());
    if (!instance.tryLock()) {
        tellBeforeTheWindow(QMessageBox::Information, instance.failureMessage());
        return EXIT_FAILURE;
    }
    try {
        dravik = std::make_unique<DravikApp>(registry);
    } catch (const StartupError& e) {
        // Without its store the application has nothing to show.
        std::fprintf(stderr, "%s\n", e.what());
        tellBeforeTheWindow(QMessageBox::Critical, e.message());
        return EXIT_FAILURE;
    }
    dravik->show();
    if (started)
        started(*dravik);
    const int status = QApplication::exec();
    dravik->beginEnding();
    // A backup under way is finished before the store is let go.
    dravik->waitForBackup();
    // A switch of store or a restore: the new copy starts once this one has let its store go.
    const DesktopPlatformServices::PendingRelaunch relaunch = dravik->platformServices().pendingRelaunch();
    dravik.reset();
    instance.unlock();
    DesktopPlatformServices::finishRelaunch(relaunch);
    return status;
}
