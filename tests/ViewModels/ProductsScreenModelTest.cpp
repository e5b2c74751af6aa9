/*
 * Tests the products screen model against a catalogue test store. It checks that cost edits on the
 * open product become one costChange movement when the product is closed, and that any way of
 * closing saves the fields the editor left pending. It also checks that failed saves and deletes
 * leave the product open with an error, and that a CSV import is read on a task runner, applied in
 * slices and saved once. Export, cost history, tax group order and the list model following saved
 * store changes are covered too. Each test builds a ScreenFixture, drives the screen through
 * selection, done, commitPendingCostChange or newProduct, then counts movements, rolls the context
 * back or reads the database file to see what was really saved. Failures are forced with
 * failNextSaveAtStatement and failReadsOf.
 */
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Services/ProductCSVService.h"
#include "ViewModels/CatalogueTestStore.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/ProductsViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "support/HeldTaskRunner.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh store and screen. The store is declared first because members are built
// in declaration order and the screen's initializer reads store.ctx. The screen takes the context
// and a function giving the admin as the acting user, which later shows up as performedBy on
// recorded movements.
struct ScreenFixture {
    CatalogueTestStore store;
    ProductsScreenModel screen{store.ctx, [this] { return store.admin; }};

    std::vector<InventoryMovement*> costChanges()
    {
        // Fetches costChange movements for every product, not just one, so a count tells how many
        // records the screen wrote in total.
        return store.ctx.fetch(FetchDescriptor<InventoryMovement>{}.where("typeRaw", Value(QStringLiteral("costChange"))));
    }

    // Lets a started import run to its end, as the event loop would.
    void finishImport()
    {
        // ASSERT_TRUE inside a void helper returns only from this helper, so a failed wait marks
        // the test failed but the calling test keeps running.
        ASSERT_TRUE(turnWhile([this] { return screen.isImporting(); }));
    }

    // What the editor does when a cost is typed: write it and save.
    void typeCost(Product* p, double cost)
    {
        // saveProduct is handed the write as a callback. The reference captures of p and cost are
        // enough because the callback runs within this call.
        ASSERT_TRUE(screen.saveProduct(*p, [&] { p->setCostPrice(cost); }));
    }

    // The editor the screen gives the open product, as the screen shows it.
    std::unique_ptr<ProductEditorViewModel> editor() { return std::unique_ptr<ProductEditorViewModel>(screen.makeEditor()); }
};

} // namespace

// Costs 2.5 → 2.6 → 2.75 give one record from the cost at opening (2.5) to the last one typed
// (2.75); the 2.6 in between is never recorded. The record is written when the product is closed,
// not when a cost is typed.
TEST(ProductsScreenModel, ClosingAProductWithAnEditedCostRecordsOneCostChange)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5, ProductType::inventory, 7);
    Product* beans = f.store.product("Beans", 1.0);
    f.screen.setSelectedProductID(rice->id());
    f.typeCost(rice, 2.6);
    f.typeCost(rice, 2.75);
    // The clock moves 30 s after the last edit. The timestamp equal to Clock::now() therefore
    // shows it is taken at the close.
    f.store.clock.advanceSeconds(30);
    f.screen.setSelectedProductID(beans->id());

    auto changes = f.costChanges();
    ASSERT_EQ(changes.size(), 1u);
    const InventoryMovement& m = *changes.front();
    EXPECT_EQ(m.product(), rice);
    EXPECT_EQ(m.costBefore(), 2.5);
    EXPECT_EQ(m.costAfter(), 2.75);
    // A cost change moves no stock: the change is zero and stockAfter repeats the 7 the product
    // already held.
    EXPECT_EQ(m.quantityChange(), 0.0);
    EXPECT_EQ(m.stockAfter(), 7.0);
    EXPECT_EQ(m.reason(), QStringLiteral("Edited in Products"));
    EXPECT_EQ(m.performedBy(), f.store.admin);
    EXPECT_EQ(m.timestamp(), Clock::now());
    EXPECT_FALSE(m.unitCost().has_value());
    // The record was saved, not left pending in the context.
    EXPECT_FALSE(f.store.ctx.hasChanges());
    EXPECT_EQ(f.screen.costHistory(*rice).size(), 1u);
}

TEST(ProductsScreenModel, CostChangesWithinTheToleranceAreNotRecorded)
{
    // Each case goes up to 9.0 and then to the final cost, so the comparison is with the opening
    // 2.5, not with the last value typed. A difference of 0.00005 either way is ignored while
    // 0.0001 is recorded, so the tolerance lies between them. A final cost of 0 counts as a real
    // change.
    const std::vector<std::pair<double, bool>> cases{{2.5, false}, {2.50005, false}, {2.49995, false}, {2.5001, true}, {0, true}};
    for (const auto& [finalCost, recorded] : cases) {
        ScreenFixture f;
        Product* rice = f.store.product("Rice", 2.5);
        f.screen.setSelectedProductID(rice->id());
        f.typeCost(rice, 9.0);
        f.typeCost(rice, finalCost);
        // done() is the close that decides whether a record is written.
        f.screen.done();
        EXPECT_EQ(f.costChanges().size(), recorded ? 1u : 0u) << finalCost;
    }
}

