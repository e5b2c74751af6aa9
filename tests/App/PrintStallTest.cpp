// A print server that takes the connection and never answers, with the application's own printing
// (the CUPS command-line clients, a device runner of its own): printing a receipt after a sale and
// from its screen, opening the settings with their printer list, Test Print and Test Drawer each
// end with the time-out's message where they were asked for, and the window's thread meanwhile
// never stops answering for a third of the time-out. The time-out is shortened to keep the test
// short, yet long enough that a wait for it stands far above what a busy machine costs the window
// (print_stall_bench measures the window's figures).

#include "App/DesktopDocumentPrinter.h"
#include "App/ShellHarness.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/CheckoutTestStore.h"
#include "Services/DeviceNotices.h"
#include "Services/POSActionBus.h"
#include "Services/PrintJobError.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/TaskRunner.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Settings/SettingsView.h"
#include "support/FakeOutsideEffects.h"
#include "support/SilentPrintServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The longest the window's thread went without turning its event loop, ticked every 2 ms.
class WindowStallMeter {
public:
    WindowStallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs()
    {
        tick();
        return m_longest;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

QString stallLabelText(const QWidget* root, const char* name)
{
    const auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label && !label->isHidden() ? label->text() : QString();
}

} // namespace

// The store prints each receipt on its receipt printer and kicks the drawer through it, with the
// application's printing (the CUPS command-line clients, a device runner of its own) as DravikApp
// puts it together; the time-out is shortened to keep the tests short.
struct StallTestPrinting {
    static constexpr int timeoutMs = 3000;
    // The longest the window may go without turning its event loop: a wait for the printing
    // system lasts the time-out, twice this; a machine busy with other work has cost the window
    // up to three quarters of a second.
    static constexpr qint64 stallBoundMs = timeoutMs / 2;
    const LpPrintClient client{LpPrintClient::defaultProgram(), timeoutMs};
    SerialTaskRunner devices;
    SystemPrinterDirectory printers{client};
    DesktopDocumentPrinter documents{client};
    CUPSRawPrintTransport raw{client};

    explicit StallTestPrinting(CheckoutTestStore& s)
    {
        s.printAndOpenDrawerThrough(QStringLiteral("Thermal"));
        documents.setPrinterList(&printers, &devices);
        s.env.setDeviceJobRunner(&devices);
        s.env.setPrinterDirectory(&printers);
        s.env.setDocumentPrinter(&documents);
        s.env.setRawPrintTransport(&raw);
    }
};

// A store with rice, printing through a print server that never answers; skipped where the CUPS
// command-line clients are not installed.
struct PrintStall : ::testing::Test {
    SilentPrintServer server;
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 10);
    StallTestPrinting printing{s};
    static constexpr int timeoutMs = StallTestPrinting::timeoutMs;

    void SetUp() override
    {
        if (!QFileInfo(LpPrintClient::defaultProgram()).isExecutable() || !QFileInfo(LpPrintClient().statusProgram()).isExecutable())
            GTEST_SKIP() << "no CUPS command-line clients here";
        ASSERT_TRUE(server.listening());
    }
};

