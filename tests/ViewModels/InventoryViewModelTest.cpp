/*
 * Drives InventoryViewModel over a real ModelContainer in a temporary directory, seeded through
 * InventoryStore::product. The list shows products of inventory type and of unknown types,
 * filtered by searchText. select fills the history model with the chosen product's movements, and
 * static helpers format the summary, detail and history texts. To see store changes, a test saves,
 * flushes change notifications and processes events, in that order. The last two tests reopen a
 * store written by a separate container, to check that a product's movements are read when it is
 * selected and given back when another is chosen.
 */
#include "ViewModels/InventoryViewModel.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A store on a fresh temporary directory. Member order matters: container opens on dir's path, and
// ctx refers into container.
struct InventoryStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();

    // The defaults give an active inventory product sold each, with 10 in stock, cost 1, price
    // twice the cost and reorder level 5.
    Product* product(const QString& name, const QString& sku, double stock = 10, double cost = 1, double reorder = 5,
                     bool active = true, ProductType type = ProductType::inventory, SellingUnit unit = SellingUnit::each)
    {
        return ctx.create<Product>(sku, QString(), name, nullptr, cost, cost * 2, 0.0, stock, reorder, QStringLiteral("Acme"), active, type,
                                   unit);
    }
    // Every product in the store ordered by name, the input the static summary helpers take.
    std::vector<Product*> products()
    {
        return ctx.fetch<Product>(FetchDescriptor<Product>{}.sortedBy(SortField::asc("name")));
    }
};

// The screen's view model over the store, with no settings.
struct InventoryScreenState {
    InventoryStore store;
    AppEnvironment env{store.ctx};
    SessionStore session;
    std::unique_ptr<InventoryViewModel> vm;

    // Saves what the test created before building the view model, so its first read finds the
    // products; call it only after seeding.
    InventoryViewModel& open()
    {
        store.ctx.save();
        vm = std::make_unique<InventoryViewModel>(&env, &session);
        return *vm;
    }
};

// The names in a list's rows, in its order.
QStringList rowNames(const QAbstractItemModel& rows)
{
    QStringList out;
    for (int row = 0; row < rows.rowCount(); ++row)
        out << rows.index(row, 0).data().toString();
    return out;
}

} // namespace

TEST(InventoryViewModelTest, ListsInventoryItemsAndUnknownTypesOnly)
{
    InventoryScreenState state;
    InventoryStore& s = state.store;
    s.product("Bread", "B1");
    s.product("Bag", "N1", 0, 0, 0, true, ProductType::nonInventory);
    s.product("Cut", "S1", 0, 0, 0, true, ProductType::service);
    // A raw type the code does not know is listed along with the inventory products.
    s.product("Gadget", "G1")->setProductTypeRaw(QStringLiteral("gizmo"));
    s.product("Apple", "A1", 10, 1, 5, false); // inactive still listed
    InventoryViewModel& vm = state.open();
    // Services and non-inventory products are left out, and Apple comes first because the list is
    // sorted by name.
    EXPECT_EQ(rowNames(*vm.listModel()), (QStringList{"Apple", "Bread", "Gadget"}));
    EXPECT_GT(vm.stockTrackedModel()->rowCount(), 0);
}

