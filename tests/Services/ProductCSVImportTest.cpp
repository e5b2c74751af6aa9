/*
 * Runs the product CSV import against a real store in a temporary directory: matching rows to
 * products by SKU then barcode, creating categories, choosing tax groups, applying stock and cost
 * with their inventory movements, refusing bad rows or whole files, and saving or rolling back.
 * The ProductImport fixture fixes the clock so stamps can be compared with Clock::now(), and its
 * import helper offers every stored product and category as candidates. Round-trip tests export
 * with exportRows and csvText, import the text, and use storedNumbers and the edit clock to show
 * an unchanged file writes nothing. The last tests drive prepareImport and ImportApplier directly.
 */
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/FieldLengths.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/InventoryService.h"
#include "Services/ProductCSVError.h"
#include "Services/ProductCSVService.h"
#include "Services/ReportExportService.h"
#include "Services/StoreMaintenance.h"
#include "Services/TaxSetup.h"
#include "Utilities/CSVWriter.h"
#include "Utilities/Clock.h"
#include "Utilities/LocaleSwitch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The export's own header line. A file starting with it is read in the export layout, where a
// number cell that reads as the stored value's exported text leaves that value alone; the last two
// tests show the difference.
const QString header = QStringLiteral("SKU,Barcode,Name,Category,Cost Price,Selling Price,Tax Rate %,Stock Quantity,Reorder Level,"
                                      "Supplier,Active,Type,Unit,Tax Group\n");

// Every number the store holds for a product, written in full, with its tax and modified date.
std::string storedNumbers(const Product& p)
{
    // Seventeen significant digits tell any two doubles apart, so comparing these strings catches
    // a change in the last bit. The modified date is included to catch a touch that changes no
    // number.
    return QStringLiteral("%1: cost %2, price %3, taxable %4, group %5, rate %6, stock %7, reorder %8, updated %9")
        .arg(p.name())
        .arg(p.costPrice(), 0, 'g', 17)
        .arg(p.sellingPrice(), 0, 'g', 17)
        .arg(p.isTaxable())
        .arg(p.taxGroup() ? p.taxGroup()->name() : QStringLiteral("none"))
        .arg(p.taxRate(), 0, 'g', 17)
        .arg(p.stockQuantity(), 0, 'g', 17)
        .arg(p.reorderLevel(), 0, 'g', 17)
        .arg(p.updatedAt().toString(Qt::ISODateWithMs))
        .toStdString();
}

} // namespace

class ProductImport : public ::testing::Test {
protected:
    // The clock member is built first, and tests compare stamps with Clock::now() after
    // advanceSeconds, relying on this fixed time until it is moved.
    ProductImport()
        : clock(QDateTime(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC)),
          container(ModelContainer::open(dir.path(), POSSchema::all()))
    {
    }

    ModelContext& ctx() { return container->mainContext(); }

    Product* product(const QString& sku, const QString& barcode, const QString& name, double cost = 1, double stock = 10,
                     ProductType type = ProductType::inventory)
    {
        // Products made here sell for 2 with rate 0, reorder 5 and unit each. They are then made
        // not taxable, so tax only matters in a test that sets it.
        auto* p = ctx().create<Product>(sku, barcode, name, nullptr, cost, 2.0, 0.0, stock, 5.0, QString(), true, type,
                                        SellingUnit::each);
        p->setIsTaxable(false);
        return p;
    }

    // VAT 15 % and a levy of 5 %: a group of 20 % and one of 15 %.
    void addTaxGroups()
    {
        auto* vat = ctx().create<Tax>("VAT", 0.15, false, 0);
        auto* levy = ctx().create<Tax>("Levy", 0.05, false, 1);
        standard = ctx().create<TaxGroup>("Standard", std::vector<Tax*>{vat, levy}, 0);
        vatOnly = ctx().create<TaxGroup>("VAT Only", std::vector<Tax*>{vat}, 1);
    }

    // The file the products screen's export writes for the whole catalogue.
    QString exportedFile()
    {
        // No heading is passed, so the text begins with the header line and the import sees the
        // export layout.
        return QString::fromUtf8(ReportExportService::csvText(QStringLiteral("Report"), ProductCSVService::headers(),
                                                              ProductCSVService::exportRows(ctx().fetch<Product>()), std::nullopt));
    }

    // Closes the store and opens its file again: what follows reads the records as stored.
    void reopen()
    {
        // The group pointers belong to the context being closed and would dangle, so they are
        // cleared first. Later code reads records again from the new context.
        standard = vatOnly = nullptr;
        container.reset();
        container = ModelContainer::open(dir.path(), POSSchema::all());
    }

    ProductCSVService::ImportSummary import(const QString& text)
    {
        // Every stored product and category is passed as the set to match. Tests that need a
        // different set or order call importProducts themselves.
        return ProductCSVService::importProducts(text, ctx(), ctx().fetch<Product>(), ctx().fetch<Category>());
    }

    Product* bySku(const QString& sku)
    {
        // This where() match on sku is exact, unlike the import's case-insensitive lookup, so it
        // finds the product under precisely the code the import left.
        return ctx().first<Product>(FetchDescriptor<Product>{}.where("sku", Value(sku)));
    }
    Product* byName(const QString& name)
    {
        return ctx().first<Product>(FetchDescriptor<Product>{}.where("name", Value(name)));
    }
    std::vector<InventoryMovement*> movementsOf(const Product* p)
    {
        // Compares each movement's product pointer with p, so p must be a record of the current
        // context.
        return ctx().fetch<InventoryMovement>(FetchDescriptor<InventoryMovement>{}.matching(
            [p](const InventoryMovement& m) { return m.product() == p; }));
    }

    FixedClock clock;
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container;
    TaxGroup* standard = nullptr;
    TaxGroup* vatOnly = nullptr;
};

