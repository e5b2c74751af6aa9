/*
 * Drives a ProductBrowserView over a test store that holds a per-item product (Cola) with a
 * barcode and a category, and a product sold by kg (Rice) whose stock is low. It checks how
 * searching, barcode entry, category chips, tile clicks, tooltips, tile sizing and stock changes
 * reach the POSViewModel and come back as grid contents. Widgets are found only by object name.
 * SetUp saves the data before it builds the view, so the first load already shows both products.
 * Store changes made after that reach the view only once settle() has flushed the context's change
 * notifications and run the event loop.
 */
#include "Views/POS/ProductBrowserView.h"

#include "Components/EmptyStateView.h"
#include "Models/Category.h"
#include "Services/CheckoutTestStore.h"
#include "ViewModels/POSViewModel.h"
#include "Views/POS/ProductTileDelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

// Member order matters: vm is initialized from s.session, so s must be declared before it, and
// view is built in SetUp only after the data exists.
struct ProductBrowserScreen : ::testing::Test {
    CheckoutTestStore s;
    POSViewModel vm{s.session};
    // Set in SetUp; cola and rice are compared against cart lines and pendingMeasuredProduct, and
    // drinks against the view model's selected category.
    Category* drinks = nullptr;
    Product* cola = nullptr;
    Product* rice = nullptr;
    std::unique_ptr<ProductBrowserView> view;

    void SetUp() override
    {
        drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QStringLiteral("#1E90FF"), 0);
        cola = s.product(QStringLiteral("Cola"), 5);
        cola->setBarcode(QStringLiteral("5000112"));
        cola->setCategory(drinks);
        // Rice is sold by kg, so clicking its tile asks for an amount instead of adding a line;
        // its 1.5 is the amount the low-stock tooltip reports as left.
        rice = s.product(QStringLiteral("Rice"), 12, 1.5, 0, ProductType::inventory, SellingUnit::kg);
        // Saved before the view exists, so the view's first query already returns both products.
        s.ctx.save();
        view = std::make_unique<ProductBrowserView>(s.env, s.session, vm);
        // A fixed 700×700 size gives the grid room to lay out both tiles, so their visual rects
        // are on screen for clickTile.
        view->resize(700, 700);
        view->show();
        // Lets the view finish its layout and first load before any test reads the grid.
        QApplication::processEvents();
    }
    template <class T> T* find(const char* name) const { return view->findChild<T*>(QString::fromLatin1(name)); }
    QLineEdit* search() const { return find<QLineEdit>("posSearchField"); }
    QListView* grid() const { return find<QListView>("productGrid"); }
    // Reads the names straight from the grid's model in row order, which the tests expect to be by
    // name.
    QStringList tileNames() const
    {
        QStringList out;
        // While the empty-state page replaces the grid, this returns an empty list even if the
        // model still has rows, so "empty" covers that page being shown.
        if (!grid()->isVisibleTo(view.get()))
            return out;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            out << grid()->model()->index(r, 0).data().toString();
        return out;
    }
    // Every chip shares one object name; the tests index them by position, so they rely on
    // findChildren returning them in row order with All at index 0.
    QList<QPushButton*> chips() const { return view->findChildren<QPushButton*>(QStringLiteral("categoryChip")); }
    void clickTile(int row)
    {
        // Clicks the centre of the tile's rect in viewport coordinates; the row must be laid out
        // on screen, which is why the scroll test calls scrollTo first.
        const QRect r = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void settle()
    {
        // Flushing first queues the context's notifications, and processEvents then runs the
        // view's reactions to them; in the other order the view would still show the old data.
        s.ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    }
};

TEST_F(ProductBrowserScreen, TypingNarrowsTheGridAndTheClearButtonEmptiesIt)
{
    EXPECT_EQ(tileNames(), (QStringList{"Cola", "Rice"}));
    EXPECT_EQ(search()->placeholderText(), QStringLiteral("Scan barcode or search products (Ctrl+F)"));
    EXPECT_FALSE(find<QToolButton>("posSearchClearButton")->isVisibleTo(view.get()));
    QTest::keyClicks(search(), QStringLiteral("ri"));
    EXPECT_EQ(vm.searchText(), QStringLiteral("ri"));
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Rice")});
    // "ri" plus "x" makes "rix", which matches no name, so the grid gives way to the empty state.
    QTest::keyClicks(search(), QStringLiteral("x"));
    EXPECT_TRUE(tileNames().isEmpty());
    auto* empty = find<EmptyStateView>("productsEmptyState");
    ASSERT_TRUE(empty->isVisibleTo(view.get()));
    EXPECT_EQ(empty->title(), QStringLiteral("No products found"));
    EXPECT_EQ(empty->message(), QStringLiteral("Try a different search term or scan a barcode."));
    // Return with a code nothing matches keeps the text and the narrowing.
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(search()->text(), QStringLiteral("rix"));
    // A Return whose text is no known code adds nothing and leaves the search text in place.
    EXPECT_TRUE(vm.cart().lines.empty());
    ASSERT_TRUE(find<QToolButton>("posSearchClearButton")->isVisibleTo(view.get()));
    QTest::mouseClick(find<QToolButton>("posSearchClearButton"), Qt::LeftButton);
    EXPECT_TRUE(search()->text().isEmpty());
    EXPECT_EQ(tileNames(), (QStringList{"Cola", "Rice"}));
}

