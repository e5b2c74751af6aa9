/*
 * Drives PurchaseOrderDetailViewModel against a purchasing test store to check what the purchase
 * order detail screen shows and does. Each test builds a DetailFixture, which holds one supplier
 * and one order. The fixture's detail() first makes the purchase order list view model and then
 * hands its stock items and suppliers to a new detail. Tests then call the detail's actions
 * (choose supplier, add products, status changes, save, leave, print, export). They check the
 * order, the store's pending changes and the messages shown. Printing uses a fake printer and, in
 * one test, a held task runner, so the file's lifetime can be checked around an unfinished job.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "Models/InventoryMovement.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"
#include "support/PdfReadBack.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The members are initialised in declaration order: store first, then the supplier and the order
// made inside it.
struct DetailFixture {
    PurchasingScreenStore store;
    Supplier* acme = store.supplier("Acme", "0244 000 111", "orders@acme.example");
    PurchaseOrder* order = store.order("PO-0007");
    // The list screen, whose stock items the detail searches, made with the detail.
    std::unique_ptr<PurchaseOrdersViewModel> orders;

    // The detail is given the list view model's stock items and suppliers, so orders is kept as a
    // member and outlives each detail made here. Each call replaces the previous list view model.
    std::unique_ptr<PurchaseOrderDetailViewModel> detail()
    {
        orders = std::make_unique<PurchaseOrdersViewModel>(&store.env, &store.session);
        return std::make_unique<PurchaseOrderDetailViewModel>(*order, orders->stockItems(), orders->suppliers(), &store.env, &store.session);
    }
};

// Collects product names in the given order, so tests also check ordering.
QStringList detailNames(const std::vector<Product*>& products)
{
    QStringList out;
    for (const Product* p : products)
        out << p->name();
    return out;
}

} // namespace

TEST(PurchaseOrderDetailViewModel, TheSupplierPickerAndContact)
{
    DetailFixture f;
    Supplier* beta = f.store.supplier("Beta");
    auto vm = f.detail();
    // Index 0 is the placeholder, and the suppliers follow, so choosing index 2 picks the second
    // supplier.
    EXPECT_EQ(vm->supplierChoices(), (QStringList{"Choose…", "Acme", "Beta"}));
    EXPECT_EQ(vm->supplierIndex(), 0);
    vm->chooseSupplier(2);
    EXPECT_EQ(f.order->supplier(), beta);
    EXPECT_EQ(vm->supplierIndex(), 2);
    EXPECT_TRUE(vm->contactLine().isEmpty());
    vm->chooseSupplier(1);
    EXPECT_EQ(vm->contactLine(), QStringLiteral("0244 000 111 · orders@acme.example"));
    // The supplier record goes; its name stays on the order.
    f.store.ctx.remove(f.acme);
    f.store.ctx.save();
    // The detail is told of the new supplier list. The order still holds a name with no matching
    // record, so that name takes the first slot, marked as missing. Choosing slot 0 then clears
    // the name and brings the placeholder back.
    vm->storeChanged({beta});
    EXPECT_EQ(vm->supplierChoices().front(), QStringLiteral("Acme (not in Suppliers)"));
    EXPECT_EQ(vm->supplierIndex(), 0);
    vm->chooseSupplier(0);
    EXPECT_TRUE(f.order->supplierName().isEmpty());
    EXPECT_EQ(vm->supplierChoices().front(), QStringLiteral("Choose…"));
}

TEST(PurchaseOrderDetailViewModel, AddableProductsMatchNameSkuOrWholeBarcode)
{
    DetailFixture f;
    for (int i = 1; i <= 12; ++i)
        f.store.product(QStringLiteral("Tin %1").arg(i, 2, 10, QLatin1Char('0')));
    Product* rice = f.store.product("Rice Bag");
    rice->setSku(QStringLiteral("RB-1"));
    rice->setBarcode(QStringLiteral("6001234"));
    f.store.product("Old Rice")->setIsActive(false);
    f.store.product("Rice Delivery", 0, 5, "", SellingUnit::each, 2, ProductType::service);
    Product* onOrder = f.store.product("Rice Flour");
    f.store.line(*f.order, *onOrder, 1);
    f.store.ctx.save();
    auto vm = f.detail();
    // An empty search offers nothing.
    EXPECT_TRUE(vm->addableProducts().empty());
    struct Case {
        QString search;
        QStringList names;
    };
    // The inactive product, the service and the product already on this order are never offered. A
    // barcode must match whole, so "600123" finds nothing, while name and SKU match on part. The
    // list is sorted by name and cut to 8: twelve tins are stored, but only eight are shown.
    const std::vector<Case> cases{
        {"rice", {"Rice Bag"}},
        {"rb-", {"Rice Bag"}},
        {"6001234", {"Rice Bag"}},
        {"600123", {}},
        {" ", {"Rice Bag", "Tin 01", "Tin 02", "Tin 03", "Tin 04", "Tin 05", "Tin 06", "Tin 07"}},
        {"tin", {"Tin 01", "Tin 02", "Tin 03", "Tin 04", "Tin 05", "Tin 06", "Tin 07", "Tin 08"}},
    };
    for (const Case& c : cases) {
        vm->setProductSearch(c.search);
        EXPECT_EQ(detailNames(vm->addableProducts()), c.names) << c.search.toStdString();
    }
    EXPECT_EQ(PurchaseOrderDetailViewModel::addableProductDetail(*rice), QStringLiteral("RB-1 · on hand 0 · reorder at 5"));
}

TEST(PurchaseOrderDetailViewModel, AddingAProductUsesItsSuggestedQuantityAndCostAndEmptiesTheSearch)
{
    DetailFixture f;
    // The product is stocked 2 with reorder level 5, and adding it orders 8 at its own unit cost
    // of 3.25.
    Product* rice = f.store.product("Rice", 2, 5, "Acme", SellingUnit::kg, 3.25);
    auto vm = f.detail();
    vm->setProductSearch(QStringLiteral("ri"));
    vm->addProduct(*rice);
    ASSERT_EQ(f.order->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(f.order->lines()[0]->quantityOrdered(), 8);
    EXPECT_DOUBLE_EQ(f.order->lines()[0]->unitCost(), 3.25);
    EXPECT_TRUE(vm->productSearch().isEmpty());
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    // A refusal is shown, and the search is emptied all the same.
    f.store.setStatus(*f.order, PurchaseOrderStatus::partlyReceived);
    vm->setProductSearch(QStringLiteral("ri"));
    vm->addProduct(*f.store.product("Rice Two"));
    EXPECT_EQ(vm->errorMessage(), PurchaseOrderError::notEditable("Partly Received").message());
    EXPECT_TRUE(vm->productSearch().isEmpty());
}

TEST(PurchaseOrderDetailViewModel, ReturnInTheSearchAddsOnlyASoleMatch)
{
    DetailFixture f;
    Product* rice = f.store.product("Rice Bag");
    rice->setBarcode(QStringLiteral("6001234"));
    f.store.product("Rice Flour");
    f.store.ctx.save();
    auto vm = f.detail();
    struct Case {
        QString search;
        bool added;
        QStringList onOrder; // afterwards
    };
    // Several, none and an empty search add nothing and keep the search.
    const std::vector<Case> cases{
        {"rice", false, {}},
        {"zzz", false, {}},
        {"", false, {}},
        {"6001234", true, {"Rice Bag"}},
        {"rice", true, {"Rice Bag", "Rice Flour"}}, // the other one is on the order now
    };
    for (const Case& c : cases) {
        vm->setProductSearch(c.search);
        EXPECT_EQ(vm->addSoleProduct(), c.added) << c.search.toStdString();
        QStringList onOrder;
        for (const PurchaseOrderLine* line : f.order->sortedLines())
            onOrder << line->productName();
        EXPECT_EQ(onOrder, c.onOrder) << c.search.toStdString();
        EXPECT_EQ(vm->productSearch(), c.added ? QString() : c.search) << c.search.toStdString();
    }
}

TEST(PurchaseOrderDetailViewModel, TheSuppliersLowStockCanBeAddedAtOnce)
{
    DetailFixture f;
    // The supplier name is matched ignoring letter case, but not ignoring spaces. Stock above the
    // reorder level is skipped, and so is a product already on another order.
    f.store.product("Beans", 1, 5, "ACME");
    f.store.product("Corn", 0, 5, "acme");
    f.store.product("Trailing", 0, 5, "Acme ");  // not the same name
    f.store.product("Plenty", 20, 5, "Acme");
    Product* coming = f.store.product("Coming", 0, 5, "Acme");
    PurchaseOrder* other = f.store.order("PO-0001", "Acme");
    f.store.line(*other, *coming, 3);
    auto vm = f.detail();
    // Until the order has a supplier, no low-stock products are offered.
    EXPECT_TRUE(vm->supplierLowStock().empty());  // no supplier name yet
    vm->chooseSupplier(1);
    EXPECT_EQ(detailNames(vm->supplierLowStock()), (QStringList{"Beans", "Corn"}));
    EXPECT_EQ(vm->lowStockButtonTitle(), QStringLiteral("Add 2 Low-Stock Item(s) from Acme"));
    // Adding them puts both on the order, and the list then empties, because products on this
    // order drop out.
    vm->addLowStock();
    EXPECT_EQ(f.order->lines().size(), 2u);
    EXPECT_TRUE(vm->supplierLowStock().empty());
    EXPECT_TRUE(vm->errorMessage().isEmpty());
}

TEST(PurchaseOrderDetailViewModel, WhatEachStatusOffers)
{
    struct Case {
        PurchaseOrderStatus status;
        bool markSent, receive, closeShort, cancel, deleteOrder;
    };
    // The table shows what each status allows. Sending is allowed only from draft. Receiving is
    // allowed from draft, sent and part received. Closing short is allowed only once part has been
    // received. Cancelling is allowed before any receipt. Deleting is allowed only for draft or
    // cancelled orders.
    const std::vector<Case> cases{
        {PurchaseOrderStatus::draft, true, true, false, true, true},
        {PurchaseOrderStatus::sent, false, true, false, true, false},
        {PurchaseOrderStatus::partlyReceived, false, true, true, false, false},
        {PurchaseOrderStatus::received, false, false, false, false, false},
        {PurchaseOrderStatus::cancelled, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        DetailFixture f;
        f.store.line(*f.order, *f.store.product("Soap"), 2);
        f.store.setStatus(*f.order, c.status);
        const auto a = f.detail()->actions();
        const std::string label = PurchaseOrderStatuses::rawValue(c.status).toStdString();
        EXPECT_EQ(a.markSent, c.markSent) << label;
        EXPECT_EQ(a.receive, c.receive) << label;
        EXPECT_EQ(a.closeShort, c.closeShort) << label;
        EXPECT_EQ(a.cancel, c.cancel) << label;
        EXPECT_EQ(a.deleteOrder, c.deleteOrder) << label;
        EXPECT_FALSE(a.needsLines);
    }
    // An order with no lines reports needsLines and cannot be received.
    DetailFixture empty;
    const auto a = empty.detail()->actions();
    EXPECT_TRUE(a.needsLines);
    EXPECT_FALSE(a.receive);
}

TEST(PurchaseOrderDetailViewModel, RefusalsAreShownAndSuccessClearsThem)
{
    DetailFixture f;
    auto vm = f.detail();
    // Sending is checked for lines before it is checked for a supplier, so each refusal shows in
    // turn. Any successful action, including choosing a supplier, clears the message.
    vm->markSent();
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("Add at least one product to the order first."));
    f.store.line(*f.order, *f.store.product("Soap"), 2);
    vm->markSent();
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("Choose the supplier this order is for first."));
    vm->chooseSupplier(1);
    EXPECT_TRUE(vm->errorMessage().isEmpty());
    vm->markSent();
    EXPECT_EQ(f.order->statusText(), QStringLiteral("Sent"));
    vm->closeShort();
    EXPECT_EQ(vm->errorMessage(), PurchaseOrderError::cannotCloseShort().message());
    vm->cancel();
    EXPECT_EQ(f.order->statusText(), QStringLiteral("Cancelled"));
    EXPECT_TRUE(vm->errorMessage().isEmpty());
}

TEST(PurchaseOrderDetailViewModel, ARefusedOrFailedDeleteKeepsTheDetailOpenWithItsMessage)
{
    DetailFixture f;
    f.store.line(*f.order, *f.store.product("Soap"), 2);
    f.store.setStatus(*f.order, PurchaseOrderStatus::sent);
    auto vm = f.detail();
    EXPECT_FALSE(vm->deleteOrder());
    EXPECT_EQ(vm->errorMessage(), PurchaseOrderError::cannotDelete().message());
    f.store.setStatus(*f.order, PurchaseOrderStatus::draft);
    // The next save fails at its first statement. The delete returns false, shows a message and
    // leaves the order in the store, and the retry then succeeds.
    f.store.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(vm->deleteOrder());
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_EQ(f.store.ctx.count<PurchaseOrder>(), 1);
    EXPECT_TRUE(vm->deleteOrder());
    EXPECT_EQ(f.store.ctx.count<PurchaseOrder>(), 0);
}

TEST(PurchaseOrderDetailViewModel, NeededByNotesAndSave)
{
    DetailFixture f;
    auto vm = f.detail();
    EXPECT_FALSE(vm->hasNeededBy());
    // Turning on the needed-by date sets it three days from now and saves at once: no changes are
    // left pending. Notes, by contrast, stay pending until save().
    vm->setNeededBy(true);
    EXPECT_EQ(f.order->expectedDate(), Clock::now().addDays(3));
    EXPECT_FALSE(f.store.ctx.hasChanges());
    vm->setNeededByDay(QDate(2026, 3, 20));
    EXPECT_EQ(vm->neededByDay(), QDate(2026, 3, 20));
    vm->setNeededBy(false);
    EXPECT_FALSE(f.order->expectedDate().has_value());
    vm->setNotes(QStringLiteral("Back door"));
    EXPECT_EQ(f.order->notes(), QStringLiteral("Back door"));
    EXPECT_TRUE(f.store.ctx.hasChanges());
    EXPECT_TRUE(vm->save());
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(PurchaseOrderDetailViewModel, AFailedSaveIsShownAndUndoesOnlyTheDetailsOwnEdits)
{
    DetailFixture f;
    Product* elsewhere = f.store.product("Edited Elsewhere");
    // This pending edit belongs to another screen, and the failed save below must leave it in
    // place.
    elsewhere->setName(QStringLiteral("Renamed Elsewhere"));  // another screen's pending edit
    auto vm = f.detail();
    vm->setNotes(QStringLiteral("Back door"));
    f.store.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(vm->save());
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    // The detail's own notes edit is undone after the failure.
    EXPECT_TRUE(f.order->notes().isEmpty());
    EXPECT_EQ(elsewhere->name(), QStringLiteral("Renamed Elsewhere"));
    f.store.ctx.failNextSaveAtStatement(1);
    // Needed-by saves at once, so a failed save undoes the date, and the toggle reads off again.
    vm->setNeededBy(true);
    EXPECT_FALSE(f.order->expectedDate().has_value());
    EXPECT_FALSE(vm->hasNeededBy());
}

// Figures typed into several lines are handed over together as the order is left: a line whose
// save fails shows what is stored again, and the failure stays told over the order whatever the
// other lines came to.
TEST(PurchaseOrderDetailViewModel, ALineWhoseSaveFailsIsToldWhateverTheOtherLinesCameTo)
{
    struct Case {
        const char* what;
        QString oilTyped;  // typed into a third line besides the two valid figures
        bool oilRefused;
    };
    const std::vector<Case> cases{
        {"every other line saved", QStringLiteral("5"), false},
        {"another line refused", QStringLiteral("1,000"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DetailFixture f;
        struct Typed {
            PurchaseOrderLine* line;
            double stored;
            QString text;
        };
        // Only lines whose figure is valid are listed in lines. "1,000" is refused as typed,
        // before leave() tries to save.
        std::vector<Typed> lines{
            {f.store.line(*f.order, *f.store.product("Rice"), 4, 2), 4, QStringLiteral("6")},
            {f.store.line(*f.order, *f.store.product("Soap"), 2, 1), 2, QStringLiteral("3")},
        };
        PurchaseOrderLine* oil = f.store.line(*f.order, *f.store.product("Oil"), 1, 3);
        if (!c.oilRefused)
            lines.push_back({oil, 1, c.oilTyped});
        auto vm = f.detail();
        for (const Typed& t : lines)
            vm->typeLineQuantity(*t.line, t.text);
        if (c.oilRefused)
            vm->typeLineQuantity(*oil, c.oilTyped);
        f.store.ctx.failNextSaveAtStatement(1);
        EXPECT_FALSE(vm->leave());
        // The first save made fails, whichever line it was; the ones after it go through.
        int failed = 0;
        for (const Typed& t : lines) {
            // A line still at its stored quantity is the one whose save failed. Its text shows the
            // stored figure again, and it has no message of its own: the failure is told in the
            // band instead.
            if (t.line->quantityOrdered() == t.stored) {
                ++failed;
                EXPECT_EQ(vm->lineQuantityText(*t.line), QString::number(t.stored)) << "rolled back";
                EXPECT_TRUE(vm->lineMessage(*t.line).isEmpty());
            } else {
                EXPECT_EQ(t.line->quantityOrdered(), t.text.toDouble());
            }
        }
        EXPECT_EQ(failed, 1);
        EXPECT_FALSE(vm->bandMessage().isEmpty()) << "the failed save is told";
        EXPECT_EQ(vm->errorMessage(), vm->bandMessage());
        if (c.oilRefused) {
            // The refused line keeps its typed text and its own message, separate from the band's
            // save failure.
            EXPECT_EQ(oil->quantityOrdered(), 1);
            EXPECT_EQ(vm->lineQuantityText(*oil), QStringLiteral("1,000"));
            EXPECT_FALSE(vm->lineMessage(*oil).isEmpty());
            EXPECT_NE(vm->lineMessage(*oil), vm->bandMessage());
        }
    }
}

TEST(PurchaseOrderDetailViewModel, DeliveriesListThisOrdersMovementsNewestFirst)
{
    DetailFixture f;
    Product* rice = f.store.product("Rice", 10, 5, "Acme", SellingUnit::kg, 4);
    PurchaseOrderLine* line = f.store.line(*f.order, *rice, 10, 4);
    // This stock-out is not a delivery against the order, so it is left out of the list. It still
    // lowers stock from 10 to 9 before the first receipt.
    f.store.env.inventoryService().stockOut(*rice, 1, QStringLiteral("Spilt"), nullptr);  // not a delivery of this order
    f.store.env.purchaseOrderService().receive(*f.order, {{line, 4, 2}}, f.store.admin);
    f.store.clock.advanceSeconds(3600);
    f.store.env.purchaseOrderService().receive(*f.order, {{line, 1.5, 4}}, nullptr);
    const auto rows = f.detail()->deliveries();
    ASSERT_EQ(rows.size(), 2u);
    // The newest receipt comes first. With no staff member given, it shows a dash where a name
    // would be.
    EXPECT_EQ(rows[0].title, QStringLiteral("1.5 kg × Rice"));
    EXPECT_TRUE(rows[0].detail.endsWith(QStringLiteral(" · —")));
    EXPECT_EQ(rows[1].title, QStringLiteral("4 kg × Rice"));
    EXPECT_TRUE(rows[1].detail.endsWith(QStringLiteral(" · Ama Mensah")));
    ASSERT_TRUE(rows[1].costLine.has_value());
    // The new cost fits a weighted average: 9 at 4 plus 4 at 2 comes to 44 over 13 units, which is
    // about 3.38.
    EXPECT_EQ(*rows[1].costLine, QStringLiteral("Delivered at ₵2.00 · cost ₵4.00 → ₵3.38"));
}

TEST(PurchaseOrderDetailViewModel, ThePDFCarriesTheOrderAndTheStoresHeading)
{
    // The test is skipped when pdftotext is missing, because the export is read back as text.
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "pdftotext is not installed";
    DetailFixture f;
    f.store.settings->setBusinessName(QStringLiteral("Kofi's Shop"));
    f.store.line(*f.order, *f.store.product("Soap"), 12, 4.5);
    auto vm = f.detail();
    vm->chooseSupplier(1);
    const PDFTableDocument doc = vm->pdfDocument();
    EXPECT_EQ(doc.title, QStringLiteral("Purchase Order PO-0007"));
    ASSERT_TRUE(doc.heading.has_value());
    EXPECT_EQ(doc.heading->businessName, QStringLiteral("Kofi's Shop"));
    EXPECT_TRUE(doc.heading->period->startsWith(QStringLiteral("To: Acme (0244 000 111, orders@acme.example)")));

    QTemporaryDir out;
    ASSERT_TRUE(vm->exportPDF(out.filePath(QStringLiteral("po.pdf"))));
    const PdfReadBack pdf = readPdf(out.filePath(QStringLiteral("po.pdf")));
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Purchase Order PO-0007")));
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Soap")));
    // Exporting into a folder that does not exist fails, and the system's reason is shown.
    EXPECT_FALSE(vm->exportPDF(out.filePath(QStringLiteral("missing/po.pdf"))));
    // The message says why, in the system's words.
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("The file “po.pdf” couldn’t be saved: No such file or directory."));
}

TEST(PurchaseOrderDetailViewModel, ThePrintFileGoesToAPrivateTemporaryFolder)
{
    DetailFixture f;
    f.store.line(*f.order, *f.store.product("Soap"), 12, 4.5);
    QString folder;
    {
        auto vm = f.detail();
        const QString path = vm->writePrintFile();
        ASSERT_FALSE(path.isEmpty());
        const QFileInfo file(path);
        EXPECT_EQ(file.fileName(), QStringLiteral("Purchase Order PO-0007.pdf"));
        EXPECT_TRUE(file.exists());
        folder = file.absolutePath();
        // The folder must not be readable by group or others, and it must be a folder of its own,
        // not the shared temporary directory.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        EXPECT_NE(folder, QDir::tempPath());
    }
    // Gone with the detail.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(PurchaseOrderDetailViewModel, PrintingHandsThePDFToThePrinterUnderTheOrdersTitle)
{
    DetailFixture f;
    FakeDocumentPrinter printer;
    f.store.line(*f.order, *f.store.product("Soap"), 12, 4.5);
    auto vm = f.detail();
    // With no printer set, printing does nothing and does not crash.
    vm->printOrder();  // nothing to print through yet
    f.store.env.setDocumentPrinter(&printer);
    vm->printOrder();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].jobTitle, QStringLiteral("Merovant — Purchase Order PO-0007"));
    EXPECT_TRUE(printer.jobs[0].queue.isEmpty());  // the print dialog chooses
    EXPECT_TRUE(printer.jobs[0].contents.startsWith("%PDF"));
    EXPECT_TRUE(printer.jobs[0].path.endsWith(QStringLiteral("/Purchase Order PO-0007.pdf")));
    EXPECT_EQ(vm->printStatus(), QStringLiteral("Sent to the printer."));
    // A printer failure shows an error and clears the status, so "Sent to the printer." is not
    // left showing.
    printer.failWith = QStringLiteral("The printer is out of paper.");
    vm->printOrder();
    EXPECT_FALSE(vm->errorMessage().isEmpty());
    EXPECT_EQ(vm->printStatus(), QString());
    // A paused queue holds the order: said so, not "sent".
    printer.failWith.reset();
    printer.pausedAs = QStringLiteral("Office Laser");
    vm->printOrder();
    EXPECT_EQ(vm->errorMessage(), QStringLiteral("The printer Office Laser is paused, so the purchase order is waiting in its queue."));
    EXPECT_EQ(vm->printStatus(), QString());
}

TEST(PurchaseOrderDetailViewModel, APrintJobKeepsItsFileWhileThePrinterAnswersEvenWhenTheDetailCloses)
{
    DetailFixture f;
    FakeDocumentPrinter printer;
    HeldTaskRunner runner;
    f.store.env.setDocumentPrinter(&printer);
    f.store.env.setTaskRunner(&runner);
    f.store.line(*f.order, *f.store.product("Soap"), 12, 4.5);
    auto vm = f.detail();
    // The held runner keeps the job unfinished, so nothing has reached the printer yet and the
    // status reads as printing.
    vm->printOrder();
    EXPECT_TRUE(runner.holdsWork());
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_EQ(vm->printStatus(), QStringLiteral("Printing…"));
    // One print at a time.
    vm->printOrder();
    EXPECT_EQ(runner.heldCount(), 1);
    // The detail is destroyed while the job is still held. The file must still exist when the job
    // runs, and its folder is removed afterwards.
    vm.reset();
    runner.finish();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_TRUE(printer.jobs[0].contents.startsWith("%PDF"));
    // Gone once the job is.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(printer.jobs[0].path).absolutePath()));
}
