/*
 * Drives the inventory screen as a person would, through its list, search field, detail pane and
 * stock adjustment sheet. It checks the summary cards, the list roles and the movement history the
 * screen shows. Each test builds an InventoryScreenFixture, adds products, constructs the view,
 * and calls settle after store changes so the view hears of them. Helpers read the list model row
 * by row, find cards and stacked pages by object name, and click rows at their on-screen position,
 * which needs a shown and sized view.
 */
#include "Views/Inventory/InventoryView.h"

#include "Components/EmptyStateView.h"
#include "Components/StatCard.h"
#include "ViewModels/InventoryViewModel.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Views/Inventory/InventoryScreenFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using F = InventoryScreenFixture;

// Display names from column 0 in list order, which the expectations show as alphabetical.
QStringList listedNames(const InventoryView& view)
{
    QStringList out;
    const QAbstractItemModel* rows = F::find<QAbstractItemView>(&view, "inventoryList")->model();
    for (int i = 0; i < rows->rowCount(); ++i)
        out << rows->index(i, 0).data().toString();
    return out;
}

// The product's row in the list; none when it is not listed.
QModelIndex row(const InventoryView& view, const QString& name)
{
    const QAbstractItemModel* rows = F::find<QAbstractItemView>(&view, "inventoryList")->model();
    // A linear search by display name, where the first match wins.
    for (int i = 0; i < rows->rowCount(); ++i) {
        if (rows->index(i, 0).data().toString() == name)
            return rows->index(i, 0);
    }
    return {};
}

QString cardValue(const QWidget& root, const char* name)
{
    auto* card = F::find<StatCard>(&root, name);
    // A missing card yields a marker string, so the comparison fails with a message instead of
    // dereferencing null.
    return card ? card->value() : QStringLiteral("<no card>");
}

QWidget* currentPage(const QWidget& root, const char* stack)
{
    return F::find<QStackedWidget>(&root, stack)->currentWidget();
}

// What the list pane shows: the list or its placeholder.
QString listPage(const InventoryView& view)
{
    auto* placeholder = F::find<EmptyStateView>(&view, "noStockTrackedItemsState");
    // isVisibleTo(&view) is used instead of isVisible because most tests never show the view, and
    // isVisible would then be false for every child.
    return placeholder->isVisibleTo(&view) ? placeholder->objectName() : F::find<QAbstractItemView>(&view, "inventoryList")->objectName();
}

// Clicks the product's row, as a person would.
void select(InventoryView& view, const QString& name)
{
    // Shown once at a fixed size, since a click needs a laid-out, visible viewport.
    if (!view.isVisible()) {
        view.resize(1100, 720);
        view.show();
    }
    auto* list = F::find<QAbstractItemView>(&view, "inventoryList");
    const QModelIndex item = row(view, name);
    // An ASSERT in a void helper returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(item.isValid()) << name.toStdString();
    // Scrolls the row into view first, so the centre of its visualRect lies inside the viewport
    // when the click lands.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
}

} // namespace

TEST(InventoryViewTest, StoreWithoutStockTrackedItemsShowsTheEmptyState)
{
    InventoryScreenFixture f;
    // Neither a service nor a non-inventory product is stock-tracked, so the list has nothing to
    // show and shows its placeholder.
    f.product("Haircut", "SV-1", 0, 0, 5, SellingUnit::hour, ProductType::service);
    f.product("Gift bag", "NI-1", 3, 2, 5, SellingUnit::each, ProductType::nonInventory);
    // A $ symbol in the settings shows that even the empty store's value card takes its symbol
    // from the settings.
    auto* settings = f.ctx.create<AppSettings>();
    settings->setCurrencySymbol(QStringLiteral("$"));
    f.session.setSettings(settings);
    InventoryView view(&f.env, f.session);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Inventory"));
    ASSERT_EQ(listPage(view), QStringLiteral("noStockTrackedItemsState"));
    EXPECT_EQ(F::find<EmptyStateView>(&view, "noStockTrackedItemsState")->title(), QStringLiteral("No stock-tracked items"));
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("$0.00"));
    EXPECT_EQ(cardValue(view, "lowStockCard"), QStringLiteral("0"));
    auto* detail = qobject_cast<EmptyStateView*>(currentPage(view, "inventoryDetailStack"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), QStringLiteral("Select a product"));
}