TEST_F(ProductImport, ExportedFileEditedAndImportedUpdatesProductsFoundBySkuOrBarcode)
{
    addTaxGroups();
    auto* drinks = ctx().create<Category>("Drinks", "#FF0000", 0);
    auto* cola = product("COLA-1", "", "Cola", 1.23456, 24);
    cola->setCategory(drinks);
    cola->setIsTaxable(true);
    cola->setTaxGroup(standard);
    cola->setTaxRate(0.2);
    auto* water = product("", "600100", "Water, still", 0.5, 12.5);
    water->setIsActive(false);
    auto* loose = product("", "", "Loose \"bulk\" rice", 3, 2);
    auto* service = product("SRV", "", "Haircut", 0, 0, ProductType::service);
    ctx().save();
    clock.advanceSeconds(3600);

    std::vector<Product*> all = ctx().fetch<Product>();
    std::vector<QStringList> rows = ProductCSVService::exportRows(all);
    ASSERT_EQ(rows.size(), 4u);
    // The spreadsheet user raises the price of Cola.
    for (QStringList& row : rows)
        if (row[2] == QStringLiteral("Cola"))
            row[5] = QStringLiteral("9.99");
    // The file is written by hand, quoting cells that contain a comma or quote and doubling inner
    // quotes, so the round trip does not depend on the export's writer.
    QString text = ProductCSVService::headers().join(',') + '\n';
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& c : row)
            cells << (c.contains(',') || c.contains('"') ? '"' + QString(c).replace("\"", "\"\"") + '"' : c);
        text += cells.join(',') + '\n';
    }

    // Cola and the service are found by SKU and the water by barcode. The rice has neither code,
    // so its row creates a second product of the same name.
    const auto summary = import(text);
    EXPECT_EQ(summary.created, 1); // the rice has neither code
    EXPECT_EQ(summary.updated, 3);
    EXPECT_TRUE(summary.issues.isEmpty());

    // Only the price cell was edited from the exported "2.00"; it applies exactly.
    EXPECT_EQ(cola->sellingPrice(), 9.99);
    // The file's "1.23" is how the export writes the cost it has: it stays, with no cost change.
    EXPECT_EQ(cola->costPrice(), 1.23456);
    EXPECT_EQ(cola->stockQuantity(), 24);
    EXPECT_EQ(cola->category(), drinks);
    EXPECT_EQ(cola->taxGroup(), standard);
    EXPECT_DOUBLE_EQ(cola->taxRate(), 0.2);
    // The clock moved an hour before the import, so the new stamp comes from the price change; the
    // rice's stamp below still holds the starting time.
    EXPECT_EQ(cola->updatedAt(), Clock::now());
    EXPECT_TRUE(movementsOf(cola).empty());

    // The exported "No" keeps the water inactive. Its stock 12.5 comes back as "12.5", the value
    // it already holds, so that fraction of a piece is accepted and no adjustment is written.
    EXPECT_FALSE(water->isActive());
    EXPECT_EQ(water->stockQuantity(), 12.5);
    EXPECT_TRUE(movementsOf(water).empty());
    EXPECT_EQ(service->productType(), ProductType::service);
    EXPECT_EQ(loose->updatedAt(), QDateTime(QDate(2025, 3, 10), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(ctx().count<Product>(FetchDescriptor<Product>{}.where("name", Value(QStringLiteral("Loose \"bulk\" rice")))), 2);
    EXPECT_EQ(ctx().count<Category>(), 1);
    // The import saved its own work, so nothing is left pending; many tests below end with this
    // check.
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(ProductImport, HeaderRowIsRecognisedOnlyByItsFirstCell)
{
    struct Case {
        QString firstLine;
        int created;
        QStringList issues;
    };
    // Only the first cell decides whether the first line is a header. It is trimmed and compared
    // with SKU ignoring case, so " sku " counts and "SKU code" does not. A first line that is not
    // a header is data numbered Row 2: "A-1,,First" becomes a second product, and "SKU code,," is
    // skipped for its blank name.
    const std::vector<Case> cases{
        {"SKU,Barcode,Name\n", 1, {}},
        {"  sku ,x,y\n", 1, {}},
        {"SKU code,,\n", 1, {"Row 2: missing product name."}},
        {"A-1,,First\n", 2, {}},
    };
    for (const Case& c : cases) {
        TempStoreDir d;
        // A fresh store for each case, with empty candidate lists, so every count starts at zero.
        auto cont = ModelContainer::open(d.path(), POSSchema::all());
        auto s = ProductCSVService::importProducts(c.firstLine + "B-1,,Second\n", cont->mainContext(), {}, {});
        EXPECT_EQ(s.created, c.created) << c.firstLine.toStdString();
        EXPECT_EQ(s.issues, c.issues) << c.firstLine.toStdString();
    }
}

TEST_F(ProductImport, RowsAreNumberedFromTwoWithOrWithoutHeader)
{
    // Rows are numbered from 2 whether or not a header comes first, and the blank line takes no
    // number, so the Gadget row is Row 4 in both runs.
    const QString rows = QStringLiteral("A,,Good\n,,\n\nB,,Fine,,,,,,,,,Gadget\n");
    auto withHeader = import(header + rows);
    EXPECT_EQ(withHeader.issues,
              QStringList({"Row 3: missing product name.",
                           "Row 4: unknown Type \"Gadget\" — use Inventory, Non-Inventory or Service."}));
    TempStoreDir d;
    auto cont = ModelContainer::open(d.path(), POSSchema::all());
    auto without = ProductCSVService::importProducts(rows, cont->mainContext(), {}, {});
    EXPECT_EQ(without.issues, withHeader.issues);
}

TEST_F(ProductImport, SkippedRowsGiveTheirMessagesAndChangeNothing)
{
    addTaxGroups();
    struct Case {
        QString line;
        QString message;
    };
    // Each message quotes the trimmed cell, so "  Gizmo " appears as Gizmo, and lists the accepted
    // words. Every row names Snacks, yet none creates it.
    const std::vector<Case> cases{
        {"X1,,   ,Snacks", "Row 2: missing product name."},
        {"X1,,Chips,Snacks,,,,,,,,  Gizmo ,,", "Row 2: unknown Type \"Gizmo\" — use Inventory, Non-Inventory or Service."},
        {"X1,,Chips,Snacks,,,,,,,,,crate,", "Row 2: unknown Unit \"crate\" — use each, kg, g, L, ml, m or hr."},
        {"X1,,Chips,Snacks,,,,,,,,,,Luxury",
         "Row 2: unknown Tax Group \"Luxury\" — use a group name from Settings → Taxes, or None."},
    };
    for (const Case& c : cases) {
        const auto s = import(header + c.line + "\n");
        EXPECT_EQ(s.created, 0);
        EXPECT_EQ(s.issues, QStringList{c.message}) << c.line.toStdString();
    }
    // A category is created only for a row that is taken.
    EXPECT_EQ(ctx().count<Product>(), 0);
    EXPECT_EQ(ctx().count<Category>(), 0);
    EXPECT_EQ(ctx().count<InventoryMovement>(), 0);
}

TEST_F(ProductImport, MatchesByLowerCasedSkuThenBarcode)
{
    // The codes are set so that one rule decides each row: an SKU match, a barcode match after an
    // unknown SKU, and a barcode match after a blank SKU.
    auto* skuMatch = product("ABC-1", "111", "Sku product");
    auto* barcodeOwner = product("OTHER", "222X", "Barcode product");
    auto* barcodeMatch = product("OLD-SKU", "333", "Barcode match");
    auto* skuLoser = product("D-SKU", "444", "Barcode only");
    ctx().save();

    const auto s = import(header +
                          "abc-1,222x,Renamed by sku\n"     // the SKU wins over another product's barcode
                          "NEW-9,333,Renamed by barcode\n"  // unknown SKU, barcode found
                          ",444,Lost its sku\n");           // blank SKU: found by barcode, SKU cleared
    EXPECT_EQ(s.created, 0);
    EXPECT_EQ(s.updated, 3);
    EXPECT_EQ(skuMatch->name(), QStringLiteral("Renamed by sku"));
    // The matched product takes the row's codes as written: its SKU becomes lower case and its
    // barcode becomes 222x, while the product owning 222X is left alone.
    EXPECT_EQ(skuMatch->sku(), QStringLiteral("abc-1"));
    EXPECT_EQ(skuMatch->barcode(), QStringLiteral("222x"));
    EXPECT_EQ(barcodeOwner->name(), QStringLiteral("Barcode product"));
    EXPECT_EQ(barcodeMatch->name(), QStringLiteral("Renamed by barcode"));
    EXPECT_EQ(barcodeMatch->sku(), QStringLiteral("NEW-9"));
    EXPECT_EQ(skuLoser->sku(), QString());
    EXPECT_EQ(skuLoser->name(), QStringLiteral("Lost its sku"));
}

TEST_F(ProductImport, LookUpsFollowCodesChangedByEarlierRows)
{
    auto* p = product("OLD-1", "555", "Tea");
    ctx().save();
    const auto s = import(header +
                          "NEW-1,555,Tea v2\n"  // found by barcode; its SKU becomes NEW-1
                          "new-1,,Tea v3\n"     // finds it under the new SKU
                          "OLD-1,,Other tea\n"  // the old SKU no longer names it
                          "DUP,,Twin\n"
                          "dup,,Twin again\n"); // a product created above is found again
    // Two products are created ("Other tea" and "Twin") and three rows update. A product created
    // by one row is found by a later row of the same file.
    EXPECT_EQ(s.created, 2);
    EXPECT_EQ(s.updated, 3);
    EXPECT_EQ(p->name(), QStringLiteral("Tea v3"));
    EXPECT_EQ(p->sku(), QStringLiteral("new-1"));
    // Row two's barcode cell was blank, and a blank code cell clears the code, unlike a blank
    // number cell.
    EXPECT_EQ(p->barcode(), QString());
    ASSERT_NE(byName("Other tea"), nullptr);
    EXPECT_EQ(byName("Twin again")->sku(), QStringLiteral("dup"));
    EXPECT_EQ(byName("Twin"), nullptr);
}

TEST_F(ProductImport, StoreWithDuplicateCodesStillImports)
{
    // Both stored SKUs match "Same" ignoring case. The row updates one of them, the first by name,
    // instead of being refused.
    auto* first = product("SAME", "", "First");
    product("same", "", "Second");
    ctx().save();
    const auto s = import(header + "Same,,Updated\n");
    EXPECT_EQ(s.updated, 1);
    EXPECT_EQ(first->name(), QStringLiteral("Updated"));
}

TEST_F(ProductImport, OfProductsSharingACodeTheFirstByNameIsFoundInWhateverOrderTheyAreGiven)
{
    auto* zebra = product("DUP", "B1", "Zebra crossing paint");
    auto* apple = product("dup", "b1", "Apple juice");
    ctx().save();
    // Given in reverse name order, so the result cannot come from the list order.
    const std::vector<Product*> given{zebra, apple};
    const auto s = ProductCSVService::importProducts(header + "DUP,,Updated by SKU\n,B1,Updated by barcode\n", ctx(), given, {});
    EXPECT_EQ(s.updated, 2);
    // The first row takes the apple juice and gives it a blank barcode, so the barcode then finds the paint.
    EXPECT_EQ(apple->name(), QStringLiteral("Updated by SKU"));
    EXPECT_EQ(zebra->name(), QStringLiteral("Updated by barcode"));
}

TEST_F(ProductImport, CategoriesAreFoundIgnoringCaseAndCreatedOnce)
{
    auto* drinks = ctx().create<Category>("Drinks", "#112233", 3);
    ctx().save();
    // "drinks" finds the stored Drinks ignoring case. " Snacks " is trimmed, created once with the
    // default colour and sort order 0 that the test expects, and reused by "snacks". A blank cell
    // gives no category.
    const auto s = import(header +
                          "A,,Cola,drinks\n"
                          "B,,Chips, Snacks \n"
                          "C,,Nuts,snacks\n"
                          "D,,Plain,\n");
    EXPECT_EQ(s.created, 4);
    EXPECT_EQ(byName("Cola")->category(), drinks);
    Category* snacks = byName("Chips")->category();
    ASSERT_NE(snacks, nullptr);
    EXPECT_EQ(snacks->name(), QStringLiteral("Snacks"));
    EXPECT_EQ(snacks->colorHex(), QStringLiteral("#8E8E93"));
    EXPECT_EQ(snacks->sortOrder(), 0);
    EXPECT_EQ(byName("Nuts")->category(), snacks);
    EXPECT_EQ(byName("Plain")->category(), nullptr);
    EXPECT_EQ(ctx().count<Category>(), 2);
}

TEST_F(ProductImport, TaxAssignmentFollowsTheGroupCellThenTheRate)
{
    addTaxGroups();
    struct Expect {
        QString rate, group;
        bool taxable;
        int groupIndex; // -1 none, 0 standard, 1 VAT only
        double taxRate;
    };
    // The group cell is read first: "none", "Not Taxable" or "Exempt", in any case, make the
    // product not taxable with rate 0. A named group, matched ignoring case, makes it taxable at
    // that group's combined rate whatever the rate cell says, so "3" with Standard gives 0.2. With
    // a blank group cell, a rate equal to a group's rate picks that group (20 gives Standard,
    // 15.00 gives VAT Only). Any other rate is taxable with no group (17 gives 0.17), and 0 or
    // blank is not taxable.
    const std::vector<Expect> cases{
        {"15", "none", false, -1, 0},
        {"15", "Not Taxable", false, -1, 0},
        {"15", " EXEMPT ", false, -1, 0},
        {"0", "vat only", true, 1, 0.15},
        {"3", "Standard", true, 0, 0.2},
        {"20", "", true, 0, 0.2},
        {"15.00", "", true, 1, 0.15},
        {"17", "", true, -1, 0.17},
        {"0", "", false, -1, 0},
        {"", "", false, -1, 0},
    };
    for (const Expect& c : cases) {
        // Every case imports over the same SKU T, so after the first case each row updates the
        // product the earlier cases left. Each expectation holds on top of the case before it.
        const QString line = "T,,Taxed,,1,2," + c.rate + ",,,,,,," + c.group + "\n";
        const auto s = import(header + line);
        ASSERT_TRUE(s.issues.isEmpty()) << line.toStdString();
        Product* p = bySku("T");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->isTaxable(), c.taxable) << line.toStdString();
        TaxGroup* expectedGroup = c.groupIndex == 0 ? standard : c.groupIndex == 1 ? vatOnly : nullptr;
        // The group is checked only for taxable cases, because a product that is not taxable may
        // keep a group, as the next test shows.
        if (c.taxable) {
            EXPECT_EQ(p->taxGroup(), expectedGroup) << line.toStdString();
        }
        EXPECT_NEAR(p->taxRate(), c.taxRate, 1e-12) << line.toStdString();
    }
}

TEST_F(ProductImport, NotTaxableKeepsItsGroup)
{
    addTaxGroups();
    auto* p = product("K", "", "Kept");
    p->setIsTaxable(true);
    p->setTaxGroup(standard);
    ctx().save();
    import(header + "K,,Kept,,1,2,20,,,,,,,None\n");
    EXPECT_FALSE(p->isTaxable());
    EXPECT_EQ(p->taxGroup(), standard);
    EXPECT_EQ(p->taxRate(), 0);
}

TEST_F(ProductImport, ActiveCellReadings)
{
    // Only No, FALSE, 0 and Inactive, trimmed and in any case, switch a product off. A blank cell
    // sets it active again after an earlier case turned it off, and other words such as N, off or
    // disabled also leave it active. Every case updates the one product made by the first.
    const std::vector<std::pair<QString, bool>> cases{
        {"No", false}, {"FALSE", false}, {" 0 ", false}, {"Inactive", false}, {"", true},
        {"Yes", true}, {"N", true},      {"off", true},  {"disabled", true},
    };
    for (const auto& [cell, active] : cases) {
        import(header + "A,,Item,,,,,,,," + cell + "\n");
        EXPECT_EQ(bySku("A")->isActive(), active) << cell.toStdString();
    }
}

TEST_F(ProductImport, TypeChangesDecideWhetherStockIsApplied)
{
    auto* goods = product("G", "", "Goods", 1, 8);
    goods->setReorderLevel(3);
    auto* service = product("S", "", "Repair", 0, 4, ProductType::service);
    service->setReorderLevel(0);
    ctx().save();
    import(header +
           "G,,Goods,,1,2,,99,9,,,Service,hr\n"
           "S,,Repair,,0,2,,,,,,inventory,\n"
           "N,,New service,,0,2,,50,7,,,Service\n"
           "M,,New misc,,0,2,,50,7,,,Non-Inventory\n");
    EXPECT_EQ(goods->productType(), ProductType::service);
    EXPECT_EQ(goods->sellingUnit(), SellingUnit::hour);
    EXPECT_EQ(goods->stockQuantity(), 8);
    EXPECT_EQ(goods->reorderLevel(), 3);
    EXPECT_EQ(service->productType(), ProductType::inventory);
    // Its blank stock and reorder cells leave what it had: the stock it held before counts again.
    EXPECT_EQ(service->stockQuantity(), 4);
    EXPECT_EQ(service->reorderLevel(), 0);
    EXPECT_TRUE(movementsOf(service).empty());
    for (const char* name : {"New service", "New misc"}) {
        EXPECT_EQ(byName(name)->stockQuantity(), 0) << name;
        EXPECT_EQ(byName(name)->reorderLevel(), 0) << name;
    }
}

// A fraction of stock is taken only where the unit the product will have is sold in fractions:
// the row's Unit, else the product's own; a product that keeps no stock takes the row, as its
// stock is not applied, and so does a product that already holds that quantity in its unit (an
// older store's file read back). A refused row changes nothing, and its message keeps its place
// in the file.
TEST_F(ProductImport, AFractionOfStockIsTakenOnlyByAUnitSoldInFractions)
{
    struct Case {
        const char* how;
        SellingUnit unit;      // the product's unit in the store
        QString typeAndUnit;   // the row's Type and Unit cells
        QString stock;         // the row's Stock Quantity cell
        QString issue;         // empty: the row is taken
        double stockAfter;
        double stockBefore = 10;
    };
    const QString each = QStringLiteral(" is not a whole number — Unit \"each\" is counted in whole numbers.");
    const std::vector<Case> cases{
        {"pieces, the product's own unit", SellingUnit::each, ",", "2.5", "Stock Quantity \"2.5\"" + each, 10},
        {"grams, the product's own unit", SellingUnit::g, ",", "0.5",
         "Stock Quantity \"0.5\" is not a whole number — Unit \"g\" is counted in whole numbers.", 10},
        {"kilograms, the product's own unit", SellingUnit::kg, ",", "2.5", "", 2.5},
        {"pieces after kilograms", SellingUnit::kg, ",each", "2.5", "Stock Quantity \"2.5\"" + each, 10},
        {"kilograms after pieces", SellingUnit::each, ",kg", "2.5", "", 2.5},
        {"litres after pieces", SellingUnit::each, ",L", "0.75", "", 0.75},
        {"whole pieces", SellingUnit::each, ",", "12", "", 12},
        {"a whole number written with decimals", SellingUnit::each, ",", "3.000", "", 3},
        {"pieces of a service", SellingUnit::each, "Service,", "2.5", "", 10},
        {"the fraction of a piece it holds", SellingUnit::each, ",", "12.5", "", 12.5, 12.5},
        {"another fraction of a piece than it holds", SellingUnit::each, ",", "12.25", "Stock Quantity \"12.25\"" + each, 12.5, 12.5},
        {"the fraction it holds, now in pieces", SellingUnit::kg, ",each", "12.5", "Stock Quantity \"12.5\"" + each, 12.5, 12.5},
    };
    // Each case gets its own SKU (P1, P2, …) and a product made just before it, so no two cases
    // share a product.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString sku = QStringLiteral("P%1").arg(++n);
        Product* p = product(sku, "", "Old name", 1, c.stockBefore);
        p->setSellingUnit(c.unit);
        ctx().save();
        // Cells in order: SKU, blank barcode, new name, category Fresh, cost 1, price 2, blank
        // rate, the case's stock, reorder 5, blank supplier and active, then the case's Type and
        // Unit. Fresh being created shows the row was taken.
        const auto s = import(header + sku + ",,New name,Fresh,1,2,," + c.stock + ",5,,," + c.typeAndUnit + "\n");
        if (c.issue.isEmpty()) {
            EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
            EXPECT_EQ(s.updated, 1);
            EXPECT_EQ(p->name(), QStringLiteral("New name"));
        } else {
            EXPECT_EQ(s.issues, QStringList{"Row 2: " + c.issue});
            EXPECT_EQ(s.updated, 0);
            EXPECT_EQ(p->name(), QStringLiteral("Old name"));
            EXPECT_EQ(p->sellingUnit(), c.unit);
            // A refused row leaves no category, no movement and nothing unsaved.
            EXPECT_EQ(ctx().count<Category>(), 0);
            EXPECT_TRUE(movementsOf(p).empty());
            EXPECT_FALSE(ctx().hasChanges());
        }
        EXPECT_EQ(p->stockQuantity(), c.stockAfter);
        // The Fresh category made by a taken row is removed and saved so the next case's zero
        // count holds.
        for (Category* fresh : ctx().fetch<Category>())
            ctx().remove(fresh);
        ctx().save();
    }

    // Refused while the rows are applied, its message stands among those found on reading, in
    // the file's order; a new product without a Unit is sold by the piece.
    const auto s = import(header + "P1,,Rice,,1,2,,1.5\n" + ",,,\n" + "N,,New,,1,2,,0.5\n" + "K,,Flour,,1,2,,0.5,,,,,kg\n" +
                          "X,,Salt,,1,2,,abc\n");
    // P1 is the first case's product, still sold by the piece, so 1.5 is refused. New N has no
    // Unit and counts by the piece, so 0.5 is refused. Only K, new in kg, is created; row 5 gives
    // no message.
    EXPECT_EQ(s.issues, (QStringList{"Row 2: Stock Quantity \"1.5\"" + each, "Row 3: missing product name.",
                                     "Row 4: Stock Quantity \"0.5\"" + each, "Row 6: Stock Quantity \"abc\" is not a number."}));
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(bySku("N"), nullptr);
    ASSERT_NE(bySku("K"), nullptr);
    EXPECT_EQ(bySku("K")->stockQuantity(), 0.5);
}

