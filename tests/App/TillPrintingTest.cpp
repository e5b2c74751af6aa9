// Printing at the till as the cashier meets it, with the application's own Sale menu: Ctrl+P on
// the receipt screen prints from it, and a printer that does not answer holds neither the window
// nor the next sale.
#include "App/DesktopDocumentPrinter.h"
#include "App/TillWindow.h"
#include "Models/Sale.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/CashDrawerSettings.h"
#include "Services/ConfigurableCashDrawer.h"
#include "Services/DeviceNotices.h"
#include "Views/POS/ReceiptView.h"
#include "Services/LpPrintClient.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/SystemReceiptPrinter.h"
#include "support/HeldTaskRunner.h"
#include "support/LogCapture.h"
#include "support/StandInPrintClient.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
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
    // What came of No Sale: whether the approval sheet asked for the reason, and the sheet, which
    // deletes itself once it has closed.
    struct NoSaleAsked {
        bool asked = false;
        QPointer<QDialog> sheet;
        bool closed() const { return asked && (!sheet || !sheet->isVisible()); }
    };
    // No Sale, its reason given on the approval sheet and approved.
    NoSaleAsked noSaleFor(const QString& reason)
    {
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("noSaleButton")), Qt::LeftButton);
        settle();
        NoSaleAsked out;
        for (QDialog* d : window.findChildren<QDialog*>(QStringLiteral("approvalSheet")))
            if (d->isVisible())
                out.sheet = d;
        if (!out.sheet)
            return out;
        out.asked = true;
        QTest::keyClicks(out.sheet->findChild<QLineEdit*>(QStringLiteral("approvalReasonField")), reason);
        QTest::mouseClick(out.sheet->findChild<QPushButton*>(QStringLiteral("approveButton")), Qt::LeftButton);
        settle();
        return out;
    }
    void scanRice()
    {
        press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6001001"));
        press(Qt::Key_Return);
    }
    // Pays in cash and brings the receipt screen to the front, as the window manager would. The
    // receipt closes and deletes itself on Escape or the next scan.
    QPointer<ReceiptView> sellInCash()
    {
        scanRice();
        workspace->completeSale({CheckoutTestStore::cash(10, 20)});
        settle();
        const QPointer<ReceiptView> receipt = workspace->receiptSheet();
        if (receipt) {
            QApplication::setActiveWindow(receipt);
            settle();
        }
        return receipt;
    }
    // A scanner halfway through the rice's barcode when `meanwhile` runs (the printing system's
    // answer comes), then the rest with its Return, each key where the keyboard is: no alert may
    // have taken it. The notice on show afterwards; empty when none.
    QString scanRiceWhile(const std::function<void()>& meanwhile)
    {
        const QWidget* field = window.findChild<QLineEdit*>(QStringLiteral("posSearchField"));
        press(Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("600"));
        meanwhile();
        settle();
        EXPECT_TRUE(presenter.shown.isEmpty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), field);
        if (!QApplication::focusWidget())
            return QString();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1001"));
        press(Qt::Key_Return);
        const QWidget* notice = workspace->findChild<QWidget*>(QStringLiteral("deviceNotice"));
        return notice && notice->isVisible() ? notice->findChild<QLabel*>(QStringLiteral("deviceNoticeText"))->text() : QString();
    }
    static QString statusText(const ReceiptView* receipt)
    {
        if (!receipt)
            return QStringLiteral("<no receipt>");
        const auto* label = receipt->findChild<QLabel*>(QStringLiteral("receiptStatusLabel"));
        return label->isVisible() ? label->text() : QString();
    }
    static QString errorText(const ReceiptView* receipt)
    {
        if (!receipt)
            return QStringLiteral("<no receipt>");
        const auto* label = receipt->findChild<QLabel*>(QStringLiteral("receiptErrorLabel"));
        return label->isVisible() ? label->text() : QString();
    }
};

