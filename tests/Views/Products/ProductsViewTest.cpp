/*
 * Widget tests for the products screen. Each test builds a ProductsScreenFixture, puts a
 * ProductsView over its environment and session, drives it with simulated clicks and keys, and
 * checks three things: the filtered list model, the editor's widgets and what the store holds. The
 * helpers at the top find list rows by their shown name, click named buttons and read placeholder
 * titles. The tests cover edits saved on commit, on leaving and on destruction, refused values
 * that keep the product shown, imports and exports through the scripted platform, a layout that
 * does not move, and other screens following a rename. After anything is saved, a test calls
 * f.settle() so the list sees the change.
 */
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/NewCategorySheet.h"
#include "Components/ProgressSheet.h"
#include "Models/FieldLengths.h"
#include "Services/ProductCSVService.h"
#include "Services/TaxSetup.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "Views/Products/ProductEditorView.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Products/ProductsView.h"
#include "Views/Products/ProductsScreenFixture.h"
#include "Services/EditsInPlace.h"
#include "Services/InventoryService.h"
#include "Services/POSActionBus.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductBrowserModel.h"
#include "Views/Inventory/InventoryView.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/ProductBrowserView.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "support/HeldTaskRunner.h"
#include "support/ScreenTestSupport.h"
#include "support/StoreReadBack.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the first column of the filtered model, so the result reflects the search and filters and
// comes in the order shown.
QStringList listedNames(const ProductsView& view)
{
    QStringList names;
    const RecordFilterModel& model = view.listModel();
    for (int i = 0; i < model.rowCount(); ++i)
        names << model.index(i, 0).data().toString();
    return names;
}

// Looks the name up in the filtered model, so a row the filters hide cannot be clicked.
void clickRow(ProductsView& view, const QString& name)
{
    const RecordFilterModel& model = view.listModel();
    for (int i = 0; i < model.rowCount(); ++i) {
        if (model.index(i, 0).data().toString() == name) {
            QListView* list = view.list();
            // Scrolls first so the row's visual rect lies inside the viewport; a click outside it
            // would select nothing.
            list->scrollTo(model.index(i, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model.index(i, 0)).center());
            return;
        }
    }
    // FAIL returns only from this helper, so the calling test goes on after recording the failure.
    FAIL() << "no row " << name.toStdString();
}

// The screen at a laptop's size, shown, with the product named clicked in its list.
void showChoosing(ProductsView& view, const QString& name)
{
    // Sized before it is shown, so the list is laid out at this size when the row is clicked.
    view.resize(1100, 720);
    showAsActiveWindow(view);
    clickRow(view, name);
}

// Products "Item 00", "Item 01", … up to `count`: a list longer than the screen.
void addNumberedItems(ProductsScreenFixture& f, int count)
{
    // The number is padded to two digits so the names sort in number order: i = 5 gives "Item 05",
    // with cost 1 and stock 10.
    for (int i = 0; i < count; ++i)
        f.product(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 1, 10);
}

void click(const QObject* root, const QString& name)
{
    auto* button = root->findChild<QAbstractButton*>(name);
    // An ASSERT here ends only this helper; the test then goes on without the click.
    ASSERT_NE(button, nullptr) << name.toStdString();
    // A check box answers only over its box and label, at its left.
    const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Whether a picker shows its chosen entry whole rather than cut off at its edge.
bool showsWholeText(const QComboBox* combo)
{
    // Measures the current text against the edit field that the style gives the combo. A field 120
    // pixels wide holding text 130 pixels wide gives false.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.currentText = combo->currentText();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return combo->fontMetrics().horizontalAdvance(combo->currentText()) <= field.width();
}

QString visibleEmptyTitle(const QStackedWidget* stack)
{
    // Gives an empty string when the stack's current page is not an EmptyStateView.
    auto* empty = qobject_cast<EmptyStateView*>(stack->currentWidget());
    return empty ? empty->title() : QString();
}

// The title of the list's placeholder while it shows instead of the list; none while the list shows.
QString listEmptyTitle(const ProductsView& view)
{
    auto* empty = view.findChild<EmptyStateView*>(QStringLiteral("productsEmptyState"));
    // isVisibleTo the view, rather than isVisible, gives the same answer whether or not the view
    // itself is on screen.
    return empty && empty->isVisibleTo(&view) ? empty->title() : QString();
}

// "Claw Hammer" with the SKU HW-001, and "Nails" without codes, which it gives.
Product* addHammerAndNails(ProductsScreenFixture& f)
{
    // Claw Hammer costs 4 and so sells at 8. Its SKU is saved before Nails is made, and Nails,
    // with cost 1, is returned.
    Product* hammer = f.product(QStringLiteral("Claw Hammer"), 4);
    hammer->setSku(QStringLiteral("HW-001"));
    f.ctx.save();
    return f.product(QStringLiteral("Nails"), 1);
}

} // namespace

TEST(ProductsView, ProductMadeInTheEditorIsFoundInTheList)
{
    ProductsScreenFixture f;
    ProductsView view(f.env, &f.session);
    view.resize(1100, 720);
    showAsActiveWindow(view);
    EXPECT_EQ(listEmptyTitle(view), QStringLiteral("No products"));
    EXPECT_EQ(visibleEmptyTitle(f.find<QStackedWidget>(&view, "productDetail")), QStringLiteral("Select a product"));
    EXPECT_EQ(f.find<QPushButton>(&view, "newProductButton")->toolTip(),
              QStringLiteral("New Inventory Item — change the default in Settings > Products & Inventory"));

    click(&view, "newProductButton");
    ASSERT_NE(view.editor(), nullptr);
    auto* name = f.find<QLineEdit>(view.editor(), "productNameField");
    EXPECT_EQ(name->text(), QStringLiteral("New Product"));
    // The new product's name field has focus with its text ready to be replaced by typing.
    EXPECT_TRUE(name->hasFocus()) << "the name is ready to be typed over";
    QTest::keyClicks(name, QStringLiteral("Mango Juice"));
    QTest::keyClick(name, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.find<QLineEdit>(view.editor(), "productSkuField")) << "Tab moves on to the SKU";
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "sellingPriceEdit"), QStringLiteral("4.5"), true);
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "productSkuField"), QStringLiteral("MJ-1"), true);
    click(view.editor(), "saveProductButton");
    // Settled before the list is read, so the saved product has reached the list model.
    f.settle();

    EXPECT_EQ(view.editor(), nullptr) << "Save closes the editor";
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(listedNames(view), QStringList{QStringLiteral("Mango Juice")});
    EXPECT_EQ(listEmptyTitle(view), QString());
    const QModelIndex row = view.listModel().index(0, 0);
    EXPECT_EQ(row.data(RecordTableModel::DetailRole).toString(), QStringLiteral("MJ-1 · Uncategorized"));
    EXPECT_EQ(row.data(ProductsScreenModel::PriceRole).toString(), QStringLiteral("₵4.50"));
    EXPECT_EQ(row.data(ProductsScreenModel::StockRole).toString(), QStringLiteral("0 in stock"));
    // A new product holding 0 in stock is flagged as low.
    EXPECT_TRUE(row.data(ProductsScreenModel::LowStockRole).toBool());

    QTest::keyClicks(f.find<QLineEdit>(&view, "productSearchField"), QStringLiteral("mango"));
    EXPECT_EQ(listedNames(view).size(), 1);
    f.find<QLineEdit>(&view, "productSearchField")->clear();
    QTest::keyClicks(f.find<QLineEdit>(&view, "productSearchField"), QStringLiteral("pear"));
    // "pear" matches nothing, so the list's placeholder shows in its place.
    EXPECT_EQ(listEmptyTitle(view), QStringLiteral("No products"));
}

