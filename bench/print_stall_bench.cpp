// The window while the print server takes the connection and never answers, with the
// application's own printing (the CUPS command-line clients on a device runner of its own, the
// real time-out unless one is given): a cash sale with the drawer's kick and the automatic
// receipt, Print on its receipt screen, the settings opened with their printer list, Test Print
// and Test Drawer, each waited for until its message comes. A 2 ms timer ticks on the window's
// thread meanwhile: stall-ms is the longest it went without turning (everything counted, the
// screens' own building and painting and the sale's saving included); wait-stall-ms the longest
// while only the printing system was waited for. Each *-told-s is the time from the action to
// its message.
// Usage: print_stall_bench <store file> [time-out ms]   (works on a copy; the file is left alone)
#include "support/BenchSupport.h"

#include "App/DesktopDocumentPrinter.h"
#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Persistence/FetchDescriptor.h"
#include "Persistence/ModelContext.h"
#include "Services/DeviceNotices.h"
#include "Services/AppEnvironment.h"
#include "Services/CUPSRawPrintTransport.h"
#include "Services/PaymentInput.h"
#include "Services/POSActionBus.h"
#include "Services/SessionStore.h"
#include "Services/SystemPrinterDirectory.h"
#include "Services/TaskRunner.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Settings/SettingsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

[[noreturn]] void printStallBenchFail(const QString& message)
{
    std::fprintf(stderr, "print_stall_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// A loopback port that listens and never reads: connections are made by the system and never
// served, as by a print server that hangs. Gives the CUPS_SERVER to use.
QString silentPrintServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 128) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        printStallBenchFail(QStringLiteral("cannot listen on a loopback port"));
    return QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));  // open until the process ends
}

