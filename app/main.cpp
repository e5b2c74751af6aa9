#include "App/AppIcon.h"
#include "App/DravikApp.h"
#include "Components/AppStyle.h"
#include "Utilities/Brand.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new AppStyle);
    QGuiApplication::setApplicationDisplayName(Brand::productName());
    QGuiApplication::setDesktopFileName(Brand::desktopId());
    QApplication::setWindowIcon(AppIcon::icon());
    QCoreApplication::setOrganizationName(Brand::dataFolderName());
    QCoreApplication::setApplicationName(Brand::dataFolderName());

    std::unique_ptr<DravikApp> dravik;
    try {
        dravik = std::make_unique<DravikApp>();
    } catch (const StartupError& e) {
        // Without its store the application has nothing to show.
        std::fprintf(stderr, "%s\n", e.what());
        QMessageBox::critical(nullptr, Brand::productName(), e.message());
        return EXIT_FAILURE;
    }
    dravik->show();
    return app.exec();
}