TEST(ProductsScreenModel, LeavingTheScreenRecordsThePendingChangeExactlyOnce)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    f.screen.setSelectedProductID(rice->id());
    f.typeCost(rice, 3.0);
    // Two commits in a row write one record: the first one clears what was pending, so the second
    // finds nothing to write.
    f.screen.commitPendingCostChange();
    f.screen.commitPendingCostChange();
    ASSERT_EQ(f.costChanges().size(), 1u);

    // Still open: a later edit is recorded from where the last record ended.
    f.screen.appear();
    f.typeCost(rice, 3.5);
    f.screen.done();
    auto changes = f.costChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1]->costBefore(), 3.0);
    EXPECT_EQ(changes[1]->costAfter(), 3.5);
    // After done() nothing is pending, so this commit adds no third record.
    f.screen.commitPendingCostChange();
    EXPECT_EQ(f.costChanges().size(), 2u);
}

TEST(ProductsScreenModel, ClosingAProductSavesTheEditsTheEditorLeftPending)
{
    // The editor leaves SKU, barcode, category, supplier and reorder level to the next save;
    // closing the product must be that save, or quitting right after typing loses them.
    enum class Close { otherProduct, done, leaveScreen, newProduct };
    // Each kind of close runs on a fresh fixture, so one close's saves cannot make another close's
    // case pass.
    for (Close close : {Close::otherProduct, Close::done, Close::leaveScreen, Close::newProduct}) {
        ScreenFixture f;
        Product* rice = f.store.product("Rice", 2.5);
        Product* beans = f.store.product("Beans", 1.0);
        auto* grains = f.store.ctx.create<Category>(QStringLiteral("Grains"), QStringLiteral("#000000"), qint64(0));
        f.store.ctx.create<Supplier>(QStringLiteral("Olam"), QString(), QString(), QString(), QString(), true);
        f.store.ctx.save();
        f.screen.setSelectedProductID(rice->id());
        auto editor = f.editor();
        editor->setSku(QStringLiteral("RC-9"));
        editor->setBarcode(QStringLiteral("600123"));
        // Index 0 of the choice lists is the "None" entry (the supplier list at the end of this
        // file starts with it), so index 1 picks the single category and supplier made above.
        editor->chooseCategory(1);
        editor->chooseSupplier(1);
        editor->commitReorderLevel(QStringLiteral("2"));
        Product* draft = nullptr;
        switch (close) {
        case Close::otherProduct: f.screen.setSelectedProductID(beans->id()); break;
        case Close::done: f.screen.done(); break;
        // Leaving the screen is represented by commitPendingCostChange.
        case Close::leaveScreen: f.screen.commitPendingCostChange(); break;
        case Close::newProduct: draft = f.screen.newProduct(std::nullopt); break;
        }
        const int kind = int(close);
        EXPECT_TRUE(f.screen.errorMessage().isEmpty()) << kind;
        // Rolling back drops anything that only lives in the context. The checks below therefore
        // see only what the close really saved.
        f.store.ctx.rollback(); // whatever was not saved goes
        EXPECT_EQ(rice->sku(), QStringLiteral("RC-9")) << kind;
        EXPECT_EQ(rice->barcode(), QStringLiteral("600123")) << kind;
        EXPECT_EQ(rice->category(), grains) << kind;
        EXPECT_EQ(rice->supplier(), QStringLiteral("Olam")) << kind;
        EXPECT_EQ(rice->reorderLevel(), 2.0) << kind;
        if (draft) {
            // After the rollback only rice and beans remain, so the draft opened by newProduct was
            // never written.
            EXPECT_EQ(f.store.ctx.count<Product>(), 2) << "the new draft itself stays unsaved";
        }
    }
}

TEST(ProductsScreenModel, AFailedSaveOnClosingIsShownKeepsTheProductOpenAndPutsBackWhatWasTyped)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    Product* beans = f.store.product("Beans", 1.0);
    f.screen.setSelectedProductID(rice->id());
    auto editor = f.editor();
    editor->setSku(QStringLiteral("RC-9"));
    // The save that the close starts fails at its first statement.
    f.store.ctx.failNextSaveAtStatement(1);
    f.screen.setSelectedProductID(beans->id());
    EXPECT_FALSE(f.screen.errorMessage().isEmpty());
    // The failed close keeps rice open rather than moving to beans.
    EXPECT_EQ(f.screen.selectedProductID(), rice->id());
    // The typed SKU is put back to the stored empty value, so the screen never shows an edit that
    // was not saved.
    EXPECT_EQ(rice->sku(), QString()) << "the product shows what the store holds";

    // Typed again, it is saved by the next close.
    editor->setSku(QStringLiteral("RC-9"));
    f.screen.done();
    EXPECT_TRUE(f.screen.errorMessage().isEmpty());
    f.store.ctx.rollback();
    EXPECT_EQ(rice->sku(), QStringLiteral("RC-9"));
}

