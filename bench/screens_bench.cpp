// Speed of the products and inventory screens on a large store made by generate_store, driven
// offscreen as a person would: opening each screen, a keystroke in a search box and in the
// product editor, choosing a product, and recording a stock adjustment.
// Usage: screens_bench <path> [repeats] [--history-only]   (works on a copy; the file itself is left alone)
#include "support/BenchSupport.h"

#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Services/StoreMaintenance.h"
#include "Views/Inventory/InventoryView.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "ViewModels/ProductsScreenModel.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductsView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// What a person should not wait for.
constexpr double kInteractionTargetMs = 50;
constexpr double kOpenTargetMs = 300;

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "screens_bench: %s\n", qPrintable(message));
    std::exit(1);
}

QString loadedTypes(ModelContext& ctx)
{
    QStringList out;
    for (const EntityDescriptor* e : ctx.schema().entities)
        if (ctx.isLoaded(*e))
            out << e->name;
    return out.join(QLatin1Char(' '));
}

// Lets the screens see every change, as the next turns of the event loop would.
void settle(ModelContext& ctx)
{
    QCoreApplication::processEvents();
    ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
}

struct Figure {
    QString name;
    double ms = 0;
    double target = 0;
};
std::vector<Figure> g_figures;

void report(const QString& name, double ms, double target)
{
    g_figures.push_back({name, ms, target});
    std::printf("  %-52s %9.1f ms%s\n", qPrintable(name), ms, ms > target ? "   (over target)" : "");
    std::fflush(stdout);
}

// The closing line, in figures a script can read: how many are over their target, the slowest
// interaction and the slowest opening, and the peak memory.
void printFigures()
{
    int over = 0;
    double worstInteraction = 0;
    double worstOpen = 0;
    for (const Figure& f : g_figures) {
        over += f.ms > f.target ? 1 : 0;
        // Anything with more time than an interaction is an opening or a longer task.
        double& worst = f.target > kInteractionTargetMs ? worstOpen : worstInteraction;
        worst = std::max(worst, f.ms);
    }
    std::printf("screens-bench over=%d worst-interaction-ms=%.1f worst-open-ms=%.1f peak-rss-mib=%.0f\n", over, worstInteraction, worstOpen,
                Bench::peakMemoryMiB());
    std::fflush(stdout);
}

// The median time of `step` over `repeats` runs.
double medianOf(int repeats, const std::function<void(int)>& step)
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        Bench::Stopwatch w;
        step(i);
        times.push_back(w.milliseconds());
    }
    return Bench::median(times);
}

template <class T> T* child(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        fail(QStringLiteral("no widget named %1").arg(QString::fromLatin1(name)));
    return w;
}