TEST(ProductsView, FiltersNarrowTheList)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Apples"), 1, 50);
    f.product(QStringLiteral("Bread"), 1, 2);
    f.product(QStringLiteral("Haircut"), 0, 0, ProductType::service);
    Product* old = f.product(QStringLiteral("Old Stock"), 1, 1);
    // Inactive products still list while no filter is on, as the first check shows.
    old->setIsActive(false);
    f.ctx.save();
    ProductsView view(f.env, &f.session);
    f.settle();
    EXPECT_EQ(listedNames(view), (QStringList{"Apples", "Bread", "Haircut", "Old Stock"}));

    auto* type = f.find<QComboBox>(&view, "productTypeFilter");
    EXPECT_EQ(type->itemText(0), QStringLiteral("All Types"));
    // Row 1 of the name-sorted list is Bread; selecting it opens the editor before the type filter
    // hides it.
    view.screenModel().setSelectedProductID(view.listModel().idAt(1));
    type->setCurrentIndex(type->findText(QStringLiteral("Services")));
    EXPECT_EQ(listedNames(view), QStringList{"Haircut"});
    ASSERT_NE(view.editor(), nullptr) << "a product the filters hide stays open";
    EXPECT_EQ(view.editor()->viewModel().product().name(), QStringLiteral("Bread"));
    type->setCurrentIndex(0);

    // Bread holds 2 and Old Stock holds 1, both below the reorder level of 5 that product() gives.
    // Apples holds 50, and the service Haircut is not listed.
    click(&view, "lowStockToggle");
    EXPECT_EQ(listedNames(view), (QStringList{"Bread", "Old Stock"}));
    // The inactive filter adds to the low-stock filter, leaving only Old Stock.
    click(&view, "inactiveToggle");
    EXPECT_EQ(listedNames(view), QStringList{"Old Stock"});
    EXPECT_TRUE(view.listModel().index(0, 0).data(ProductsScreenModel::InactiveRole).toBool());
}

TEST(ProductsView, EditingTheCostAndClosingRecordsOneCostChange)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5, 7);
    f.product(QStringLiteral("Sugar"), 1.0);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    ASSERT_NE(view.editor(), nullptr);

    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "costPriceEdit"), QStringLiteral("2.6"), true);
    // Grouped thousands change nothing: the field keeps them to be corrected and says why.
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "costPriceEdit"), QStringLiteral("1,000"), true);
    // "1,000" is refused, so the cost keeps the 2.6 committed before it.
    EXPECT_EQ(rice->costPrice(), 2.6);
    EXPECT_EQ(f.find<QLineEdit>(view.editor(), "costPriceEdit")->text(), QStringLiteral("1,000"));
    EXPECT_EQ(f.find<MessageLabel>(view.editor(), "costPriceMessage")->message(),
              QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "costPriceEdit"), QStringLiteral("2.75"), true);
    EXPECT_EQ(rice->costPrice(), 2.75);
    EXPECT_TRUE(f.find<MessageLabel>(view.editor(), "costPriceMessage")->message().isEmpty());
    EXPECT_TRUE(f.costChanges().empty()) << "nothing is recorded while the product stays open";

    // Closing records a single change from the stored 2.5 to 2.75. The 2.6 typed in between leaves
    // no record of its own.
    click(view.editor(), "saveProductButton");
    f.settle();
    auto changes = f.costChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->product(), rice);
    EXPECT_EQ(changes[0]->costBefore(), 2.5);
    EXPECT_EQ(changes[0]->costAfter(), 2.75);
    EXPECT_EQ(changes[0]->stockAfter(), 7.0);
    EXPECT_EQ(changes[0]->reason(), QStringLiteral("Edited in Products"));
    EXPECT_EQ(changes[0]->performedBy(), f.admin);

    // Reopened, the change shows in its cost history.
    clickRow(view, QStringLiteral("Rice"));
    ASSERT_NE(view.editor(), nullptr);
    auto* title = f.find<QLabel>(view.editor(), "costHistoryTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Edited in Products"));
    EXPECT_EQ(f.find<QLabel>(view.editor(), "costHistoryChange")->text(), QStringLiteral("₵2.50 → ₵2.75"));
}

TEST(ProductsView, LeavingTheScreenOrQuittingWithAProductOpenRecordsItsCostOnce)
{
    // Run twice, hidden then destroyed, and destroyed without hiding. Each run must end with
    // exactly one cost change, so destroying the view after a hide records nothing more.
    for (const bool hideFirst : {true, false}) {
        ProductsScreenFixture f;
        Product* rice = f.product(QStringLiteral("Rice"), 2.5);
        {
            ProductsView view(f.env, &f.session);
            showChoosing(view, QStringLiteral("Rice"));
            auto* cost = f.find<QLineEdit>(view.editor(), "costPriceEdit");
            cost->setFocus();
            cost->selectAll();
            // Only typed: the 3 is in the field and not yet committed to the product.
            QTest::keyClicks(cost, QStringLiteral("3")); // typed, not yet committed
            if (hideFirst) {
                view.hide(); // the section changes
                EXPECT_EQ(f.costChanges().size(), 1u);
            }
        } // the screen is destroyed, as when the application quits
        ASSERT_EQ(f.costChanges().size(), 1u) << hideFirst;
        EXPECT_EQ(rice->costPrice(), 3.0);
        EXPECT_EQ(f.costChanges()[0]->costAfter(), 3.0);
        EXPECT_FALSE(f.ctx.hasChanges());
    }
}