TEST_F(PrintingTill, CtrlPOnTheReceiptScreenPrintsFromItAndTheMenuKeepsTheKeysElsewhere)
{
    // No sale yet: the menu's Print Last Receipt has nothing to show.
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);

    const QPointer<ReceiptView> receipt = sellInCash();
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
    ASSERT_NE(receipt, nullptr) << "the receipt screen is still up";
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

    const QPointer<ReceiptView> receipt = sellInCash();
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

    // The cashier closes the receipt and rings up the next sale meanwhile: the scanner is typing
    // the next barcode when the first sale's jobs end.
    const QString firstInvoice = vm.lastCompletedSale()->invoiceNumber();
    press(Qt::Key_Escape);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);
    QApplication::setActiveWindow(&window);
    settle();
    const QString told = scanRiceWhile([&] { runner.finish(); });
    EXPECT_EQ(drawer.openings, 1);
    ASSERT_EQ(receiptPrinter.prints.size(), 1u);
    // The drawer's problem comes in the workspace's notice: no alert takes the keyboard, so the
    // rest of the barcode and its Return go into the scan field and the product into the cart.
    EXPECT_EQ(told, firstInvoice + QStringLiteral(" — Sale completed. The cash drawer didn't open: The printer didn't accept the command: no answer"));
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product->barcode(), QStringLiteral("6001001"));
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(scanRiceWhile([] {}), told);  // it stays until closed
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
        const QPointer<ReceiptView> receipt = sellInCash();
        ASSERT_NE(receipt, nullptr);
        EXPECT_EQ(statusText(receipt), QStringLiteral("Printing…"));
        runner.finish();
        settle();
        ASSERT_NE(receipt, nullptr) << "the receipt screen is still up";
        EXPECT_EQ(statusText(receipt), c.status);
        EXPECT_EQ(errorText(receipt), c.error);
        press(Qt::Key_Escape);
        QApplication::setActiveWindow(&window);
        settle();
    }
}

// The notice of a late failure sits over the foot of the products at the smallest window: when it
// comes and goes the scan field, the product tiles above it and the cart's controls keep their
// places, and Close takes neither a click's keyboard nor the scan field's.
TEST_F(PrintingTill, ALateNoticeMovesNothingAndClosesWithAClickLeavingTheKeyboardInTheScanField)
{
    window.resize(1100, 720);
    settle();
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
    const QStringList watched{QStringLiteral("posSearchField"), QStringLiteral("cartPanel"), QStringLiteral("payButton"),
                              QStringLiteral("noSaleButton"), QStringLiteral("holdButton"), QStringLiteral("customerButton")};
    const auto places = [&] {
        std::vector<QRect> out;
        for (const QString& name : watched) {
            const auto* w = window.findChild<QWidget*>(name);
            out.push_back(w ? QRect(w->mapTo(&window, QPoint(0, 0)), w->size()) : QRect());
        }
        return out;
    };
    const std::vector<QRect> before = places();
    auto* notice = workspace->findChild<QWidget*>(QStringLiteral("deviceNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());

    DeviceNotices& notices = s.env.deviceNotices();
    notices.post(QStringLiteral("No Sale"), QStringLiteral("The cash drawer didn't open: The printing system didn't answer within 15 seconds."));
    notices.post(QStringLiteral("INV-0042"), QStringLiteral("The receipt didn't print: The printing system didn't answer within 15 seconds."));
    settle();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
    EXPECT_EQ(places(), before);
    const QRect noticeRect(notice->mapTo(&window, QPoint(0, 0)), notice->size());
    EXPECT_TRUE(window.rect().contains(noticeRect));
    for (qsizetype i = 0; i < watched.size(); ++i)
        EXPECT_FALSE(noticeRect.intersects(before[std::size_t(i)])) << watched[i].toStdString();
    const auto* text = notice->findChild<QLabel*>(QStringLiteral("deviceNoticeText"));
    const auto* more = notice->findChild<QLabel*>(QStringLiteral("deviceNoticeMore"));
    EXPECT_EQ(text->text(), QStringLiteral("INV-0042 — The receipt didn't print: The printing system didn't answer within 15 seconds."));
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->text(), QStringLiteral("1 more notice"));

    // Closed one at a time with a click; the keyboard never leaves the scan field.
    auto* close = notice->findChild<QPushButton*>(QStringLiteral("deviceNoticeCloseButton"));
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_EQ(text->text(), QStringLiteral("No Sale — The cash drawer didn't open: The printing system didn't answer within 15 seconds."));
    EXPECT_FALSE(more->isVisible());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
    QTest::mouseClick(close, Qt::LeftButton);
    settle();
    EXPECT_FALSE(notice->isVisible());
    EXPECT_TRUE(notices.notices().empty());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("posSearchField"));
    EXPECT_EQ(places(), before);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

// No Sale with a drawer that does not answer: the sheet has closed when the kick gives up, and the
// cashier is scanning the next item. The failure comes in the notice; the scan goes into the cart.
TEST_F(PrintingTill, ANoSaleDrawerThatDoesNotAnswerIsToldInTheNoticeWhileTheNextScanGoesIn)
{
    window.resize(1100, 720);
    // The administrator at the till: No Sale asks only for the reason. The kick waits on the
    // device runner.
    s.session.setCurrentUser(s.admin);
    HeldTaskRunner runner;
    s.env.setDeviceJobRunner(&runner);
    drawer.failWith = QStringLiteral("no answer");
    settle();
    const NoSaleAsked noSale = noSaleFor(QStringLiteral("Change for the bank"));
    ASSERT_TRUE(noSale.asked);
    EXPECT_TRUE(noSale.closed());
    ASSERT_TRUE(runner.holdsWork());

    QApplication::setActiveWindow(&window);
    settle();
    EXPECT_EQ(scanRiceWhile([&] { runner.finish(); }),
              QStringLiteral("No Sale — The cash drawer didn't open: The printer didn't accept the command: no answer"));
    EXPECT_EQ(drawer.openings, 1);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product->barcode(), QStringLiteral("6001001"));
    EXPECT_TRUE(presenter.shown.isEmpty());
}

