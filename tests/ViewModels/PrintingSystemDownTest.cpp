// No print server runs on this computer: the real command-line clients say so in their own words,
// and each place that asks the printing system tells the person in plain ones.

#include "Models/AppSettings.h"
#include "Models/Sale.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/CheckoutTestStore.h"
#include "Services/DeviceNotices.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrinting.h"
#include "Services/SystemPrinterDirectory.h"
#include "ViewModels/CashDrawerSettingsModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "ViewModels/ReceiptSettingsModel.h"
#include "ViewModels/SettingsScreenModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/LogCapture.h"
#include "support/SilentPrintServer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(PrintingSystemDown, EveryPlaceThatAsksItSaysItIsNotRunningInPlainWords)
{
    if (!QFileInfo(LpPrintClient::defaultProgram()).isExecutable() || !QFileInfo(LpPrintClient().statusProgram()).isExecutable())
        GTEST_SKIP() << "no CUPS command-line clients here";
    const QString plain = QStringLiteral("The printing system isn't running on this computer.");
    NoPrintServer none;
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 10);
    s.printAndOpenDrawerThrough(QStringLiteral("Thermal"));
    // The application's printing with the real clients; the receipt's own document printer is
    // not reached, as the printer is looked up first.
    SystemPrinterDirectory printers;
    CUPSRawPrintTransport raw;
    FakeDocumentPrinter documents;
    s.env.setPrinterDirectory(&printers);
    s.env.setRawPrintTransport(&raw);
    s.env.setDocumentPrinter(&documents);
    LogCapture log;

    // The settings: the printer list and Test Drawer.
    SettingsScreenModel settings(s.env, s.session, nullptr);
    ASSERT_TRUE(settings.appear());
    EXPECT_EQ(settings.receipt()->printerListStatus(), QStringLiteral("The printer list couldn't be read: ") + plain);
    settings.drawer()->testDrawer();
    ASSERT_TRUE(settings.drawer()->drawerMessage().has_value());
    EXPECT_EQ(settings.drawer()->drawerMessage()->text, plain);

    // A cash sale: the drawer and the automatic receipt.
    POSViewModel vm{s.session};
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    vm.addToCart(rice);
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(10, 20)}));
    EXPECT_FALSE(vm.errorMessage().has_value());
    ASSERT_FALSE(s.env.deviceNotices().notices().empty());
    EXPECT_EQ(s.env.deviceNotices().notices().back().text, QStringLiteral("Sale completed. The cash drawer didn't open: ") + plain +
                                                               QStringLiteral(" The receipt didn't print: ") + plain);

    // The receipt screen's Print.
    std::optional<ReceiptPrintOutcome> outcome;
    QObject screen;
    s.env.printReceipt(&screen, s.env.receiptData(*vm.lastCompletedSale(), *s.settings), true, QStringLiteral("Thermal"),
                       [&outcome](const ReceiptPrintOutcome& o) { outcome = o; });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, ReceiptPrintOutcome::Kind::failed);
    EXPECT_EQ(outcome->message, plain);
    EXPECT_TRUE(documents.jobs.empty());

    // The clients' own words are in the log.
    EXPECT_FALSE(log.lines().filter(QStringLiteral("lpstat: Scheduler is not running.")).isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
}