TEST_F(ProductImport, EveryStockChangeWritesAnAdjustmentMovement)
{
    auto* p = product("A", "", "Apples", 1, 10);
    auto* same = product("B", "", "Bananas", 1, 4);
    ctx().save();
    import(header +
           "A,,Apples,,1,2,, 12 ,5\n"
           "B,,Bananas,,1,2,,4,5\n"
           "C,,Cherries,,1,2,,7,5\n"
           "D,,Dates,,1,2,,0,5\n");
    // A goes from 10 to 12 (the cell " 12 " is trimmed), writing one adjustment of +2 with
    // stockAfter 12, no user and the current time. B already holds 4 and writes nothing. New C
    // opens with a movement of 7, and new D with 0 writes none.
    auto moves = movementsOf(p);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->type(), InventoryMovementType::adjustment);
    EXPECT_EQ(moves[0]->quantityChange(), 2);
    EXPECT_EQ(moves[0]->stockAfter(), 12);
    EXPECT_EQ(moves[0]->reason(), QStringLiteral("Imported from CSV"));
    EXPECT_EQ(moves[0]->performedBy(), nullptr);
    EXPECT_EQ(moves[0]->timestamp(), Clock::now());
    EXPECT_TRUE(movementsOf(same).empty());
    auto opening = movementsOf(bySku("C"));
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0]->quantityChange(), 7);
    EXPECT_EQ(opening[0]->stockAfter(), 7);
    EXPECT_TRUE(movementsOf(bySku("D")).empty());
}