// Deleting the open product clears the selection and drops its pending cost change, so a cost
// typed before the delete leaves no movement behind.
TEST(ProductsScreenModel, DeletingTheOpenProductRecordsNoCostChange)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    f.screen.setSelectedProductID(rice->id());
    f.typeCost(rice, 3.0);
    ASSERT_TRUE(f.screen.deleteProduct(*rice));
    EXPECT_EQ(f.screen.selectedProductID(), std::nullopt);
    EXPECT_EQ(f.store.ctx.count<Product>(), 0);
    EXPECT_EQ(f.costChanges().size(), 0u);
}

TEST(ProductsScreenModel, FailedDeleteKeepsTheProductOpenAndSaysWhy)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    f.screen.setSelectedProductID(rice->id());
    // The delete's save fails at its first statement.
    f.store.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(f.screen.deleteProduct(*rice));
    EXPECT_FALSE(f.screen.errorMessage().isEmpty());
    EXPECT_EQ(f.screen.selectedProduct(), rice);
    EXPECT_EQ(f.store.ctx.count<Product>(), 1);
    // The failed delete leaves nothing pending in the context: the product stays as stored and
    // stays selected.
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductsScreenModel, FailedCostRecordIsReportedAndWrittenAtTheNextCloseOnce)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    Product* beans = f.store.product("Beans", 1.0);
    f.screen.setSelectedProductID(rice->id());
    f.typeCost(rice, 3.0);
    // The close from rice to beans fails while writing the cost record. No record exists and the
    // context is clean afterwards.
    f.store.ctx.failNextSaveAtStatement(1);
    f.screen.setSelectedProductID(beans->id());
    EXPECT_FALSE(f.screen.errorMessage().isEmpty());
    EXPECT_EQ(f.costChanges().size(), 0u);
    EXPECT_FALSE(f.store.ctx.hasChanges()) << "the failed record is not left half-done";

    // The next close tries again; a second failure keeps it, and reopening the product goes on
    // from the cost it started with instead of splitting the change.
    f.store.ctx.failNextSaveAtStatement(1);
    // Selecting rice closes beans, and that close retries the record; it fails again, so there are
    // still zero records.
    f.screen.setSelectedProductID(rice->id());
    EXPECT_EQ(f.costChanges().size(), 0u);
    // The edit continues the failed one: the single record runs from the original 2.5 to 3.25, not
    // from 3.0. A following commit does not write it a second time.
    f.typeCost(rice, 3.25);
    f.screen.done();
    auto changes = f.costChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->costBefore(), 2.5);
    EXPECT_EQ(changes[0]->costAfter(), 3.25);
    f.screen.commitPendingCostChange();
    EXPECT_EQ(f.costChanges().size(), 1u);
}

TEST(ProductsScreenModel, NewProductTakesTheDefaultTypeAndOpensUnsaved)
{
    ScreenFixture f;
    // With no settings record the tooltip names the inventory item type and says where the default
    // is changed.
    EXPECT_EQ(f.screen.newProductTooltip(), QStringLiteral("New Inventory Item — change the default in Settings > Products & Inventory"));
    auto* settings = f.store.ctx.create<AppSettings>();
    auto* second = f.store.ctx.create<Category>(QStringLiteral("Second"), QStringLiteral("#000000"), qint64(2));
    // "First" is created after "Second" but has the lower sort number (1 against 2), so picking it
    // shows the new product takes the lowest sort order, not the first created.
    auto* first = f.store.ctx.create<Category>(QStringLiteral("First"), QStringLiteral("#000000"), qint64(1));
    Q_UNUSED(second);
    f.store.ctx.save();
    const std::vector<std::pair<QString, QString>> cases{
        {"service", "New Service"}, {"nonInventory", "New Non-Inventory Item"}, {"Service", "New Inventory Item"}};
    for (const auto& [raw, name] : cases) {
        settings->setDefaultProductTypeRaw(raw);
        EXPECT_TRUE(f.screen.newProductTooltip().startsWith(name)) << raw.toStdString();
        // Each newProduct call opens the draft as the selected product. The draft before it was
        // never filled in, so closing it removes it.
        Product* p = f.screen.newProduct(std::nullopt);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name(), raw == "nonInventory" ? QStringLiteral("New Non-Inventory Item") : raw == "service" ? QStringLiteral("New Service")
                                                                                                             : QStringLiteral("New Product"));
        EXPECT_EQ(p->category(), first) << "the first category by sort order";
        EXPECT_EQ(f.screen.selectedProduct(), p);
    }
    // An explicit type overrides the default from settings.
    Product* chosen = f.screen.newProduct(ProductType::nonInventory);
    EXPECT_EQ(chosen->productType(), ProductType::nonInventory);
}