TEST(ProductsView, TypedSkuAndBarcodeAreKeptWhenTheApplicationQuitsRightAfter)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5);
    {
        ProductsView view(f.env, &f.session);
        showChoosing(view, QStringLiteral("Rice"));
        QTest::keyClicks(f.find<QLineEdit>(view.editor(), "productSkuField"), QStringLiteral("RC-9"));
        QTest::keyClicks(f.find<QLineEdit>(view.editor(), "productBarcodeField"), QStringLiteral("600123"));
    } // the screen is destroyed, as when the application quits
    // Rollback drops whatever was not saved, so these checks pass only if destroying the screen
    // saved the SKU and the barcode.
    f.ctx.rollback(); // what the file does not hold is gone
    EXPECT_EQ(rice->sku(), QStringLiteral("RC-9"));
    EXPECT_EQ(rice->barcode(), QStringLiteral("600123"));
}

TEST(ProductsView, LeavingSavesWhatWasTypedAndAFailureKeepsTheProductShownAsTheStoreHoldsIt)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5);
    f.product(QStringLiteral("Sugar"), 1.0);
    // Opens the store's files afresh each time, so it sees only what was written, not the
    // context's objects in memory.
    const auto storedSku = [&f, id = rice->id()] { return StoreReadBack(f.dir.path()).find<Product>(id)->sku(); };
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    auto* sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    auto* error = f.find<QLabel>(&view, "productsErrorLabel");

    // Another section asks first (as the sidebar does); the save fails: the screen stays on Rice,
    // saying why, with the SKU the store holds.
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("RC-9"));
    f.ctx.failNextSaveAtStatement(1);
    // leave() returns false, so the section change is refused and the screen stays on Rice.
    EXPECT_FALSE(f.env.editsInPlace().leave());
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(error->text().isEmpty());
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(&view.editor()->viewModel().product(), rice);
    EXPECT_EQ(view.list()->currentIndex().data().toString(), QStringLiteral("Rice"));
    // After the failure the field shows the SKU the store holds, which is still empty.
    EXPECT_EQ(f.find<QLineEdit>(view.editor(), "productSkuField")->text(), QString());
    EXPECT_EQ(storedSku(), QString());

    // Typed again, New Category saves it on its own before its sheet saves the store.
    sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("RC-9"));
    f.ctx.failNextSaveAtStatement(1);
    click(view.editor(), "newCategoryButton");
    // The first attempt's save fails, so no sheet opens. The field then shows the stored value
    // again, and RC-9 has to be typed a second time.
    EXPECT_EQ(view.editor()->newCategorySheet(), nullptr) << "no sheet while what was typed is not saved";
    EXPECT_TRUE(error->isVisible());
    sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("RC-9"));
    click(view.editor(), "newCategoryButton");
    ASSERT_NE(view.editor()->newCategorySheet(), nullptr);
    // The SKU is already in the file when the sheet opens.
    EXPECT_EQ(storedSku(), QStringLiteral("RC-9"));
    // Reject closes the sheet without making a category.
    view.editor()->newCategorySheet()->reject();
    f.settle();

    // Choosing another product saves what was typed since.
    sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    sku->setFocus();
    sku->selectAll();
    QTest::keyClicks(sku, QStringLiteral("RC-10"));
    // Choosing Sugar saves RC-10 before the editor moves on.
    clickRow(view, QStringLiteral("Sugar"));
    EXPECT_EQ(storedSku(), QStringLiteral("RC-10"));
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(ProductsView, DeleteAsksFirstAndRemovesOnlyWhenConfirmed)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Rice"), 2.5);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));

    // Declined: the product stays, and so does its editor.
    f.platform.confirmAnswer = false;
    click(view.editor(), "deleteProductButton");
    ASSERT_EQ(f.platform.confirmations.size(), 1);
    EXPECT_EQ(f.platform.confirmations[0],
              QStringLiteral("Delete this product? | \u201CRice\u201D will be deleted. This cannot be undone. Past sales keep their own "
                             "snapshot of this product's name and price. | Delete | destructive"));
    EXPECT_EQ(f.ctx.count<Product>(), 1);
    ASSERT_NE(view.editor(), nullptr);

    f.platform.confirmAnswer = true;
    click(view.editor(), "deleteProductButton");
    f.settle();
    EXPECT_EQ(f.ctx.count<Product>(), 0);
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(view.editor(), nullptr);
    EXPECT_TRUE(listedNames(view).isEmpty());
    // Deleting a product records no cost change.
    EXPECT_TRUE(f.costChanges().empty());
}

TEST(ProductsView, TypeChooserMakesAProductOfTheChosenType)
{
    ProductsScreenFixture f;
    ProductsView view(f.env, &f.session);
    view.resize(1100, 720);
    showAsActiveWindow(view);
    click(&view, "newProductTypeButton");
    ASSERT_NE(view.typeChooser(), nullptr);
    EXPECT_TRUE(view.typeChooser()->isVisible());
    click(view.typeChooser(), "newProductType_service");
    EXPECT_FALSE(view.typeChooser()->isVisible());
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(f.find<QLineEdit>(view.editor(), "productNameField")->text(), QStringLiteral("New Service"));
    EXPECT_TRUE(f.find<QGroupBox>(view.editor(), "staffSection")->isVisible());
    EXPECT_FALSE(f.find<QWidget>(view.editor(), "stockOnHandValue")->isVisible());
    EXPECT_EQ(f.find<QLabel>(view.editor(), "noStockLine")->text(), QStringLiteral("Services have no stock. They're always available to sell."));

    // Switching the type in the editor switches the sections at once and saves.
    click(view.editor(), "productType_inventory");
    EXPECT_FALSE(f.find<QGroupBox>(view.editor(), "staffSection")->isVisible());
    EXPECT_TRUE(f.find<QWidget>(view.editor(), "stockOnHandValue")->isVisible());
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(ProductsView, NewCategoryFromTheEditorIsGivenToTheProduct)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    click(view.editor(), "newCategoryButton");
    NewCategorySheet* sheet = view.editor()->newCategorySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    auto* name = f.find<QLineEdit>(sheet, "categoryNameField");
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Grains"));
    // Return accepts the sheet. The new category is saved, given to Rice, and shown in both the
    // picker and the list row's detail.
    QTest::keyClick(name, Qt::Key_Return);
    f.settle();

    ASSERT_NE(rice->category(), nullptr);
    EXPECT_EQ(rice->category()->name(), QStringLiteral("Grains"));
    EXPECT_FALSE(f.ctx.hasChanges());
    EXPECT_EQ(view.editor()->newCategorySheet(), nullptr) << "the editor closed the sheet";
    EXPECT_EQ(f.find<QComboBox>(view.editor(), "productCategoryPicker")->currentText(), QStringLiteral("Grains"));
    EXPECT_EQ(view.listModel().index(0, 0).data(RecordTableModel::DetailRole).toString(), QStringLiteral("Grains"));
}

