// Speed of the till workspace on a large store made by generate_store, driven offscreen as a
// cashier would:
// a barcode scanned into the search field (the scanner types the code and Return) until the
// product is in the cart and the cart panel's total is shown again, and one keystroke in the search field
// until the product grid is filtered again.
// Usage: pos_bench <path> [repeats]   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/POSActionBus.h"
#include "Services/SessionStore.h"
#include "Services/Cart.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductBrowserModel.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/ProductBrowserView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

namespace {

constexpr double kScanTargetMs = 30;
constexpr double kSearchTargetMs = 50;

[[noreturn]] void posBenchFail(const QString& message)
{
    std::fprintf(stderr, "pos_bench: %s\n", qPrintable(message));
    std::exit(1);
}

// Lets the screen see every change, as the next turns of the event loop would, and paints it.
void posSettle(ModelContext& ctx, QWidget& window)
{
    QCoreApplication::processEvents();
    ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    window.repaint();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        posBenchFail(QStringLiteral("usage: pos_bench <store file> [repeats]"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::max(4, QString::fromLocal8Bit(argv[2]).toInt()) : 80;
    if (!QFileInfo::exists(source))
        posBenchFail(QStringLiteral("no such file: %1").arg(source));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(source, copy))
        posBenchFail(QStringLiteral("cannot copy the store"));

    Bench::Stopwatch opening;
    Bench::SignedInStore store(copy, Bench::SignedInStore::Person::anyone);
    if (!store.user())
        posBenchFail(QStringLiteral("the store has no user"));
    std::printf("store opened and signed in: %.1f ms\n", opening.milliseconds());
    ModelContext& ctx = store.context();
    AppEnvironment& env = store.environment();
    SessionStore& session = store.session();

    // The till as the cashier sees it: the workspace with the product browser beside the cart.
    store.openTill();
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    POSActionBus bus;
    POSViewModel viewModel{session};
    Bench::Stopwatch browserOpening;
    auto* workspace = new POSWorkspaceView(env, session, bus, viewModel, &window);
    layout->addWidget(workspace);
    auto* browser = workspace->findChild<ProductBrowserView*>();
    auto* totals = workspace->findChild<QLabel*>(QStringLiteral("totalValue"));
    if (!browser || !totals)
        posBenchFail(QStringLiteral("the workspace shows no product browser or no total"));
    window.show();
    posSettle(ctx, window);
    const std::vector<Product*>& products = browser->model().products();
    std::printf("workspace shown with %zu products: %.1f ms\n", products.size(), browserOpening.milliseconds());
    if (products.size() < 5000)
        std::printf("  (fewer than 5,000 products: the figures understate a large catalogue)\n");

    // Codes of products spread over the catalogue, the last ones by name among them (found last).
    std::vector<QString> codes;
    for (std::size_t i = products.size(); i-- > 0 && codes.size() < std::size_t(repeats);) {
        const Product* p = products[i];
        // A product sold by measure asks for its amount first: scanned ones are sold by the piece.
        if (!p->isActive() || p->sellingUnit() != SellingUnit::each)
            continue;
        if (i % 7 != 0 && i + 1 != products.size())
            continue;
        codes.push_back(p->barcode().isEmpty() ? p->sku() : p->barcode());
    }
    if (codes.empty())
        posBenchFail(QStringLiteral("no active product to scan"));

    auto* search = browser->findChild<QLineEdit*>(QStringLiteral("posSearchField"));
    if (!search)
        posBenchFail(QStringLiteral("no search field"));
    browser->focusSearch();

    // A scan: every character of the code as the scanner types it, then Return, until the line is
    // in the cart and the totals are drawn again.
    std::vector<double> scans;
    std::vector<double> returns;
    std::vector<double> bigCartReturns;
    for (std::size_t n = 0; n < codes.size(); ++n) {
        const QString& code = codes[n];
        // A basket of five lines, then the next sale; the second half keeps one sale growing.
        if (n < codes.size() / 2 && n % 5 == 0) {
            viewModel.setCart(Cart());
            posSettle(ctx, window);
        }
        const std::size_t linesBefore = viewModel.cart().lines.size();
        const double quantityBefore = linesBefore ? viewModel.cart().lines.back().quantity : 0;
        Bench::Stopwatch w;
        QTest::keyClicks(search, code);
        Bench::Stopwatch r;
        QTest::keyClick(search, Qt::Key_Return);
        posSettle(ctx, window);
        if (n < codes.size() / 2) {
            returns.push_back(r.milliseconds());
            scans.push_back(w.milliseconds());
        } else {
            bigCartReturns.push_back(r.milliseconds());
        }
        if (viewModel.cart().lines.size() == linesBefore && (linesBefore == 0 || viewModel.cart().lines.back().quantity == quantityBefore))
            posBenchFail(QStringLiteral("the code %1 did not reach the cart").arg(code));
        if (!search->text().isEmpty())
            posBenchFail(QStringLiteral("the search field was not emptied after %1").arg(code));
    }
    const double scanMs = Bench::median(scans);
    std::printf("scan: the whole code typed and Return, to the totals  %8.1f ms (median of %zu)%s\n", scanMs, scans.size(),
                scanMs > kScanTargetMs ? "   (over target)" : "");
    std::printf("  of which Return to the totals                      %8.1f ms\n", Bench::median(returns));
    std::printf("  Return to the totals with the cart growing to %zu lines %8.1f ms (median)\n", viewModel.cart().lines.size(),
                Bench::median(bigCartReturns));
    std::printf("  cart now %zu lines, totals %s\n", viewModel.cart().lines.size(), qPrintable(totals->text()));

    // One keystroke in the search field, until the grid shows what passes: a letter narrowing the
    // whole catalogue, and Backspace widening it back.
    std::vector<double> keys;
    auto* grid = browser->findChild<QListView*>(QStringLiteral("productGrid"));
    for (int i = 0; i < repeats; ++i) {
        const char letter = "aeirlnostu"[i % 10];
        Bench::Stopwatch w;
        QTest::keyClick(search, letter);
        posSettle(ctx, window);
        keys.push_back(w.milliseconds());
        Bench::Stopwatch b;
        QTest::keyClick(search, Qt::Key_Backspace);
        posSettle(ctx, window);
        keys.push_back(b.milliseconds());
    }
    const double searchMs = Bench::median(keys);
    std::printf("search: one keystroke, to the grid drawn again     %8.1f ms (median of %zu)%s\n", searchMs, keys.size(),
                searchMs > kSearchTargetMs ? "   (over target)" : "");
    std::printf("  slowest keystroke                                  %8.1f ms; grid rows now %d\n",
                *std::max_element(keys.begin(), keys.end()), grid ? grid->model()->rowCount() : -1);

    std::printf("pos-bench scan-ms=%.1f search-ms=%.1f\n", scanMs, searchMs);
    return 0;
}