TEST(ProductsScreenModel, ImportReportsWhatItDidOrWhyItCouldNot)
{
    ScreenFixture f;
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Header line plus two rows. The category is given as the fourth field, so both rows share the
    // one "Fruit" category.
    QByteArray csv = ProductCSVService::headers().join(',').toUtf8() + "\n";
    csv += "A-1,,Apples,Fruit,1,2,0,10,2,,true,inventory,each,\n";
    csv += "A-2,,Pears,Fruit,1,2,0,10,2,,true,inventory,each,\n";

    f.screen.importFile(write("good.csv", csv));
    f.finishImport();
    EXPECT_EQ(f.screen.importAlertMessage(), QStringLiteral("2 product(s) created, 0 updated."));
    EXPECT_EQ(f.store.ctx.count<Product>(), 2);

    f.screen.importFile(write("empty.csv", ProductCSVService::headers().join(',').toUtf8() + "\n"));
    f.finishImport();
    EXPECT_EQ(f.screen.importAlertMessage(), QStringLiteral("No rows found in that file."));

    // A lone 0xE9 byte is not valid UTF-8, so the file cannot be read as text.
    f.screen.importFile(write("latin1.csv", QByteArray("SKU\nCaf\xe9\n")));
    f.finishImport();
    EXPECT_TRUE(f.screen.importAlertMessage().startsWith(QStringLiteral("Couldn't read that file: ")));

    f.screen.importFile(dir.filePath("missing.csv"));
    f.finishImport();
    EXPECT_TRUE(f.screen.importAlertMessage().startsWith(QStringLiteral("Couldn't read that file: ")));

    // A name of 10 MB refuses the file, naming its row and column; nothing of it is imported.
    QByteArray huge = ProductCSVService::headers().join(',').toUtf8() + "\nB-1,,Beans,Pulses,1,2,0,10,2\nB-2,,";
    // The third row (counting the header as row 1) holds a 10 MiB name. The whole file is refused:
    // product and category counts stay at the two products and one "Fruit" category from the first
    // import, so row 2's "Pulses" is not created either.
    huge += QByteArray(10 * 1024 * 1024, 'n') + ",Pulses,1,2,0,10,2\n";
    f.screen.importFile(write("huge.csv", huge));
    f.finishImport();
    EXPECT_EQ(f.screen.importAlertMessage(),
              QStringLiteral("Couldn't read that file: Row 3: Name is longer than 200 characters. Nothing was imported."));
    EXPECT_EQ(f.store.ctx.count<Product>(), 2);
    EXPECT_EQ(f.store.ctx.count<Category>(), 1);
    // Clearing the alert leaves an empty message.
    f.screen.clearImportAlert();
    EXPECT_TRUE(f.screen.importAlertMessage().isEmpty());
}

namespace {

// A file of `rows` new products, each with opening stock, in two categories.
QString productsImportFile(const QTemporaryDir& dir, int rows)
{
    // The helper writes the header and then `rows` lines. Each line has SKU M-i, name "Item i",
    // category "Shelf 0" or "Shelf 1" by parity, and opening stock 3. It uses the capitalised
    // "Yes" and "Inventory" spellings.
    QFile file(dir.filePath(QStringLiteral("many.csv")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ProductCSVService::headers().join(',').toUtf8() + "\n");
    for (int i = 0; i < rows; ++i)
        file.write(QStringLiteral("M-%1,,Item %1,Shelf %2,1,2,0,3,1,,Yes,Inventory,each,None\n").arg(i).arg(i % 2).toUtf8());
    return file.fileName();
}

} // namespace

TEST(ProductsScreenModel, AnImportReadsOnTheTaskRunnerAppliesInSlicesAndSavesOnce)
{
    ScreenFixture f;
    // HeldTaskRunner holds the reading task until finish() is called, so the test can look at the
    // screen while the read is still running.
    HeldTaskRunner runner;
    f.screen.setTaskRunner(&runner);
    QTemporaryDir dir;
    const QString path = productsImportFile(dir, 3000);
    QSignalSpy finished(&f.screen, &ProductsScreenModel::importFinished);
    QStringList texts;
    // Collects each distinct non-empty status text in order and skips repeats, giving the sequence
    // the screen passed through.
    QObject::connect(&f.screen, &ProductsScreenModel::importProgressChanged, [&] {
        const QString t = f.screen.importStatusText();
        if (!t.isEmpty() && (texts.isEmpty() || texts.back() != t))
            texts << t;
    });

    f.screen.importFile(path);
    EXPECT_TRUE(f.screen.isImporting());
    EXPECT_EQ(runner.started, 1);
    EXPECT_EQ(f.screen.importStatusText(), QStringLiteral("Reading the file…"));
    // A second import started while one runs is ignored: runner.started stays 1.
    f.screen.importFile(path);
    EXPECT_EQ(runner.started, 1) << "one import at a time";

    runner.finish();
    // After the read finishes, the 3000 rows are applied over several event-loop turns, and the
    // import can be cancelled during that time.
    EXPECT_TRUE(f.screen.isImporting()) << "the rows are applied over later turns of the event loop";
    EXPECT_TRUE(f.screen.importCanBeCancelled());
    f.finishImport();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(f.screen.importAlertMessage(), QStringLiteral("3000 product(s) created, 0 updated."));
    EXPECT_EQ(f.store.ctx.count<Product>(), 3000);
    // All rows end up saved in one save, and nothing is left pending in the context.
    EXPECT_FALSE(f.store.ctx.hasChanges());
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.front(), QStringLiteral("Reading the file…"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Importing row "))) << texts[1].toStdString();
    // The row total is shown with a thousands separator: "3,000".
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" of 3,000…"))) << texts[1].toStdString();
    EXPECT_EQ(texts.back(), QStringLiteral("Saving…"));
    // The percentage goes back to 0 once the import has ended.
    EXPECT_EQ(f.screen.importPercent(), 0);
}

