/*
 * Exercises ReceivePurchaseOrderViewModel, the sheet on which a delivery against a purchase order
 * is entered. Each test builds a fresh store holding one order with a soap line and a sugar line.
 * It makes the view model over that order with the store's env and session and types quantity and
 * cost texts into entries by index. It then reads the title, previews and total, or calls
 * receive(). A refused receive() must leave errorMessage set, soap's stock at 10 and the context
 * without changes; an accepted one updates stock, cost and the order's status.
 */
#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/ReceivePurchaseOrderViewModel.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

namespace {

// Soap is sold each and has 10 in stock at a cost of 4; sugar is sold by kg with none in stock at
// a cost of 2. Soap's line orders 3 at 4.5 and sugar's 2.5 at 4.3333, the figures the entries
// start from.
struct ReceiveSheetFixture {
    PurchasingScreenStore store;
    PurchaseOrder* order = store.order("PO-0012", "Acme Co.");
    Product* soap = store.product("Soap", 10, 5, "Acme", SellingUnit::each, 4);
    Product* sugar = store.product("Sugar", 0, 5, "Acme", SellingUnit::kg, 2);
    PurchaseOrderLine* soapLine = store.line(*order, *soap, 3, 4.5);
    PurchaseOrderLine* sugarLine = store.line(*order, *sugar, 2.5, 4.3333);
};

} // namespace

// A line received in full ("Done", 2 of 2) gets no entry, so four lines give three entries. The
// "Gone" line, whose product was removed after 1 of 4 arrived, starts at 0 with 3 outstanding and
// has no preview. Costs show at least two decimals (4.5 as "4.50") but keep the line's further
// digits (4.3333).
TEST(ReceivePurchaseOrderViewModel, EntriesStartWithWhatIsStillToComeAtTheLinesCost)
{
    ReceiveSheetFixture f;
    Product* done = f.store.product("Done");
    f.store.line(*f.order, *done, 2)->setQuantityReceived(2);
    Product* gone = f.store.product("Gone");
    f.store.line(*f.order, *gone, 4)->setQuantityReceived(1);
    f.store.ctx.remove(gone);
    f.store.ctx.save();
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    EXPECT_EQ(vm.title(), QStringLiteral("Receive Delivery — PO-0012"));
    EXPECT_EQ(vm.instruction(), QStringLiteral("From Acme Co. Enter what actually arrived and what each unit cost; set 0 for anything "
                                               "that didn't come. The rest stays on order."));
    ASSERT_EQ(vm.entries().size(), 3u);
    EXPECT_EQ(vm.entries()[0].quantityText, QStringLiteral("3"));
    EXPECT_EQ(vm.entries()[0].costText, QStringLiteral("4.50"));
    EXPECT_EQ(vm.entries()[1].quantityText, QStringLiteral("2.5"));
    EXPECT_EQ(vm.entries()[1].costText, QStringLiteral("4.3333"));
    EXPECT_EQ(vm.entries()[2].quantityText, QStringLiteral("0"));  // its product is gone
    EXPECT_EQ(vm.outstandingText(vm.entries()[2]), QStringLiteral("3"));
    EXPECT_EQ(vm.orderedText(vm.entries()[1]), QStringLiteral("2.5 kg"));
    EXPECT_FALSE(vm.preview(vm.entries()[2]).has_value());
}

