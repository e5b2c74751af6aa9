/*
 * Starts the GUI application. The file-size signal is dealt with before QApplication exists. The
 * style and the three guards go in before any window, then the names and icon are set.
 * AppMain::run's result becomes the exit code.
 */
#include "App/AppIcon.h"
#include "App/AppMain.h"
#include "Components/AppStyle.h"
#include "Components/ClickThroughGuard.h"
#include "Components/SheetFit.h"
#include "Components/WheelGuard.h"
#include "Services/MarketRegistry.h"
#include "Utilities/Brand.h"

#include <QApplication>

int main(int argc, char** argv)
{
    AppMain::ignoreFileSizeLimitSignal();
    QApplication app(argc, argv);
    QApplication::setStyle(new AppStyle);
    WheelGuard::install();
    ClickThroughGuard::install();
    SheetFit::install();
    QGuiApplication::setApplicationDisplayName(Brand::productName());
    QGuiApplication::setDesktopFileName(Brand::desktopId());
    QApplication::setWindowIcon(AppIcon::icon());
    // Both names take the data folder name, and Qt builds its settings and data locations from
    // them, so they are set before run.
    QCoreApplication::setOrganizationName(Brand::dataFolderName());
    QCoreApplication::setApplicationName(Brand::dataFolderName());
    return AppMain::run(std::make_shared<MarketRegistry>());
}