TEST(ProductsView, PickersShowTheWholeNameOfACategoryOrSupplierMadeInTheEditor)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Rice"), 2.5);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    // Guarded: the editor is made again for another product.
    const QPointer<QComboBox> categories = f.find<QComboBox>(view.editor(), "productCategoryPicker");
    const QPointer<QComboBox> suppliers = f.find<QComboBox>(view.editor(), "productSupplierPicker");
    ASSERT_TRUE(categories && suppliers);
    ASSERT_EQ(categories->currentText(), QStringLiteral("None")) << "the pickers first show with only None";
    // Lays the pickers out while they hold only None, so the check shows that they make room for
    // the longer names added afterwards.
    QCoreApplication::processEvents(); // the editor is laid out before anything is added

    click(view.editor(), "newCategoryButton");
    auto* categoryName = f.find<QLineEdit>(view.editor()->newCategorySheet(), "categoryNameField");
    QTest::keyClicks(categoryName, QStringLiteral("Household Cleaning"));
    QTest::keyClick(categoryName, Qt::Key_Return);
    click(view.editor(), "newSupplierButton");
    auto* supplierName = f.find<QLineEdit>(view.editor()->newSupplierSheet(), "supplierNameField");
    QTest::keyClicks(supplierName, QStringLiteral("Kasapreko Distributors"));
    QTest::keyClick(supplierName, Qt::Key_Return);
    f.settle();
    // A further turn after settling, so any layout pass the new names cause runs before the
    // pickers are measured.
    QCoreApplication::processEvents();

    ASSERT_TRUE(categories && suppliers) << "the editor is still the one it was";
    EXPECT_EQ(categories->currentText(), QStringLiteral("Household Cleaning"));
    EXPECT_TRUE(showsWholeText(categories));
    EXPECT_EQ(suppliers->currentText(), QStringLiteral("Kasapreko Distributors"));
    EXPECT_TRUE(showsWholeText(suppliers));
}

// What the editor's text fields take is what the product import takes: one table of lengths.
TEST(ProductsView, TheEditorsTextFieldsTakeNoMoreThanTheImportDoes)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    ProductEditorView* editor = view.editor();
    struct Case {
        const char* sheetButton;  // none for the editor's own fields
        // Called only after the sheet's button is clicked, because the sheet exists only from then
        // on.
        std::function<QWidget*()> holder;
        const char* field;
        qsizetype length;
    };
    const std::vector<Case> cases{
        {nullptr, [editor] { return editor; }, "productNameField", FieldLengths::productName},
        {nullptr, [editor] { return editor; }, "productSkuField", FieldLengths::sku},
        {nullptr, [editor] { return editor; }, "productBarcodeField", FieldLengths::barcode},
        {"newCategoryButton", [editor] { return editor->newCategorySheet(); }, "categoryNameField", FieldLengths::categoryName},
        {"newSupplierButton", [editor] { return editor->newSupplierSheet(); }, "supplierNameField", FieldLengths::supplierName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        if (c.sheetButton)
            click(editor, c.sheetButton);
        QWidget* holder = c.holder();
        ASSERT_NE(holder, nullptr);
        auto* field = f.find<QLineEdit>(holder, c.field);
        field->setFocus();
        field->selectAll();
        // Types five characters more than the limit. A limit of 10 takes 15 sevens and keeps 10.
        QTest::keyClicks(field, QString(c.length + 5, QLatin1Char('7')));
        EXPECT_EQ(field->text().size(), c.length);
        if (c.sheetButton) {
            // Escape closes the sheet without saving, so the next case opens a new one.
            QTest::keyClick(field, Qt::Key_Escape);
            f.settle();
        }
    }
    // The name field's text, at the full length, was saved to the product.
    EXPECT_EQ(rice->name(), QString(FieldLengths::productName, QLatin1Char('7')));
}

TEST(ProductsView, ImportReadsTheChosenFileAndSaysWhatItDid)
{
    ProductsScreenFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ProductCSVService::headers().join(',').toUtf8() + "\n");
        file.write("A-1,,Apples,Fruit,1,2,0,10,2,,true,inventory,each,\n");
        file.write("A-2,,Pears,Fruit,1,2,0,10,2,,true,inventory,each,\n");
        // A row with no SKU, barcode or name is skipped, which gives "2 created" and "Skipped 1
        // row(s)".
        file.write(",,,Fruit,1,2,0,10,2,,true,inventory,each,\n");
    }
    ProductsView view(f.env, &f.session);

    // A cancelled panel: no message and no change.
    f.platform.fileToOpen = std::nullopt;
    click(&view, "importButton");
    EXPECT_TRUE(f.platform.messages.isEmpty()) << "a cancelled panel does nothing";

    f.platform.fileToOpen = path;
    click(&view, "importButton");
    f.settle();
    ASSERT_EQ(f.platform.messages.size(), 1);
    EXPECT_EQ(f.platform.titles[0], QStringLiteral("Import Products"));
    // Only the start is compared, since the detail of the skipped row follows it.
    EXPECT_TRUE(f.platform.messages[0].startsWith(QStringLiteral("2 product(s) created, 0 updated.\nSkipped 1 row(s):\n")))
        << f.platform.messages[0].toStdString();
    EXPECT_EQ(listedNames(view), (QStringList{"Apples", "Pears"}));
}

