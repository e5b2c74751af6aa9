/*
 * Tests for the point-of-sale product browser: the tile and chip texts drawn from products and
 * categories, and a ProductBrowserModel that follows both the store and a POSViewModel. The
 * fixture holds a CheckoutTestStore and a view model over its session, and settle() pushes saved
 * store changes through to the browser before anything is read. The later tests spy on the tiles'
 * item model to show that edits move or redraw single rows and never reset the model. The last
 * test compares what the browser shows with the view model's own filter after every keystroke.
 */
#include "ViewModels/ProductBrowserModel.h"

#include "Models/Category.h"
#include "Services/CheckoutTestStore.h"
#include "Utilities/ColorText.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductTileText.h"
#include "ViewModels/RecordFilterModel.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Members are built in declaration order, so the store and its session exist before the view model
// is made from them.
struct ProductBrowserFixture : ::testing::Test {
    CheckoutTestStore s;
    POSViewModel vm{s.session};

    // Change notifications are flushed before the event loop runs, so anything they post is
    // delivered within the same call. The tests call this after a save and before reading what the
    // browser shows.
    void settle()
    {
        s.ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    }
    // Keeps only the titles, in chip order, so a single list comparison checks both which chips
    // there are and their order.
    static QStringList chipTitles(const std::vector<CategoryChipText>& chips)
    {
        QStringList out;
        for (const CategoryChipText& c : chips)
            out << c.title;
        return out;
    }
};

TEST_F(ProductBrowserFixture, TileTextsAndTheLowStockTooltip)
{
    struct TileCase {
        const char* name;
        ProductType type;
        SellingUnit unit;
        double stock;
        const char* symbol;
        bool badge;
        const char* tooltip;  // empty: no warning
        const char* price;
    };
    // The store's symbol is set to $ while every expected price keeps ₵, which shows that the tile
    // price does not read the store's currency symbol.
    s.settings->setCurrencySymbol(QStringLiteral("$"));  // tiles keep ₵ whatever the store's symbol
    // Against the reorder level of 5, stocks of 3, 1.5, 0 and -2 warn and 5.001 does not;
    // non-inventory and service items never warn at any stock. The kg and hour units add "/ kg"
    // and "/ hr" to the price; each adds nothing.
    const std::vector<TileCase> cases{
        {"Soap", ProductType::inventory, SellingUnit::each, 3, "shippingbox.fill", false, "Low stock: 3 left", "₵12.00"},
        {"Rice", ProductType::inventory, SellingUnit::kg, 1.5, "shippingbox.fill", false, "Low stock: 1.5 kg left", "₵12.00 / kg"},
        {"Empty", ProductType::inventory, SellingUnit::each, 0, "shippingbox.fill", false, "Low stock: 0 left", "₵12.00"},
        {"Owed", ProductType::inventory, SellingUnit::each, -2, "shippingbox.fill", false, "Low stock: -2 left", "₵12.00"},
        {"Plenty", ProductType::inventory, SellingUnit::each, 5.001, "shippingbox.fill", false, "", "₵12.00"},
        {"Bag", ProductType::nonInventory, SellingUnit::each, 0, "bag.fill", true, "", "₵12.00"},
        {"Cut", ProductType::service, SellingUnit::hour, 0, "wrench.and.screwdriver.fill", true, "", "₵12.00 / hr"},
    };
    for (const TileCase& c : cases) {
        Product* p = s.product(QString::fromUtf8(c.name), 12, c.stock, 0, c.type, c.unit);  // reorder level 5
        const ProductTileText t = ProductTileText::of(*p);
        EXPECT_EQ(t.name, QString::fromUtf8(c.name));
        EXPECT_EQ(t.sku, QStringLiteral("SKU-") + QString::fromUtf8(c.name));
        EXPECT_EQ(t.typeSymbol, QString::fromUtf8(c.symbol)) << c.name;
        EXPECT_EQ(t.showsBadge, c.badge) << c.name;
        EXPECT_EQ(t.badgeType, c.type);
        // True only when the tooltip text is not empty.
        EXPECT_EQ(t.showsLowStock, *c.tooltip != 0) << c.name;
        EXPECT_EQ(t.lowStockTooltip, QString::fromUtf8(c.tooltip)) << c.name;
        EXPECT_EQ(t.price, QString::fromUtf8(c.price)) << c.name;
        // None of these products has a category, so all of them take the grey #8E8E93.
        EXPECT_EQ(t.categoryColor, ColorText::fromHex(QStringLiteral("#8E8E93")));
    }
    // A type text nobody knows draws as a box, without a badge.
    Product* odd = s.product(QStringLiteral("Odd"), 1, 100);
    // The stored type text names no ProductType, and the tile then reads like an inventory item: a
    // box symbol and no badge.
    odd->setProductTypeRaw(QStringLiteral("gift"));
    EXPECT_EQ(ProductTileText::of(*odd).typeSymbol, QStringLiteral("shippingbox.fill"));
    EXPECT_FALSE(ProductTileText::of(*odd).showsBadge);
    // Blanks around the colour text and lower-case digits still read: " #1e90ff " gives red 0x1E,
    // green 0x90, blue 0xFF.
    auto* drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QStringLiteral(" #1e90ff "), 0);
    odd->setCategory(drinks);
    EXPECT_EQ(ProductTileText::of(*odd).categoryColor, QColor(0x1E, 0x90, 0xFF));
}

