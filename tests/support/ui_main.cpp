#include "Components/ClickThroughGuard.h"
#include "Components/SheetFit.h"
#include "Components/WheelGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DravikTests"));
    // The screens run under the application's own guard and sheet placement, as they do in the program.
    WheelGuard::install();
    ClickThroughGuard::install();
    SheetFit::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