TEST(ProductsScreenModel, CancellingAnImportLeavesTheStoreAsItWas)
{
    // Runs twice: cancelling before the read finishes, and cancelling after some rows are already
    // in the context but not yet saved.
    for (const bool whileReading : {true, false}) {
        SCOPED_TRACE(whileReading ? "while reading" : "while applying");
        ScreenFixture f;
        Product* rice = f.store.product("Rice", 2.5, ProductType::inventory, 7);
        f.store.ctx.save();
        HeldTaskRunner runner;
        f.screen.setTaskRunner(&runner);
        QTemporaryDir dir;
        const QString path = productsImportFile(dir, 3000);
        QSignalSpy finished(&f.screen, &ProductsScreenModel::importFinished);
        f.screen.importFile(path);
        if (!whileReading) {
            runner.finish();
            ASSERT_TRUE(f.screen.importCanBeCancelled());
            EXPECT_GT(f.store.ctx.count<Product>(), 1) << "some rows are applied, not yet saved";
        }
        f.screen.cancelImport();
        EXPECT_FALSE(f.screen.isImporting());
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(f.screen.importAlertMessage(), QStringLiteral("The import was cancelled. Nothing was imported."));
        // Work still running when the cancel came changes nothing when it ends.
        runner.finish();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(f.store.ctx.count<Product>(), 1);
        // No category and no movement stays behind, although the imported rows had categories and
        // opening stock.
        EXPECT_EQ(f.store.ctx.count<Category>(), 0);
        EXPECT_EQ(f.store.ctx.count<InventoryMovement>(), 0);
        EXPECT_FALSE(f.store.ctx.hasChanges());
        EXPECT_EQ(rice->name(), QStringLiteral("Rice"));
    }
}