TEST_F(ProductBrowserScreen, AScannedCodeAndReturnAddsToTheCartAndEmptiesTheField)
{
    view->focusSearch();
    // Widgets in a window that is not active do not get keyboard focus, so the check also passes
    // when the test window could not be activated.
    EXPECT_TRUE(search()->hasFocus() || QApplication::focusWidget() == search() || !view->isActiveWindow());
    QTest::keyClicks(search(), QStringLiteral("5000112"));
    QTest::keyClick(search(), Qt::Key_Return);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product, cola);
    EXPECT_TRUE(search()->text().isEmpty());
    // Scanning the same code again raises the existing line's quantity to 2 rather than adding a
    // second line.
    QTest::keyClicks(search(), QStringLiteral("5000112"));
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_EQ(vm.cart().lines[0].quantity, 2);
}

TEST_F(ProductBrowserScreen, AReturnThatMatchesNothingSelectsTheTextSoTheNextScanReplacesIt)
{
    struct Case {
        const char* typed;
    };
    // An unknown code, a product's name typed (names narrow the grid but are not codes), spaces.
    for (const Case c : {Case{"2000001"}, Case{"Cola"}, Case{"   "}}) {
        SCOPED_TRACE(c.typed);
        // Each round resets the cart, the field and the view model's search text, so no case sees
        // what the one before it left.
        vm.setCart(Cart());
        search()->clear();
        vm.setSearchText(QString());
        QTest::keyClicks(search(), QString::fromUtf8(c.typed));
        QTest::keyClick(search(), Qt::Key_Return);
        EXPECT_TRUE(vm.cart().lines.empty());
        EXPECT_EQ(search()->text(), QString::fromUtf8(c.typed)) << "the text stays";
        EXPECT_EQ(search()->selectedText(), QString::fromUtf8(c.typed)) << "and all of it is selected";

        // The next scan replaces it and finds its product.
        QTest::keyClicks(search(), QStringLiteral("5000112"));
        EXPECT_EQ(search()->text(), QStringLiteral("5000112"));
        QTest::keyClick(search(), Qt::Key_Return);
        ASSERT_EQ(vm.cart().lines.size(), 1u);
        EXPECT_EQ(vm.cart().lines[0].product, cola);
        EXPECT_TRUE(search()->text().isEmpty());
    }
}

TEST_F(ProductBrowserScreen, FindProductSelectsTheWholeSearchText)
{
    view->focusSearch();
    QTest::keyClicks(search(), QStringLiteral("ri"));
    // keyClicks leaves the cursor at the end with nothing selected, so the selection checked next
    // can only come from the second focusSearch.
    ASSERT_FALSE(search()->hasSelectedText());
    // Again while the field already has the keyboard.
    view->focusSearch();
    EXPECT_EQ(search()->selectedText(), QStringLiteral("ri"));
    // Typing replaces the selected "ri", so the search becomes "co" and not "rico".
    QTest::keyClicks(search(), QStringLiteral("co"));
    EXPECT_EQ(vm.searchText(), QStringLiteral("co"));
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Cola")});
}

TEST_F(ProductBrowserScreen, TilesAddThroughTheViewModelAndMeasuredOnesAskForTheAmount)
{
    // Row 0 is Cola and row 1 is Rice, because tiles are ordered by name.
    clickTile(0);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product, cola);
    clickTile(1);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.pendingMeasuredProduct(), rice);
}

TEST_F(ProductBrowserScreen, ChipsNarrowToACategoryAndFollowTheStore)
{
    // All, plus one chip for the only category, Drinks.
    ASSERT_EQ(chips().size(), 2);
    EXPECT_EQ(chips()[0]->text(), QStringLiteral("All"));
    EXPECT_TRUE(chips()[0]->isChecked());
    QTest::mouseClick(chips()[1], Qt::LeftButton);
    EXPECT_EQ(vm.selectedCategoryID(), drinks->id());
    EXPECT_EQ(tileNames(), QStringList{QStringLiteral("Cola")});
    ASSERT_EQ(chips().size(), 2);
    EXPECT_TRUE(chips()[1]->isChecked());
    EXPECT_FALSE(chips()[0]->isChecked());
    // Clicking the chosen chip again keeps it chosen.
    QTest::mouseClick(chips()[1], Qt::LeftButton);
    EXPECT_TRUE(chips()[1]->isChecked());

    // Bakery is created with -1 where Drinks has 0, and the test expects it at index 1, ahead of
    // Drinks.
    s.ctx.create<Category>(QStringLiteral("Bakery"), QString(), -1);
    // Bun has no category, so only the All chip shows it; after the click on All the grid lists
    // all three products by name.
    s.product(QStringLiteral("Bun"), 1);
    s.ctx.save();
    settle();
    ASSERT_EQ(chips().size(), 3);
    EXPECT_EQ(chips()[1]->text(), QStringLiteral("Bakery"));
    QTest::mouseClick(chips()[0], Qt::LeftButton);
    EXPECT_EQ(tileNames(), (QStringList{"Bun", "Cola", "Rice"}));
}