TEST(InventoryViewTest, ListsInventoryItemsWithSummaryAndFollowsTheSearch)
{
    InventoryScreenFixture f;
    f.product("Oat milk", "DR-220", 12, 3);     // 36.00
    f.product("Milk bread", "BR-001", 2, 1.5);  // 3.00, low
    f.product("Rice", "GR-7", 2.5, 10, 1, SellingUnit::kg);
    f.product("Delivery", "SV-9", 0, 0, 5, SellingUnit::each, ProductType::service);
    InventoryView view(&f.env, f.session);

    EXPECT_EQ(listedNames(view), (QStringList{"Milk bread", "Oat milk", "Rice"}));
    // Stock times cost over the three tracked products: 12 × 3 + 2 × 1.5 + 2.5 × 10 = 36 + 3 + 25
    // = 64. The service adds nothing.
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("₵64.00"));
    // Only Milk bread is low, with 2 against a reorder level of 5. Rice's 2.5 sits above its level
    // of 1.
    EXPECT_EQ(cardValue(view, "lowStockCard"), QStringLiteral("1"));
    EXPECT_EQ(row(view, "Rice").data(InventoryViewModel::StockTextRole).toString(), QStringLiteral("2.5 kg"));
    EXPECT_EQ(row(view, "Rice").data(InventoryViewModel::SkuRole).toString(), QStringLiteral("GR-7"));
    EXPECT_TRUE(row(view, "Milk bread").data(InventoryViewModel::LowStockRole).toBool());
    EXPECT_FALSE(row(view, "Oat milk").data(InventoryViewModel::LowStockRole).toBool());

    auto* search = F::find<QLineEdit>(&view, "inventorySearchField");
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Search products"));
    struct Case {
        const char* typed;
        QStringList listed;
    };
    // Matching ignores case. A leading space is kept, so " milk" finds only Oat milk. Matching
    // also reaches the SKU, so gr- finds Rice.
    const Case cases[] = {
        {"MILK", {"Milk bread", "Oat milk"}},
        {" milk", {"Oat milk"}},
        {"gr-", {"Rice"}},
        {"nothing like it", {}},
        {"", {"Milk bread", "Oat milk", "Rice"}},
    };
    for (const auto& c : cases) {
        // Cleared each round so the typed keys replace the previous search instead of appending to
        // it.
        search->clear();
        QTest::keyClicks(search, QString::fromUtf8(c.typed));
        EXPECT_EQ(listedNames(view), c.listed) << c.typed;
        // A search that finds nothing leaves an empty list, not the empty state.
        EXPECT_EQ(listPage(view), QStringLiteral("inventoryList"));
    }
}

TEST(InventoryViewTest, SelectionSurvivesASearchThatHidesIt)
{
    InventoryScreenFixture f;
    f.product("Sugar", "SG-1", 8, 2);
    f.product("Salt", "ST-1", 9, 1);
    InventoryView view(&f.env, f.session);
    select(view, "Sugar");
    ASSERT_NE(view.selectedProduct(), nullptr);
    EXPECT_EQ(F::find<QLabel>(&view, "detailProductName")->text(), QStringLiteral("Sugar"));
    EXPECT_EQ(F::find<QLabel>(&view, "detailProductSubtitle")->text(), QStringLiteral("SG-1 · Acme"));

    // The search hides Sugar from the list, but the detail pane keeps showing it.
    QTest::keyClicks(F::find<QLineEdit>(&view, "inventorySearchField"), QStringLiteral("salt"));
    EXPECT_EQ(listedNames(view), QStringList{"Salt"});
    EXPECT_EQ(currentPage(view, "inventoryDetailStack")->objectName(), QStringLiteral("productInventoryDetail"));
    EXPECT_EQ(F::find<QLabel>(&view, "detailProductName")->text(), QStringLiteral("Sugar"));

    // Gone from the store, the detail falls back to the prompt, and an open sheet for it closes.
    F::find<QPushButton>(&view, "adjustStockButton")->click();
    ASSERT_NE(view.adjustSheet(), nullptr);
    // Removing the selected product, saving and settling is what clears the selection and the
    // detail pane.
    f.ctx.remove(view.selectedProduct());
    f.ctx.save();
    f.settle();
    EXPECT_EQ(view.selectedProduct(), nullptr);
    EXPECT_EQ(currentPage(view, "inventoryDetailStack")->objectName(), QStringLiteral("noSelectionState"));
    // One more turn of the event loop is given before checking that the sheet is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(view.adjustSheet(), nullptr);
}

