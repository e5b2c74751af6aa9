// Importing and exporting 100,000 product rows, the products list applying a reading of 100,000
// rows with one row changed, one inserted and one removed, and then the window as a person uses
// it over the whole catalogue: the till and Inventory opened (a search typed in each), Purchase
// Orders opened (an order started) and all kept alive, the products screen opened, a keystroke in
// the open product's name, SKU, barcode and selling price (Return saving it) and in the search,
// until drawn.
// Usage: QT_QPA_PLATFORM=offscreen import_bench <store>
// Works on a copy of the store in a temporary folder; the given file is only read.
#include "support/BenchSupport.h"

#include "Models/Category.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppSection.h"
#include "Services/POSActionBus.h"
#include "Services/ProductCSVService.h"
#include "Services/AppEnvironment.h"
#include "Services/ReportExportService.h"
#include "Services/SessionStore.h"
#include "Services/TaskRunner.h"
#include "Utilities/DravikError.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Navigation/BuiltSections.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

[[noreturn]] void importBenchFail(const QString& message)
{
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(message));
    std::exit(1);
}

constexpr int kImportRows = 100000;

// New products in twenty categories, every fifth one a formula-looking name.
QString importBenchFile(const QString& skuPrefix = QStringLiteral("IMP"))
{
    QString text = ProductCSVService::headers().join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int i = 0; i < kImportRows; ++i) {
        const QString name = i % 5 == 0 ? QStringLiteral("'=Imported item %1").arg(i) : QStringLiteral("Imported item %1").arg(i);
        text += QStringLiteral("%8-%1,%9%2,%3,Imported %4,%5,%6,,%7,5,Bench Supplier,Yes,Inventory,each,None\n")
                    .arg(i, 6, 10, QLatin1Char('0'))
                    .arg(i, 10, 10, QLatin1Char('0'))
                    .arg(name)
                    .arg(i % 20)
                    .arg(1 + i % 50)
                    .arg(2 + i % 70)
                    .arg(i % 100)
                    .arg(skuPrefix)
                    .arg(skuPrefix == QStringLiteral("IMP") ? QStringLiteral("99") : QStringLiteral("98"));
    }
    return text;
}

// The products screen's own list (its rows, their texts and its filter) given readings of
// 100,000 products by hand: every other product by name, then the same with one renamed so that
// it moves a quarter of the list on, one more listed and one gone; and back, each read as the
// screen reads after a product was saved. The median time a reading takes to apply.
double importBenchApplyOneChange(ProductsScreenModel& screen)
{
    auto* rows = qobject_cast<RecordTableModel*>(screen.listModel()->sourceModel());
    const std::vector<Product*> byName = screen.products();
    const std::vector<Category*> categories = screen.categories();
    if (!rows || byName.size() < 2 * std::size_t(kImportRows))
        importBenchFail(QStringLiteral("the products list cannot be read for the one-change reading"));
    std::vector<Product*> base;
    for (int i = 0; i < kImportRows; ++i)
        base.push_back(byName[std::size_t(2 * i)]);
    rows->setRecords(base, categories);

    const std::size_t n = base.size();
    Product* renamed = base[n / 4];
    const QString name = renamed->name();
    Product* removed = base[n / 2];
    Product* added = byName[2 * (n / 8) + 1];
    std::vector<Product*> changed = base;
    changed.erase(changed.begin() + std::ptrdiff_t(n / 2));
    changed.erase(changed.begin() + std::ptrdiff_t(n / 4));
    changed.insert(std::find(changed.begin(), changed.end(), base[n / 2 + n / 4]) + 1, renamed);
    changed.insert(std::find(changed.begin(), changed.end(), base[n / 8]) + 1, added);
    if (std::find(changed.begin(), changed.end(), removed) != changed.end())
        importBenchFail(QStringLiteral("the one-change reading is wrong"));

    std::vector<double> times;
    for (int round = 0; round < 10; ++round) {
        const bool forth = round % 2 == 0;
        renamed->setName(forth ? base[n / 2 + n / 4]->name() + QStringLiteral(" (renamed)") : name);
        Bench::Stopwatch w;
        rows->setRecords(forth ? changed : base, categories);
        times.push_back(w.milliseconds());
        if (rows->rowCount() != int(n) || rows->rowOf(added->id()) != (forth ? int(n / 8) + 1 : -1))
            importBenchFail(QStringLiteral("the products list did not take the reading"));
    }
    return Bench::median(times);
}

