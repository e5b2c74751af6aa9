// A print server that takes the connection and never answers, with the application's own printing
// (the CUPS command-line clients, a device runner of its own): printing a receipt after a sale and
// from its screen, opening the settings with their printer list, Test Print and Test Drawer each
// end with the time-out's message where they were asked for, and the window's thread meanwhile
// never stops answering for a tenth of a second. The time-out is shortened to keep the test short.

#include "App/DesktopDocumentPrinter.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/CheckoutTestStore.h"
#include "Services/POSActionBus.h"
#include "Services/PrintJobError.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/TaskRunner.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Settings/SettingsView.h"
#include "support/SilentPrintServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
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

TEST(PrintStall, APrintServerThatNeverAnswersNeverHoldsTheWindowAndEveryActionSaysItTimedOut)
{
    if (!QFileInfo(LpPrintClient::defaultProgram()).isExecutable() || !QFileInfo(LpPrintClient().statusProgram()).isExecutable())
        GTEST_SKIP() << "no CUPS command-line clients here";
    SilentPrintServer server;
    ASSERT_TRUE(server.listening());

    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 10);
    s.printAndOpenDrawerThrough(QStringLiteral("Thermal"));
    // The application's printing, as DravikApp puts it together.
    constexpr int timeoutMs = 500;
    const LpPrintClient client(LpPrintClient::defaultProgram(), timeoutMs);
    SerialTaskRunner devices;
    SystemPrinterDirectory printers(client);
    DesktopDocumentPrinter documents(client);
    CUPSRawPrintTransport raw(client);
    documents.setPrinterList(&printers, &devices);
    s.env.setDeviceJobRunner(&devices);
    s.env.setPrinterDirectory(&printers);
    s.env.setDocumentPrinter(&documents);
    s.env.setRawPrintTransport(&raw);
    POSActionBus bus;
    s.env.setActionBus(&bus);
    POSViewModel vm;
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
        EXPECT_TRUE(QTest::qWaitFor([&] { return !stallLabelText(&earlier, "printerListStatus").endsWith(QStringLiteral("…")); }, 10000));
    }
    first->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Each action in a turn of the event loop of its own, as a person's clicks come. An action
    // and the painting after it are the screen's own work and take what they take; none of them
    // waits for the printing system, which would take the whole time-out.
    ReceiptView* receipt = nullptr;
    std::unique_ptr<SettingsView> settingsScreen;
    std::vector<std::function<void()>> actions{
        // A cash sale: the drawer's kick and the automatic receipt.
        [&] {
            vm.addToCart(rice);
            EXPECT_TRUE(workspace.completeSale({CheckoutTestStore::cash(10, 20)}));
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
    EXPECT_EQ(stallLabelText(&settings, "printerListStatus"), QStringLiteral("Looking for printers…"));
    EXPECT_EQ(stallLabelText(&settings, "printerMessage"), QStringLiteral("Printing…"));

    // Five questions to the printing system (the sale's kick and receipt share one), one after
    // the other, each given up at the time-out, while the window goes on answering.
    WindowStallMeter waiting;
    const QString noAnswer = PrintJobError::noAnswer(1).message();
    const auto allTold = [&] {
        return vm.errorMessage().has_value() && !stallLabelText(receipt, "receiptErrorLabel").isEmpty()
               && stallLabelText(&settings, "printerMessage") != QStringLiteral("Printing…")
               && !stallLabelText(&settings, "drawerMessage").endsWith(QStringLiteral("…"))
               && !stallLabelText(&settings, "printerListStatus").endsWith(QStringLiteral("…"));
    };
    EXPECT_TRUE(QTest::qWaitFor(allTold, 60000));
    const qint64 elapsed = clock.elapsed();
    std::printf("print-stall-test action-ms=%lld waiting-stall-ms=%lld stall-ms=%lld all-told-s=%.1f\n", static_cast<long long>(longestAction),
                static_cast<long long>(waiting.longestMs()), static_cast<long long>(overall.longestMs()), elapsed / 1000.0);

    EXPECT_LT(longestAction, timeoutMs / 2);
    EXPECT_LT(waiting.longestMs(), 100);
    EXPECT_LT(elapsed, 5 * timeoutMs + 5000);
    EXPECT_EQ(vm.errorMessage(),
              QStringLiteral("Sale completed. The cash drawer didn't open: %1 The receipt didn't print: %1").arg(noAnswer));
    EXPECT_EQ(stallLabelText(receipt, "receiptErrorLabel"), QStringLiteral("The receipt didn't print: ") + noAnswer);
    EXPECT_EQ(stallLabelText(receipt, "receiptStatusLabel"), QString());
    EXPECT_EQ(stallLabelText(&settings, "printerListStatus"), QStringLiteral("The printer list couldn't be read: ") + noAnswer);
    EXPECT_EQ(stallLabelText(&settings, "printerMessage"), noAnswer);
    EXPECT_EQ(stallLabelText(&settings, "drawerMessage"), noAnswer);
    devices.waitForDone();
}
