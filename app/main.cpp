#include "App/AppIcon.h"
#include "App/DravikApp.h"
#include "Components/AppStyle.h"
#include "Components/SheetFit.h"
#include "Components/WheelGuard.h"
#include "Services/InstanceLock.h"
#include "Services/MarketRegistry.h"
#include "Utilities/Brand.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new AppStyle);
    WheelGuard::install();
    SheetFit::install();
    QGuiApplication::setApplicationDisplayName(Brand::productName());
    QGuiApplication::setDesktopFileName(Brand::desktopId());
    QApplication::setWindowIcon(AppIcon::icon());
    QCoreApplication::setOrganizationName(Brand::dataFolderName());
    QCoreApplication::setApplicationName(Brand::dataFolderName());

    // One running copy per user: a second one would open the same stores behind the first.
    auto registry = std::make_shared<MarketRegistry>();
    InstanceLock instance(registry->supportDirectory());
    if (!instance.tryLock()) {
        QMessageBox::information(nullptr, Brand::productName(), InstanceLock::refusalMessage());
        return EXIT_FAILURE;
    }

    std::unique_ptr<DravikApp> dravik;
    try {
        dravik = std::make_unique<DravikApp>(registry);
    } catch (const StartupError& e) {
        // Without its store the application has nothing to show.
        std::fprintf(stderr, "%s\n", e.what());
        QMessageBox::critical(nullptr, Brand::productName(), e.message());
        return EXIT_FAILURE;
    }
    dravik->show();
    const int status = app.exec();
    // A backup under way is finished before the store is let go.
    dravik->waitForBackup();
    // A switch of store or a restore: the new copy starts once this one has let its store go.
    const DesktopPlatformServices::PendingRelaunch relaunch = dravik->platformServices().pendingRelaunch();
    dravik.reset();
    instance.unlock();
    DesktopPlatformServices::finishRelaunch(relaunch);
    return status;
}
