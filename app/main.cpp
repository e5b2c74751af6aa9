#include "App/DravikApp.h"
#include "Utilities/Brand.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