TEST(ReceivePurchaseOrderViewModel, PreviewAndDeliveryValue)
{
    ReceiveSheetFixture f;
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    vm.setQuantityText(0, QStringLiteral("5"));
    vm.setCostText(0, QStringLiteral("5.00"));
    // Soap's preview: 10 + 5 = 15 in stock, and the new cost is the weighted average (10 × 4 + 5 ×
    // 5) / 15 = 4.333…, shown as ₵4.33; 5 is more than the 3 ordered.
    EXPECT_EQ(*vm.preview(vm.entries()[0]), QStringLiteral("Stock 10 → 15 · cost ₵4.00 → ₵4.33 · more than ordered"));
    // Nothing on hand: the typed cost is the new cost.
    EXPECT_EQ(*vm.preview(vm.entries()[1]), QStringLiteral("Stock 0 → 2.5 · cost ₵2.00 → ₵4.33"));
    // Soap adds 5 × 5 = 25 and sugar its untouched 2.5 × 4.3333.
    EXPECT_DOUBLE_EQ(vm.total(), 25 + 2.5 * 4.3333);

    // What is typed for soap, whether it gives a preview, and soap's share of the total, found by
    // taking sugar's 2.5 × 4.3333 away. As the cases show, a comma with one or two digits after it
    // reads as a decimal point (" 3,5 " × 2 = 7, "2,50" × 3 = 7.5). A comma before three digits, a
    // comma mixed with a point, a huge or negative number, or unreadable text gives no preview and
    // adds nothing; a cost of 0 still previews.
    struct Case {
        QString quantity;
        QString cost;
        bool preview;
        double total;  // of the first entry
    };
    const std::vector<Case> cases{
        {" 3,5 ", "2", true, 7},
        {"1,234.5", "2", false, 0},
        {"3", "2,50", true, 7.5},
        {"3", "1,250", false, 0},
        {"1,000", "2", false, 0},
        {"1e300", "2", false, 0},
        {"-1", "2", false, 0},
        {"0", "abc", false, 0},
        {"2", "0", true, 0},
    };
    for (const Case& c : cases) {
        vm.setQuantityText(0, c.quantity);
        vm.setCostText(0, c.cost);
        EXPECT_EQ(vm.preview(vm.entries()[0]).has_value(), c.preview) << c.quantity.toStdString() << " / " << c.cost.toStdString();
        EXPECT_DOUBLE_EQ(vm.total() - 2.5 * 4.3333, c.total) << c.quantity.toStdString() << " / " << c.cost.toStdString();
    }
}

// With the texts left as filled, each line receives its outstanding quantity, so the order becomes
// "received" and soap goes from 10 + 3 to 13. Sugar had nothing on hand, so its cost becomes the
// line's 4.3333 exactly, not the ₵4.33 a preview shows.
TEST(ReceivePurchaseOrderViewModel, ReceivingAsFilledInKeepsTheLinesExactCost)
{
    ReceiveSheetFixture f;
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    ASSERT_TRUE(vm.receive());
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("received"));
    EXPECT_DOUBLE_EQ(f.sugar->costPrice(), 4.3333);
    EXPECT_DOUBLE_EQ(f.sugarLine->receivedValue(), 2.5 * 4.3333);
    EXPECT_DOUBLE_EQ(f.soap->stockQuantity(), 13);
}

// Each case must fail before anything is written. Soap is sold each, so "1.5" is refused for it,
// while sugar, sold by kg, takes fractions. Blank quantities give a different message from all
// zeros, which clearQuantities sets below.
TEST(ReceivePurchaseOrderViewModel, WhatIsTypedIsCheckedBeforeAnythingIsSent)
{
    ReceiveSheetFixture f;
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    struct Case {
        QString soapQuantity;
        QString soapCost;
        QString sugarQuantity;
        QString error;
    };
    const std::vector<Case> cases{
        {"abc", "4.50", "1", PurchaseOrderError::invalidQuantity("Soap").message()},
        {"2", "2.50x", "1", PurchaseOrderError::invalidCost("Soap").message()},
        {"2", "1e400", "0", PurchaseOrderError::invalidCost("Soap").message()},
        {"1e300", "4.50", "0", PurchaseOrderError::invalidQuantity("Soap").message()},
        {"inf", "4.50", "0", PurchaseOrderError::invalidQuantity("Soap").message()},
        {"1,000", "4.50", "0", QStringLiteral("Type the amount without thousands separators, like 1000.00.")},
        {"2", "1,250", "0", QStringLiteral("Type the amount without thousands separators, like 1000.00.")},
        {"0", "4.50", "1.000.000", QStringLiteral("Type the amount without thousands separators, like 1000.00.")},
        {"0", "abc", "x", PurchaseOrderError::invalidQuantity("Sugar").message()},  // a 0 is skipped, its cost unread
        {"", "", "0", QStringLiteral("Enter the quantity that arrived for at least one line.")},
        {"-1", "4.50", "0", PurchaseOrderError::invalidQuantity("Soap").message()},
        {"1.5", "4.50", "0", PurchaseOrderError::invalidQuantity("Soap").message()},
    };
    for (const Case& c : cases) {
        vm.setQuantityText(0, c.soapQuantity);
        vm.setCostText(0, c.soapCost);
        vm.setQuantityText(1, c.sugarQuantity);
        EXPECT_FALSE(vm.receive());
        EXPECT_EQ(vm.errorMessage(), c.error) << c.soapQuantity.toStdString();
        EXPECT_DOUBLE_EQ(f.soap->stockQuantity(), 10);
        EXPECT_FALSE(f.store.ctx.hasChanges());
    }
    // clearQuantities sets every quantity to "0" and keeps the costs, and a sheet of zeros gives
    // nothingToReceive.
    vm.clearQuantities();
    EXPECT_EQ(vm.entries()[0].quantityText, QStringLiteral("0"));
    EXPECT_EQ(vm.entries()[0].costText, QStringLiteral("4.50"));
    EXPECT_FALSE(vm.receive());
    EXPECT_EQ(vm.errorMessage(), PurchaseOrderError::nothingToReceive().message());
}

