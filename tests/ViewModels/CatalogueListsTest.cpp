/*
 * Builds one catalogue store and makes every list-style screen over it, then applies a fixed run
 * of catalogue changes while each list stays alive. After each change the live list's shown text
 * must equal that of the same list made afresh. Indexes held on its rows must stay on their
 * product while it is still listed. A second test checks that the products and inventory screens
 * keep their selection and row through renames, stock changes and deletions. Model-tester warnings
 * are captured from the log and must not appear.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "Models/Category.h"
#include "Persistence/SortedReading.h"
#include "ViewModels/AppointmentEditorViewModel.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/InventoryViewModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductBrowserModel.h"
#include "ViewModels/ProductTileText.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/ProductsViewModel.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/SuppliersViewModel.h"
#include "support/LogCapture.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every line of a model's rows as a person reads them: each row's roles, in order.
QStringList catalogueRowLines(const QAbstractItemModel& rows, const QList<int>& roles)
{
    // Reads only column 0 of each row and joins the chosen roles with '|', so any role that
    // differs between two lists changes that row's line.
    QStringList out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList cells;
        for (int role : roles)
            cells << rows.index(row, 0).data(role).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Returns names in vector order; callers join them with commas so order differences show.
QStringList catalogueNames(const std::vector<Product*>& products)
{
    QStringList out;
    for (const Product* p : products)
        out << p->name();
    return out;
}

// One list over the catalogue as its screen makes it, kept alive while the store changes.
struct CatalogueListUnderTest {
    // Virtual destructor lets the unique_ptr made by each list kind delete the concrete list.
    virtual ~CatalogueListUnderTest() = default;
    // The rows a view shows, if the list has them.
    virtual QAbstractItemModel* rows() const = 0;
    // What the screen shows of the list: its rows, and what it sums up or picks from them.
    virtual QStringList shown() const = 0;
};

struct CatalogueProductsScreen : CatalogueListUnderTest {
    ProductsScreenModel screen;
    // The admin lambda captures the store by reference, so the store must outlive the screen.
    CatalogueProductsScreen(PurchasingScreenStore& s, const QString& search) : screen(s.env, [&s] { return s.admin; })
    {
        screen.filters().setSearchText(search);
    }
    QAbstractItemModel* rows() const override { return screen.listModel(); }
    QStringList shown() const override
    {
        return catalogueRowLines(*screen.listModel(), {Qt::DisplayRole, RecordTableModel::DetailRole, ProductsScreenModel::PriceRole,
                                                       ProductsScreenModel::StockRole, ProductsScreenModel::TypeRole,
                                                       ProductsScreenModel::InactiveRole, ProductsScreenModel::LowStockRole});
    }
};

struct CatalogueTillGrid : CatalogueListUnderTest {
    POSViewModel pos;
    ProductBrowserModel browser;
    CatalogueTillGrid(PurchasingScreenStore& s, const QString& search) : pos(s.session), browser(s.ctx, pos) { pos.setSearchText(search); }
    QAbstractItemModel* rows() const override { return browser.tiles(); }
    QStringList shown() const override
    {
        QList<int> roles{Qt::DisplayRole};
        roles << ProductTileText::drawnRoles();
        // The browser's product vector is appended as a final line, so its order is compared as
        // well as the tiles.
        return catalogueRowLines(*browser.tiles(), roles) << catalogueNames(browser.products()).join(QLatin1Char(','));
    }
};

struct CatalogueInventory : CatalogueListUnderTest {
    InventoryViewModel inventory;
    CatalogueInventory(PurchasingScreenStore& s, const QString& search) : inventory(&s.env, &s.session) { inventory.setSearchText(search); }
    QAbstractItemModel* rows() const override { return inventory.listModel(); }
    QStringList shown() const override
    {
        return catalogueRowLines(*inventory.listModel(), {Qt::DisplayRole, InventoryViewModel::SkuRole, InventoryViewModel::StockTextRole,
                                                          InventoryViewModel::LowStockRole})
               << QString::number(inventory.stockTrackedModel()->rowCount()) << inventory.stockValueText() << inventory.lowStockText();
    }
};

// The purchase orders screen with an order of Acme's open, its product search typed.
struct CataloguePurchaseOrders : CatalogueListUnderTest {
    PurchaseOrdersViewModel orders;
    PurchaseOrderDetailViewModel detail;
    CataloguePurchaseOrders(PurchasingScreenStore& s, PurchaseOrder& order, const QString& search)
        : orders(&s.env, &s.session), detail(order, orders.stockItems(), orders.suppliers(), &s.env, &s.session)
    {
        detail.setProductSearch(search);
    }
    QAbstractItemModel* rows() const override { return orders.stockItems(); }
    QStringList shown() const override
    {
        // Rows are compared by record id only; the low-stock buttons and the order's addable and
        // supplier-low-stock products are compared as comma-joined names.
        return catalogueRowLines(*orders.stockItems(), {RecordTableModel::IdRole})
               << orders.lowStockButtonTitle() << catalogueNames(orders.lowStockItems()).join(QLatin1Char(','))
               << catalogueNames(detail.addableProducts()).join(QLatin1Char(','))
               << catalogueNames(detail.supplierLowStock()).join(QLatin1Char(',')) << detail.lowStockButtonTitle();
    }
};

struct CatalogueSupplierCount : CatalogueListUnderTest {
    SuppliersViewModel suppliers;
    Supplier& acme;
    CatalogueSupplierCount(PurchasingScreenStore& s, Supplier& acme) : suppliers(&s.env), acme(acme) {}
    // No item model here, so no model tester runs and no rows are held for this list.
    QAbstractItemModel* rows() const override { return nullptr; }
    QStringList shown() const override { return {suppliers.productCountText(acme), suppliers.deleteMessage(acme)}; }
};

struct CatalogueServicePicker : CatalogueListUnderTest {
    AppointmentEditorViewModel editor;
    explicit CatalogueServicePicker(PurchasingScreenStore& s) : editor(&s.env, nullptr, Clock::now()) {}
    QAbstractItemModel* rows() const override { return nullptr; }
    QStringList shown() const override
    {
        QStringList out;
        for (const AppointmentEditorViewModel::Choice& c : editor.serviceChoices())
            out << c.title;
        return out;
    }
};

// A catalogue of a few products in two categories, and an order of Acme's.
struct CatalogueListsStore : PurchasingScreenStore {
    // Products are placed in these categories; a later change renames and recolours the bakery
    // one.
    Category* bakery = ctx.create<Category>(QStringLiteral("Bakery"), QStringLiteral("#112233"), 0);
    Category* drinks = ctx.create<Category>(QStringLiteral("Drinks"), QStringLiteral("#1E90FF"), 1);
    Supplier* acme = supplier(QStringLiteral("Acme"));
    PurchaseOrder* acmeOrder = order(QStringLiteral("PO-0001"), QStringLiteral("Acme"), acme);
    std::vector<Product*> made;

    CatalogueListsStore()
    {
        // Names and supplier spellings differ in letter case and one name starts with a non-ASCII
        // letter, so each list's ordering and supplier matching meet those cases.
        const struct {
            const char* name;
            double stock;
            const char* supplier;
            ProductType type;
            Category* category;
        } products[] = {
            {"Apple Juice", 2, "Acme", ProductType::inventory, drinks},   {"bread roll", 40, "ACME", ProductType::inventory, bakery},
            {"Bread", 3, "Acme", ProductType::inventory, bakery},         {"Cola", 50, "Beta", ProductType::inventory, drinks},
            {"Cake", 0, "", ProductType::inventory, bakery},              {"Delivery", 0, "", ProductType::service, nullptr},
            {"Haircut", 0, "", ProductType::service, nullptr},           {"Gift Bag", 9, "Acme", ProductType::nonInventory, nullptr},
            {"Rice", 1, "acme", ProductType::inventory, nullptr},         {"Rice Flour", 30, "Acme", ProductType::inventory, nullptr},
            {"Water", 12, "Beta", ProductType::inventory, drinks},        {"Äpfel", 4, "Acme", ProductType::inventory, nullptr},
        };
        for (const auto& p : products) {
            // The local made shadows the member, which is why the member is reached through
            // this->.
            Product* made = product(QString::fromUtf8(p.name), p.stock, 5, QString::fromLatin1(p.supplier), SellingUnit::each, 2, p.type);
            made->setCategory(p.category);
            // SKUs come from the position in made, giving SKU-0 up to SKU-11 for these twelve.
            made->setSku(QStringLiteral("SKU-") + QString::number(this->made.size()));
            this->made.push_back(made);
        }
        // Saving here makes the store start with no pending changes before any list is built.
        ctx.save();
    }
    Product* named(const char* name) const
    {
        // Deleted products are skipped and an unknown name gives nullptr, which the change lambdas
        // dereference, so every name they ask for must exist at that point.
        for (Product* p : made)
            if (p->name() == QString::fromUtf8(name) && !p->isDeleted())
                return p;
        return nullptr;
    }
    // What the store tells every screen at the end of the event-loop turn.
    void announce()
    {
        // Pending change notifications are flushed first and then the event loop runs, so queued
        // deliveries reach the lists before they are read.
        ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    }
};

struct CatalogueListKind {
    const char* name;
    std::function<std::unique_ptr<CatalogueListUnderTest>(CatalogueListsStore&)> make;
};

std::vector<CatalogueListKind> catalogueListKinds()
{
    // Each kind is a factory, so the test can make the list once to keep and again afresh after
    // every change.
    return {
        {"the products screen", [](CatalogueListsStore& s) { return std::make_unique<CatalogueProductsScreen>(s, QString()); }},
        {"the products screen, searched", [](CatalogueListsStore& s) { return std::make_unique<CatalogueProductsScreen>(s, QStringLiteral("r")); }},
        {"the till's grid", [](CatalogueListsStore& s) { return std::make_unique<CatalogueTillGrid>(s, QString()); }},
        {"the till's grid, searched", [](CatalogueListsStore& s) { return std::make_unique<CatalogueTillGrid>(s, QStringLiteral("a")); }},
        {"Inventory", [](CatalogueListsStore& s) { return std::make_unique<CatalogueInventory>(s, QString()); }},
        {"Inventory, searched", [](CatalogueListsStore& s) { return std::make_unique<CatalogueInventory>(s, QStringLiteral("re")); }},
        {"Purchase Orders and an order's product search",
         [](CatalogueListsStore& s) { return std::make_unique<CataloguePurchaseOrders>(s, *s.acmeOrder, QStringLiteral("r")); }},
        {"the suppliers' product count", [](CatalogueListsStore& s) { return std::make_unique<CatalogueSupplierCount>(s, *s.acme); }},
        {"the appointment editor's services", [](CatalogueListsStore& s) { return std::make_unique<CatalogueServicePicker>(s); }},
    };
}

// What the lists hold on a row: its record, as an index a selection keeps.
struct CatalogueHeldRow {
    QPersistentModelIndex index;
    QUuid id;
};

std::vector<CatalogueHeldRow> catalogueHeldRows(QAbstractItemModel* rows)
{
    std::vector<CatalogueHeldRow> held;
    // A null model gives an empty vector, since the loop checks rows before counting.
    for (int row = 0; rows && row < rows->rowCount(); ++row)
        held.push_back({QPersistentModelIndex(rows->index(row, 0)), rows->index(row, 0).data(RecordTableModel::IdRole).toUuid()});
    return held;
}

} // namespace

TEST(CatalogueLists, EachListFollowsEveryChangeAsAWholeReadingShowsItAndKeepsItsRowsOnTheirProducts)
{
    // Each list over the catalogue stays alive while the products change as a person or a sale
    // changes them; after each change it shows what the same list made afresh shows, and an index
    // held on any of its rows (a selection) stays on its product while that is listed.
    struct Change {
        const char* what;
        std::function<void(CatalogueListsStore&)> make;
    };
    // The changes run in order on one store and later ones look up names that earlier ones gave,
    // such as "Cola Zero" from the second step, so reordering them makes named() return nullptr.
    const std::vector<Change> changes{
        {"a rename that moves a product far", [](CatalogueListsStore& s) { s.named("Apple Juice")->setName(QStringLiteral("Zesty Juice")); }},
        {"a rename within its place", [](CatalogueListsStore& s) { s.named("Cola")->setName(QStringLiteral("Cola Zero")); }},
        {"a new product", [](CatalogueListsStore& s) {
             s.made.push_back(s.product(QStringLiteral("Raisin Bread"), 1, 5, QStringLiteral("Acme")));
             s.made.back()->setCategory(s.bakery);
         }},
        {"a product deleted", [](CatalogueListsStore& s) { s.ctx.remove(s.named("Water")); }},
        {"re-categorised", [](CatalogueListsStore& s) { s.named("Bread")->setCategory(s.drinks); }},
        {"a sale takes stock to its reorder level", [](CatalogueListsStore& s) { s.named("Rice Flour")->setStockQuantity(5); }},
        {"stock received", [](CatalogueListsStore& s) { s.named("Rice")->setStockQuantity(80); }},
        {"a cost edited", [](CatalogueListsStore& s) { s.named("Cake")->setCostPrice(7.35); }},
        {"made inactive", [](CatalogueListsStore& s) { s.named("Bread")->setIsActive(false); }},
        {"made a service", [](CatalogueListsStore& s) { s.named("Äpfel")->setProductTypeRaw(QStringLiteral("service")); }},
        {"made a stock item", [](CatalogueListsStore& s) { s.named("Gift Bag")->setProductTypeRaw(QStringLiteral("inventory")); }},
        {"another supplier named", [](CatalogueListsStore& s) { s.named("Cake")->setSupplier(QStringLiteral("acme")); }},
        {"a barcode typed", [](CatalogueListsStore& s) { s.named("Cola Zero")->setBarcode(QStringLiteral("5000112")); }},
        {"a category renamed and recoloured", [](CatalogueListsStore& s) {
             s.bakery->setName(QStringLiteral("Breads"));
             s.bakery->setColorHex(QStringLiteral("#FF0000"));
         }},
        {"a product put on the open order", [](CatalogueListsStore& s) { s.line(*s.acmeOrder, *s.named("Cake"), 2); }},
        {"a few at once", [](CatalogueListsStore& s) {
             s.named("Haircut")->setName(QStringLiteral("Beard Trim"));
             s.named("Cola Zero")->setStockQuantity(1);
             s.ctx.remove(s.named("Delivery"));
         }},
        {"many at once", [](CatalogueListsStore& s) {
             int i = 0;
             for (Product* p : s.made)
                 if (!p->isDeleted())
                     p->setName(QStringLiteral("%1 %2").arg(p->name()).arg(++i % 3));
             s.made.push_back(s.product(QStringLiteral("Almonds"), 0, 5, QStringLiteral("Acme")));
         }},
        {"edits taken back before a save", [](CatalogueListsStore& s) {
             // front() and [1] are used instead of named() because the step before renamed every
             // product.
             s.made.front()->setName(QStringLiteral("Never Kept"));
             s.made[1]->setStockQuantity(-4);
             // After the rollback the save and announce still run, and the list must still match a
             // fresh one.
             s.ctx.rollback();
         }},
    };
    for (const CatalogueListKind& kind : catalogueListKinds()) {
        SCOPED_TRACE(kind.name);
        LogCapture log;
        CatalogueListsStore s;
        // Taking the shared reading before the list exists gives a holder count to compare against
        // once the list is made.
        const std::shared_ptr<SortedReading> shared = CatalogueReading::byName(s.ctx);
        const long holders = shared.use_count();
        std::unique_ptr<CatalogueListUnderTest> list = kind.make(s);
        // The list reads the catalogue's one reading, sorted once for every list.
        EXPECT_GT(shared.use_count(), holders);
        std::unique_ptr<QAbstractItemModelTester> tester;
        // Lists without item models get no tester; in Warning mode the tester's findings go to the
        // log, which LogCapture collects.
        if (list->rows())
            tester = std::make_unique<QAbstractItemModelTester>(list->rows(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The freshly made list is a temporary destroyed at the end of the statement, so it never
        // stays alive across changes.
        ASSERT_EQ(list->shown(), kind.make(s)->shown());
        for (const Change& change : changes) {
            SCOPED_TRACE(change.what);
            // Rows are captured before the change, so the indexes test what the model does to rows
            // that already exist.
            const std::vector<CatalogueHeldRow> held = catalogueHeldRows(list->rows());
            change.make(s);
            // The lists learn of changes only from the notifications sent after the save.
            s.ctx.save();
            s.announce();
            ASSERT_EQ(list->shown(), kind.make(s)->shown());
            for (const CatalogueHeldRow& row : held) {
                // An index made invalid by a row removed for a deleted product is skipped here;
                // the next loop checks whether that removal was right.
                if (!row.index.isValid())
                    continue;
                EXPECT_EQ(row.index.data(RecordTableModel::IdRole).toUuid(), row.id);
            }
            if (QAbstractItemModel* rows = list->rows()) {
                // A row still listed was never taken away and put back: its index stayed on it.
                for (const CatalogueHeldRow& row : held) {
                    bool listed = false;
                    for (int r = 0; r < rows->rowCount() && !listed; ++r)
                        listed = rows->index(r, 0).data(RecordTableModel::IdRole).toUuid() == row.id;
                    // A product still listed must keep a valid index: a model that removed and
                    // reinserted its row rather than moving it would invalidate the index and fail
                    // here.
                    EXPECT_EQ(row.index.isValid(), listed) << qPrintable(row.id.toString());
                }
            }
        }
        // Any qt.modeltest line means the tester saw a broken model signal during the run.
        for (const QString& line : log.lines())
            EXPECT_FALSE(line.startsWith(QStringLiteral("qt.modeltest"))) << line.toStdString();
    }
}

TEST(CatalogueLists, TheScreensKeepTheirChosenProductAsTheCatalogueChanges)
{
    CatalogueListsStore s;
    ProductsScreenModel products(s.env, [&s] { return s.admin; });
    InventoryViewModel inventory(&s.env, &s.session);
    Product* rice = s.named("Rice");
    products.setSelectedProductID(rice->id());
    inventory.select(rice->id());
    // Persistent indexes are taken on Rice's current rows, looked up by id, so the later checks
    // show the rows moved with it.
    const QPersistentModelIndex productsRow(products.listModel()->index(products.listModel()->rowOf(rice->id()), 0));
    const QPersistentModelIndex inventoryRow(inventory.listModel()->index(inventory.listModel()->rowOf(rice->id()), 0));

    // Renamed to sort first, then a sale lowers its stock, then other products move around it.
    rice->setName(QStringLiteral("Aardvark Rice"));
    s.ctx.save();
    s.announce();
    // Stock, another product's name and a deletion all change in one save.
    rice->setStockQuantity(0);
    s.named("Cola")->setName(QStringLiteral("Aaa Cola"));
    s.ctx.remove(s.named("Bread"));
    s.ctx.save();
    s.announce();

    EXPECT_EQ(products.selectedProduct(), rice);
    EXPECT_EQ(inventory.selectedProduct(), rice);
    ASSERT_TRUE(productsRow.isValid());
    ASSERT_TRUE(inventoryRow.isValid());
    // Sorted by name, "Aaa Cola" comes before "Aardvark Rice" ('a' before 'r' at the third
    // letter), and "Apple Juice" after it ('a' before 'p'), so Rice sits at row 1 in both lists.
    EXPECT_EQ(productsRow.row(), 1);
    EXPECT_EQ(inventoryRow.row(), 1);
    EXPECT_EQ(productsRow.data().toString(), QStringLiteral("Aardvark Rice"));
    // Rice's stock became 0 in the second save, so this shows that the inventory row text followed
    // the stock change.
    EXPECT_EQ(inventoryRow.data(InventoryViewModel::StockTextRole).toString(), InventoryViewModel::stockText(*rice));
}