TEST(InventoryViewTest, AdjustingStockFromTheScreenShowsTheMovementInTheDetail)
{
    InventoryScreenFixture f;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()));
    f.product("Flour", "FL-2", 10, 2, 5, SellingUnit::kg);
    InventoryView view(&f.env, f.session);
    select(view, "Flour");
    EXPECT_EQ(cardValue(view, "onHandCard"), QStringLiteral("10 kg"));
    EXPECT_EQ(cardValue(view, "reorderLevelCard"), QStringLiteral("5 kg"));
    EXPECT_EQ(cardValue(view, "productStockValueCard"), QStringLiteral("₵20.00"));
    EXPECT_EQ(currentPage(view, "movementHistory")->objectName(), QStringLiteral("noMovementsState"));

    F::find<QPushButton>(&view, "adjustStockButton")->click();
    StockAdjustmentSheet* sheet = view.adjustSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    F::find<QPushButton>(sheet, "modeStockOut")->click();
    // Typed with a comma and read as 6.5, taking the stock from 10 to 3.5.
    QTest::keyClicks(F::find<QLineEdit>(sheet, "quantityField"), QStringLiteral("6,5"));
    QTest::keyClicks(F::find<QLineEdit>(sheet, "reasonField"), QStringLiteral("Spoilt"));
    F::find<QPushButton>(sheet, "applyButton")->click();
    EXPECT_FALSE(sheet->isVisible());
    f.settle();

    EXPECT_EQ(row(view, "Flour").data(InventoryViewModel::StockTextRole).toString(), QStringLiteral("3.5 kg"));
    // 3.5 is below the reorder level of 5, so the product turns low.
    EXPECT_TRUE(row(view, "Flour").data(InventoryViewModel::LowStockRole).toBool());
    // 3.5 × a cost of 2 = 7.00.
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("₵7.00"));
    EXPECT_EQ(cardValue(view, "lowStockCard"), QStringLiteral("1"));
    EXPECT_EQ(cardValue(view, "onHandCard"), QStringLiteral("3.5 kg"));
    auto* history = F::find<QListView>(&view, "movementList");
    EXPECT_EQ(currentPage(view, "movementHistory"), history);
    ASSERT_EQ(history->model()->rowCount(), 1);
    const QModelIndex m = history->model()->index(0, 0);
    EXPECT_EQ(m.data().toString(), QStringLiteral("Stock Out"));
    EXPECT_EQ(m.data(InventoryViewModel::ReasonRole).toString(), QStringLiteral("Spoilt"));
    EXPECT_EQ(m.data(InventoryViewModel::ChangeTextRole).toString(), QStringLiteral("-6.5"));
    EXPECT_FALSE(m.data(InventoryViewModel::IncreaseRole).toBool());
    EXPECT_EQ(m.data(InventoryViewModel::StockAfterTextRole).toString(), QStringLiteral("→ 3.5"));
    // A stock-out carries no cost line.
    EXPECT_EQ(m.data(InventoryViewModel::CostLineRole).toString(), QString());
    EXPECT_FALSE(m.data(InventoryViewModel::TimestampTextRole).toString().isEmpty());
}

TEST(InventoryViewTest, DeliveryAtACostShowsItsCostLineNewestFirst)
{
    InventoryScreenFixture f;
    FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()));
    f.product("Soap", "SP-1", 10, 2);
    InventoryView view(&f.env, f.session);
    select(view, "Soap");

    struct Step {
        const char* mode;
        const char* quantity;
        const char* unitCost;
    };
    // First sets the count to 12 in adjust mode, then receives 6 at a unit cost of 4.00.
    const Step steps[] = {{"modeAdjust", "12", nullptr}, {"modeStockIn", "6", "4.00"}};
    for (const auto& s : steps) {
        // Advancing the clock a minute each step keeps the two movements' times apart, so
        // newest-first order has one answer.
        clock.advanceSeconds(60);
        F::find<QPushButton>(&view, "adjustStockButton")->click();
        StockAdjustmentSheet* sheet = view.adjustSheet();
        ASSERT_NE(sheet, nullptr);
        F::find<QPushButton>(sheet, s.mode)->click();
        QTest::keyClicks(F::find<QLineEdit>(sheet, "quantityField"), QString::fromLatin1(s.quantity));
        if (s.unitCost) {
            auto* cost = F::find<QLineEdit>(sheet, "unitCostField");
            // selectAll makes the typed cost replace whatever the field already holds.
            cost->selectAll();
            QTest::keyClicks(cost, QString::fromLatin1(s.unitCost));
        }
        F::find<QPushButton>(sheet, "applyButton")->click();
        // If the sheet stays open, its error label is printed to show why apply was refused.
        ASSERT_FALSE(sheet->isVisible()) << F::find<QLabel>(sheet, "errorMessage")->text().toStdString();
        f.settle();
    }

    auto* history = F::find<QListView>(&view, "movementList");
    ASSERT_EQ(history->model()->rowCount(), 2);
    auto item = [history](int row) { return history->model()->index(row, 0); };
    EXPECT_EQ(item(0).data().toString(), QStringLiteral("Supplier Delivery"));
    EXPECT_EQ(item(0).data(InventoryViewModel::ChangeTextRole).toString(), QStringLiteral("+6"));
    EXPECT_TRUE(item(0).data(InventoryViewModel::IncreaseRole).toBool());
    // Weighted average after delivery: (12 × 2 + 6 × 4) / 18 = 48 / 18 ≈ 2.67.
    EXPECT_EQ(item(0).data(InventoryViewModel::CostLineRole).toString(),
              QStringLiteral("Delivered at ₵4.00 · cost ₵2.00 → ₵2.67"));
    EXPECT_EQ(item(1).data().toString(), QStringLiteral("Adjustment"));
    // Adjust mode records the difference from the old count, 12 − 10 = +2, not the typed 12.
    EXPECT_EQ(item(1).data(InventoryViewModel::ChangeTextRole).toString(), QStringLiteral("+2"));
    EXPECT_EQ(item(1).data(InventoryViewModel::ReasonRole).toString(), QString());
    // 18 units at the averaged cost of 48 / 18 give exactly ₵48.00.
    EXPECT_EQ(cardValue(view, "productStockValueCard"), QStringLiteral("₵48.00"));
}