TEST(ProductsView, AnImportShowsItsProgressAndCanBeCancelled)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Apples"), 1);
    // The held runner starts the file's reading but runs nothing until finish() is called, which
    // leaves the sheet on its first step.
    HeldTaskRunner runner;
    f.env.setTaskRunner(&runner);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ProductCSVService::headers().join(',').toUtf8() + "\n");
        for (int i = 0; i < 5000; ++i)
            file.write(QStringLiteral("P-%1,,Pear %1,Fruit,1,2,0,10,2,,Yes,Inventory,each,\n").arg(i).toUtf8());
    }
    ProductsView view(f.env, &f.session);
    view.show();
    f.platform.fileToOpen = path;
    click(&view, "importButton");
    const QPointer<ProgressSheet> progress = view.findChild<ProgressSheet*>(QStringLiteral("importProgressDialog"));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->labelText(), QStringLiteral("Reading the file…"));
    EXPECT_EQ(runner.started, 1) << "the file is read on the task runner";

    // Once the file is read, the rows are being applied and the progress has passed 30.
    runner.finish();
    EXPECT_TRUE(progress->labelText().startsWith(QStringLiteral("Importing row "))) << progress->labelText().toStdString();
    EXPECT_GT(progress->value(), 30);
    f.settle();
    EXPECT_EQ(listedNames(view), QStringList{QStringLiteral("Apples")}) << "the list waits for the end of the import";
    auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("progressSheetCancel"));
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isEnabled());
    // Cancel in the middle of applying rows: nothing is imported, only Apples remains, and no
    // changes are left pending.
    QTest::mouseClick(cancel, Qt::LeftButton);
    f.settle();
    EXPECT_TRUE(!progress || !progress->isVisible());
    ASSERT_EQ(f.platform.messages.size(), 1);
    EXPECT_EQ(f.platform.messages[0], QStringLiteral("The import was cancelled. Nothing was imported."));
    EXPECT_EQ(listedNames(view), QStringList{QStringLiteral("Apples")});
    EXPECT_EQ(f.ctx.count<Product>(), 1);
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(ProductsView, ExportWritesTheWholeCatalogueToTheChosenFile)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Apples"), 1);
    f.product(QStringLiteral("Pears"), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ProductsView view(f.env, &f.session);
    // The search narrows the list to Apples, yet the export writes every product.
    QTest::keyClicks(f.find<QLineEdit>(&view, "productSearchField"), QStringLiteral("apple"));
    f.platform.fileToSave = path;
    click(&view, "exportButton");
    EXPECT_EQ(f.platform.suggestedSaveName, QStringLiteral("Products.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, which leaves the header and
    // two rows.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], ProductCSVService::headers().join(','));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Apples")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("Pears")));
    ASSERT_EQ(f.platform.messages.size(), 1) << "the export ends with a short confirmation";
    EXPECT_EQ(f.platform.messages[0], QStringLiteral("Exported 2 products to out.csv in ") + QDir::toNativeSeparators(dir.path()) + '.');
}

// The catalogue exported from the screen and imported again as it is: costs and a weighed stock
// with more decimals than the file shows stay as stored, with no "Imported from CSV" line in
// their cost history.
TEST(ProductsView, ACatalogueExportedAndImportedAgainUnchangedKeepsEveryNumber)
{
    ProductsScreenFixture f;
    Product* frytol = f.product(QStringLiteral("Frytol 1L"), 27.5, 10);
    // A delivery of 2 at 31.5 onto 10 at 27.5 averages 338 / 12 = 28.1666…, which the check below
    // expects stored as 28.1667.
    InventoryService(f.ctx).recordDelivery(*frytol, 2, QStringLiteral("Wilmar"), QString(), 31.5, nullptr);
    Product* gari = f.product(QStringLiteral("Gari"), 7.6678, 23.7504);
    gari->setSellingUnit(SellingUnit::kg);
    Product* soap = f.product(QStringLiteral("Key Soap"), 4.4663, 40);
    Product* milo = f.product(QStringLiteral("Milo 400g"), 37.6571, 6);
    frytol->setSku(QStringLiteral("FRY-1"));
    gari->setBarcode(QStringLiteral("600200"));
    soap->setSku(QStringLiteral("KS-1"));
    milo->setSku(QStringLiteral("MILO"));
    f.ctx.save();
    // Seventeen significant digits show any change down to the last bit. updatedAt is included so
    // that an import touching a row without changing it also differs.
    auto numbers = [&f] {
        std::vector<std::string> all;
        for (const Product* p : f.ctx.fetch<Product>(FetchDescriptor<Product>{}.sortedBy(SortField::asc("name"))))
            all.push_back(QStringLiteral("%1: cost %2, stock %3, value %4, updated %5")
                              .arg(p->name())
                              .arg(p->costPrice(), 0, 'g', 17)
                              .arg(p->stockQuantity(), 0, 'g', 17)
                              .arg(p->stockValue(), 0, 'g', 17)
                              .arg(p->updatedAt().toString(Qt::ISODateWithMs))
                              .toStdString());
        return all;
    };
    const std::vector<std::string> before = numbers();
    ASSERT_EQ(frytol->costPrice(), 28.1667);
    const int movements = f.ctx.count<InventoryMovement>();
    // The clock moves an hour, so any row the import touched would carry a different updatedAt.
    f.clock.advanceSeconds(3600);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Products.csv"));
    ProductsView view(f.env, &f.session);
    view.resize(1100, 720);
    showAsActiveWindow(view);
    f.platform.fileToSave = path;
    click(&view, "exportButton");
    f.platform.fileToOpen = path;
    click(&view, "importButton");
    f.settle();

    // Two messages: first the export's confirmation, then the import's summary.
    ASSERT_EQ(f.platform.messages.size(), 2) << f.platform.messages.join(" / ").toStdString();
    EXPECT_EQ(f.platform.messages[1].toStdString(), "0 product(s) created, 4 updated.");
    EXPECT_EQ(numbers(), before);
    EXPECT_EQ(f.ctx.count<InventoryMovement>(), movements);
    EXPECT_TRUE(f.costChanges().empty());
    // Frytol keeps only its delivery and Gari keeps no history at all, so the import added no cost
    // line.
    const std::vector<std::pair<QString, QStringList>> histories{
        {QStringLiteral("Frytol 1L"), {QStringLiteral("Delivery 2 at ₵31.50")}},
        {QStringLiteral("Gari"), {}},
    };
    for (const auto& [name, titles] : histories) {
        clickRow(view, name);
        ASSERT_NE(view.editor(), nullptr);
        QStringList shown;
        for (const QLabel* title : view.editor()->findChildren<QLabel*>(QStringLiteral("costHistoryTitle")))
            shown << title->text();
        EXPECT_EQ(shown, titles) << name.toStdString();
    }
}

TEST(ProductsView, FailedSaveIsShownAndTheEditIsUndone)
{
    ProductsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    f.ctx.failNextSaveAtStatement(1);
    click(view.editor(), "productActiveToggle");
    // The failed save leaves Rice active, and the toggle is checked again to match it.
    EXPECT_TRUE(rice->isActive());
    auto* error = f.find<QLabel>(&view, "productsErrorLabel");
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(error->text().isEmpty());
    auto* active = f.find<QAbstractButton>(view.editor(), "productActiveToggle");
    EXPECT_TRUE(active->isChecked()) << "the toggle shows the record again";

    // The next save succeeds, so the change holds and the error hides.
    click(view.editor(), "productActiveToggle");
    EXPECT_FALSE(rice->isActive());
    EXPECT_FALSE(error->isVisible());
}

TEST(ProductsView, TypeFilterAndChooserNameTheTypesAsTheBadgeDoes)
{
    ProductsScreenFixture f;
    ProductsView view(f.env, &f.session);
    auto* filter = f.find<QComboBox>(&view, "productTypeFilter");
    ASSERT_NE(filter, nullptr);
    QStringList items;
    for (int i = 0; i < filter->count(); ++i)
        items << filter->itemText(i);
    EXPECT_EQ(items, QStringList({"All Types", "", "Inventory Items", "Non-Inventory Items", "Services"}));

    view.showNewTypeChooser();
    QStringList choices;
    for (const char* raw : {"inventory", "nonInventory", "service"})
        choices << f.find<QPushButton>(view.typeChooser(), QStringLiteral("newProductType_") + QLatin1String(raw))->text();
    EXPECT_EQ(choices, QStringList({"Inventory Item", "Non-Inventory Item", "Service"}));
    view.typeChooser()->hide();
}

TEST(ProductsView, EditorRefusesACodeAnotherProductHasAndANegativePriceUnderTheField)
{
    ProductsScreenFixture f;
    Product* nails = addHammerAndNails(f);
    ProductsView view(f.env, &f.session);
    view.resize(1280, 800);
    showAsActiveWindow(view);
    clickRow(view, QStringLiteral("Nails"));

    auto* sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    auto* skuMessage = f.find<QLabel>(view.editor(), "productSkuMessage");
    EXPECT_FALSE(skuMessage->isVisible());
    sku->setFocus();
    // The duplicate SKU shows a message under the field, and the field keeps the text, but it is
    // not given to Nails.
    QTest::keyClicks(sku, QStringLiteral("HW-001"));
    EXPECT_TRUE(skuMessage->isVisible());
    EXPECT_EQ(skuMessage->text(), QStringLiteral("The SKU HW-001 already belongs to \u201CClaw Hammer\u201D."));
    EXPECT_EQ(sku->text(), QStringLiteral("HW-001")) << "what was typed stays to be corrected";
    click(view.editor(), "saveProductButton");
    ASSERT_NE(view.editor(), nullptr) << "Save keeps the editor open on a refused code";
    // Backspace then 2 makes HW-002, which is free, so it is stored at once.
    QTest::keyClick(sku, Qt::Key_Backspace);
    QTest::keyClicks(sku, QStringLiteral("2"));
    EXPECT_FALSE(skuMessage->isVisible()) << "the message goes once the code is free";
    EXPECT_EQ(nails->sku(), QStringLiteral("HW-002"));

    auto* selling = f.find<QLineEdit>(view.editor(), "sellingPriceEdit");
    auto* sellingMessage = f.find<QLabel>(view.editor(), "sellingPriceMessage");
    ScreenTest::retype(selling, QStringLiteral("-3"), true);
    EXPECT_TRUE(sellingMessage->isVisible());
    EXPECT_EQ(sellingMessage->text(), QStringLiteral("The selling price can't be negative."));
    EXPECT_EQ(selling->text(), QStringLiteral("-3")) << "the field keeps what was typed, to be corrected";
    // The refused -3 leaves the price at 2.0, twice the cost of 1.
    EXPECT_EQ(nails->sellingPrice(), 2.0);
    ScreenTest::retype(selling, QStringLiteral("3"), true);
    EXPECT_FALSE(sellingMessage->isVisible());
    EXPECT_EQ(nails->sellingPrice(), 3.0);
}

TEST(ProductsView, EditorKeepsSaveInReachAndLabelsBesideTheirFields)
{
    ProductsScreenFixture f;
    f.product(QStringLiteral("Haircut"), 0, 0, ProductType::service);
    ProductsView view(f.env, &f.session);
    // 1050 by 740.
    view.resize(1280 - 230, 800 - 60); // the navigation's sidebar and the window's title and menu
    showAsActiveWindow(view);
    clickRow(view, QStringLiteral("Haircut"));
    QCoreApplication::processEvents();
    ProductEditorView* editor = view.editor();
    auto* save = f.find<QPushButton>(editor, "saveProductButton");
    // Save's rect in the editor's coordinates, which must lie inside the editor without scrolling.
    const QRect inEditor(save->mapTo(editor, QPoint(0, 0)), save->size());
    EXPECT_TRUE(editor->rect().contains(inEditor)) << "Save is on screen without scrolling, however tall the form";
    EXPECT_TRUE(save->isVisible());

    Product* soap = f.product(QStringLiteral("Soap"), 1);
    TaxSetup::applyDefault(*soap, f.ctx, nullptr);
    f.ctx.save();
    f.settle();
    clickRow(view, QStringLiteral("Soap"));
    QCoreApplication::processEvents();
    editor = view.editor();
    auto* taxes = f.find<QComboBox>(editor, "productTaxesPicker");
    ASSERT_TRUE(taxes->currentText().endsWith(QStringLiteral("%"))) << taxes->currentText().toStdString();
    EXPECT_TRUE(showsWholeText(taxes)) << "the tax group's entry is shown whole, total included";

    // Wide pane: each field starts right after its label, and the pickers share the text fields' edges.
    view.resize(2400, 900);
    QCoreApplication::processEvents();
    // Both helpers give x in the editor's coordinates, so fields nested at different depths
    // compare directly.
    const auto left = [&](const char* name) { return f.find<QWidget>(editor, name)->mapTo(editor, QPoint(0, 0)).x(); };
    const auto right = [&](const char* name) {
        auto* w = f.find<QWidget>(editor, name);
        return w->mapTo(editor, QPoint(w->width(), 0)).x();
    };
    EXPECT_EQ(left("productCategoryPicker"), left("productNameField"));
    EXPECT_EQ(left("productSupplierPicker"), left("productNameField"));
    EXPECT_EQ(left("sellingPriceEdit"), left("productNameField"));
    EXPECT_EQ(right("newCategoryButton"), right("productNameField"));
    EXPECT_LT(left("productNameField"), editor->width() / 3) << "the field stays beside its label";
}

TEST(ProductsView, AnEditSavedInTheEditorKeepsTheProductSelectedAndTheListWhereItWas)
{
    ProductsScreenFixture f;
    addNumberedItems(f, 40);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Item 20"));
    f.settle();
    ASSERT_NE(view.editor(), nullptr);
    // The person reads on down the list while the editor shows the product chosen.
    QListView* list = view.list();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The selected row has been scrolled out of sight, so the check after the save shows that the
    // save did not scroll back to it.
    ASSERT_FALSE(list->viewport()->rect().intersects(list->visualRect(list->selectionModel()->selectedIndexes().value(0))));

    // The price is saved as it is committed; the row shows it.
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "sellingPriceEdit"), QStringLiteral("3"), true);
    f.settle();
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Item 20"));
    EXPECT_EQ(selected.front().data(ProductsScreenModel::PriceRole).toString(), QStringLiteral("₵3.00"));
    // The scroll position is unchanged after the save.
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    ASSERT_NE(view.editor(), nullptr);
    EXPECT_EQ(view.editor()->viewModel().product().name(), QStringLiteral("Item 20"));
}