TEST(ProductsScreenModel, AnImportWhoseSaveFailsTakesBackItsRowsAndSaysSo)
{
    ScreenFixture f;
    QTemporaryDir dir;
    const QString path = productsImportFile(dir, 10);
    // The save fails at its fifth statement, partway through writing the rows.
    f.store.ctx.failNextSaveAtStatement(5);
    f.screen.importFile(path);
    f.finishImport();
    // The file was read; saving what it holds is what failed.
    EXPECT_TRUE(f.screen.importAlertMessage().startsWith(QStringLiteral("Couldn't import that file: The store could not be saved")))
        << f.screen.importAlertMessage().toStdString();
    // The rows applied before the failure are taken back, and the context holds no pending
    // changes.
    EXPECT_EQ(f.store.ctx.count<Product>(), 0);
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductsScreenModel, ExportWritesEveryProductWhateverTheFilters)
{
    ScreenFixture f;
    f.store.product("Apples");
    Product* hidden = f.store.product("Pears");
    hidden->setIsActive(false);
    f.store.ctx.save();
    // The search hides Pears; Pears is also inactive. The export checked below still holds both
    // products.
    f.screen.filters().setSearchText(QStringLiteral("apple"));
    ASSERT_EQ(f.screen.listedProducts().size(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath(ProductsScreenModel::exportFileName());
    ASSERT_TRUE(f.screen.exportTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(ProductCSVService::headers().join(',') + "\n"));
    EXPECT_TRUE(text.contains("Apples"));
    EXPECT_TRUE(text.contains("Pears"));

    // A file in a folder that does not exist fails, returns false and sets an error. A later
    // successful export clears that error.
    EXPECT_FALSE(f.screen.exportTo(dir.filePath("no/such/folder/x.csv")));
    EXPECT_FALSE(f.screen.errorMessage().isEmpty());
    ASSERT_TRUE(f.screen.exportTo(path));
    EXPECT_TRUE(f.screen.errorMessage().isEmpty()) << "a saved file does not still say the export failed";
}

TEST(ProductsScreenModel, CostHistoryHoldsOnlyThisProductsCostMovementsNewestFirst)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    Product* beans = f.store.product("Beans", 1.0);
    // Each movement moves the clock on 10 s, so their timestamps increase in the order they are
    // made. costAfter is what decides whether a movement counts as cost history.
    auto move = [&](Product* p, std::optional<double> after, int secs) {
        f.store.clock.advanceSeconds(secs);
        auto* m = f.store.ctx.create<InventoryMovement>(p, InventoryMovementType::stockIn, 1.0, 1.0, QString(), QString(), nullptr, nullptr);
        m->setCostAfter(after);
        return m;
    };
    auto* older = move(rice, 3.0, 10);
    move(rice, std::nullopt, 10);
    move(beans, 2.0, 10);
    auto* newer = move(rice, 4.0, 10);
    f.store.ctx.save();
    // Rice's movement without a costAfter and beans' movement are both left out. The two that
    // remain come newest first.
    EXPECT_EQ(f.screen.costHistory(*rice), (std::vector<InventoryMovement*>{newer, older}));
}

// Covers a draft that nobody filled in.
TEST(ProductsScreenModel, ANewProductNobodyFilledInIsRemovedWhenClosed)
{
    enum class Close { otherProduct, done, leaveScreen, newProduct };
    // Every kind of close removes a draft nobody edited.
    for (Close close : {Close::otherProduct, Close::done, Close::leaveScreen, Close::newProduct}) {
        const int kind = int(close);
        ScreenFixture f;
        Product* rice = f.store.product("Rice", 2.5);
        Product* draft = f.screen.newProduct(std::nullopt);
        ASSERT_NE(draft, nullptr);
        const QUuid draftId = draft->id();
        switch (close) {
        case Close::otherProduct: f.screen.setSelectedProductID(rice->id()); break;
        case Close::done: f.screen.done(); break;
        case Close::leaveScreen: f.screen.commitPendingCostChange(); break;
        case Close::newProduct: f.screen.newProduct(std::nullopt); break;
        }
        // Leaving the screen also clears the selection when the draft was the open product.
        if (close == Close::leaveScreen) {
            EXPECT_EQ(f.screen.selectedProductID(), std::nullopt) << kind;
        }
        EXPECT_EQ(f.store.ctx.first(FetchDescriptor<Product>{}.where("id", Value(draftId))), nullptr) << kind;

        // A later, unrelated save does not write it.
        rice->setName(QStringLiteral("Jasmine Rice"));
        // A save of an unrelated edit, then a rollback and done(), must not bring the draft back.
        // sqlCount reads the database file itself and finds only rice.
        f.store.ctx.save();
        f.store.ctx.rollback();
        f.screen.done();
        EXPECT_EQ(sqlCount(f.store.dir.path(), QStringLiteral("SELECT count(*) FROM Product")), 1) << kind;
    }
}

TEST(ProductsScreenModel, ANewProductThatWasChangedIsKept)
{
    ScreenFixture f;
    Product* rice = f.store.product("Rice", 2.5);
    Product* draft = f.screen.newProduct(std::nullopt);
    const QUuid draftId = draft->id();
    // The editor writes the SKU straight into the record and leaves it to the close.
    f.editor()->setSku(QStringLiteral("TEA-1"));
    // Selecting rice closes the draft. Because it was edited, it is saved rather than removed, and
    // the database file holds one row with that SKU.
    f.screen.setSelectedProductID(rice->id());
    EXPECT_FALSE(f.store.ctx.hasChanges());
    EXPECT_EQ(sqlCount(f.store.dir.path(), QStringLiteral("SELECT count(*) FROM Product WHERE sku = 'TEA-1'")), 1);
    EXPECT_NE(f.store.ctx.first(FetchDescriptor<Product>{}.where("id", Value(draftId))), nullptr);
}

TEST(ProductsScreenModel, TaxGroupsStandAsTheTaxEditorListsThem)
{
    ScreenFixture f;
    for (const char* name : {"beta", "Beta", "Alpha"})
        f.store.ctx.create<TaxGroup>(QString::fromLatin1(name), std::vector<Tax*>{}, 1);
    f.store.ctx.create<TaxGroup>(QStringLiteral("Zeta"), std::vector<Tax*>{}, 0);
    f.store.ctx.save();
    // Zeta comes first because of its lower number. The rest are in name order, with "Beta" ahead
    // of "beta".
    EXPECT_EQ(names(f.screen.taxGroups()), QStringList({"Zeta", "Alpha", "Beta", "beta"}));
}

TEST(ProductsScreenModel, TheListFollowsTheStoreInPlaceAndTheFiltersHideRowsWithoutReadingAgain)
{
    ScreenFixture f;
    Product* bread = f.store.product("Bread");
    f.store.ctx.save();
    f.screen.refresh();
    QAbstractItemModel* rows = f.screen.listModel();
    ASSERT_EQ(rows->rowCount(), 1);
    // These spies count how the list reported the coming changes: a reset would mean it rebuilt
    // itself instead of updating rows in place.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy storeChanges(&f.screen, &ProductsScreenModel::storeChanged);

    // Saved elsewhere: a new product and a new price for the one listed.
    f.store.product("Apples");
    bread->setSellingPrice(9);
    f.store.ctx.save();
    // The save is not seen by the list until the change notifications are flushed and the event
    // loop has turned.
    f.store.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    ASSERT_EQ(rows->rowCount(), 2);
    // Apples is listed ahead of Bread although it was added later. Bread's price is shown
    // formatted as "₵9.00".
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Apples"));
    EXPECT_EQ(rows->index(1, 0).data(ProductsScreenModel::PriceRole).toString(), QStringLiteral("₵9.00"));
    // Only Bread's existing row reports a data change, and the screen sends one storeChanged for
    // the whole save.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(storeChanges.count(), 1);

    f.screen.filters().setSearchText(QStringLiteral("bread"));
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0, 0).data(RecordTableModel::IdRole).toUuid(), bread->id());
    // The search narrows the rows without a model reset and without reading the store again.
    EXPECT_EQ(resets.count(), 0);
}