// Soap takes 2 of its 3 and sugar none, so the order is partly received. A new sheet over it again
// lists both lines, soap now starting at the 1 still to come.
TEST(ReceivePurchaseOrderViewModel, PartOfTheDeliveryLeavesTheRestOnOrder)
{
    ReceiveSheetFixture f;
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    vm.setQuantityText(1, QStringLiteral("0"));
    vm.setQuantityText(0, QStringLiteral("2"));
    ASSERT_TRUE(vm.receive());
    EXPECT_EQ(f.order->statusText(), QStringLiteral("Partly Received"));
    ReceivePurchaseOrderViewModel again(*f.order, &f.store.env, &f.store.session);
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[0].quantityText, QStringLiteral("1"));
}

TEST(ReceivePurchaseOrderViewModel, ADeliveryIsFilledAndReadInTheLocalesNotation)
{
    ReceiveSheetFixture f;
    LocaleSwitch german;  // after the store, which writes its dates in US English
    // Flour, sold by kg, gets a line of 1.125 at 4.333, so three decimals show in both fields.
    Product* flour = f.store.product("Flour", 0, 5, "Acme", SellingUnit::kg, 2);
    f.store.line(*f.order, *flour, 1.125, 4.333);
    ReceivePurchaseOrderViewModel vm(*f.order, &f.store.env, &f.store.session);
    ASSERT_EQ(vm.entries().size(), 3u);
    EXPECT_EQ(vm.entries()[0].costText, QStringLiteral("4,50"));
    EXPECT_EQ(vm.entries()[1].quantityText, QStringLiteral("2,5"));
    EXPECT_EQ(vm.entries()[1].costText, QStringLiteral("4,3333"));
    EXPECT_EQ(vm.entries()[2].quantityText, QStringLiteral("1,125"));
    EXPECT_EQ(vm.entries()[2].costText, QStringLiteral("4,333"));

    // "1.000" is a thousand here: refused with the thousands message, written the German way, not
    // received as 1.
    const QString thousands = QStringLiteral("Type the amount without thousands separators, like 1000,00.");
    // Under the German notation the point groups thousands, so "1.000" and "4.500" get the
    // thousands message, written with a decimal comma.
    vm.setQuantityText(0, QStringLiteral("1.000"));
    EXPECT_FALSE(vm.receive());
    EXPECT_EQ(vm.errorMessage(), thousands);
    vm.setQuantityText(0, QStringLiteral("1"));
    vm.setCostText(0, QStringLiteral("4.500"));
    EXPECT_FALSE(vm.receive());
    EXPECT_EQ(vm.errorMessage(), thousands);
    EXPECT_DOUBLE_EQ(f.soap->stockQuantity(), 10);
    EXPECT_FALSE(f.store.ctx.hasChanges());

    // What the sheet was filled with, and a decimal comma, read as written.
    vm.setCostText(0, QStringLiteral("4,5"));
    vm.setQuantityText(1, QStringLiteral("1,5"));
    ASSERT_TRUE(vm.receive()) << vm.errorMessage().toStdString();
    // Soap takes 1 (10 → 11), sugar the typed 1,5, and flour, left as filled, its whole 1.125.
    EXPECT_DOUBLE_EQ(f.soap->stockQuantity(), 11);
    EXPECT_DOUBLE_EQ(f.sugar->stockQuantity(), 1.5);
    EXPECT_DOUBLE_EQ(flour->stockQuantity(), 1.125);
}