TEST(ProductsView, RenamingTheChosenProductKeepsItsRowChosenAndInSightAsTheListReSorts)
{
    ProductsScreenFixture f;
    addNumberedItems(f, 60);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Item 05"));
    f.settle();
    ASSERT_NE(view.editor(), nullptr);
    QListView* list = view.list();
    // Guarded: the editor is made again for another product.
    const QPointer<QLineEdit> name = f.find<QLineEdit>(view.editor(), "productNameField");
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->selectAll();

    // Each letter saves the name and the list sorts the row elsewhere: to the end, then the top.
    const auto typed = [&](const QString& letters) {
        for (QChar letter : letters) {
            QTest::keyClicks(name, QString(letter));
            f.settle();
            QCoreApplication::processEvents();
            ASSERT_NE(name, nullptr) << "the editor is still the one it was";
            SCOPED_TRACE(name->text().toStdString());
            const QModelIndexList selected = list->selectionModel()->selectedIndexes();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected.front().data().toString(), name->text());
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(selected.front())));
            EXPECT_EQ(QApplication::focusWidget(), name);
        }
    };
    // The first letter replaces the selected name. "Z" sorts after every "Item", so the row moves
    // to the end.
    typed(QStringLiteral("Zebra"));
    EXPECT_EQ(listedNames(view).last(), QStringLiteral("Zebra"));
    ASSERT_NE(name, nullptr) << "the editor is still the one it was";
    name->selectAll();
    // "A" sorts before "Item 00", so the row moves to the top.
    typed(QStringLiteral("Aardvark"));
    EXPECT_EQ(listedNames(view).first(), QStringLiteral("Aardvark"));
    EXPECT_EQ(view.editor()->viewModel().product().name(), QStringLiteral("Aardvark"));
}