// However the printing system's program fails (it crashes, is killed, never answers, exits with a
// status, says why it refuses, cannot be started), while the sale's receipt is still up: the
// failure is told in the workspace's notice in plain words, with full stops and no program named
// or quoted; no alert opens to take the next scan's keys, and the program's own words go to the
// log. A real stand-in program is run for each.
TEST_F(PrintingTill, APrintClientThatFailsIsToldInTheNoticeInPlainWordsAndNoAlertOpens)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.settings->setPrintReceiptAutomatically(true);
    s.settings->setCashDrawerEnabled(false);
    const QString crashed = QStringLiteral("The printing system's program stopped unexpectedly before it listed the printers.");
    const QString refused = QStringLiteral("The printing system couldn't list the printers.");
    struct Case {
        const char* how;
        std::function<void(StandInPrintClient&)> make;
        QString told;
        QString logged;  // a part of the log; empty: nothing to look for
    };
    const std::vector<Case> cases{
        {"crashes", [](StandInPrintClient& lp) { lp.statusDoes(QStringLiteral("kill -SEGV $$\n")); }, crashed,
         QStringLiteral("lpstat stopped unexpectedly")},
        {"is killed", [](StandInPrintClient& lp) { lp.statusDoes(QStringLiteral("kill -KILL $$\n")); }, crashed,
         QStringLiteral("lpstat stopped unexpectedly")},
        {"says why after a crash", [](StandInPrintClient& lp) { lp.statusDoes(QStringLiteral("echo 'lpstat: lost' >&2\nkill -KILL $$\n")); },
         crashed, QStringLiteral("lpstat: lost")},
        {"never answers", [](StandInPrintClient& lp) { lp.statusHangs(); }, QStringLiteral("The printing system didn't answer within 1 second."),
         QString()},
        {"exits with a status", [](StandInPrintClient& lp) { lp.statusDoes(QStringLiteral("exit 3\n")); }, refused,
         QStringLiteral("lpstat exited with status 3")},
        {"says why it refuses", [](StandInPrintClient& lp) { lp.statusDoes(QStringLiteral("echo 'lpstat: Forbidden' >&2\nexit 1\n")); },
         refused, QStringLiteral("lpstat: Forbidden")},
        {"cannot be started", [](StandInPrintClient& lp) { QFile::remove(lp.statusProgram()); },
         QStringLiteral("The printing system's program couldn't be started on this computer."), QStringLiteral("lpstat couldn't be started")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        StandInPrintClient lp;
        c.make(lp);
        SystemPrinterDirectory directory(LpPrintClient(lp.program(), 1000));
        s.env.setPrinterDirectory(&directory);
        presenter.shown.clear();
        LogCapture log;

        const QPointer<ReceiptView> receipt = sellInCash();
        ASSERT_NE(receipt, nullptr);
        const QString invoice = vm.lastCompletedSale()->invoiceNumber();
        runner.finish();
        settle();

        EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), receipt) << "only the receipt is up";
        const auto* notice = workspace->findChild<QWidget*>(QStringLiteral("deviceNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->findChild<QLabel*>(QStringLiteral("deviceNoticeText"))->text(),
                  invoice + QStringLiteral(" — Sale completed. The receipt didn't print: ") + c.told);
        if (!c.logged.isEmpty()) {
            EXPECT_GE(log.lines().filter(c.logged).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        }

        s.env.setPrinterDirectory(&printers);
        press(Qt::Key_Escape);
        QApplication::setActiveWindow(&window);
        settle();
        while (!s.env.deviceNotices().notices().empty())
            s.env.deviceNotices().dismiss(s.env.deviceNotices().notices().front().id);
        settle();
    }
}