TEST_F(ProductImport, CostChangesWriteCostMovements)
{
    auto* p = product("A", "", "Apples", 2.5, 10);
    auto* unchanged = product("B", "", "Bananas", 1.00004, 3);
    auto* spaced = product("C", "", "Cherries", 4, 3);
    auto* hair = product("E", "", "Eggs", 2.5, 3);
    auto* tenth = product("F", "", "Figs", 2.5, 3);
    ctx().save();
    import(header +
           "A,,Apples,,3.10,5,,12\n"
           "B,,Bananas,,1,5,,3\n"
           "C,,Cherries,, 12.50,5,,3\n"
           "E,,Eggs,,2.50005,5,,3\n"
           "F,,Figs,,2.5001,5,,3\n");
    // Only cost movements are collected, because A's stock change from 10 to 12 also writes an
    // adjustment.
    std::vector<InventoryMovement*> costMoves;
    for (auto* m : movementsOf(p))
        if (m->type() == InventoryMovementType::costChange)
            costMoves.push_back(m);
    ASSERT_EQ(costMoves.size(), 1u);
    const InventoryMovement* m = costMoves[0];
    EXPECT_EQ(m->quantityChange(), 0);
    EXPECT_EQ(m->stockAfter(), 10); // before the row's stock is applied
    EXPECT_EQ(m->reason(), QStringLiteral("Imported from CSV"));
    EXPECT_EQ(m->supplier(), QString());
    EXPECT_EQ(m->performedBy(), nullptr);
    EXPECT_EQ(m->relatedSale(), nullptr);
    // The change is carried by costBefore and costAfter, with quantity 0 and no unit cost.
    EXPECT_EQ(m->costBefore(), 2.5);
    EXPECT_EQ(m->costAfter(), 3.1);
    EXPECT_FALSE(m->unitCost().has_value());
    EXPECT_EQ(m->purchaseOrderNumber(), QString());
    // The stored 1.00004 is exported as "1.00" and the cell "1" reads as that text, so the cost
    // stays and no movement is written.
    EXPECT_TRUE(movementsOf(unchanged).empty());
    // Blanks around the number are not part of it.
    EXPECT_EQ(spaced->costPrice(), 12.5);
    ASSERT_EQ(movementsOf(spaced).size(), 1u);
    EXPECT_EQ(movementsOf(spaced)[0]->costAfter(), 12.5);
    // A change of 0.00005 is none, as on the products screen; 0.0001 is one.
    EXPECT_TRUE(movementsOf(hair).empty());
    EXPECT_EQ(movementsOf(tenth).size(), 1u);
}