// Counts what moves or changes size inside a widget: a form laid out again moves every field,
// and a part made anew comes with a size of its own.
struct ProductsTestMoves : QObject {
    // An application-wide filter that records the class and object name of each widget under root
    // that gets a Move or Resize.
    QWidget* root;
    QStringList seen;
    explicit ProductsTestMoves(QWidget* watched) : root(watched) { qApp->installEventFilter(this); }
    // Removed in the destructor, so the filter never outlives this object on the stack.
    ~ProductsTestMoves() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && o->isWidgetType() && root->isAncestorOf(static_cast<QWidget*>(o)))
            seen << QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName();
        // Returns false, so every event still reaches its widget.
        return false;
    }
};

TEST(ProductsView, TypingInTheEditorMovesNothingInIt)
{
    // Each keystroke saves or checks what was typed and the form shows the product again: a
    // product with a cost history and one without keep every field, message and row where it was.
    ProductsScreenFixture f;
    f.product(QStringLiteral("Rice"), 2.5, 7);
    f.product(QStringLiteral("Sugar"), 1.0, 3);
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Rice"));
    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "costPriceEdit"), QStringLiteral("2.75"), true);
    click(view.editor(), "saveProductButton");
    f.settle();
    for (const char* product : {"Rice", "Sugar"}) {
        clickRow(view, QString::fromLatin1(product));
        f.settle();
        ProductEditorView* editor = view.editor();
        ASSERT_NE(editor, nullptr);
        // Rice, whose cost change was saved, has a history row; Sugar has none.
        ASSERT_EQ(editor->findChildren<QWidget*>(QStringLiteral("costHistoryRow")).isEmpty(), QString::fromLatin1(product) == QStringLiteral("Sugar"));
        int typedInto = 0;
        for (QLineEdit* field : editor->findChildren<QLineEdit*>()) {
            // Hidden and read-only fields are skipped: only fields a person can type into are
            // tried.
            if (!field->isVisible() || field->isReadOnly())
                continue;
            SCOPED_TRACE(std::string(product) + " " + field->objectName().toStdString());
            field->setFocus();
            field->end(false);
            const QString before = field->text();
            // Made after focusing and moving the cursor to the end, so only what the two keys
            // cause is recorded.
            ProductsTestMoves moves(editor);
            // Typing 1 and then Backspace brings the text back to what it was, with each step
            // saved and settled.
            for (const Qt::Key key : {Qt::Key_1, Qt::Key_Backspace}) {
                QTest::keyClick(field, key);
                f.settle();
            }
            EXPECT_EQ(field->text(), before);
            EXPECT_EQ(moves.seen.join(QStringLiteral(", ")).toStdString(), "");
            ++typedInto;
        }
        EXPECT_GE(typedInto, 6) << "name, SKU, barcode, both prices, reorder level";
    }
}