// Lets the screens see every change, as the next turns of the event loop would, and paints them.
void importBenchSettle(ModelContext& ctx, QWidget& window)
{
    QCoreApplication::processEvents();
    ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    window.repaint();
}

struct KeystrokeFigures {
    double openProductsMs = 0;
    double renameMs = 0;
    double skuMs = 0;
    double barcodeMs = 0;
    double priceMs = 0;
    double priceCommitMs = 0;
    double searchMs = 0;
    double tillSearchMs = 0;
    double inventorySearchMs = 0;
};

// The window as a person has used it: the screens opened in turn, each made by the application's
// own factory, the last one shown. Every screen opened stays alive, so each follows every save.
class ImportBenchWindow {
public:
    explicit ImportBenchWindow(Bench::SignedInStore& store) : m_store(store), m_posViewModel(store.session())
    {
        registerBuiltSections();
        m_window.resize(1280, 800);
        m_screens = new QStackedWidget(&m_window);
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_screens);
        m_window.show();
    }
    // Opens the section's screen and shows it; the milliseconds until it is drawn.
    double open(AppSection section, const char* name)
    {
        Bench::Stopwatch w;
        QWidget* screen = SectionScreens::create(section, m_store.environment(), m_store.session(), m_bus, m_posViewModel);
        if (!screen)
            importBenchFail(QStringLiteral("no screen for %1").arg(QString::fromLatin1(name)));
        m_screens->addWidget(screen);
        m_screens->setCurrentWidget(screen);
        settle();
        const double ms = w.milliseconds();
        std::printf("%s opened: %.0f ms\n", name, ms);
        return ms;
    }
    QWidget* current() const { return m_screens->currentWidget(); }
    void settle() { importBenchSettle(m_store.context(), m_window); }

private:
    Bench::SignedInStore& m_store;
    POSActionBus m_bus;
    POSViewModel m_posViewModel;
    QWidget m_window;
    QStackedWidget* m_screens;
};

// A search typed letter by letter into the field and taken back, twice: the time of each
// keystroke until the screen is drawn again. `listed` is the list the search filters, which lists
// every row again once the search is cleared.
std::vector<double> importBenchSearch(ImportBenchWindow& window, QLineEdit* field, const QAbstractItemModel& listed, const char* what)
{
    if (!field)
        importBenchFail(QStringLiteral("%1 has no search field").arg(QString::fromLatin1(what)));
    std::vector<double> times;
    const QString query = QStringLiteral("item 4");
    const int rows = listed.rowCount();
    field->setFocus();
    for (int round = 0; round < 2; ++round) {
        for (QChar c : query) {
            Bench::Stopwatch w;
            QTest::keyClick(field, c.toLatin1());
            window.settle();
            times.push_back(w.milliseconds());
        }
        const int found = listed.rowCount();
        for (qsizetype k = 0; k < query.size(); ++k) {
            Bench::Stopwatch w;
            QTest::keyClick(field, Qt::Key_Backspace);
            window.settle();
            times.push_back(w.milliseconds());
        }
        if (round == 0)
            std::printf("%s: a search for \"%s\" lists %d of %d\n", what, qPrintable(query), found, rows);
    }
    if (listed.rowCount() != rows)
        importBenchFail(QStringLiteral("the cleared search does not list every row of %1").arg(QString::fromLatin1(what)));
    std::printf("%s: a keystroke in the search, to the list drawn again: %.1f ms (median of %zu, slowest %.1f)\n", what,
                Bench::median(times), times.size(), *std::max_element(times.begin(), times.end()));
    return times;
}