TEST_F(ProductImport, NumberCellsThatAreNotNumbersOrBelowZeroSkipTheRowAndChangeNothing)
{
    Product* kept = product("A", "", "Rice", 3, 40);
    ctx().save();
    struct Case {
        QString cells; // Cost, Price, Tax Rate %, Stock, Reorder
        QString message;
    };
    // Cells are Cost, Price, Tax Rate %, Stock and Reorder. Messages cover: not a number, below
    // zero, out of range (quantities up to 1000000000 either way, rates 0 to 100), and a fraction
    // in a unit counted in whole numbers. Stock may be negative, so -2e9 is reported as out of
    // range and -1.5 only as a fraction.
    const std::vector<Case> cases{
        {"3,4,,\"1,200\",5", "Row 2: Stock Quantity \"1,200\" is not a number."},
        {"abc,4,,40,5", "Row 2: Cost Price \"abc\" is not a number."},
        {"3,NaN,,40,5", "Row 2: Selling Price \"NaN\" is not a number."},
        {"3,4,,inf,5", "Row 2: Stock Quantity \"inf\" is not a number."},
        {"3,4,,40,1e400", "Row 2: Reorder Level \"1e400\" is not a number."},
        {"3,4,,40,₵5", "Row 2: Reorder Level \"₵5\" is not a number."},
        {"12.5x,4,,40,5", "Row 2: Cost Price \"12.5x\" is not a number."},
        {"3,4,ten,40,5", "Row 2: Tax Rate % \"ten\" is not a number."},
        {"-3,4,,40,5", "Row 2: Cost Price \"-3\" is below zero."},
        {"3,-4,,40,5", "Row 2: Selling Price \"-4\" is below zero."},
        {"3,4,,1000000001,5", "Row 2: Stock Quantity \"1000000001\" is out of range: quantities go up to 1000000000 either way."},
        {"3,4,,-2e9,5", "Row 2: Stock Quantity \"-2e9\" is out of range: quantities go up to 1000000000 either way."},
        {"3,4,,40,5e9", "Row 2: Reorder Level \"5e9\" is out of range: quantities go up to 1000000000 either way."},
        {"3,4,,40,-1", "Row 2: Reorder Level \"-1\" is below zero."},
        {"3,4,-5,40,5", "Row 2: Tax Rate % \"-5\" is below zero."},
        {"3,4,500,40,5", "Row 2: Tax Rate % \"500\" is not between 0 and 100."},
        {"3,4,100.01,40,5", "Row 2: Tax Rate % \"100.01\" is not between 0 and 100."},
        // Rice is sold by the piece, and so is a new product without a Unit.
        {"3,4,,2.5,5", "Row 2: Stock Quantity \"2.5\" is not a whole number — Unit \"each\" is counted in whole numbers."},
        {"3,4,,0.001,5", "Row 2: Stock Quantity \"0.001\" is not a whole number — Unit \"each\" is counted in whole numbers."},
        {"3,4,,-1.5,5", "Row 2: Stock Quantity \"-1.5\" is not a whole number — Unit \"each\" is counted in whole numbers."},
        {"3,4,,1.5,5,,,Inventory,g", "Row 2: Stock Quantity \"1.5\" is not a whole number — Unit \"g\" is counted in whole numbers."},
        {"3,4,,40.5,5,,,,ml", "Row 2: Stock Quantity \"40.5\" is not a whole number — Unit \"ml\" is counted in whole numbers."},
    };
    for (const Case& c : cases) {
        // The same bad cells go once to stored Rice and once to new Beans, so an update and a
        // creation are refused alike, as Row 2 and Row 3.
        const auto s = import(header + "A,,Rice,," + c.cells + "\n" + "B,,Beans,," + c.cells + "\n");
        EXPECT_EQ(s.created + s.updated, 0) << c.cells.toStdString();
        EXPECT_EQ(s.issues, (QStringList{c.message, QString(c.message).replace("Row 2", "Row 3")})) << c.cells.toStdString();
    }
    // Rice's price is still the fixture's 2, never the 4 in the cells, because no case's row was
    // taken.
    EXPECT_EQ(kept->costPrice(), 3);
    EXPECT_EQ(kept->sellingPrice(), 2);
    EXPECT_EQ(kept->stockQuantity(), 40);
    EXPECT_EQ(ctx().count<Product>(), 1);
    EXPECT_EQ(ctx().count<InventoryMovement>(), 0);
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(ProductImport, EmptyNumberCellsKeepTheirDefaultsAndBoundsAreTaken)
{
    // A new product with blank number cells gets cost and price 0, stock 0 and the default reorder
    // 5. A rate of 100 is the top of the range and is stored as the fraction 1.0. Tabs and spaces
    // around numbers are trimmed, and kg allows stock 2.5.
    const auto s = import(header + "A,,Blank row,, ,,,,\n" + "B,,Bounds,,0,0,100,0,0\n" + "C,,Spaced,,\t2.3456 ,4,0, 2.5 ,1,,,,kg\n");
    EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
    Product* a = bySku("A");
    EXPECT_EQ(a->costPrice(), 0);
    EXPECT_EQ(a->sellingPrice(), 0);
    EXPECT_EQ(a->stockQuantity(), 0);
    EXPECT_EQ(a->reorderLevel(), 5);
    EXPECT_EQ(bySku("B")->taxRate(), 1.0);
    Product* c = bySku("C");
    EXPECT_EQ(c->costPrice(), 2.3456);
    EXPECT_EQ(c->stockQuantity(), 2.5);
}

TEST_F(ProductImport, BlankNumberCellsLeaveAnUpdatedProductAsItWas)
{
    addTaxGroups();
    Product* p = product("SKU-0", "", "Old name", 5, 1000);
    p->setSellingPrice(10);
    p->setReorderLevel(7);
    p->setIsTaxable(true);
    p->setTaxGroup(standard);
    // The rate comes from the group through sync, so the check below compares with whatever that
    // gives rather than a fixed number.
    TaxSetup::sync(*p);
    ctx().save();
    const double rate = p->taxRate();

    // Every cell after the name is blank: the stored product keeps what it had and the new one
    // takes the defaults.
    const auto s = import(header + "SKU-0,,Prod 0,,,,,,,,,,,\n" + "SKU-1,,New one,,,,,,,,,,,\n");
    EXPECT_EQ(s.updated, 1);
    EXPECT_EQ(s.created, 1);
    EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
    EXPECT_EQ(p->name(), QStringLiteral("Prod 0"));
    EXPECT_EQ(p->costPrice(), 5);
    EXPECT_EQ(p->sellingPrice(), 10);
    EXPECT_EQ(p->stockQuantity(), 1000);
    EXPECT_EQ(p->reorderLevel(), 7);
    EXPECT_TRUE(p->isTaxable());
    EXPECT_EQ(p->taxGroup(), standard);
    EXPECT_DOUBLE_EQ(p->taxRate(), rate);
    EXPECT_TRUE(movementsOf(p).empty());
    // A new product still takes the defaults, and an opening stock of 0 writes nothing.
    Product* fresh = bySku("SKU-1");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->costPrice(), 0);
    EXPECT_EQ(fresh->sellingPrice(), 0);
    EXPECT_EQ(fresh->stockQuantity(), 0);
    EXPECT_EQ(fresh->reorderLevel(), 5);
    EXPECT_FALSE(fresh->isTaxable());
    EXPECT_TRUE(movementsOf(fresh).empty());

    // Cells that are given still apply, each on its own.
    import(header + "SKU-0,,Prod 0,,,12.5,,990\n");
    EXPECT_EQ(p->costPrice(), 5);
    EXPECT_EQ(p->sellingPrice(), 12.5);
    EXPECT_EQ(p->stockQuantity(), 990);
    EXPECT_EQ(p->reorderLevel(), 7);
    ASSERT_EQ(movementsOf(p).size(), 1u);
    EXPECT_EQ(movementsOf(p)[0]->quantityChange(), -10);
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(ProductImport, NegativeStockIsImportedAndAnExportedNegativeStockComesBack)
{
    Product* short2 = product("NEG", "", "Oversold", 3, -2);
    short2->setSellingUnit(SellingUnit::kg);
    ctx().save();
    std::vector<QStringList> rows = ProductCSVService::exportRows(ctx().fetch<Product>());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], QStringLiteral("-2"));
    // The row is joined without quoting, which works because no cell holds a comma or quote. Its
    // stock cell "-2" equals the stored value, so no movement is written.
    const auto back = import(header + rows[0].join(',') + "\n");
    EXPECT_TRUE(back.issues.isEmpty()) << back.issues.join("\n").toStdString();
    EXPECT_EQ(back.updated, 1);
    EXPECT_EQ(short2->stockQuantity(), -2);
    EXPECT_TRUE(movementsOf(short2).empty());

    // kg allows the fraction, so -2 to -5.5 is an adjustment of -3.5. A new product may open at -3
    // and gets a movement whose stockAfter is -3.
    const auto s = import(header + "NEG,,Oversold,,3,2,,-5.5,0\n" + "NEW,,Owed,,1,2,,-3\n");
    EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
    EXPECT_EQ(short2->stockQuantity(), -5.5);
    ASSERT_EQ(movementsOf(short2).size(), 1u);
    EXPECT_EQ(movementsOf(short2)[0]->quantityChange(), -3.5);
    Product* owed = bySku("NEW");
    ASSERT_NE(owed, nullptr);
    EXPECT_EQ(owed->stockQuantity(), -3);
    ASSERT_EQ(movementsOf(owed).size(), 1u);
    EXPECT_EQ(movementsOf(owed)[0]->stockAfter(), -3);
    // Negative prices and costs stay refused.
    const auto refused = import(header + "NEG,,Oversold,,-3,2,,1\n" + "NEG,,Oversold,,3,-2,,1\n");
    EXPECT_EQ(refused.issues, (QStringList{"Row 2: Cost Price \"-3\" is below zero.", "Row 3: Selling Price \"-2\" is below zero."}));
    EXPECT_EQ(short2->stockQuantity(), -5.5);
}

TEST_F(ProductImport, AQuoteLeftOpenRefusesTheFileAndChangesNothing)
{
    Product* kept = product("A", "", "Rice", 3, 40);
    ctx().save();
    // Row 3 opens a quote that is never closed, so the rest of the file would be one cell. The
    // error is thrown before anything is applied, so the valid row before it changes nothing
    // either.
    const QString text = header + "A,,Rice,,3,4,,41,5\n" + "B,,\"Beans,,1,2,,3,4\n" + "C,,Salt,,1,2,,3,4\n";
    try {
        import(text);
        ADD_FAILURE() << "the file was taken";
    } catch (const ProductCSVError& e) {
        EXPECT_EQ(e.kind(), ProductCSVError::Kind::unclosedQuote);
        EXPECT_EQ(e.message(), QStringLiteral("A quoted cell is not closed before the end of the file, so the rest of the file "
                                              "would be read as one cell. Nothing was imported."));
    }
    EXPECT_EQ(kept->stockQuantity(), 40);
    EXPECT_EQ(ctx().count<Product>(), 1);
    EXPECT_FALSE(ctx().hasChanges());
}