TEST(InventoryViewModelTest, SearchMatchesNameOrSkuIgnoringCase)
{
    InventoryScreenState state;
    InventoryStore& s = state.store;
    s.product("Milk bread", "BR-001");
    s.product("Oat milk", "DR-220");
    s.product("ΟΔΟΣ map", "MAP-9");
    s.product("Éclair", "PA-3");
    InventoryViewModel& vm = state.open();
    QSignalSpy spy(&vm, &InventoryViewModel::searchTextChanged);
    struct Case {
        const char* search;
        QStringList found;
    };
    // Matching ignores case, Greek and accented capitals included, and a decomposed E with a
    // combining acute finds the precomposed É. The dr-2 and br- cases show that the SKU is
    // searched as well as the name.
    const Case cases[] = {
        {"", {"Milk bread", "Oat milk", "Éclair", "ΟΔΟΣ map"}},
        {"milk", {"Milk bread", "Oat milk"}},
        {"MILK", {"Milk bread", "Oat milk"}},
        {" milk", {"Oat milk"}}, // the leading space is part of the search
        {"dr-2", {"Oat milk"}},
        {"br-", {"Milk bread"}},
        {"ÉCLAIR", {"Éclair"}},
        {"E\u0301clair", {"Éclair"}}, // the accent typed as a separate mark
        {"οδος", {"ΟΔΟΣ map"}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        vm.setSearchText(QString::fromUtf8(c.search));
        // The list orders by name as the locale does; what is found is compared here.
        QStringList listed = rowNames(*vm.listModel());
        QStringList found = c.found;
        listed.sort();
        found.sort();
        EXPECT_EQ(listed, found) << c.search;
    }
    EXPECT_EQ(spy.count(), 9); // the first case set what was already there
}

TEST(InventoryViewModelTest, TheHistoryShowsTheSelectedProductsMovementsNewestFirst)
{
    InventoryScreenState state;
    InventoryStore& s = state.store;
    auto* a = s.product("A", "A");
    auto* b = s.product("B", "B");
    // m3 for A is moved a minute after m1 so newest-first puts it ahead. The movement with no
    // product must show under neither A nor B.
    auto* m1 = s.ctx.create<InventoryMovement>(a, InventoryMovementType::stockIn, 1.0, 11.0, QString(), QString(), nullptr, nullptr);
    auto* m2 = s.ctx.create<InventoryMovement>(b, InventoryMovementType::stockIn, 1.0, 11.0, QString(), QString(), nullptr, nullptr);
    auto* m3 = s.ctx.create<InventoryMovement>(a, InventoryMovementType::stockOut, -1.0, 10.0, QString(), QString(), nullptr, nullptr);
    s.ctx.create<InventoryMovement>(nullptr, InventoryMovementType::stockOut, -1.0, 10.0, QString(), QString(), nullptr, nullptr);
    m3->setTimestamp(m1->timestamp().addSecs(60));
    InventoryViewModel& vm = state.open();
    const auto shown = [&vm] {
        std::vector<QUuid> ids;
        for (int row = 0; row < vm.historyModel()->rowCount(); ++row)
            ids.push_back(vm.historyModel()->index(row, 0).data(RecordTableModel::IdRole).toUuid());
        return ids;
    };
    vm.select(a->id());
    EXPECT_EQ(shown(), (std::vector<QUuid>{m3->id(), m1->id()}));
    vm.select(b->id());
    EXPECT_EQ(shown(), (std::vector<QUuid>{m2->id()}));
    // A null id clears the selection and empties the history.
    vm.select(QUuid());
    EXPECT_TRUE(shown().empty());
}

TEST(InventoryViewModelTest, SummaryFigures)
{
    InventoryStore s;
    SessionStore session;
    s.product("Rice", "R", 10, 2.5, 5);                                      // 25.00
    s.product("Old stock", "O", 4, 3, 5, false);                             // 12.00, inactive and low: valued, not counted
    s.product("Overdrawn", "V", -2, 4, 5);                                   // -8.00, low
    s.product("Low", "L", 5, 1000, 5);                                       // 5,000.00, low (at the level)
    s.product("Service", "S", 100, 9, 500, true, ProductType::service);      // neither
    const auto products = s.products();
    // Valuation is stock times cost over inventory products whatever their active flag: 25 + 12 -
    // 8 + 5000 = 5029, leaving out the service's 900. Low stock counts active inventory products
    // at or under their reorder level, here Overdrawn and Low, so 2.
    EXPECT_DOUBLE_EQ(InventoryViewModel::totalValuation(products), 5029);
    EXPECT_EQ(InventoryViewModel::lowStockCount(products), 2);
    // With no settings in the session, the amount gets the ₵ symbol, thousands grouping and two
    // decimals.
    EXPECT_EQ(InventoryViewModel::stockValueText(products, &session), QStringLiteral("₵5,029.00"));
    EXPECT_EQ(InventoryViewModel::lowStockText(products), QStringLiteral("2"));

    auto* settings = s.ctx.create<AppSettings>();
    // The settings' symbol is used as given, its trailing space included.
    settings->setCurrencySymbol(QStringLiteral("GH₵ "));
    session.setSettings(settings);
    EXPECT_EQ(InventoryViewModel::stockValueText(products, &session), QStringLiteral("GH₵ 5,029.00"));
    // No products and a null session still give a formatted zero.
    EXPECT_EQ(InventoryViewModel::stockValueText({}, nullptr), QStringLiteral("₵0.00"));
    EXPECT_EQ(InventoryViewModel::lowStockText({}), QStringLiteral("0"));
}

TEST(InventoryViewModelTest, OnlyServicesMeansNothingToList)
{
    InventoryScreenState state;
    InventoryStore& s = state.store;
    s.product("Cut", "S1", 3, 2, 5, true, ProductType::service);
    s.product("Bag", "N1", 3, 2, 5, true, ProductType::nonInventory);
    // Neither services nor non-inventory products are stock-tracked, so the summary is zero too.
    EXPECT_EQ(state.open().stockTrackedModel()->rowCount(), 0);
    EXPECT_EQ(InventoryViewModel::stockValueText(s.products(), nullptr), QStringLiteral("₵0.00"));
    EXPECT_EQ(InventoryViewModel::lowStockText(s.products()), QStringLiteral("0"));
}

TEST(InventoryViewModelTest, DetailTexts)
{
    InventoryStore s;
    auto* rice = s.product("Rice", "RC-1", 12.5, 2, 3, true, ProductType::inventory, SellingUnit::kg);
    rice->setSupplier(QString());
    // With the supplier cleared, the subtitle is the SKU alone.
    EXPECT_EQ(InventoryViewModel::detailSubtitle(*rice), QStringLiteral("RC-1"));
    // Quantities drop trailing zeros and add the selling unit, and the stock value is stock times
    // cost: 12.5 × 2 = ₵25.00.
    EXPECT_EQ(InventoryViewModel::onHandText(*rice), QStringLiteral("12.5 kg"));
    EXPECT_EQ(InventoryViewModel::reorderLevelText(*rice), QStringLiteral("3 kg"));
    EXPECT_EQ(InventoryViewModel::productStockValueText(*rice), QStringLiteral("₵25.00"));
    // With a raw unit the code does not know, stockText is the bare number.
    rice->setSellingUnitRaw(QStringLiteral("sack"));
    EXPECT_EQ(InventoryViewModel::stockText(*rice), QStringLiteral("12.5"));
}

TEST(InventoryViewModelTest, HistoryRowTexts)
{
    // Raw types map to labels by exact match, so the capitalised StockIn and an empty string both
    // fall back to Adjustment.
    const std::pair<const char*, const char*> labels[] = {
        {"stockIn", "Stock In"},           {"stockOut", "Stock Out"},     {"adjustment", "Adjustment"},
        {"saleDeduction", "Sale"},         {"returnRestock", "Return Restock"}, {"supplierDelivery", "Supplier Delivery"},
        {"voidRestock", "Void"},           {"costChange", "Cost Change"}, {"StockIn", "Adjustment"},
        {"", "Adjustment"},
    };
    for (const auto& [raw, label] : labels)
        EXPECT_EQ(InventoryViewModel::movementTypeLabel(QString::fromLatin1(raw)), QString::fromLatin1(label)) << raw;

    // Change text puts + before anything not negative, zero included, and isIncrease is true for
    // zero as well.
    const std::tuple<double, const char*, bool> changes[] = {
        {5, "+5", true}, {2.5, "+2.5", true}, {0, "0", true}, {-12, "-12", false}, {-0.25, "-0.25", false},
    };
    for (const auto& [change, text, up] : changes) {
        EXPECT_EQ(InventoryViewModel::changeText(change), QString::fromLatin1(text));
        EXPECT_EQ(InventoryViewModel::isIncrease(change), up);
    }
    // Stock after keeps its sign and the decimals the value has, after an arrow.
    EXPECT_EQ(InventoryViewModel::stockAfterText(-2), QStringLiteral("→ -2"));
    EXPECT_EQ(InventoryViewModel::stockAfterText(7.125), QStringLiteral("→ 7.125"));

    // The abbreviated date and the short time, as a person in that locale reads them.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(InventoryViewModel::timestampText(QDateTime(QDate(2025, 1, 5), QTime(15, 4))), QStringLiteral("5 Jan 2025, 15:04"));
    // Restoring the saved default keeps this locale from leaking into later tests.
    QLocale::setDefault(saved);
}

TEST(InventoryViewModelTest, FollowsTheStoreChangingTheRowsAndTheSelectedHistoryInPlace)
{
    InventoryStore s;
    AppEnvironment env{s.ctx};
    SessionStore session;
    Product* flour = s.product("Flour", "F1", 10);
    s.product("Rice", "R1", 10);
    s.ctx.save();
    InventoryViewModel vm(&env, &session);
    ASSERT_EQ(vm.listModel()->rowCount(), 2);
    vm.select(flour->id());
    EXPECT_EQ(vm.historyModel()->rowCount(), 0);
    QStringList heard;
    // Records each model's reset, insert and change signals by name, so the test can tell an
    // in-place update from a full reset.
    for (QAbstractItemModel* rows : {static_cast<QAbstractItemModel*>(vm.listModel()), static_cast<QAbstractItemModel*>(vm.historyModel())}) {
        const QString name = rows == vm.listModel() ? QStringLiteral("list") : QStringLiteral("history");
        QObject::connect(rows, &QAbstractItemModel::modelReset, [&heard, name] { heard << name + QStringLiteral(" reset"); });
        QObject::connect(rows, &QAbstractItemModel::rowsInserted,
                         [&heard, name](const QModelIndex&, int from) { heard << name + QStringLiteral(" insert %1").arg(from); });
        QObject::connect(rows, &QAbstractItemModel::dataChanged,
                         [&heard, name](const QModelIndex& from) { heard << name + QStringLiteral(" change %1").arg(from.row()); });
    }

    // Stock taken out elsewhere (a sale at the till): the row and the history follow on the next turn.
    flour->setStockQuantity(4);
    // The sale's movement takes Flour from 10 to 4, and it is the first movement Flour has.
    s.ctx.create<InventoryMovement>(flour, InventoryMovementType::saleDeduction, -6.0, 4.0, QString(), QString(), nullptr, nullptr);
    s.ctx.save();
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    // Flour's row 0 changes in place and the new movement is inserted at the top; neither model is
    // reset.
    EXPECT_EQ(heard, (QStringList{"list change 0", "history insert 0"}));
    EXPECT_EQ(vm.listModel()->index(0, 0).data(InventoryViewModel::StockTextRole).toString(), QStringLiteral("4"));
    // 4 is below Flour's reorder level of 5, so the row now counts as low.
    EXPECT_TRUE(vm.listModel()->index(0, 0).data(InventoryViewModel::LowStockRole).toBool());
    EXPECT_EQ(vm.historyModel()->index(0, 0).data().toString(), QStringLiteral("Sale"));
    // The summary follows too: Flour is now the one low product.
    EXPECT_EQ(vm.lowStockText(), QStringLiteral("1"));
    // Read by their product: the store's whole stock history stays on file.
    EXPECT_FALSE(s.ctx.isLoaded(InventoryMovement::entityDescriptor()));
}

TEST(InventoryViewModelTest, AProductReadThatFailsShowsNoRowsAndTheNextChangeReadsAgain)
{
    InventoryStore s;
    AppEnvironment env{s.ctx};
    SessionStore session;
    s.product("Flour", "F1", 10);
    s.ctx.save();
    s.ctx.failReadsOf(&Product::entityDescriptor());
    InventoryViewModel vm(&env, &session);
    // The failed read leaves the list empty rather than holding rows it could not read.
    EXPECT_EQ(vm.listModel()->rowCount(), 0);

    // Passing nullptr stops failing reads from now on.
    s.ctx.failReadsOf(nullptr);
    s.product("Rice", "R1", 10);
    s.ctx.save();
    s.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    // The next store change makes the view model read again, and both products appear.
    EXPECT_EQ(vm.listModel()->rowCount(), 2);
}

TEST(InventoryViewModelTest, TheSelectedProductsHistoryIsGivenBackWhenAnotherIsChosen)
{
    QUuid flourID;
    QUuid riceID;
    TempStoreDir dir;
    {
        // A separate container writes the records and closes at the end of the block, so the view
        // model below reads them back from disk.
        auto writer = ModelContainer::open(dir.path(), POSSchema::all());
        ModelContext& ctx = writer->mainContext();
        auto* flour = ctx.create<Product>(QStringLiteral("F1"), QString(), QStringLiteral("Flour"), nullptr, 1.0, 2.0, 0.0, 30.0, 5.0,
                                          QString(), true, ProductType::inventory, SellingUnit::each);
        auto* rice = ctx.create<Product>(QStringLiteral("R1"), QString(), QStringLiteral("Rice"), nullptr, 1.0, 2.0, 0.0, 10.0, 5.0,
                                         QString(), true, ProductType::inventory, SellingUnit::each);
        // Twenty movements, all for Flour; Rice gets none.
        for (int i = 0; i < 20; ++i)
            ctx.create<InventoryMovement>(flour, InventoryMovementType::stockIn, 1.0, double(11 + i), QString(), QString(), nullptr, nullptr);
        ctx.save();
        flourID = flour->id();
        riceID = rice->id();
    }
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    AppEnvironment env{ctx};
    SessionStore session;
    InventoryViewModel vm(&env, &session);
    // Records held after the view model's first read, before any history has been read.
    const std::size_t before = ctx.recordsInMemory();

    vm.select(flourID);
    ASSERT_EQ(vm.historyModel()->rowCount(), 20);
    // Selecting Flour brings its 20 movements into memory.
    EXPECT_GE(ctx.recordsInMemory(), before + 20);

    vm.select(riceID);
    EXPECT_EQ(vm.historyModel()->rowCount(), 0);
    // Selecting Rice, which has no movements, gives Flour's back, and the count returns to the
    // baseline.
    EXPECT_EQ(ctx.recordsInMemory(), before);
}

TEST(InventoryViewModelTest, TheSelectedProductsHistoryReadAgainKeepsEveryRowReadable)
{
    QUuid flourID;
    TempStoreDir dir;
    {
        auto writer = ModelContainer::open(dir.path(), POSSchema::all());
        ModelContext& ctx = writer->mainContext();
        auto* flour = ctx.create<Product>(QStringLiteral("F1"), QString(), QStringLiteral("Flour"), nullptr, 1.0, 2.0, 0.0, 30.0, 5.0,
                                          QString(), true, ProductType::inventory, SellingUnit::each);
        for (int i = 0; i < 5; ++i)
            ctx.create<InventoryMovement>(flour, InventoryMovementType::stockIn, 1.0, double(11 + i), QString(), QString(), nullptr, nullptr);
        ctx.save();
        flourID = flour->id();
    }
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    AppEnvironment env{ctx};
    SessionStore session;
    InventoryViewModel vm(&env, &session);
    vm.select(flourID);
    ASSERT_EQ(vm.historyModel()->rowCount(), 5);

    // A change elsewhere reads the same product's history again: the rows it shows stay in memory.
    vm.refresh();
    ASSERT_EQ(vm.historyModel()->rowCount(), 5);
    // The count after the re-read; reading every row below must not change it.
    const std::size_t held = ctx.recordsInMemory();
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(vm.historyModel()->index(row, 0).data(Qt::DisplayRole).toString().isEmpty()) << row;
    EXPECT_EQ(ctx.recordsInMemory(), held);
    // Another product chosen still gives them back.
    vm.select(QUuid());
    // A null id still clears the history after the refresh.
    EXPECT_EQ(vm.historyModel()->rowCount(), 0);
}