QString shownText(const QWidget* root, const char* name)
{
    const auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    return label && !label->isHidden() ? label->text() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", silentPrintServer().toLatin1());
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each step as it ends: the run takes a while
    QApplication app(argc, argv);
    if (argc < 2)
        printStallBenchFail(QStringLiteral("usage: print_stall_bench <store file> [time-out ms]"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int timeoutMs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : LpPrintClient::defaultTimeoutMs;
    if (!QFileInfo::exists(source))
        printStallBenchFail(QStringLiteral("no such file: %1").arg(source));
    if (!QFileInfo(LpPrintClient::defaultProgram()).isExecutable() || !QFileInfo(LpPrintClient().statusProgram()).isExecutable())
        printStallBenchFail(QStringLiteral("the CUPS command-line clients (lp, lpstat) are not installed"));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(source, copy))
        printStallBenchFail(QStringLiteral("cannot copy the store"));

    Bench::SignedInStore store(copy, Bench::SignedInStore::Person::anyone);
    ModelContext& ctx = store.context();
    AppEnvironment& env = store.environment();
    SessionStore& session = store.session();
    AppSettings* settings = session.settings();
    if (!store.user() || !settings)
        printStallBenchFail(QStringLiteral("the store has no user or no settings"));
    store.openTill();
    Product* product = nullptr;
    for (Product* p : ctx.fetch(FetchDescriptor<Product>{}))
        if (p->isActive() && p->sellingUnit() == SellingUnit::each && p->stockQuantity() > 10) {
            product = p;
            break;
        }
    if (!product)
        printStallBenchFail(QStringLiteral("no product to sell"));
    settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    settings->setPrintReceiptAutomatically(true);
    settings->setCashDrawerEnabled(true);
    settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    settings->setCashDrawerOpenOnCashSale(true);
    ctx.save();

    // The application's printing, as the application puts it together.
    const LpPrintClient client(LpPrintClient::defaultProgram(), timeoutMs);
    SerialTaskRunner devices;
    ThreadPoolTaskRunner pool;
    SystemPrinterDirectory printers(client);
    DesktopDocumentPrinter documents(client);
    CUPSRawPrintTransport raw(client);
    documents.setPrinterList(&printers, &devices);
    env.setTaskRunner(&pool);
    env.setDeviceJobRunner(&devices);
    env.setPrinterDirectory(&printers);
    env.setDocumentPrinter(&documents);
    env.setRawPrintTransport(&raw);
    POSActionBus bus;
    env.setActionBus(&bus);
    POSViewModel viewModel{session};
    POSWorkspaceModel workspace{viewModel, session, &env};
    QWidget window;
    window.resize(1280, 800);
    window.show();

    Bench::StallTicker overall;
    Bench::StallTicker waiting;
    qint64 waitStall = 0;
    // Runs the action, lets the screen paint, then waits for its message on the event loop.
    const auto timed = [&](const char* what, const std::function<void()>& action, const std::function<bool()>& told) {
        QElapsedTimer clock;
        clock.start();
        action();
        QCoreApplication::processEvents();
        waiting.resume();
        if (!QTest::qWaitFor(told, 10 * std::max(timeoutMs, 1000)))
            printStallBenchFail(QStringLiteral("no message after %1").arg(QString::fromLatin1(what)));
        waiting.tick();
        waitStall = std::max(waitStall, waiting.longestMs());
        const double seconds = clock.elapsed() / 1000.0;
        std::printf("%-46s told after %6.2f s\n", what, seconds);
        return seconds;
    };

    ReceiptView* receipt = nullptr;
    std::unique_ptr<SettingsView> settingsScreen;
    const double saleTold = timed(
        "cash sale: drawer kick and automatic receipt",
        [&] {
            viewModel.addToCart(product);
            if (!workspace.completeSale({PaymentInput{PaymentMethodType::cash, viewModel.cart().calculation(settings->taxInclusivePricing()).total,
                                                      1e6, QString()}}))
                printStallBenchFail(QStringLiteral("the sale was refused: %1").arg(viewModel.errorMessage().value_or(QString())));
        },
        [&] { return !env.deviceNotices().notices().empty(); });
    // A sale's printing and drawer problems are told in the workspace's notice.
    std::printf("  %s\n", qPrintable(env.deviceNotices().notices().back().shownText()));
    const double receiptTold = timed(
        "receipt screen: Print",
        [&] {
            receipt = ReceiptView::present(env, *viewModel.lastCompletedSale(), &window);
            if (!receipt)
                printStallBenchFail(QStringLiteral("no receipt screen"));
            QCoreApplication::processEvents();
            QTest::mouseClick(receipt->findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
        },
        [&] { return !shownText(receipt, "receiptErrorLabel").isEmpty() || shownText(receipt, "receiptStatusLabel").startsWith(QStringLiteral("Sent")); });
    std::printf("  %s\n", qPrintable(shownText(receipt, "receiptErrorLabel")));
    const double listTold = timed(
        "settings opened: the printer list",
        [&] {
            settingsScreen = std::make_unique<SettingsView>(env, session, &bus);
            settingsScreen->resize(1100, 900);
            settingsScreen->show();
        },
        [&] { return !shownText(settingsScreen.get(), "printerListStatus").endsWith(QStringLiteral("…")); });
    std::printf("  %s\n", qPrintable(shownText(settingsScreen.get(), "printerListStatus")));
    const double testPrintTold = timed(
        "settings: Test Print",
        [&] { QTest::mouseClick(settingsScreen->findChild<QPushButton*>(QStringLiteral("testPrintButton")), Qt::LeftButton); },
        [&] { return !shownText(settingsScreen.get(), "printerMessage").endsWith(QStringLiteral("…")); });
    std::printf("  %s\n", qPrintable(shownText(settingsScreen.get(), "printerMessage")));
    const double drawerTold = timed(
        "settings: Test Drawer",
        [&] { QTest::mouseClick(settingsScreen->findChild<QPushButton*>(QStringLiteral("testDrawerButton")), Qt::LeftButton); },
        [&] { return !shownText(settingsScreen.get(), "drawerMessage").endsWith(QStringLiteral("…")); });
    std::printf("  %s\n", qPrintable(shownText(settingsScreen.get(), "drawerMessage")));
    overall.tick();
    devices.waitForDone();

    std::printf("print-stall-bench stall-ms=%lld wait-stall-ms=%lld timeout-s=%.0f sale-told-s=%.2f receipt-told-s=%.2f list-told-s=%.2f "
                "test-print-told-s=%.2f drawer-told-s=%.2f\n",
                static_cast<long long>(overall.longestMs()), static_cast<long long>(waitStall), timeoutMs / 1000.0, saleTold, receiptTold,
                listTold, testPrintTold, drawerTold);
    return 0;
}