TEST_F(PrintStall, APrintServerThatNeverAnswersNeverHoldsTheWindowAndEveryActionSaysItTimedOut)
{
    POSActionBus bus;
    s.env.setActionBus(&bus);
    POSViewModel vm{s.session};
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    QWidget window;
    window.resize(1100, 720);
    window.show();

    // The screens' first showing (fonts, icons, layouts) is theirs, not the printer's: once
    // before the clock runs, with the settings' printer list asked and given up already.
    vm.addToCart(rice);
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::card(10)}));
    ReceiptView* first = ReceiptView::present(s.env, *vm.lastCompletedSale(), &window);
    ASSERT_NE(first, nullptr);
    {
        SettingsView earlier(s.env, s.session, &bus);
        earlier.resize(1100, 900);
        earlier.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stallLabelText(&earlier, "printerListStatus").endsWith(QStringLiteral("…")); }, 30000));
    }
    first->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // That sale's notice was read and put away: the one shown at the end is the next sale's.
    DeviceNotices& notices = s.env.deviceNotices();
    ASSERT_FALSE(notices.notices().empty());
    while (!notices.notices().empty())
        notices.dismiss(notices.notices().front().id);

    // Each action in a turn of the event loop of its own, as a person's clicks come. An action
    // and the painting after it are the screen's own work and take what they take; none of them
    // waits for the printing system, which would take the whole time-out: each still shows its
    // question as asked when it returns, as nothing answers before the event loop turns.
    ReceiptView* receipt = nullptr;
    std::unique_ptr<SettingsView> settingsScreen;
    std::vector<std::function<void()>> actions{
        // A cash sale: the drawer's kick and the automatic receipt.
        [&] {
            vm.addToCart(rice);
            EXPECT_TRUE(workspace.completeSale({CheckoutTestStore::cash(10, 20)}));
            EXPECT_FALSE(vm.errorMessage().has_value());
        },
        // Its receipt screen, and Print on it.
        [&] { receipt = ReceiptView::present(s.env, *vm.lastCompletedSale(), &window); },
        [&] { QTest::mouseClick(receipt->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton); },
        // The settings again, asking for their printer list; Test Print and Test Drawer.
        [&] {
            settingsScreen = std::make_unique<SettingsView>(s.env, s.session, &bus);
            settingsScreen->resize(1100, 900);
            settingsScreen->show();
        },
        [&] { QTest::mouseClick(settingsScreen->findChild<QPushButton*>(QStringLiteral("testPrintButton")), Qt::LeftButton); },
        [&] { QTest::mouseClick(settingsScreen->findChild<QPushButton*>(QStringLiteral("testDrawerButton")), Qt::LeftButton); },
    };
    WindowStallMeter overall;
    QElapsedTimer clock;
    clock.start();
    qint64 longestAction = 0;
    for (const auto& action : actions) {
        QElapsedTimer took;
        took.start();
        action();
        QCoreApplication::processEvents();  // its painting
        longestAction = std::max(longestAction, took.elapsed());
    }
    ASSERT_NE(receipt, nullptr);
    SettingsView& settings = *settingsScreen;
    EXPECT_EQ(stallLabelText(receipt, "receiptStatusLabel"), QStringLiteral("Printing…"));
    EXPECT_EQ(stallLabelText(receipt, "receiptErrorLabel"), QString());
    EXPECT_EQ(stallLabelText(&settings, "printerListStatus"), QStringLiteral("Looking for printers…"));
    EXPECT_EQ(stallLabelText(&settings, "printerMessage"), QStringLiteral("Printing…"));
    EXPECT_EQ(stallLabelText(&settings, "drawerMessage"), QStringLiteral("Sending the open command…"));

    // Five questions to the printing system (the sale's kick and receipt share one), one after
    // the other, each given up at the time-out, while the window goes on answering.
    WindowStallMeter waiting;
    const QString noAnswer = PrintJobError::noAnswer((timeoutMs + 999) / 1000).message();
    const auto allTold = [&] {
        return !notices.notices().empty() && !stallLabelText(receipt, "receiptErrorLabel").isEmpty()
               && stallLabelText(&settings, "printerMessage") != QStringLiteral("Printing…")
               && !stallLabelText(&settings, "drawerMessage").endsWith(QStringLiteral("…"))
               && !stallLabelText(&settings, "printerListStatus").endsWith(QStringLiteral("…"));
    };
    EXPECT_TRUE(QTest::qWaitFor(allTold, 60000));
    const qint64 elapsed = clock.elapsed();
    std::printf("print-stall-test action-ms=%lld waiting-stall-ms=%lld stall-ms=%lld all-told-s=%.1f\n", static_cast<long long>(longestAction),
                static_cast<long long>(waiting.longestMs()), static_cast<long long>(overall.longestMs()), elapsed / 1000.0);

    // What the screens showed tells that no action waited; these bounds only catch waits far
    // above what a busy machine costs (the figures are print_stall_bench's): an action that
    // waited twice, or questions that took twice the time-out each.
    EXPECT_LT(longestAction, 2 * timeoutMs);
    EXPECT_LT(waiting.longestMs(), StallTestPrinting::stallBoundMs);
    EXPECT_LT(elapsed, 10 * timeoutMs + 10000);
    EXPECT_FALSE(vm.errorMessage().has_value());
    ASSERT_FALSE(notices.notices().empty());
    EXPECT_EQ(notices.notices().back().text,
              QStringLiteral("Sale completed. The cash drawer didn't open: %1 The receipt didn't print: %1").arg(noAnswer));
    EXPECT_EQ(stallLabelText(receipt, "receiptErrorLabel"), QStringLiteral("The receipt didn't print: ") + noAnswer);
    EXPECT_EQ(stallLabelText(receipt, "receiptStatusLabel"), QString());
    EXPECT_EQ(stallLabelText(&settings, "printerListStatus"), QStringLiteral("The printer list couldn't be read: ") + noAnswer);
    EXPECT_EQ(stallLabelText(&settings, "printerMessage"), noAnswer);
    EXPECT_EQ(stallLabelText(&settings, "drawerMessage"), noAnswer);
    printing.devices.waitForDone();
}