// However the print client fails as it hands over the drawer's kick or a receipt printed from the
// receipt screen (it crashes, is killed, never ends, exits with a status, says why it refuses,
// cannot be started), the till tells it in plain words, with full stops and no program named or
// quoted: the kick after a sale and the No Sale kick in the workspace's notice, the receipt
// screen's Print beside its button. No alert opens; the program's own words go to the log. A real
// stand-in program is run for each.
TEST_F(PrintingTill, ADrawerKickOrAPrintWhoseClientFailsIsToldInPlainWordsAndNoAlertOpens)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.env.setDeviceJobRunner(&runner);
    s.session.setCurrentUser(s.admin);  // No Sale asks only for the reason
    s.settings->setCashDrawerConnectionRaw(CashDrawerSettings::rawValue(CashDrawerConnection::receiptPrinter));
    s.settings->setCashDrawerPinRaw(CashDrawerSettings::rawValue(DrawerPin::pin2));
    const QString crashed = QStringLiteral("The printing system's program stopped unexpectedly before it took the job.");
    const QString refused = QStringLiteral("The printing system didn't take the job.");
    struct Way {
        const char* how;
        std::function<void(StandInPrintClient&)> make;
        QString told;
        QString logged;  // a part of the log
    };
    const std::vector<Way> ways{
        {"crashes", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("kill -SEGV $$\n")); }, crashed,
         QStringLiteral("lp stopped unexpectedly")},
        {"is killed", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("kill -KILL $$\n")); }, crashed,
         QStringLiteral("lp stopped unexpectedly")},
        {"says why after a crash", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("echo 'lp: lost' >&2\nkill -KILL $$\n")); },
         crashed, QStringLiteral("lp: lost")},
        {"never ends", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("exec sleep 20\n")); },
         QStringLiteral("The printing system didn't finish within 1 second, so the job was stopped."),
         QStringLiteral("lp didn't finish within 1 second")},
        {"exits with a status", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("exit 3\n")); }, refused,
         QStringLiteral("lp exited with status 3")},
        {"says why it refuses", [](StandInPrintClient& lp) { lp.programDoes(QStringLiteral("echo 'lp: Forbidden' >&2\nexit 1\n")); },
         refused, QStringLiteral("lp: Forbidden")},
        {"cannot be started", [](StandInPrintClient& lp) { QFile::remove(lp.program()); },
         QStringLiteral("The printing system's program couldn't be started on this computer."), QStringLiteral("lp couldn't be started")},
    };
    enum class Place { afterASale, noSale, receiptPrint };
    const std::vector<std::pair<Place, const char*>> places{
        {Place::afterASale, "the kick after a sale"}, {Place::noSale, "the No Sale kick"}, {Place::receiptPrint, "the receipt screen's Print"}};
    const auto shownNotice = [&]() -> std::string {
        const auto* notice = workspace->findChild<QWidget*>(QStringLiteral("deviceNotice"));
        return notice && notice->isVisible() ? notice->findChild<QLabel*>(QStringLiteral("deviceNoticeText"))->text().toStdString() : std::string();
    };
    for (const Way& way : ways) {
        for (const auto& [place, where] : places) {
            SCOPED_TRACE(std::string(way.how) + " at " + where);
            StandInPrintClient lp;
            way.make(lp);
            const LpPrintClient client(lp.program(), 1000);
            CUPSRawPrintTransport transport(client);
            ConfigurableCashDrawer kicked([this] { return s.settings; }, printers, transport);
            DesktopDocumentPrinter documents(client);
            SystemReceiptPrinter printed([&documents] { return &documents; });
            s.env.setCashDrawer(&kicked);
            s.env.setReceiptPrinter(&printed);
            s.settings->setCashDrawerEnabled(place != Place::receiptPrint);
            presenter.shown.clear();
            LogCapture log;

            QString told;
            if (place == Place::noSale) {
                ASSERT_TRUE(noSaleFor(QStringLiteral("Change")).asked);
                runner.finish();
                settle();
                EXPECT_EQ(shownNotice(), (QStringLiteral("No Sale — The cash drawer didn't open: ") + way.told).toStdString());
            } else {
                const QPointer<ReceiptView> receipt = sellInCash();
                ASSERT_NE(receipt, nullptr);
                const QString invoice = vm.lastCompletedSale()->invoiceNumber();
                if (place == Place::receiptPrint) {
                    QTest::mouseClick(receipt->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
                    settle();
                }
                for (int turns = 0; runner.holdsWork() && turns < 5; ++turns)
                    runner.finish();
                settle();
                EXPECT_EQ(QApplication::activeModalWidget(), receipt) << "only the receipt is up";
                if (place == Place::afterASale) {
                    EXPECT_EQ(shownNotice(), (invoice + QStringLiteral(" — Sale completed. The cash drawer didn't open: ") + way.told).toStdString());
                } else {
                    EXPECT_EQ(errorText(receipt).toStdString(), (QStringLiteral("The receipt didn't print: ") + way.told).toStdString());
                    EXPECT_EQ(shownNotice(), std::string());
                }
                press(Qt::Key_Escape);
            }
            EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QLatin1Char('\n')).toStdString();
            EXPECT_GE(log.lines().filter(way.logged).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();

            s.env.setCashDrawer(&drawer);
            s.env.setReceiptPrinter(&receiptPrinter);
            QApplication::setActiveWindow(&window);
            settle();
            while (!s.env.deviceNotices().notices().empty())
                s.env.deviceNotices().dismiss(s.env.deviceNotices().notices().front().id);
            settle();
        }
    }
}
