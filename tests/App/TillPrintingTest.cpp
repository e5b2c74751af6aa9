// Printing at the till as the cashier meets it, with the application's own Sale menu: Ctrl+P on
// the receipt screen prints from it, and a printer that does not answer holds neither the window
// nor the next sale.
#include "App/TillWindow.h"
#include "Models/Sale.h"
#include "Views/POS/ReceiptView.h"
#include "support/HeldTaskRunner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

struct PrintingTill : TillWindow {
    void SetUp() override
    {
        printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
        s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
        s.settings->setPrintReceiptAutomatically(false);
        s.settings->setCashDrawerEnabled(true);
        s.product(QStringLiteral("Rice"), 10)->setBarcode(QStringLiteral("6001001"));
        open();
    }
    void scanRice()
    {
        press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6001001"));
        press(Qt::Key_Return);
    }
    // Pays in cash and brings the receipt screen to the front, as the window manager would.
    ReceiptView* sellInCash()
    {
        scanRice();
        workspace->completeSale({CheckoutTestStore::cash(10, 20)});
        settle();
        ReceiptView* receipt = workspace->receiptSheet();
        if (receipt) {
            QApplication::setActiveWindow(receipt);
            settle();
        }
        return receipt;
    }
    static QString statusText(const ReceiptView* receipt)
    {
        const auto* label = receipt->findChild<QLabel*>(QStringLiteral("receiptStatusLabel"));
        return label->isVisible() ? label->text() : QString();
    }
};

TEST_F(PrintingTill, CtrlPOnTheReceiptScreenPrintsFromItAndTheMenuKeepsTheKeysElsewhere)
{
    // No sale yet: the menu's Print Last Receipt has nothing to show.
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);

    ReceiptView* receipt = sellInCash();
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(receipt->isVisible());
    EXPECT_TRUE(receiptPrinter.prints.empty());

    // On the receipt screen the keys print that receipt, and the screen says so.
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(receiptPrinter.prints.size(), 1u);
    EXPECT_EQ(receiptPrinter.prints[0].invoiceNumber, vm.lastCompletedSale()->invoiceNumber());
    EXPECT_EQ(receiptPrinter.prints[0].printer->queue, QStringLiteral("Thermal"));
    EXPECT_EQ(statusText(receipt), QStringLiteral("Sent to the printer."));
    EXPECT_EQ(workspace->receiptSheet(), receipt);

    receiptPrinter.printFailsWith = QStringLiteral("lp: The printer is out of paper.");
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(receipt->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"))->text(),
              QStringLiteral("The receipt didn't print: lp: The printer is out of paper."));
    receiptPrinter.printFailsWith.reset();

    // Closed, the keys are the menu's again: Print Last Receipt shows the receipt once more.
    press(Qt::Key_Escape);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);
    QApplication::setActiveWindow(&window);
    settle();
    press(Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(workspace->receiptSheet(), nullptr);
    EXPECT_TRUE(workspace->receiptSheet()->isVisible());
    EXPECT_EQ(receiptPrinter.prints.size(), 1u);
}

TEST_F(PrintingTill, APrinterThatDoesNotAnswerHoldsNeitherTheWindowNorTheNextSale)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.settings->setPrintReceiptAutomatically(true);
    drawer.failWith = QStringLiteral("no answer");

    ReceiptView* receipt = sellInCash();
    ASSERT_NE(receipt, nullptr);
    EXPECT_TRUE(receipt->isVisible());
    // The drawer's kick and the print wait on the printer; the receipt screen says it is printing.
    EXPECT_TRUE(runner.holdsWork());
    EXPECT_EQ(drawer.openings, 0);
    EXPECT_TRUE(receiptPrinter.prints.empty());
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(statusText(receipt), QStringLiteral("Printing…"));

    // Printing from the receipt screen waits its turn and says so.
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(statusText(receipt), QStringLiteral("Printing…"));

    // The cashier closes the receipt and rings up the next sale meanwhile.
    press(Qt::Key_Escape);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);
    QApplication::setActiveWindow(&window);
    settle();
    scanRice();
    EXPECT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_TRUE(presenter.shown.isEmpty());

    // The first sale's jobs end: the drawer's problem is told as after any sale.
    runner.finish();
    settle();
    EXPECT_EQ(drawer.openings, 1);
    ASSERT_EQ(receiptPrinter.prints.size(), 1u);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(presenter.shown[0],
              QStringLiteral("Heads up: Sale completed. The cash drawer didn't open: The printer didn't accept the command: no answer"));
    // The receipt screen's own print, asked for before it closed, still goes to the printer: its
    // printer is looked up, then the job runs.
    runner.finish();
    settle();
    runner.finish();
    settle();
    EXPECT_EQ(receiptPrinter.prints.size(), 2u);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

TEST_F(PrintingTill, TheAutomaticReceiptSaysOnItsScreenWhatCameOfIt)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.settings->setPrintReceiptAutomatically(true);
    s.settings->setCashDrawerEnabled(false);
    struct Case {
        const char* what;
        std::optional<QString> pausedAs;
        std::optional<QString> failsWith;
        QString status;
        QString error;
    };
    const std::vector<Case> cases{
        {"sent", {}, {}, QStringLiteral("Sent to the printer."), QString()},
        {"paused", QStringLiteral("Receipt Printer"), {}, QString(),
         QStringLiteral("The printer Receipt Printer is paused, so the receipt is waiting in its queue.")},
        {"refused", {}, QStringLiteral("lp: The printer is out of paper."), QString(),
         QStringLiteral("The receipt didn't print: lp: The printer is out of paper.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receiptPrinter.pausedAs = c.pausedAs;
        receiptPrinter.printFailsWith = c.failsWith;
        ReceiptView* receipt = sellInCash();
        ASSERT_NE(receipt, nullptr);
        EXPECT_EQ(statusText(receipt), QStringLiteral("Printing…"));
        runner.finish();
        settle();
        EXPECT_EQ(statusText(receipt), c.status);
        const auto* error = receipt->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"));
        EXPECT_EQ(error->isVisible() ? error->text() : QString(), c.error);
        press(Qt::Key_Escape);
        QApplication::setActiveWindow(&window);
        settle();
    }
}