// A new purchase order with a product on it, its product search showing matches: the detail
// follows the catalogue while the person works elsewhere.
void importBenchStartOrder(ImportBenchWindow& window)
{
    auto* orders = window.current();
    auto* newOrder = orders->findChild<QPushButton*>(QStringLiteral("newPurchaseOrderButton"));
    if (!newOrder)
        importBenchFail(QStringLiteral("the purchase orders screen has no New button"));
    newOrder->click();
    window.settle();
    auto* search = orders->findChild<QLineEdit*>(QStringLiteral("addProductField"));
    if (!search)
        importBenchFail(QStringLiteral("the new purchase order has no product search"));
    QTest::keyClicks(search, QStringLiteral("item 12"));
    window.settle();
    auto* add = orders->findChild<QPushButton*>(QStringLiteral("addProductButton"));
    if (!add)
        importBenchFail(QStringLiteral("the purchase order's product search finds nothing"));
    add->click();
    window.settle();
    QTest::keyClicks(search, QStringLiteral("item 3"));
    window.settle();
}

// Keys pressed into a field of the open product one at a time, each until the screen is drawn
// again; the field's text comes back to what it was.
std::vector<double> importBenchTypeInto(ImportBenchWindow& window, QLineEdit* field, const std::vector<int>& keys, const char* what)
{
    if (!field)
        importBenchFail(QStringLiteral("the open product has no %1 field").arg(QString::fromLatin1(what)));
    const QString before = field->text();
    field->setFocus();
    std::vector<double> times;
    for (int key : keys) {
        Bench::Stopwatch w;
        QTest::keyClick(field, Qt::Key(key));
        window.settle();
        times.push_back(w.milliseconds());
    }
    if (field->text() != before)
        importBenchFail(QStringLiteral("the %1 did not come back to what it was: %2").arg(QString::fromLatin1(what), field->text()));
    std::printf("a keystroke in the open product's %s, to the screen drawn again: %.1f ms (median of %zu, slowest %.1f)\n", what,
                Bench::median(times), times.size(), *std::max_element(times.begin(), times.end()));
    return times;
}

// A letter typed at the end of a code and taken back, twelve times: each keystroke checks the
// code against every other product's.
std::vector<double> importBenchTypeCode(ImportBenchWindow& window, QLineEdit* field, const char* what)
{
    if (field)
        field->end(false);
    std::vector<int> keys;
    for (int i = 0; i < 24; ++i)
        keys.push_back(i % 2 == 0 ? Qt::Key_X : Qt::Key_Backspace);
    return importBenchTypeInto(window, field, keys, what);
}

// A digit typed before the price and taken back, each change committed with Return (which saves
// it, and every list follows): the typed keys' and the Returns' medians.
std::pair<double, double> importBenchTypePrice(ImportBenchWindow& window, QLineEdit* field)
{
    if (!field)
        importBenchFail(QStringLiteral("the open product has no selling price field"));
    std::vector<int> keys;
    for (int i = 0; i < 6; ++i)
        keys.insert(keys.end(), {Qt::Key_Home, Qt::Key_1, Qt::Key_Return, Qt::Key_Home, Qt::Key_Delete, Qt::Key_Return});
    const std::vector<double> times = importBenchTypeInto(window, field, keys, "selling price");
    std::vector<double> typed;
    std::vector<double> commits;
    for (std::size_t i = 0; i < keys.size(); ++i)
        (keys[i] == Qt::Key_Return ? commits : typed).push_back(times[i]);
    std::printf("  of which Return, saving the price: %.1f ms (median of %zu, slowest %.1f)\n", Bench::median(commits), commits.size(),
                *std::max_element(commits.begin(), commits.end()));
    return {Bench::median(typed), Bench::median(commits)};
}