TEST(ProductsScreenModel, AReadThatFailsIsShownAndTheNextChangeReadsAgain)
{
    CatalogueTestStore store;
    Product* bread = store.product("Bread");
    store.ctx.create<Supplier>(QStringLiteral("Acme"), QString(), QString(), QString(), QString(), true);
    store.ctx.save();
    // Reads of Product fail before the screen exists, so the screen's first read fails.
    store.ctx.failReadsOf(&Product::entityDescriptor());
    ProductsScreenModel screen{store.ctx, [&store] { return store.admin; }};
    // The error names the record type whose read failed, and the list stays empty.
    EXPECT_EQ(screen.errorMessage(), QStringLiteral("The store could not read Product records: a test made the read fail."));
    EXPECT_EQ(screen.listModel()->rowCount(), 0);

    store.ctx.failReadsOf(nullptr);
    store.product("Beans");
    store.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    // With reads working again, the next saved change makes the list read again and show both
    // products.
    EXPECT_EQ(screen.listModel()->rowCount(), 2);

    // The editor's lists: it opens without them.
    store.ctx.failReadsOf(&Supplier::entityDescriptor());
    screen.setSelectedProductID(bread->id());
    std::unique_ptr<ProductEditorViewModel> editor(screen.makeEditor());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->supplierChoices(), QStringList{"None"});
    store.ctx.failReadsOf(nullptr);
    // updateEditor reads the lists again, and Acme appears after "None".
    screen.updateEditor(*editor);
    EXPECT_EQ(editor->supplierChoices(), (QStringList{"None", "Acme"}));
}

TEST(ProductsScreenModel, ARowIsShownAgainWhenItsProductOrItsCategoryChanges)
{
    ScreenFixture f;
    auto* bakery = f.store.ctx.create<Category>(QStringLiteral("Bakery"), QStringLiteral("#112233"), 0);
    Product* bread = f.store.product("Bread");
    bread->setSku(QStringLiteral("B-1"));
    bread->setCategory(bakery);
    f.store.product("Apples");
    f.store.ctx.save();
    f.screen.refresh();
    QAbstractItemModel* rows = f.screen.listModel();
    QStringList changed;
    // Records "name: detail" for each row that reports changed data, so the test sees both which
    // rows were redrawn and what they now show.
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row(); ++row)
            changed << rows->index(row, 0).data().toString() + QStringLiteral(": ") + rows->index(row, 0).data(RecordTableModel::DetailRole).toString();
    });
    const auto saved = [&] {
        f.store.ctx.save();
        f.store.ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    };

    bread->setSku(QStringLiteral("B-2"));
    saved();
    // The detail role shows the SKU and the category name joined by " · ".
    EXPECT_EQ(changed, QStringList{QStringLiteral("Bread: B-2 · Bakery")});
    changed.clear();
    // Renaming the category redraws the product that uses it, even though the product itself was
    // not changed.
    bakery->setName(QStringLiteral("Breads"));
    saved();
    EXPECT_EQ(changed, QStringList{QStringLiteral("Bread: B-2 · Breads")});
}