TEST(ProductsView, AValueTheEditorRefusedKeepsTheProductChosenWithItsMessageUntilItIsCorrected)
{
    ProductsScreenFixture f;
    Product* nails = addHammerAndNails(f);
    // Reads the file as "SKU / reorder level". No SKU with level 5 reads " / 5".
    const auto stored = [&f, id = nails->id()] {
        StoreReadBack back(f.dir.path());
        const Product* p = back.find<Product>(id);
        return p->sku() + QStringLiteral(" / ") + QString::number(p->reorderLevel());
    };
    ProductsView view(f.env, &f.session);
    showChoosing(view, QStringLiteral("Nails"));
    auto* error = f.find<QLabel>(&view, "productsErrorLabel");
    const auto showsNails = [&view, nails] {
        return view.editor() && &view.editor()->viewModel().product() == nails
            && view.list()->currentIndex().data().toString() == QStringLiteral("Nails");
    };

    // Another product's SKU, then a click on another product: Nails stays, saying why.
    auto* sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    sku->setFocus();
    QTest::keyClicks(sku, QStringLiteral("HW-001"));
    // The click on Claw Hammer is refused while the SKU is taken.
    clickRow(view, QStringLiteral("Claw Hammer"));
    f.settle();
    EXPECT_TRUE(showsNails());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("The SKU HW-001 already belongs to \u201CClaw Hammer\u201D."));
    EXPECT_EQ(f.find<QLineEdit>(view.editor(), "productSkuField")->text(), QStringLiteral("HW-001"));
    EXPECT_EQ(stored(), QStringLiteral(" / 5"));

    // Corrected, the message goes.
    sku = f.find<QLineEdit>(view.editor(), "productSkuField");
    sku->setFocus();
    QTest::keyClick(sku, Qt::Key_Backspace);
    QTest::keyClicks(sku, QStringLiteral("2"));
    EXPECT_FALSE(error->isVisible());

    // A reorder level that is no number, left for another product: it stays in its field.
    auto* reorder = f.find<QLineEdit>(view.editor(), "reorderLevelField");
    reorder->setFocus();
    reorder->selectAll();
    // A reorder level that is not a number is refused.
    QTest::keyClicks(reorder, QStringLiteral("a dozen"));
    clickRow(view, QStringLiteral("Claw Hammer"));
    f.settle();
    EXPECT_TRUE(showsNails());
    auto* reorderMessage = f.find<QLabel>(view.editor(), "reorderLevelMessage");
    EXPECT_TRUE(reorderMessage->isVisible());
    EXPECT_EQ(reorderMessage->text(), QStringLiteral("Enter the reorder level as a number, like 5."));
    EXPECT_EQ(error->text(), QStringLiteral("Enter the reorder level as a number, like 5."));
    EXPECT_EQ(f.find<QLineEdit>(view.editor(), "reorderLevelField")->text(), QStringLiteral("a dozen"));
    // A refused value holds back the SKU as well, so the file still holds " / 5".
    EXPECT_EQ(stored(), QStringLiteral(" / 5")) << "nothing typed is saved while a value is refused";

    ScreenTest::retype(f.find<QLineEdit>(view.editor(), "reorderLevelField"), QStringLiteral("12"), true);
    EXPECT_FALSE(reorderMessage->isVisible());
    EXPECT_FALSE(error->isVisible());
    // Leaving now saves both fields, giving "HW-002 / 12", and opens Claw Hammer.
    clickRow(view, QStringLiteral("Claw Hammer"));
    f.settle();
    EXPECT_EQ(view.editor()->viewModel().product().name(), QStringLiteral("Claw Hammer"));
    EXPECT_EQ(stored(), QStringLiteral("HW-002 / 12"));
    EXPECT_FALSE(f.ctx.hasChanges());
}

// The names a model's rows show, in order.
static QStringList productsTestRowNames(const QAbstractItemModel& rows)
{
    QStringList names;
    for (int row = 0; row < rows.rowCount(); ++row)
        names << rows.index(row, 0).data().toString();
    return names;
}

TEST(ProductsView, ARenameShowsInEveryScreenOpenBesideAndEachKeepsWhatWasChosen)
{
    // The till, Inventory and Purchase Orders opened before the products screen stay alive and
    // follow each save of the name typed: each lists the product where it now sorts, and what
    // the person chose on each stays chosen.
    ProductsScreenFixture f;
    for (const char* name : {"Apple", "Bread", "Rice", "Water"})
        f.product(QString::fromLatin1(name), 1, 20);
    f.product(QStringLiteral("Haircut"), 0, 0, ProductType::service);
    POSActionBus bus;
    POSViewModel pos{f.session};
    QWidget window;
    // All four screens sit in one stack, so those not shown stay alive and keep following the
    // store.
    auto* screens = new QStackedWidget(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(screens);
    auto* till = new POSWorkspaceView(f.env, f.session, bus, pos);
    auto* inventory = new InventoryView(&f.env, f.session);
    auto* orders = new PurchaseOrdersView(&f.env, f.session);
    auto* products = new ProductsView(f.env, &f.session);
    for (QWidget* screen : std::initializer_list<QWidget*>{till, inventory, orders, products})
        screens->addWidget(screen);
    window.resize(1100, 720);
    showAsActiveWindow(window);

    screens->setCurrentWidget(inventory);
    auto* inventoryList = f.find<QListView>(inventory, "inventoryList");
    // Row 2 of the inventory list, which holds Apple, Bread, Rice and Water but not the service
    // Haircut.
    const QModelIndex rice = inventoryList->model()->index(2, 0);
    ASSERT_EQ(rice.data().toString(), QStringLiteral("Rice"));
    QTest::mouseClick(inventoryList->viewport(), Qt::LeftButton, {}, inventoryList->visualRect(rice).center());
    screens->setCurrentWidget(orders);
    click(orders, "newPurchaseOrderButton");
    f.settle();
    ASSERT_NE(f.find<QLineEdit>(orders, "addProductField"), nullptr);
    // "bread" narrows the order's suggestions to Bread.
    QTest::keyClicks(f.find<QLineEdit>(orders, "addProductField"), QStringLiteral("bread"));
    f.settle();

    screens->setCurrentWidget(products);
    clickRow(*products, QStringLiteral("Bread"));
    auto* name = f.find<QLineEdit>(products->editor(), "productNameField");
    name->setFocus();
    name->selectAll();
    // The name is replaced key by key, and each key saves it.
    QTest::keyClicks(name, QStringLiteral("Zebra Bread"));
    f.settle();

    const QStringList sorted{"Apple", "Haircut", "Rice", "Water", "Zebra Bread"};
    EXPECT_EQ(listedNames(*products), sorted);
    EXPECT_EQ(products->list()->currentIndex().data().toString(), QStringLiteral("Zebra Bread"));
    // The till lists the service as well; Inventory leaves it out but keeps Rice chosen.
    EXPECT_EQ(productsTestRowNames(*till->findChild<ProductBrowserView*>()->model().tiles()), sorted);
    EXPECT_EQ(productsTestRowNames(*inventoryList->model()), (QStringList{"Apple", "Rice", "Water", "Zebra Bread"}));
    EXPECT_EQ(inventoryList->currentIndex().data().toString(), QStringLiteral("Rice"));
    QStringList suggested;
    // Rows the search hides are skipped, so only the renamed product, which still matches "bread",
    // remains.
    for (const QWidget* row : orders->findChildren<QWidget*>(QStringLiteral("addableProductRow")))
        if (!row->isHidden())
            suggested << row->findChild<QLabel*>()->text();
    EXPECT_EQ(suggested, QStringList{QStringLiteral("Zebra Bread")});
}