// The screens a person opens in a day (the till, Inventory, Purchase Orders), then the products
// screen over the whole catalogue: a product in the middle of the list opened, a letter typed
// into its name and taken back (each saved, every list re-sorted), then a search typed letter by
// letter and taken back; the median time of a keystroke until the screen is drawn again.
KeystrokeFigures importBenchKeystrokes(Bench::SignedInStore& store)
{
    store.openTill();
    ImportBenchWindow window(store);
    KeystrokeFigures figures;
    window.open(AppSection::pos, "the till");
    auto* grid = window.current()->findChild<QListView*>(QStringLiteral("productGrid"));
    if (!grid)
        importBenchFail(QStringLiteral("the till shows no product grid"));
    figures.tillSearchMs =
        Bench::median(importBenchSearch(window, window.current()->findChild<QLineEdit*>(QStringLiteral("posSearchField")), *grid->model(), "the till"));
    window.open(AppSection::inventory, "inventory");
    auto* stock = window.current()->findChild<QListView*>(QStringLiteral("inventoryList"));
    if (!stock)
        importBenchFail(QStringLiteral("the inventory screen shows no list"));
    figures.inventorySearchMs = Bench::median(
        importBenchSearch(window, window.current()->findChild<QLineEdit*>(QStringLiteral("inventorySearchField")), *stock->model(), "inventory"));
    window.open(AppSection::purchaseOrders, "purchase orders");
    importBenchStartOrder(window);
    figures.openProductsMs = window.open(AppSection::products, "the products screen");
    auto* view = qobject_cast<ProductsView*>(window.current());
    if (!view)
        importBenchFail(QStringLiteral("the products section shows no products screen"));
    QListView* list = view->list();
    const int rows = list->model()->rowCount();
    std::printf("the products screen lists %d products\n", rows);
    const QModelIndex middle = list->model()->index(rows / 2, 0);
    list->scrollTo(middle);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(middle).center());
    window.settle();
    auto* name = view->editor() ? view->editor()->findChild<QLineEdit*>(QStringLiteral("productNameField")) : nullptr;
    auto* search = view->findChild<QLineEdit*>(QStringLiteral("productSearchField"));
    if (!name || !search)
        importBenchFail(QStringLiteral("the products screen has no open product or no search field"));
    const QString before = name->text();

    figures.renameMs = Bench::median(importBenchTypeCode(window, name, "name"));
    if (view->screenModel().selectedProduct()->name() != before)
        importBenchFail(QStringLiteral("the stored name did not come back to what it was"));

    QWidget* editor = view->editor();
    figures.skuMs = Bench::median(importBenchTypeCode(window, editor->findChild<QLineEdit*>(QStringLiteral("productSkuField")), "SKU"));
    figures.barcodeMs =
        Bench::median(importBenchTypeCode(window, editor->findChild<QLineEdit*>(QStringLiteral("productBarcodeField")), "barcode"));
    std::tie(figures.priceMs, figures.priceCommitMs) =
        importBenchTypePrice(window, editor->findChild<QLineEdit*>(QStringLiteral("sellingPriceEdit")));

    const std::vector<double> searches = importBenchSearch(window, search, *list->model(), "the products screen");
    figures.searchMs = Bench::median(searches);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        importBenchFail(QStringLiteral("usage: import_bench <store>"));
    const QString original = QString::fromLocal8Bit(argv[1]);
    if (!QFileInfo(original).isFile())
        importBenchFail(QStringLiteral("no store at %1").arg(original));
    QTemporaryDir work;
    if (!work.isValid())
        importBenchFail(QStringLiteral("no temporary folder"));
    const QString store = work.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(original, store))
        importBenchFail(QStringLiteral("cannot copy the store"));

    try {
        // Opened as the application opens it, an administrator signed in.
        Bench::SignedInStore signedIn(store, Bench::SignedInStore::Person::administrator);
        if (!signedIn.user())
            importBenchFail(QStringLiteral("the store has no administrator"));
        ModelContext& ctx = signedIn.context();
        const QString text = importBenchFile();

        Bench::Stopwatch parseWatch;
        const std::size_t parsedRows = ProductCSVService::parseCSV(text).size();
        std::printf("reading the file's %zu rows alone: %.2f s\n", parsedRows, parseWatch.milliseconds() / 1000.0);

        // What the products screen does: the file against the products and categories it holds.
        Bench::Stopwatch importWatch;
        const auto summary = ProductCSVService::importProducts(text, ctx, ctx.fetch<Product>(), ctx.fetch<Category>());
        const double importSeconds = importWatch.milliseconds() / 1000.0;
        if (summary.created != kImportRows || !summary.issues.isEmpty())
            importBenchFail(QStringLiteral("imported %1 of %2 rows").arg(summary.created).arg(kImportRows));

        Bench::Stopwatch exportWatch;
        const std::vector<Product*> products = ctx.fetch<Product>();
        const QByteArray csv =
            ReportExportService::csvText(QStringLiteral("Report"), ProductCSVService::headers(), ProductCSVService::exportRows(products), std::nullopt);
        const double exportSeconds = exportWatch.milliseconds() / 1000.0;

        std::printf("imported %d rows, exported %zu products (%lld bytes)\n", summary.created, products.size(), qint64(csv.size()));

        // The products screen's way: read on the thread pool, applied a slice per event-loop turn,
        // saved once; the longest turn is how long the window waits at most.
        const QString screenFile = work.filePath(QStringLiteral("screen.csv"));
        {
            QFile out(screenFile);
            if (!out.open(QIODevice::WriteOnly) || out.write(importBenchFile(QStringLiteral("SCR")).toUtf8()) < 0)
                importBenchFail(QStringLiteral("cannot write the import file"));
        }
        double screenSeconds = 0;
        double applyMs = 0;
        // The screen model goes before the products screen's keystrokes, so only that screen follows them.
        {
            ThreadPoolTaskRunner runner;
            ProductsScreenModel screen(ctx, [] { return nullptr; });
            screen.setTaskRunner(&runner);
            QEventLoop loop;
            QObject::connect(&screen, &ProductsScreenModel::importFinished, &loop, &QEventLoop::quit);
            QElapsedTimer turn;
            qint64 longestTurnMs = 0;
            QObject::connect(&screen, &ProductsScreenModel::importProgressChanged, [&] {
                if (turn.isValid())
                    longestTurnMs = std::max(longestTurnMs, turn.elapsed());
                turn.start();
            });
            Bench::Stopwatch screenWatch;
            screen.importFile(screenFile);
            loop.exec();
            screenSeconds = screenWatch.milliseconds() / 1000.0;
            if (!screen.importAlertMessage().startsWith(QStringLiteral("100000 product(s) created")))
                importBenchFail(screen.importAlertMessage());
            std::printf("screen import: longest wait of the window between updates %lld ms (the save: the last)\n", longestTurnMs);

            applyMs = importBenchApplyOneChange(screen);
            std::printf("the products list, 100,000 rows, a reading with one row renamed far, one inserted, one removed: %.1f ms (median)\n",
                        applyMs);
        }
        const KeystrokeFigures keys = importBenchKeystrokes(signedIn);
        std::printf("import-bench import-s=%.2f export-s=%.2f screen-import-s=%.2f apply-one-change-ms=%.1f open-products-ms=%.0f "
                    "rename-keystroke-ms=%.1f sku-keystroke-ms=%.1f barcode-keystroke-ms=%.1f price-keystroke-ms=%.1f price-commit-ms=%.1f "
                    "search-keystroke-ms=%.1f till-search-ms=%.1f inventory-search-ms=%.1f\n",
                    importSeconds, exportSeconds, screenSeconds, applyMs, keys.openProductsMs, keys.renameMs, keys.skuMs, keys.barcodeMs,
                    keys.priceMs, keys.priceCommitMs, keys.searchMs, keys.tillSearchMs, keys.inventorySearchMs);
    } catch (const DravikError& e) {
        importBenchFail(e.message());
    }
    return 0;
}