TEST(ProductsScreenModel, TheSearchFollowsABarcodeEditedToOrFromIt)
{
    // Whatever field of a listed product changed, its row is tested against the search again; a
    // barcode is matched whatever the letter case, the stored one's and the search's.
    struct Case {
        const char* barcode;
        const char* search;
    };
    // Cases: a search inside a numeric barcode, an exact match, a lower-case search for an
    // upper-case code, and an upper-case search for a lower-case code.
    const std::vector<Case> cases{{"5012345678900", "12345"}, {"ABC123", "ABC123"}, {"ABC123", "abc1"}, {"abc123", "C12"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.barcode) + " / " + c.search);
        ScreenFixture f;
        Product* soap = f.store.product("Soap");
        f.store.product("Bread");
        f.screen.refresh();
        f.screen.filters().setSearchText(QString::fromLatin1(c.search));
        RecordFilterModel* listed = f.screen.listModel();
        // Neither product matches the search before the barcode is set.
        ASSERT_EQ(listed->rowCount(), 0);
        const auto saved = [&] {
            f.store.ctx.save();
            f.store.ctx.flushChangeNotifications();
            QCoreApplication::processEvents();
        };

        soap->setBarcode(QString::fromLatin1(c.barcode));
        saved();
        ASSERT_EQ(listed->rowCount(), 1);
        EXPECT_EQ(listed->recordAt(0), soap);
        EXPECT_EQ(f.screen.listedProducts(), std::vector<Product*>{soap});

        // Changing the barcode to one that no longer matches removes the row again, from the list
        // model and from listedProducts alike.
        soap->setBarcode(QStringLiteral("999"));
        saved();
        EXPECT_EQ(listed->rowCount(), 0);
        EXPECT_TRUE(f.screen.listedProducts().empty());
    }
}

TEST(ProductsScreenModel, AProductEditedSixtyFiveThousandTimesBetweenTwoReadingsShowsItsLastPrice)
{
    // An import repeating one code edits one product over and over before the list reads again.
    ScreenFixture f;
    Product* soap = f.store.product("Soap");
    f.screen.refresh();
    QAbstractItemModel* rows = f.screen.listModel();
    ASSERT_EQ(rows->index(0, 0).data(ProductsScreenModel::PriceRole).toString(), QStringLiteral("₵0.00"));
    // The prices alternate between 3 and 7. Edit 65536 is even, so the last price written is 7,
    // and that is what the row must show after one save.
    for (int edit = 1; edit <= 65536; ++edit)
        soap->setSellingPrice(edit % 2 == 0 ? 7 : 3);
    f.store.ctx.save();
    f.store.ctx.flushChangeNotifications();
    QCoreApplication::processEvents();
    EXPECT_EQ(rows->index(0, 0).data(ProductsScreenModel::PriceRole).toString(), QStringLiteral("₵7.00"));
}

TEST(ProductsScreenModel, TheOpenProductIsFoundExactlyWhileItIsInTheStore)
{
    // The open product is asked for at every change: each way of leaving the store, and coming back.
    const struct {
        const char* what;
        bool saved;
        // Each case changes the store after rice is opened. `found` says whether the screen should
        // still return rice afterwards.
        std::function<void(ModelContext& ctx, Product* open)> change;
        bool found;
    } cases[] = {
        {"edited", true, [](ModelContext&, Product* open) { open->setName(QStringLiteral("Brown Rice")); }, true},
        {"deleted, not saved yet", true, [](ModelContext& ctx, Product* open) { ctx.remove(open); }, false},
        {"deleted and saved", true, [](ModelContext& ctx, Product* open) { ctx.remove(open); ctx.save(); }, false},
        {"deleted and rolled back", true, [](ModelContext& ctx, Product* open) { ctx.remove(open); ctx.rollback(); }, true},
        {"never saved, rolled back", false, [](ModelContext& ctx, Product*) { ctx.rollback(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenFixture f;
        f.store.product("Beans", 1.0);
        // The saved flag picks between a stored product and a bare create that is never saved, so
        // a rollback removes the unsaved one.
        Product* rice = c.saved ? f.store.product("Rice", 2.5)
                                : f.store.ctx.create<Product>(QString(), QString(), QStringLiteral("Rice"), nullptr, 2.5, 0.0, 0.0, 0.0,
                                                              5.0, QString(), true, ProductType::inventory, SellingUnit::each);
        f.screen.setSelectedProductID(rice->id());
        ASSERT_EQ(f.screen.selectedProduct(), rice);
        c.change(f.store.ctx, rice);
        // selectedProduct returns rice only while it is still in the store. Removing it hides it
        // even before the save, and a rollback of the removal brings it back.
        EXPECT_EQ(f.screen.selectedProduct(), c.found ? rice : nullptr);
    }
}