// Every column's cell is bounded by what its field takes, counted in UTF-16 code units: one cell
// over it, however far down the file, refuses the whole file with its row and column.
TEST_F(ProductImport, ACellLongerThanItsFieldRefusesTheFileWithItsRowAndColumn)
{
    Product* kept = product("A", "", "Rice", 3, 40);
    ctx().save();
    // Ten megabytes of one letter, bare and in quotes, must be refused with the same message as a
    // cell just one unit over.
    const QString tenMegabytes(10 * 1024 * 1024, QLatin1Char('x'));
    // An emoji is two code units: half as many characters as the field takes, and one more.
    QString emojiName;
    // limit/2 + 1 emoji give at least limit + 1 code units while holding about half as many
    // characters as the limit, so only a count in code units refuses them.
    for (qsizetype i = 0; i <= FieldLengths::productName / 2; ++i)
        emojiName += QStringLiteral("\U0001F600");
    struct Case {
        const char* what;
        int column;
        QString cell;
        qsizetype limit;
    };
    const auto over = [](qsizetype limit) { return QString(limit + 1, QLatin1Char('7')); };
    // Number and choice columns have length limits of their own, so a long run of digits is
    // refused for its length before it is read as a number. An apostrophe guard in front does not
    // let a long name through.
    const std::vector<Case> cases{
        {"SKU", 0, over(FieldLengths::sku), FieldLengths::sku},
        {"Barcode", 1, over(FieldLengths::barcode), FieldLengths::barcode},
        {"Name", 2, over(FieldLengths::productName), FieldLengths::productName},
        {"Category", 3, over(FieldLengths::categoryName), FieldLengths::categoryName},
        {"Cost Price", 4, over(FieldLengths::numberText), FieldLengths::numberText},
        {"Selling Price", 5, over(FieldLengths::numberText), FieldLengths::numberText},
        {"Tax Rate %", 6, over(FieldLengths::numberText), FieldLengths::numberText},
        {"Stock Quantity", 7, over(FieldLengths::numberText), FieldLengths::numberText},
        {"Reorder Level", 8, over(FieldLengths::numberText), FieldLengths::numberText},
        {"Supplier", 9, over(FieldLengths::supplierName), FieldLengths::supplierName},
        {"Active", 10, over(FieldLengths::choiceWord), FieldLengths::choiceWord},
        {"Type", 11, over(FieldLengths::choiceWord), FieldLengths::choiceWord},
        {"Unit", 12, over(FieldLengths::choiceWord), FieldLengths::choiceWord},
        {"Tax Group", 13, over(FieldLengths::taxGroupName), FieldLengths::taxGroupName},
        {"Name of 10 MB", 2, tenMegabytes, FieldLengths::productName},
        {"Barcode of 10 MB", 1, tenMegabytes, FieldLengths::barcode},
        {"Name of 10 MB in quotes", 2, QLatin1Char('"') + tenMegabytes + QLatin1Char('"'), FieldLengths::productName},
        {"Name in emoji, fewer characters than code units", 2, emojiName, FieldLengths::productName},
        {"Name behind the formula guard", 2, QStringLiteral("'=") + over(FieldLengths::productName), FieldLengths::productName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList cells{"B", "", "Beans", "", "1", "2", "", "3", "4", "", "Yes", "Inventory", "each", ""};
        cells[c.column] = c.cell;
        // The long cell sits in row 3 between two valid rows. The error names row 3 and the
        // column's header, and no row, including row 2, is applied.
        const QString text = header + "A,,Rice,,3,4,,41,5\n" + cells.join(QLatin1Char(',')) + "\n" + "C,,Salt,,1,2,,3,4\n";
        try {
            import(text);
            ADD_FAILURE() << "the file was taken";
        } catch (const ProductCSVError& e) {
            EXPECT_EQ(e.kind(), ProductCSVError::Kind::tooLong);
            EXPECT_EQ(e.row(), 3);
            EXPECT_EQ(e.message(), QStringLiteral("Row 3: %1 is longer than %2 characters. Nothing was imported.")
                                       .arg(ProductCSVService::headers().at(c.column))
                                       .arg(c.limit));
        }
        EXPECT_EQ(kept->stockQuantity(), 40);
        EXPECT_EQ(ctx().count<Product>(), 1);
        EXPECT_EQ(ctx().count<Category>(), 0);
        EXPECT_FALSE(ctx().hasChanges());
    }
    // A cell as long as its field takes, blanks around it, is imported whole.
    const QString longest(FieldLengths::productName, QLatin1Char('n'));
    const auto s = import(header + "L,,  " + longest + "  ,,1,2\n");
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(bySku("L")->name(), longest);
}

TEST_F(ProductImport, FormulaLookingTextSurvivesExportAndImport)
{
    // Each name, also used as the supplier, either starts with a character a spreadsheet may take
    // as a formula or already starts with an apostrophe; "-12.50" looks like a negative number.
    const QStringList names{"=HYPERLINK(\"http://x\",\"y\")", "+cmd|' /C calc'!A0", "-2+3", "@SUM(A1:A2)", "\tTabbed",
                            "'=already quoted", "'plain apostrophe", "-12.50"};
    for (int i = 0; i < names.size(); ++i) {
        Product* p = product(QStringLiteral("S%1").arg(i), QString(), names[i]);
        p->setSupplier(names[i]);
    }
    ctx().save();
    const QString text = QString::fromUtf8(
        ReportExportService::csvText(QStringLiteral("Report"), ProductCSVService::headers(),
                                     ProductCSVService::exportRows(ctx().fetch<Product>()), std::nullopt));
    // No cell the spreadsheet reads starts a formula.
    for (const QStringList& row : ProductCSVService::parseCSV(text))
        for (const QString& cell : row)
            EXPECT_TRUE(!CSVWriter::needsFormulaGuard(cell) || cell.startsWith(QLatin1Char('\''))) << cell.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("'=HYPERLINK")));

    // Every row matches by SKU, and the import undoes the export's guard, so each name comes back
    // as stored, including those that began with an apostrophe.
    const auto s = import(text);
    EXPECT_EQ(s.updated, names.size());
    EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
    for (int i = 0; i < names.size(); ++i) {
        Product* p = bySku(QStringLiteral("S%1").arg(i));
        // Names are trimmed of blanks on import, so the tab goes as it always did.
        const QString expected = names[i] == "\tTabbed" ? QStringLiteral("Tabbed") : names[i];
        EXPECT_EQ(p->name(), expected);
        EXPECT_EQ(p->supplier(), expected);
    }
}

TEST_F(ProductImport, ByteOrderMarkAndCrLfLineEndsAreRead)
{
    // The byte order mark and CRLF endings still let the header be recognised, and the CRLF inside
    // the quoted name is kept in the name.
    const QString text = QChar(0xFEFF) + QString(header).replace("\n", "\r\n") + "A,,\"Two\r\nlines\",,1,2\r\n";
    const auto s = import(text);
    EXPECT_EQ(s.created, 1);
    EXPECT_TRUE(s.issues.isEmpty());
    EXPECT_EQ(ctx().count<Product>(), 1);
    EXPECT_EQ(bySku("A")->name(), QStringLiteral("Two\r\nlines"));
}

TEST_F(ProductImport, EmptyFilesYieldNothing)
{
    // Empty text, blank lines only and the header alone all give the default summary.
    for (const QString& text : {QString(), QStringLiteral("\n  \n\t\n"), header}) {
        const auto s = import(text);
        EXPECT_EQ(s, ProductCSVService::ImportSummary{});
    }
    // Nothing to save: a save that would fail is never attempted.
    ctx().failNextSaveAtStatement(1);
    EXPECT_NO_THROW(import(QStringLiteral("\n\n")));
}

TEST_F(ProductImport, FailedSaveRollsBackTheImportOnly)
{
    auto* p = product("A", "", "Apples", 1, 10);
    auto* other = product("Z", "", "Zucchini", 1, 1);
    ctx().save();
    other->setName(QStringLiteral("Pending edit"));

    // Only the next save fails, at its first statement, and the import must throw StoreError and
    // undo its changes.
    ctx().failNextSaveAtStatement(1);
    EXPECT_THROW(import(header + "A,,Red apples,Fruit,2,3,,20\nB,,Berries,Fruit,1,1,,5\n"), StoreError);

    EXPECT_EQ(p->name(), QStringLiteral("Apples"));
    EXPECT_EQ(p->costPrice(), 1);
    EXPECT_EQ(p->stockQuantity(), 10);
    EXPECT_EQ(p->category(), nullptr);
    EXPECT_EQ(ctx().count<Product>(), 2);
    EXPECT_EQ(ctx().count<Category>(), 0);
    EXPECT_EQ(ctx().count<InventoryMovement>(), 0);
    // The rename made before the import and never saved survives, because only the import's own
    // changes are undone.
    EXPECT_EQ(other->name(), QStringLiteral("Pending edit"));

    // The same import succeeds once the store can be written.
    const auto s = import(header + "A,,Red apples,Fruit,2,3,,20\nB,,Berries,Fruit,1,1,,5\n");
    EXPECT_EQ(s.created, 1);
    EXPECT_EQ(s.updated, 1);
}