TEST_F(ProductBrowserFixture, ChipsComeAfterAllBySortOrderKeepingTheGivenOrderForTies)
{
    auto* c = s.ctx.create<Category>(QStringLiteral("C"), QStringLiteral("#GGGGGG"), 2);
    auto* a = s.ctx.create<Category>(QStringLiteral("A"), QStringLiteral("#12ZZ56"), 1);
    auto* b = s.ctx.create<Category>(QStringLiteral("B"), QStringLiteral("1E#90FF"), 1);
    // Even with no categories, the All chip is there.
    EXPECT_EQ(chipTitles(CategoryChipText::chips({})), QStringList{QStringLiteral("All")});
    const std::vector<CategoryChipText> chips = CategoryChipText::chips({c, b, a});
    EXPECT_EQ(chipTitles(chips), (QStringList{"All", "B", "A", "C"}));
    // The All chip carries no id, and that is how it stands for "no category chosen".
    EXPECT_FALSE(chips[0].id.has_value());
    EXPECT_EQ(chips[0].color, ColorText::systemGrey());
    EXPECT_EQ(chips[1].color, QColor(0x1E, 0x90, 0xFF));
    EXPECT_EQ(chips[2].color, QColor(0, 0, 18));
    EXPECT_EQ(chips[3].color, ColorText::systemGrey());
    // The same categories passed in another order swap A and B, so a tie in sort order keeps the
    // input order and is not broken by name.
    EXPECT_EQ(chipTitles(CategoryChipText::chips({c, a, b})), (QStringList{"All", "A", "B", "C"}));
}

TEST_F(ProductBrowserFixture, FollowsTheStoreAndTheViewModel)
{
    auto* drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QString(), 0);
    Product* water = s.product(QStringLiteral("Water"), 2);
    water->setCategory(drinks);
    Product* bread = s.product(QStringLiteral("Bread"), 3);
    s.ctx.save();
    // Built after the save. Shown products come in name order, so Bread comes before Water
    // although Water was made first.
    ProductBrowserModel browser(s.ctx, vm);
    EXPECT_EQ(names(browser.shown()), (QStringList{"Bread", "Water"}));
    EXPECT_EQ(chipTitles(browser.chips()), (QStringList{"All", "Drinks"}));
    EXPECT_TRUE(browser.isSelected(browser.chips()[0]));

    int shownSignals = 0;
    // chooseCategory, the "zzz" search and clearSearch each change what is shown, hence at least
    // three signals.
    QObject::connect(&browser, &ProductBrowserModel::shownChanged, [&] { ++shownSignals; });
    browser.chooseCategory(drinks->id());
    EXPECT_EQ(names(browser.shown()), QStringList{QStringLiteral("Water")});
    EXPECT_TRUE(browser.isSelected(browser.chips()[1]));
    EXPECT_FALSE(browser.isSelected(browser.chips()[0]));
    // The search text is set on the view model, not on the browser, and the browser still narrows.
    vm.setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(browser.shown().empty());
    // Only the search is cleared; the Drinks choice stays, so Water alone shows.
    browser.clearSearch();
    EXPECT_EQ(names(browser.shown()), QStringList{QStringLiteral("Water")});
    EXPECT_GE(shownSignals, 3);

    // New products appear, in name order; a deleted chosen category selects no chip and shows nothing.
    browser.chooseCategory(std::nullopt);
    // A product made after the browser exists reaches it only once settle() has run.
    s.product(QStringLiteral("Apple"), 1);
    settle();
    EXPECT_EQ(names(browser.shown()), (QStringList{"Apple", "Bread", "Water"}));
    browser.chooseCategory(drinks->id());
    // The choice still holds the removed category's id, so no chip, All included, is selected and
    // nothing is shown.
    s.ctx.remove(drinks);
    s.ctx.save();
    settle();
    EXPECT_EQ(chipTitles(browser.chips()), QStringList{QStringLiteral("All")});
    EXPECT_FALSE(browser.isSelected(browser.chips()[0]));
    EXPECT_TRUE(browser.shown().empty());

    // Return matches against every product, inactive ones included, not only those shown.
    browser.chooseCategory(std::nullopt);
    // Bread leaves the shown tiles, but submitSearch still finds it by SKU and reports it as
    // inactive instead of adding it to the cart.
    bread->setIsActive(false);
    s.ctx.save();
    settle();
    vm.setSearchText(QStringLiteral("SKU-Bread"));
    browser.submitSearch();
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Bread is inactive and cannot be sold."));
    // The lower-case text matches Water's SKU, so the match ignores case; Water becomes the cart's
    // only line.
    vm.setSearchText(QStringLiteral("sku-water"));
    browser.submitSearch();
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product, water);
}