void clickRow(QAbstractItemView* list, int row)
{
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// One search keystroke, the first choice of a product (its history read) and further choices,
// the same on both screens; `first` is the row chosen first, later ones start after it.
void benchSearchAndChoose(ModelContext& ctx, QLineEdit* search, QAbstractItemView* list, int rows, int first, int repeats)
{
    report(QStringLiteral("search: one keystroke"), medianOf(repeats, [&](int i) {
               if (i % 2 == 0)
                   QTest::keyClick(search, 'a');
               else
                   QTest::keyClick(search, Qt::Key_Backspace);
               settle(ctx);
           }),
           kInteractionTargetMs);
    search->clear();
    settle(ctx);

    Bench::Stopwatch w;
    clickRow(list, first);
    settle(ctx);
    report(QStringLiteral("first product chosen (its history read)"), w.milliseconds(), kOpenTargetMs);
    std::printf("    loaded: %s\n", qPrintable(loadedTypes(ctx)));
    report(QStringLiteral("choose another product"), medianOf(repeats, [&](int i) {
               clickRow(list, first + 1 + (i * 37) % (rows - first - 1));
               settle(ctx);
           }),
           kInteractionTargetMs);
}

void benchProducts(AppEnvironment& env, SessionStore& session, int repeats)
{
    ModelContext& ctx = env.modelContext();
    std::printf("products screen\n");
    Bench::Stopwatch w;
    auto view = std::make_unique<ProductsView>(env, &session);
    view->resize(1280, 800);
    view->show();
    settle(ctx);
    report(QStringLiteral("open (products read from the file)"), w.milliseconds(), kOpenTargetMs);
    std::printf("    loaded: %s\n", qPrintable(loadedTypes(ctx)));

    QListView* list = view->list();
    const int rows = list->model()->rowCount();
    if (rows < 20)
        fail(QStringLiteral("the store has too few products"));

    benchSearchAndChoose(ctx, child<QLineEdit>(view.get(), "productSearchField"), list, rows, 1, repeats);

    clickRow(list, rows / 2);
    settle(ctx);
    auto* name = child<QLineEdit>(view->editor(), "productNameField");
    name->setFocus();
    name->end(false);
    report(QStringLiteral("editor: one keystroke in the name (saved)"), medianOf(repeats, [&](int i) {
               if (i % 2 == 0)
                   QTest::keyClick(name, Qt::Key_X);
               else
                   QTest::keyClick(name, Qt::Key_Backspace);
               settle(ctx);
           }),
           kInteractionTargetMs);
    auto* sku = child<QLineEdit>(view->editor(), "productSkuField");
    sku->setFocus();
    report(QStringLiteral("editor: one keystroke in the SKU"), medianOf(repeats, [&](int i) {
               if (i % 2 == 0)
                   QTest::keyClick(sku, Qt::Key_Z);
               else
                   QTest::keyClick(sku, Qt::Key_Backspace);
               settle(ctx);
           }),
           kInteractionTargetMs);

    // The save alone, to tell the file's share from the screen's.
    Product* product = view->screenModel().selectedProduct();
    report(QStringLiteral("  of which: saving one product change"), medianOf(repeats, [&](int i) {
               product->setReorderLevel(product->reorderLevel() + (i % 2 == 0 ? 1 : -1));
               ctx.save();
           }),
           kInteractionTargetMs);
    settle(ctx);

    w.restart();
    view.reset();
    settle(ctx);
    report(QStringLiteral("close"), w.milliseconds(), kOpenTargetMs);
    w.restart();
    view = std::make_unique<ProductsView>(env, &session);
    view->resize(1280, 800);
    view->show();
    settle(ctx);
    report(QStringLiteral("open again"), w.milliseconds(), kOpenTargetMs);
    view.reset();
    settle(ctx);
}

void benchInventory(AppEnvironment& env, SessionStore& session, int repeats)
{
    ModelContext& ctx = env.modelContext();
    std::printf("inventory screen\n");
    Bench::Stopwatch w;
    auto view = std::make_unique<InventoryView>(&env, session);
    view->resize(1280, 800);
    view->show();
    settle(ctx);
    report(QStringLiteral("open"), w.milliseconds(), kOpenTargetMs);

    auto* list = child<QAbstractItemView>(view.get(), "inventoryList");
    const int rows = list->model()->rowCount();
    if (rows < 20)
        fail(QStringLiteral("the store has too few inventory items"));

    benchSearchAndChoose(ctx, child<QLineEdit>(view.get(), "inventorySearchField"), list, rows, 0, repeats);

    // Stock in of one unit, from the click on Apply until the screen shows it.
    report(QStringLiteral("apply a stock adjustment"), medianOf(repeats, [&](int) {
               view->showAdjustSheet();
               StockAdjustmentSheet* sheet = view->adjustSheet();
               if (!sheet)
                   fail(QStringLiteral("the adjustment sheet did not open"));
               QTest::keyClicks(child<QLineEdit>(sheet, "quantityField"), QStringLiteral("1"));
               QTest::mouseClick(child<QPushButton>(sheet, "applyButton"), Qt::LeftButton);
               settle(ctx);
               if (view->adjustSheet())
                   fail(QStringLiteral("the adjustment was not recorded"));
           }),
           kInteractionTargetMs);

    // A best seller of several years: 20,000 movements of its own.
    {
        Product* busy = view->selectedProduct();
        if (!busy)
            fail(QStringLiteral("no product is selected"));
        UnitOfWork unit(ctx);
        double stock = busy->stockQuantity();
        for (int i = 0; i < 20000; ++i) {
            stock += i % 2 == 0 ? -1 : 1;
            ctx.create<InventoryMovement>(busy, i % 2 == 0 ? InventoryMovementType::saleDeduction : InventoryMovementType::stockIn,
                                          i % 2 == 0 ? -1.0 : 1.0, stock, QString(), QString(), nullptr, session.currentUser());
        }
        unit.commit();
        settle(ctx);
        const int busyRow = list->currentIndex().row();
        report(QStringLiteral("choose a product with 20,000 movements"), medianOf(std::max(2, repeats / 4), [&](int) {
                   clickRow(list, busyRow == 0 ? 1 : 0);
                   settle(ctx);
                   clickRow(list, busyRow);
                   settle(ctx);
               }),
               kInteractionTargetMs);
    }

    w.restart();
    view.reset();
    settle(ctx);
    report(QStringLiteral("close"), w.milliseconds(), kOpenTargetMs);
}

// After some histories were read on their own and stock was recorded, reading every movement
// must give each product the history a fresh read of the file gives.
void checkHistories(ModelContext& ctx, const QString& path)
{
    ctx.fetch<InventoryMovement>();
    auto fresh = ModelContainer::open(path, POSSchema::all(), ModelContainer::Options{false, false});
    std::map<QUuid, std::vector<qint64>> expected;
    // Product after product, as a report might walk them.
    Bench::Stopwatch w;
    for (Product* p : fresh->mainContext().fetch<Product>())
        for (InventoryMovement* m : p->movements())
            expected[p->id()].push_back(m->storageKey());
    report(QStringLiteral("every product's history, one product after another"), w.milliseconds(), kOpenTargetMs * 3);
    int products = 0;
    for (Product* p : ctx.fetch<Product>()) {
        std::vector<qint64> keys;
        for (InventoryMovement* m : p->movements())
            keys.push_back(m->storageKey());
        if (keys != expected[p->id()])
            fail(QStringLiteral("the history of %1 differs from a fresh read").arg(p->name()));
        ++products;
    }
    std::printf("  check: %d stock histories match a fresh read of the file\n", products);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        fail(QStringLiteral("usage: screens_bench <store file> [repeats] [--history-only]"));
    const QString source = QString::fromLocal8Bit(argv[1]);
    const int repeats = argc > 2 ? std::max(2, QString::fromLocal8Bit(argv[2]).toInt()) : 20;
    const bool historyOnly = argc > 3 && QByteArray(argv[3]) == "--history-only";
    if (!QFileInfo::exists(source))
        fail(QStringLiteral("no such file: %1").arg(source));
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("bench.store"));
    if (!QFile::copy(source, copy))
        fail(QStringLiteral("cannot copy the store"));

    // The one-off maintenance runs on a launch before this one, as in a store in daily use.
    {
        auto container = ModelContainer::open(copy, POSSchema::all());
        StoreMaintenance::run(container->mainContext());
    }

    // What reading the stock history costs by itself, type by type, in the order it is read.
    {
        auto container = ModelContainer::open(copy, POSSchema::all());
        ModelContext& ctx = container->mainContext();
        std::printf("reading the history alone\n");
        for (const EntityDescriptor* e : {&Product::entityDescriptor(), &InventoryMovement::entityDescriptor(), &Sale::entityDescriptor()}) {
            Bench::Stopwatch w;
            ctx.ensureLoaded(*e);
            std::printf("  %-20s %8d records %9.1f ms\n", qPrintable(e->name), ctx.countRecords(*e, {}, {}), w.milliseconds());
        }
        std::printf("    loaded: %s\n", qPrintable(loadedTypes(ctx)));
        {
            // A second connection to the file open above.
            auto other = ModelContainer::open(copy, POSSchema::all(), ModelContainer::Options{false, false});
            ModelContext& c2 = other->mainContext();
            auto products = c2.fetch<Product>();
            Bench::Stopwatch t;
            std::size_t n = 0;
            for (int i = 0; i < 50; ++i)
                n += products[std::size_t(i * 97)]->movements().size();
            std::printf("  50 products' histories one by one: %zu movements in %.1f ms\n", n, t.milliseconds());
            t.restart();
            c2.ensureLoaded(InventoryMovement::entityDescriptor());
            std::printf("  then the rest of the movements: %.1f ms\n", t.milliseconds());
        }
        const double sortMs = medianOf(repeats, [&](int) {
            ctx.fetch(FetchDescriptor<Product>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
        });
        std::printf("  every product by name, localized: %.1f ms\n", sortMs);
    }
    if (historyOnly) {
        printFigures();
        return 0;
    }

    // Each screen in a store just opened, as after signing in: nothing read that it did not ask for.
    auto signedIn = [&](const std::function<void(AppEnvironment&, SessionStore&)>& screen) {
        Bench::Stopwatch w;
        Bench::SignedInStore store(copy, Bench::SignedInStore::Person::administrator);
        if (!store.user())
            fail(QStringLiteral("the store has no administrator"));
        std::printf("store opened and signed in: %.1f ms\n", w.milliseconds());
        screen(store.environment(), store.session());
    };
    signedIn([&](AppEnvironment& env, SessionStore& session) { benchProducts(env, session, repeats); });
    signedIn([&](AppEnvironment& env, SessionStore& session) {
        benchInventory(env, session, repeats);
        checkHistories(env.modelContext(), copy);
    });

    int over = 0;
    for (const Figure& f : g_figures)
        over += f.ms > f.target ? 1 : 0;
    std::printf("\n%d of %zu figures over target (interaction %.0f ms, opening %.0f ms); peak memory %.0f MiB\n", over,
                g_figures.size(), kInteractionTargetMs, kOpenTargetMs, Bench::peakMemoryMiB());
    printFigures();
    return 0;
}