TEST(ProductImportSummary, MessageText)
{
    using ProductCSVService::ImportSummary;
    // Twelve issues, more than the ten a message lists.
    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QStringLiteral("Row %1: missing product name.").arg(i + 2);
    struct Case {
        ImportSummary summary;
        QString message;
    };
    // Summaries are {created, updated, issues}. With no products and no issues the message says no
    // rows were found. Otherwise up to ten issues follow a count of all skipped rows, and more
    // than ten end with "…and N more.", here 12 - 10 = 2.
    const std::vector<Case> cases{
        {{0, 0, {}}, "No rows found in that file."},
        {{0, 0, {"Row 2: missing product name."}}, "0 product(s) created, 0 updated.\nSkipped 1 row(s):\nRow 2: missing product name."},
        {{1200, 0, {}}, "1200 product(s) created, 0 updated."},
        {{3, 2, twelve},
         "3 product(s) created, 2 updated.\nSkipped 12 row(s):\n" + twelve.mid(0, 10).join('\n') + "\n…and 2 more."},
        {{0, 1, twelve.mid(0, 10)}, "0 product(s) created, 1 updated.\nSkipped 10 row(s):\n" + twelve.mid(0, 10).join('\n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductCSVService::summaryMessage(c.summary), c.message);
}

TEST_F(ProductImport, ANewStoreImportsIntoTheStandardGroupBeforeItsFirstRestart)
{
    // First run: the window creates the settings record, and with it the default taxes.
    AppEnvironment env(ctx());
    AppSettings* settings = env.loadOrCreateSettings();
    // The group cell names the standard group made with the default taxes, and the result is
    // checked against TaxSetup::standardGroupName().
    const auto summary = import(header + QStringLiteral("T-1,,Tea,,1.00,2.00,20,5,1,,Yes,Inventory,each,Standard (VAT + NHIL + GETFund)\n"));
    EXPECT_EQ(summary, (ProductCSVService::ImportSummary{1, 0, {}}));
    Product* tea = bySku(QStringLiteral("T-1"));
    ASSERT_NE(tea, nullptr);
    ASSERT_NE(tea->taxGroup(), nullptr);
    EXPECT_EQ(tea->taxGroup()->name(), TaxSetup::standardGroupName());

    // The next start's maintenance keeps the standard group as the default and makes no other.
    StoreMaintenance::run(ctx());
    // Maintenance adds no group, keeps the imported product's group as the default and leaves
    // nothing unsaved.
    EXPECT_EQ(ctx().count<TaxGroup>(), 1);
    EXPECT_EQ(settings->defaultTaxGroupID(), tea->taxGroup()->id());
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(ProductImport, ANewStoresFirstSalesAreNotMendedByTheTaxModeBackfill)
{
    AppEnvironment env(ctx());
    env.loadOrCreateSettings();
    // A tax-exclusive sale with one cent of tax, rung up before the first restart.
    auto* sale = ctx().create<Sale>(QStringLiteral("INV-1"), nullptr, nullptr, nullptr);
    // 0.05 + 0.01 = 0.06: the total is the subtotal plus tax, as in a tax-exclusive sale.
    sale->setSubtotal(0.05);
    sale->setTaxTotal(0.01);
    sale->setTotal(0.06);
    auto* line = ctx().create<SaleItem>(nullptr, 1.0, 0.05, 0.0, 0.0, 0.0, false);
    line->setSale(sale);
    ctx().save();
    StoreMaintenance::run(ctx());
    // The settings record existed before the sale, and maintenance leaves the line marked as not
    // including tax.
    EXPECT_FALSE(line->pricesIncludeTax());
}

TEST_F(ProductImport, AFileIsReadAndCheckedWithoutTheStoreAndStopsWhenAsked)
{
    // A and C are good, C's group matching ignoring case. B has no name (row 3) and D names an
    // unknown group (row 5); the category Fruit is not checked at this stage.
    const QString text = header + "A,,Apples,Fruit,1,2,,3,,,,,,Standard\nB,,,Fruit\nC,,Cherries,,1,2,,3,,,,,,vat only\nD,,Dates,,1,2,,3,,,,,,Other\n";
    // Only group names are given, with no context, so every check is made on the text. namedGroup
    // is the index of the matched name in that list.
    const ProductCSVService::PreparedImport prepared =
        ProductCSVService::prepareImport(text, {QStringLiteral("Standard"), QStringLiteral("VAT Only")});
    ASSERT_EQ(prepared.rows.size(), 2u);
    EXPECT_EQ(prepared.rows[0].name, QStringLiteral("Apples"));
    EXPECT_EQ(prepared.rows[0].namedGroup, 0);
    EXPECT_EQ(prepared.rows[1].namedGroup, 1);
    EXPECT_EQ(prepared.issues,
              (QStringList{ProductCSVError::missingName(3).message(), ProductCSVError::unknownTaxGroup(5, QStringLiteral("Other")).message()}));
    EXPECT_FALSE(prepared.cancelled);

    ProductCSVService::ImportProgress progress;
    progress.cancelRequested = true;
    // A cancel requested before the call stops reading at once: cancelled is set and no rows come
    // back.
    const auto stopped = ProductCSVService::prepareImport(text, {}, &progress);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_TRUE(stopped.rows.empty());
    // An open quote throws here too, before any store is involved.
    EXPECT_THROW(ProductCSVService::prepareImport(QStringLiteral("\"open"), {}), ProductCSVError);
}

TEST_F(ProductImport, AnImportStoppedPartWayTakesBackEveryChangeOfItsOwn)
{
    addTaxGroups();
    auto* apples = product("A", "", "Apples", 1, 10);
    auto* other = product("Z", "", "Zucchini", 1, 1);
    ctx().save();
    other->setName(QStringLiteral("Pending edit"));
    QString text = header + "A,,Red apples,Fruit,2,3,,20\n";
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("N%1,,New %1,Veg,1,2,,4,,,,,,Standard\n").arg(i);
    for (const bool byCancel : {true, false}) {
        SCOPED_TRACE(byCancel ? "cancel()" : "destroyed before commit");
        {
            // 51 rows: one update of Apples and 50 new products.
            ProductCSVService::ImportApplier applier(ctx(), ProductCSVService::prepareImport(text, {"Standard", "VAT Only"}), ctx().fetch<Product>(),
                                                     ctx().fetch<Category>(), {standard, vatOnly});
            EXPECT_EQ(applier.rowCount(), 51u);
            // After 20 rows, one update and 19 creations, the context shows 2 + 19 = 21 products
            // and Apples renamed, none of it saved. The call returns true because 31 rows remain.
            EXPECT_TRUE(applier.applyNext(20));
            EXPECT_EQ(applier.rowsApplied(), 20u);
            EXPECT_EQ(apples->name(), QStringLiteral("Red apples"));
            EXPECT_EQ(ctx().count<Product>(), 21);
            // Calling cancel() or leaving the scope without commit undoes all 20 rows. The unsaved
            // rename of the other product is kept either way.
            if (byCancel)
                applier.cancel();
        }
        EXPECT_EQ(apples->name(), QStringLiteral("Apples"));
        EXPECT_EQ(apples->costPrice(), 1);
        EXPECT_EQ(apples->stockQuantity(), 10);
        EXPECT_EQ(ctx().count<Product>(), 2);
        EXPECT_EQ(ctx().count<Category>(), 0);
        EXPECT_EQ(ctx().count<InventoryMovement>(), 0);
        EXPECT_EQ(other->name(), QStringLiteral("Pending edit"));
    }
    ProductCSVService::ImportApplier applier(ctx(), ProductCSVService::prepareImport(text, {"Standard", "VAT Only"}), ctx().fetch<Product>(),
                                             ctx().fetch<Category>(), {standard, vatOnly});
    // commit applies every row still waiting, here all 51, and saves.
    const auto summary = applier.commit();
    EXPECT_EQ(summary.created, 50);
    EXPECT_EQ(summary.updated, 1);
    EXPECT_EQ(bySku("N7")->taxGroup(), standard);
    EXPECT_FALSE(ctx().hasChanges());
}

// A shop's products whose numbers have more decimals than the file shows (weighted costs, a
// weighed stock, a price and a rate of three decimals), with zero, negative and large values,
// exported and imported unchanged, in the C locale and in German: nothing stored changes.
TEST_F(ProductImport, AnExportedFileImportedUnchangedChangesNothingStored)
{
    addTaxGroups();
    Product* frytol = product("FRY-1", "", "Frytol 1L", 27.5, 10);
    frytol->setSellingPrice(32.5);
    frytol->setIsTaxable(true);
    frytol->setTaxGroup(standard);
    TaxSetup::sync(*frytol);
    // Ten at cost 27.5 plus a delivery of 2 at 31.5 gives the weighted cost (275 + 63) / 12 =
    // 28.1666…, stored as 28.1667, and stock 12.
    InventoryService(ctx()).recordDelivery(*frytol, 2, QStringLiteral("Wilmar"), QString(), 31.5, nullptr);
    ASSERT_EQ(frytol->costPrice(), 28.1667);
    Product* gari = product("", "600200", "Gari", 7.6678, 23.7504);
    gari->setSellingUnit(SellingUnit::kg);
    gari->setReorderLevel(2.5004);
    gari->setSellingPrice(9.125);
    gari->setIsTaxable(true);
    gari->setTaxRate(0.03125);
    product("KS-1", "", "Key Soap", 4.4663, -3)->setSellingPrice(5.5);
    Product* milo = product("MILO", "", "Milo 400g", 37.6571, 6);
    milo->setSellingPrice(45.995);
    milo->setIsTaxable(true);
    milo->setTaxRate(0.17);
    Product* water = product("WAT", "", "Water sachet", 0.0833, 500);
    water->setIsTaxable(true);
    Product* bulk = product("BULK", "", "Bulk rice", 123456789.1234, 987654321.0004);
    bulk->setSellingUnit(SellingUnit::kg);
    bulk->setSellingPrice(999999.999);
    bulk->setReorderLevel(1000.0004);
    Product* tiny = product("TINY", "", "Saffron", 0.0004, 0.0004);
    tiny->setSellingUnit(SellingUnit::kg);
    tiny->setSellingPrice(0.004);
    tiny->setReorderLevel(0);
    product("SRV", "", "Delivery service", 12.3456, 4.0004, ProductType::service)->setSellingPrice(20.125);
    ctx().save();
    // The baseline is read from the reopened store, and the clock moves a day so any touch would
    // change a modified date.
    reopen();
    clock.advanceSeconds(86400);

    auto everything = [this] {
        std::vector<std::string> numbers;
        // Sorted by name, so the before and after lists line up.
        for (const Product* p : ctx().fetch<Product>(FetchDescriptor<Product>{}.sortedBy(SortField::asc("name"))))
            numbers.push_back(storedNumbers(*p));
        return numbers;
    };
    auto stockValue = [this] {
        double value = 0;
        for (const Product* p : ctx().fetch<Product>(FetchDescriptor<Product>{}.sortedBy(SortField::asc("name"))))
            value += p->stockValue();
        return value;
    };
    const std::vector<std::string> before = everything();
    const int movements = ctx().count<InventoryMovement>();
    const double value = stockValue();
    ASSERT_EQ(movements, 1); // Frytol's delivery

    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German locale" : "C locale");
        std::optional<LocaleSwitch> locale;
        if (german)
            locale.emplace();
        const QString file = exportedFile();
        // The first product's 28.1667, 32.5, 0.2, 12 and 5 are shown as 28.17, 32.50, 20.00, 12
        // and 5. The weighed one's 7.6678, 9.125, 0.03125, 23.7504 and 2.5004 become 7.67, 9.13,
        // 3.13, 23.75 and 2.5. Each cell reads as its stored value's exported text, so none is
        // applied.
        ASSERT_TRUE(file.contains(QStringLiteral(",28.17,32.50,20.00,12,5,"))) << file.toStdString();
        ASSERT_TRUE(file.contains(QStringLiteral(",7.67,9.13,3.13,23.75,2.5,"))) << file.toStdString();
        // The edit clock counts edits to the context, so an unchanged count shows no field was
        // even set and restored.
        const quint64 edits = ctx().editClock();

        const auto summary = import(file);
        EXPECT_TRUE(summary.issues.isEmpty()) << summary.issues.join("\n").toStdString();
        EXPECT_EQ(summary.created, 0);
        // All eight are counted as updated though nothing changed: a matched row counts as an
        // update.
        EXPECT_EQ(summary.updated, 8);
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(ctx().count<InventoryMovement>(), movements);
        EXPECT_EQ(stockValue(), value);
        EXPECT_EQ(ctx().editClock(), edits) << "the import changed nothing, not even for a moment";
        EXPECT_FALSE(ctx().hasChanges());
    }
    // What the file holds is what was stored.
    reopen();
    EXPECT_EQ(everything(), before);
}

// A number cell the file changed applies as it always did, with its movement and a new modified
// date; a cell that reads as the export's text of the stored value, however it is typed ("28.170",
// "2.817e1" for "28.17"), leaves the stored value, its ledger and its date alone.
TEST_F(ProductImport, ANumberCellChangedInTheFileAppliesAndOneThatReadsAsExportedDoesNot)
{
    enum Column { cost = 4, price = 5, taxRate = 6, stock = 7, reorder = 8 };
    struct Case {
        const char* what;
        Column column;
        double stored; // a tax rate as a fraction, as the product holds it
        QString cell;
        double after;
        int movements;
    };
    // Only cost and stock changes write movements; price, rate and reorder changes write none.
    // Cells that read as the stored value's exported text ("28.170", "2.817e1", "3" for 3.0004)
    // keep the stored value, while "28.16" and "23.751" change it.
    const std::vector<Case> cases{
        {"a weighted cost as written", cost, 28.1667, "28.17", 28.1667, 0},
        {"the cost with a trailing zero", cost, 28.1667, "28.170", 28.1667, 0},
        {"the cost with an exponent", cost, 28.1667, "2.817e1", 28.1667, 0},
        {"a cost written without decimals", cost, 3.0004, "3", 3.0004, 0},
        {"a cost near zero written as 0", cost, 0.0004, "0", 0.0004, 0},
        {"a new cost", cost, 28.1667, "29.00", 29, 1},
        {"a cost a pesewa lower", cost, 28.1667, "28.16", 28.16, 1},
        {"a cost raised from nearly zero", cost, 0.0004, "0.01", 0.01, 1},
        {"a price as written", price, 9.125, "9.13", 9.125, 0},
        {"a new price", price, 9.125, "9.12", 9.12, 0},
        {"a tax rate as written", taxRate, 0.03125, "3.13", 0.03125, 0},
        {"a new tax rate", taxRate, 0.03125, "3.5", 0.035, 0},
        {"a rate of 0 % without a group as written", taxRate, 0, "0.00", 0, 0},
        {"a weighed stock as written", stock, 23.7504, "23.75", 23.7504, 0},
        {"the stock with trailing zeros", stock, 23.7504, "23.7500", 23.7504, 0},
        {"a negative stock as written", stock, -2.4996, "-2.5", -2.4996, 0},
        {"a large stock as written", stock, 987654321.0004, "987654321", 987654321.0004, 0},
        {"a new stock", stock, 23.7504, "24", 24, 1},
        {"a stock a gram higher", stock, 23.7504, "23.751", 23.751, 1},
        {"a reorder level as written", reorder, 2.5004, "2.5", 2.5004, 0},
        {"a new reorder level", reorder, 2.5004, "3", 3, 0},
    };
    auto valueOf = [](const Product& p, Column c) {
        switch (c) {
        case cost: return p.costPrice();
        case price: return p.sellingPrice();
        case taxRate: return p.taxRate();
        case stock: return p.stockQuantity();
        case reorder: return p.reorderLevel();
        }
        return 0.0;
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Every product starts at cost 1 and stock 10 in kg, which allows fractional stock, and
        // then only the case's column is set.
        Product* p = product(QStringLiteral("C%1").arg(i), "", QStringLiteral("Case %1").arg(i), 1, 10);
        p->setSellingUnit(SellingUnit::kg);
        switch (c.column) {
        case cost: p->setCostPrice(c.stored); break;
        case price: p->setSellingPrice(c.stored); break;
        // The product is made taxable so the "0.00" case shows that a rate cell read as exported
        // also leaves the taxable flag. A blank-group rate of 0 would otherwise make it not
        // taxable.
        case taxRate: p->setIsTaxable(true); p->setTaxRate(c.stored); break;
        case stock: p->setStockQuantity(c.stored); break;
        case reorder: p->setReorderLevel(c.stored); break;
        }
    }
    ctx().save();
    reopen();
    const QDateTime created = Clock::now();
    clock.advanceSeconds(3600);

    std::vector<QStringList> rows = ProductCSVService::exportRows(ctx().fetch<Product>());
    for (QStringList& row : rows)
        row[cases[std::size_t(row[0].mid(1).toInt())].column] = cases[std::size_t(row[0].mid(1).toInt())].cell;
    const auto summary = import(QString::fromUtf8(ReportExportService::csvText(QStringLiteral("Report"), ProductCSVService::headers(), rows, std::nullopt)));
    EXPECT_TRUE(summary.issues.isEmpty()) << summary.issues.join("\n").toStdString();
    EXPECT_EQ(summary.updated, int(cases.size()));

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        Product* p = bySku(QStringLiteral("C%1").arg(i));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(valueOf(*p, c.column), c.after);
        EXPECT_EQ(p->isTaxable(), c.column == taxRate);
        // The modified date moves only when the value changed; otherwise it keeps the stamp from
        // before the clock moved.
        EXPECT_EQ(p->updatedAt(), c.after == c.stored ? created : Clock::now());
        const std::vector<InventoryMovement*> moves = movementsOf(p);
        EXPECT_EQ(int(moves.size()), c.movements);
        if (int(moves.size()) != c.movements)
            continue;
        if (c.movements == 1 && c.column == cost) {
            EXPECT_EQ(moves[0]->type(), InventoryMovementType::costChange);
            EXPECT_EQ(moves[0]->costBefore(), c.stored);
            EXPECT_EQ(moves[0]->costAfter(), c.after);
            EXPECT_EQ(moves[0]->reason(), QStringLiteral("Imported from CSV"));
        } else if (c.movements == 1) {
            EXPECT_EQ(moves[0]->type(), InventoryMovementType::adjustment);
            EXPECT_EQ(moves[0]->stockAfter(), c.after);
        }
    }
}

// The rule holds for files in the export's own layout, known by its header line. A file without
// it (an older file, other columns) sets every number as its cells say, as it always did.
TEST_F(ProductImport, AFileWithoutTheExportsHeaderLineSetsNumbersAsItsCellsSay)
{
    struct Case {
        const char* what;
        QString firstLine;
        bool keepsStored;
    };
    // The header is recognised in capitals and with blank cells after it. Nine columns or other
    // column names are not the export's layout.
    const std::vector<Case> cases{
        {"the export's header line", header, true},
        {"the header line in capitals, blank cells after it", header.toUpper().chopped(1) + ",,\n", true},
        {"no header line", "", false},
        {"an older file's nine columns", "SKU,Barcode,Name,Category,Cost Price,Selling Price,Tax Rate %,Stock Quantity,Reorder Level\n", false},
        {"other column names", "SKU,Barcode,Name,Category,Cost,Price,Tax %,Qty,Reorder,Supplier,Active,Type,Unit,Tax Group\n", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const QString sku = QStringLiteral("G%1").arg(i);
        Product* gari = product(sku, "", "Gari", 28.1667, 23.7504);
        gari->setSellingUnit(SellingUnit::kg);
        ctx().save();
        // 28.17 and 23.75 are the exported texts of 28.1667 and 23.7504. In the export layout they
        // keep the stored values; otherwise they set them, writing a cost change and an
        // adjustment, two movements.
        const auto s = import(c.firstLine + sku + ",,Gari,,28.17,2.00,0.00,23.75,5\n");
        EXPECT_TRUE(s.issues.isEmpty()) << s.issues.join("\n").toStdString();
        EXPECT_EQ(gari->costPrice(), c.keepsStored ? 28.1667 : 28.17);
        EXPECT_EQ(gari->stockQuantity(), c.keepsStored ? 23.7504 : 23.75);
        EXPECT_EQ(movementsOf(gari).size(), c.keepsStored ? 0u : 2u);
    }
}