// The cashier's whole path against a print server that never answers, at the smallest window: a
// cash sale (drawer kick and automatic receipt), Done on its receipt, and the next barcode being
// scanned when the printing system's time-out comes. The failure comes in the workspace's notice:
// no modal opens, the rest of the barcode and its Return go into the scan field and the product
// into the cart.
TEST_F(PrintStall, ALateFailureFromASilentPrintServerLeavesTheNextScanToTheCart)
{
    rice->setBarcode(QStringLiteral("6001001"));
    FakeMessagePresenter presenter;
    s.env.setMessagePresenter(&presenter);
    POSActionBus bus;
    s.env.setActionBus(&bus);
    POSViewModel vm{s.session};
    QMainWindow window;
    auto* workspace = new POSWorkspaceView(s.env, s.session, bus, vm);
    window.setCentralWidget(workspace);
    showActive(window);
    QCoreApplication::processEvents();

    const auto scanField = [] { return QApplication::focusWidget(); };
    ASSERT_NE(scanField(), nullptr);
    ASSERT_EQ(scanField()->objectName(), QStringLiteral("posSearchField"));
    QTest::keyClicks(scanField(), QStringLiteral("6001001"));
    QTest::keyClick(scanField(), Qt::Key_Return);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    // The sale's jobs wait behind this one until the receipt is done with, so however slow the
    // machine, the printing system gives up only after the cashier moved on.
    std::atomic<bool> movedOn{false};
    printing.devices.run(&window, [&movedOn] {
        while (!movedOn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }, [] {});
    workspace->completeSale({CheckoutTestStore::cash(10, 20)});
    ASSERT_NE(workspace->receiptSheet(), nullptr);
    const QString invoice = vm.lastCompletedSale()->invoiceNumber();
    QTest::mouseClick(workspace->receiptSheet()->findChild<QPushButton*>(QStringLiteral("doneButton")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(workspace->receiptSheet(), nullptr);
    // The window comes to the front again as the window system brings it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Done gives the keyboard back to the scan field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanField() && scanField()->objectName() == QStringLiteral("posSearchField"); }, 10000));

    // The scanner has typed half of the next barcode when the printing system gives up.
    WindowStallMeter meter;
    movedOn = true;
    QTest::keyClicks(scanField(), QStringLiteral("600"));
    const DeviceNotices& notices = s.env.deviceNotices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.notices().empty(); }, 20 * timeoutMs + 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(presenter.shown.isEmpty());
    ASSERT_EQ(scanField()->objectName(), QStringLiteral("posSearchField"));
    QTest::keyClicks(scanField(), QStringLiteral("1001"));
    QTest::keyClick(scanField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product, rice);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_FALSE(vm.errorMessage().has_value());

    const auto* notice = workspace->findChild<QWidget*>(QStringLiteral("deviceNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    const QString shown = notice->findChild<QLabel*>(QStringLiteral("deviceNoticeText"))->text();
    EXPECT_TRUE(shown.startsWith(invoice + QStringLiteral(" — Sale completed. The cash drawer didn't open: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral(" The receipt didn't print: "))) << shown.toStdString();
    std::printf("print-stall-late-notice stall-ms=%lld notice=\"%s\"\n", static_cast<long long>(meter.longestMs()), qPrintable(shown));
    EXPECT_LT(meter.longestMs(), StallTestPrinting::stallBoundMs);
    window.setCentralWidget(nullptr);
    printing.devices.waitForDone();
}