// What the filter reads but a tile does not draw (active, the category) still moves tiles when it
// changes elsewhere; the tiles themselves are never read in afresh.
TEST_F(ProductBrowserFixture, TilesFollowWhatTheFilterReadsWithoutResetting)
{
    auto* drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QStringLiteral("#1E90FF"), 0);
    auto* juice = s.ctx.create<Category>(QStringLiteral("Juice"), QStringLiteral("#1E90FF"), 1);
    Product* water = s.product(QStringLiteral("Water"), 2);
    water->setCategory(drinks);
    Product* bread = s.product(QStringLiteral("Bread"), 3);
    s.ctx.save();
    ProductBrowserModel browser(s.ctx, vm);
    // At the end this count must still be 0: every move of a tile comes through row changes, never
    // a full reset.
    QSignalSpy resets(browser.tiles(), &QAbstractItemModel::modelAboutToBeReset);

    // The active flag is not drawn on a tile, yet the filter reads it, so Bread must still drop
    // out.
    bread->setIsActive(false);
    s.ctx.save();
    settle();
    EXPECT_EQ(names(browser.shown()), QStringList{QStringLiteral("Water")});

    browser.chooseCategory(drinks->id());
    // Water is moved out of the chosen category while that category is chosen, which empties the
    // list; choosing Juice brings Water back.
    water->setCategory(juice);
    s.ctx.save();
    settle();
    EXPECT_TRUE(browser.shown().empty());
    browser.chooseCategory(juice->id());
    EXPECT_EQ(names(browser.shown()), QStringList{QStringLiteral("Water")});
    EXPECT_EQ(resets.count(), 0);
}

// A tile is drawn from its product and its category: a product edited elsewhere redraws its own
// tile only, a category's new colour the tiles of its products.
TEST_F(ProductBrowserFixture, TilesAreRedrawnForTheirProductsEditsAndTheirCategorysColour)
{
    auto* drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QStringLiteral("#1E90FF"), 0);
    Product* water = s.product(QStringLiteral("Water"), 2);
    water->setCategory(drinks);
    s.product(QStringLiteral("Bread"), 3);
    s.ctx.save();
    ProductBrowserModel browser(s.ctx, vm);
    QStringList redrawn;
    // Collects the product of every row in each changed range; productAt maps a tile row back to
    // its product.
    QObject::connect(browser.tiles(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row(); ++row)
            redrawn << browser.productAt(row)->name();
    });

    // A price edit saved elsewhere redraws only Water's row; Bread's row is not touched.
    water->setSellingPrice(4);
    s.ctx.save();
    settle();
    EXPECT_EQ(redrawn, QStringList{QStringLiteral("Water")});

    redrawn.clear();
    // A new category colour redraws the rows of that category's products, only Water here, since
    // Bread has no category.
    drinks->setColorHex(QStringLiteral("#FF0000"));
    s.ctx.save();
    settle();
    EXPECT_EQ(redrawn, QStringList{QStringLiteral("Water")});
    // rowOf finds Water's current row by id; the colour role must now hold #FF0000, which is
    // Qt::red.
    const int row = browser.tiles()->rowOf(water->id());
    EXPECT_EQ(browser.tiles()->index(row, 0).data(ProductTileText::CategoryColorRole).value<QColor>(), QColor(Qt::red));
}

// Letters typed one by one narrow the tiles shown; what they show is what the whole text shows.
TEST_F(ProductBrowserFixture, TypingLetterByLetterShowsWhatTheWholeSearchShows)
{
    // Each barcode starts with 600 and varies with the name, so typed digits can match barcodes as
    // well as names.
    for (const char* name : {"Rice", "Rice bag", "Price list", "Cola", "Coconut"}) {
        Product* p = s.product(QString::fromLatin1(name), 2);
        p->setBarcode(QStringLiteral("600") + QString::number(qHash(QString::fromLatin1(name)) % 1000));
    }
    // Oil gets exactly 6001, a barcode the typed "6001" reaches in full.
    s.product(QStringLiteral("Oil"), 2)->setBarcode(QStringLiteral("6001"));
    s.ctx.save();
    ProductBrowserModel browser(s.ctx, vm);
    // The texts cover mixed case, a trailing blank, digits, a single letter and text that matches
    // nothing.
    for (const char* typed : {"rice", "RICE ", "co", "6001", "o", "x"}) {
        SCOPED_TRACE(typed);
        QString text;
        for (QChar letter : QString::fromLatin1(typed)) {
            text += letter;
            vm.setSearchText(text);
            // The view model's filter over all the browser's products is the reference; at every
            // prefix the shown tiles must equal it.
            EXPECT_EQ(names(browser.shown()), names(vm.filteredProducts(browser.products()))) << text.toStdString();
        }
        // Erasing letter by letter checks that the shown tiles widen again as the text gets
        // shorter, down to the empty text.
        while (!text.isEmpty()) {
            text.chop(1);
            vm.setSearchText(text);
            EXPECT_EQ(names(browser.shown()), names(vm.filteredProducts(browser.products()))) << text.toStdString();
        }
    }
}