TEST(InventoryViewTest, StoreCurrencySymbolFollowsTheSettings)
{
    InventoryScreenFixture f;
    f.product("Tea", "TE-1", 4, 2.5);
    auto* settings = f.ctx.create<AppSettings>();
    f.ctx.save();
    f.session.setSettings(settings);
    InventoryView view(&f.env, f.session);
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("₵10.00"));
    // The change is saved and settled so the view is notified before the card is read again.
    settings->setCurrencySymbol(QStringLiteral("GH¢"));
    f.ctx.save();
    f.settle();
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("GH¢10.00"));
    select(view, "Tea");
    // The product's own stock value always uses the cedi sign.
    EXPECT_EQ(cardValue(view, "productStockValueCard"), QStringLiteral("₵10.00"));
}

TEST(InventoryViewTest, WithoutAnEnvironmentTheScreenIsEmpty)
{
    SessionStore session;
    // With a null environment the screen still builds, shows the placeholder and a zero value in
    // the cedi sign.
    InventoryView view(nullptr, session);
    EXPECT_EQ(listPage(view), QStringLiteral("noStockTrackedItemsState"));
    EXPECT_EQ(cardValue(view, "stockValueCard"), QStringLiteral("₵0.00"));
    // Without an environment, asking for the sheet opens none.
    view.showAdjustSheet();
    EXPECT_EQ(view.adjustSheet(), nullptr);
}

TEST(InventoryViewTest, AnAdjustmentKeepsTheProductSelectedAndTheListWhereItWas)
{
    InventoryScreenFixture f;
    // Zero-padded two-digit numbers make the names sort in numeric order, and forty rows make the
    // list long enough to scroll.
    for (int i = 0; i < 40; ++i)
        f.product(QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("IT-%1").arg(i), 10, 2);
    InventoryView view(&f.env, f.session);
    select(view, "Item 20");
    // The person reads on down the list while the detail shows the product chosen.
    auto* list = F::find<QAbstractItemView>(&view, "inventoryList");
    // Scrolls to the bottom so Item 20 is off screen. The asserts confirm that the list really
    // scrolled past it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    ASSERT_FALSE(list->viewport()->rect().intersects(list->visualRect(row(view, "Item 20"))));

    F::find<QPushButton>(&view, "adjustStockButton")->click();
    StockAdjustmentSheet* sheet = view.adjustSheet();
    ASSERT_NE(sheet, nullptr);
    // Typing 4 in the sheet's opening mode takes the stock from 10 to 14, so that mode adds to the
    // stock.
    QTest::keyClicks(F::find<QLineEdit>(sheet, "quantityField"), QStringLiteral("4"));
    F::find<QPushButton>(sheet, "applyButton")->click();
    f.settle();

    EXPECT_EQ(row(view, "Item 20").data(InventoryViewModel::StockTextRole).toString(), QStringLiteral("14"));
    // After the refresh exactly one row is selected and the scroll value is unchanged, so the
    // model update did not reset the list.
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().data().toString(), QStringLiteral("Item 20"));
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(F::find<QLabel>(&view, "detailProductName")->text(), QStringLiteral("Item 20"));
    EXPECT_EQ(cardValue(view, "onHandCard"), QStringLiteral("14"));
}