// A chip's click makes the chips again: the chip clicked is taken out at once and is whole until
// its click has ended, when it goes.
TEST_F(ProductBrowserScreen, AChipClickedOutlivesItsOwnClick)
{
    ASSERT_EQ(chips().size(), 2);
    // A QPointer turns null once its widget is deleted, which lets the test see whether the chip
    // is still alive after its own click.
    const QPointer<QPushButton> clicked = chips()[1];
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_EQ(vm.selectedCategoryID(), drinks->id());
    EXPECT_NE(clicked, nullptr) << "the chip was deleted inside its own click";
    ASSERT_EQ(chips().size(), 2) << "the chips made again, and only they";
    EXPECT_FALSE(chips().contains(clicked.data()));
    // Runs the pending deleteLater calls, which is when the old chip is finally destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(clicked, nullptr) << "and goes once it has ended";
}

TEST_F(ProductBrowserScreen, TheLowStockSignShowsHowMuchIsLeft)
{
    const QModelIndex riceTile = grid()->model()->index(1, 0);
    EXPECT_EQ(riceTile.data(Qt::ToolTipRole).toString(), QStringLiteral("Low stock: 1.5 kg left"));
    EXPECT_TRUE(grid()->model()->index(0, 0).data(Qt::ToolTipRole).toString().isEmpty());
    auto* delegate = static_cast<ProductTileDelegate*>(grid()->itemDelegate());
    const QRect item = grid()->visualRect(riceTile);
    // Uses the delegate's own geometry helpers, so the hover point lands on the same rect the
    // delegate paints the sign in.
    const QPoint onSign = ProductTileDelegate::lowStockSymbolRect(delegate->tileRect(item)).center();
    QHelpEvent hover(QEvent::ToolTip, onSign, grid()->viewport()->mapToGlobal(onSign));
    // QAbstractItemView passes a ToolTip event on its viewport to the delegate's helpEvent for the
    // item under the point.
    QApplication::sendEvent(grid()->viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Low stock: 1.5 kg left"));
    // Hides the tooltip so it does not carry over into later tests.
    QToolTip::hideText();
}

TEST_F(ProductBrowserScreen, TheGridKeepsTilesBetweenTheirSmallestAndLargestWidth)
{
    // gridSize includes the spacing between tiles, so subtracting it gives the tile's own width.
    const int tileWidth = grid()->gridSize().width() - ProductTileDelegate::spacing;
    EXPECT_GE(tileWidth, ProductTileDelegate::minimumTileWidth);
    EXPECT_LE(tileWidth, ProductTileDelegate::maximumTileWidth);
    // At 1400 px the tiles could stretch past their maximum; the checks below show the width stays
    // capped and tile 1 sits to the right of tile 0.
    view->resize(1400, 700);
    QApplication::processEvents();
    const int wide = grid()->gridSize().width() - ProductTileDelegate::spacing;
    EXPECT_LE(wide, ProductTileDelegate::maximumTileWidth);
    EXPECT_GE(grid()->visualRect(grid()->model()->index(1, 0)).left(), grid()->visualRect(grid()->model()->index(0, 0)).right());
}

// A sale that changes stock redraws the sold tile where it is: the grid keeps its scroll position
// and its current tile (the one last clicked).
TEST_F(ProductBrowserScreen, ASaleThatChangesStockKeepsTheGridsScrollAndCurrentTile)
{
    // Zero-padded names sort "Soap 00" to "Soap 79" after Cola and Rice, so the grid has 82 rows
    // and row 40 is "Soap 38"; each soap starts with a stock of 7.
    for (int i = 0; i < 80; ++i)
        s.product(QStringLiteral("Soap %1").arg(i, 2, 10, QLatin1Char('0')), 3, 7);
    settle();
    QApplication::processEvents();
    const QModelIndex middle = grid()->model()->index(40, 0);
    grid()->scrollTo(middle, QAbstractItemView::PositionAtTop);
    QApplication::processEvents();
    QScrollBar* bar = grid()->verticalScrollBar();
    // A value above zero shows the grid really scrolled, so keeping the value later is a real
    // check.
    ASSERT_GT(bar->value(), 0);
    const QString chosen = middle.data().toString();
    clickTile(middle.row());
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    ASSERT_EQ(grid()->currentIndex().data().toString(), chosen);
    const int scrolled = bar->value();

    // Three sold: 7 in stock falls to 4, under the reorder level of 5.
    vm.setQuantity(vm.cart().lines[0].id, 3);
    // A null result would mean the checkout failed and no stock changed.
    ASSERT_NE(vm.checkout({CheckoutTestStore::cash(9, 10)}, s.env), nullptr);
    settle();
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(grid()->currentIndex().data().toString(), chosen);
    EXPECT_EQ(grid()->currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("Low stock: 4 left"));
    // Still 82 rows: the sale updates the sold tile in place instead of adding or dropping rows.
    EXPECT_EQ(grid()->model()->rowCount(), 82);
}
