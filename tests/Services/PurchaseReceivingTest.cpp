/*
 * Checks how deliveries are received against purchase orders and how drafts are made from low
 * stock. ReceivingFixture holds an Acme order for 10 soap at an agreed 4.5, with 10 already in
 * stock at cost 4, and its receive helper records the admin as performer. Successful receipts are
 * checked on stock, weighted cost, line totals, status and the delivery movements. Every refusal
 * and every failed save must leave stock, lines, status and the context's pending changes as they
 * were. The low-stock tests cover suggested quantities, what counts as on order, and how
 * createFromLowStock groups, numbers and rolls back its drafts.
 */
#include "Services/PurchasingTestStore.h"

#include "Models/InventoryMovement.h"

#include <gtest/gtest.h>

namespace {

// An order to Acme with one line of `ordered` units of a product on hand at `stock` × `cost`.
struct ReceivingFixture {
    PurchasingTestStore store;
    Product* product = store.product("Soap", 10, 5, "Acme", SellingUnit::each, 4);
    PurchaseOrder* order = store.order("PO-0012", "Acme");
    PurchaseOrderLine* line = store.line(*order, *product, 10, 4.5);

    void receive(double quantity, double cost) { store.service.receive(*order, {{line, quantity, cost}}, store.admin); }
};

} // namespace

TEST(PurchaseReceiving, PartThenTheRestAtTheDeliveredCost)
{
    ReceivingFixture f;
    // Set to sent first, so the status goes from sent through partly received to received.
    f.store.setStatus(*f.order, PurchaseOrderStatus::sent);
    f.receive(4, 2.00);
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("partlyReceived"));
    // receivedAt stays empty until every line is complete.
    EXPECT_FALSE(f.order->receivedAt().has_value());
    EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 14);
    // Weighted average: (10 × 4 + 4 × 2) / 14.
    EXPECT_DOUBLE_EQ(f.product->costPrice(), 3.4286);
    // An hour on, so receivedAt can only come from the second delivery.
    f.store.clock.advanceSeconds(3600);
    f.receive(6, 2.50);
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("received"));
    EXPECT_EQ(f.order->receivedAt(), Clock::now());
    EXPECT_DOUBLE_EQ(f.line->quantityReceived(), 10);
    // 4 × 2.00 + 6 × 2.50 = 23.00: the received value uses each delivery's own cost.
    EXPECT_DOUBLE_EQ(f.line->receivedValue(), 23.00);
    EXPECT_DOUBLE_EQ(f.line->unitCost(), 4.5);  // the agreed cost stays
    EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 20);

    const std::vector<InventoryMovement*> deliveries = PurchaseOrderService::deliveries(*f.order);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_DOUBLE_EQ(deliveries[0]->quantityChange(), 6);  // newest first
    for (const InventoryMovement* m : deliveries) {
        EXPECT_EQ(m->reason(), QStringLiteral("Received on PO-0012"));
        EXPECT_EQ(m->purchaseOrderNumber(), QStringLiteral("PO-0012"));
        EXPECT_EQ(m->supplier(), QStringLiteral("Acme"));
        EXPECT_EQ(m->type(), InventoryMovementType::supplierDelivery);
        EXPECT_EQ(m->performedBy(), f.store.admin);
    }
    EXPECT_EQ(f.store.service.nextNumber(), QStringLiteral("PO-0013"));
    // receive saves its own changes and leaves nothing pending.
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(PurchaseReceiving, AWeightedAverageCostOfFourDecimals)
{
    ReceivingFixture f;
    f.receive(5, 5.00);
    // (10 × 4 + 5 × 5) / 15 = 4.33333…, kept to four decimals.
    EXPECT_DOUBLE_EQ(f.product->costPrice(), 4.3333);
}

TEST(PurchaseReceiving, OverReceivingIsAcceptedAndADraftGetsItsSentDate)
{
    ReceivingFixture f;
    // 12 of the 10 ordered is accepted. The order was still a draft, so it is stamped sent at the
    // time of receipt.
    f.receive(12, 1.23456);
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("received"));
    EXPECT_EQ(f.order->sentAt(), Clock::now());
    EXPECT_DOUBLE_EQ(f.line->quantityReceived(), 12);
    // The cost is rounded to four decimals (1.23456 becomes 1.2346) before it is multiplied by the
    // quantity.
    EXPECT_DOUBLE_EQ(f.line->receivedValue(), 12 * 1.2346);
    // Outstanding stops at 0 rather than going to −2.
    EXPECT_DOUBLE_EQ(f.line->outstanding(), 0);
}

TEST(PurchaseReceiving, RefusalsChangeNothing)
{
    ReceivingFixture f;
    Product* kgProduct = f.store.product("Sugar", 0, 5, "Acme", SellingUnit::kg);
    // Sugar is sold by kg, so a fractional quantity is allowed for it, unlike Soap's.
    PurchaseOrderLine* kgLine = f.store.line(*f.order, *kgProduct, 5);
    Product* gone = f.store.product("Old Stock");
    PurchaseOrderLine* goneLine = f.store.line(*f.order, *gone, 2);
    // The product is removed after its line was added, so the line outlives its product.
    f.store.ctx.remove(gone);
    f.store.ctx.save();
    PurchaseOrder* other = f.store.order("PO-0020", "Acme");
    PurchaseOrderLine* otherLine = f.store.line(*other, *f.store.product("Rice"), 3);
    Product* changed = f.store.product("Bleach");
    PurchaseOrderLine* changedLine = f.store.line(*f.order, *changed, 2);
    // The product becomes a service and is renamed after its line was added; the refusal uses the
    // new name.
    changed->setProductType(ProductType::service);
    changed->setName(QStringLiteral("Bleach Service"));
    f.store.ctx.save();

    struct Case {
        std::vector<ReceiveLineInput> inputs;
        QString error;
    };
    // The cases are all-zero quantities, no inputs, a negative or fractional piece quantity, a
    // negative cost, a deleted product, a product no longer stock-tracked, and another order's
    // line. Each gives its own message.
    const std::vector<Case> cases{
        {{{f.line, 0, 2}, {kgLine, 0, 2}}, QStringLiteral("Enter the quantity that arrived for at least one line.")},
        {{}, PurchaseOrderError::nothingToReceive().message()},
        // The -1 takes part and fails: not even the 3 of the other line is received.
        {{{f.line, 3, 2}, {kgLine, -1, 2}}, PurchaseOrderError::invalidQuantity("Sugar").message()},
        {{{f.line, 2.5, 2}}, PurchaseOrderError::invalidQuantity("Soap").message()},
        {{{f.line, 2, -1}}, PurchaseOrderError::invalidCost("Soap").message()},
        {{{goneLine, 1, 2}}, QStringLiteral("Old Stock has been deleted from Products, so it can't be put into stock. Receive 0 of it.")},
        {{{changedLine, 1, 2}}, PurchaseOrderError::notStockTracked("Bleach Service").message()},
        // A line of another order gets its own message.
        {{{otherLine, 1, 2}}, QStringLiteral("Rice is a line of PO-0020, not of this order, so it can't be received here.")},
    };
    // After each refusal nothing may have moved: soap stock, its received quantity, the draft
    // status and the context are all checked.
    for (const Case& c : cases) {
        EXPECT_EQ(purchaseOrderErrorOf([&] { f.store.service.receive(*f.order, c.inputs, f.store.admin); }), c.error);
        EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 10);
        EXPECT_DOUBLE_EQ(f.line->quantityReceived(), 0);
        EXPECT_EQ(f.order->statusRaw(), QStringLiteral("draft"));
        EXPECT_FALSE(f.store.ctx.hasChanges());
    }
    // A deleted product's line with 0 is skipped; it stays outstanding, so the order is only partly received.
    f.store.service.receive(*f.order, {{f.line, 10, 4}, {kgLine, 2.5, 1}, {goneLine, 0, 0}, {changedLine, 0, 0}}, nullptr);
    EXPECT_DOUBLE_EQ(kgProduct->stockQuantity(), 2.5);
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("partlyReceived"));

    f.store.setStatus(*f.order, PurchaseOrderStatus::cancelled);
    // A cancelled order refuses any receipt, and the message names its status as users see it.
    EXPECT_EQ(purchaseOrderErrorOf([&] { f.receive(1, 1); }), QStringLiteral("This order is Cancelled, so nothing more can be received on it."));
}

TEST(PurchaseReceiving, AbsurdQuantitiesCostsAndStocksAreRefusedWithNothingReceived)
{
    ReceivingFixture f;
    // Sand starts 5 below the stock bound of 1000000000 that the messages name.
    Product* sand = f.store.product("Sand", 999999995, 5, "Acme");
    PurchaseOrderLine* sandLine = f.store.line(*f.order, *sand, 10, 1);
    struct Case {
        std::vector<ReceiveLineInput> inputs;
        QString error;
    };
    // 1e9 passes the quantity check and 1e15 does not. Stock is checked after adding: 999999995 +
    // 6 and 10 + 1e9 both go past the bound. In the two-line case, soap's valid 3 is refused too.
    const std::vector<Case> cases{
        {{{f.line, 1e300, 2}}, PurchaseOrderError::quantityTooLarge("Soap").message()},
        {{{f.line, 1e15, 2}}, PurchaseOrderError::quantityTooLarge("Soap").message()},
        {{{f.line, 2, 1e15}}, PurchaseOrderError::costTooLarge("Soap").message()},
        // Within the bound itself, but the stock it leaves is not.
        {{{f.line, 3, 2}, {sandLine, 6, 1}}, PurchaseOrderError::stockOutOfRange("Sand", 1000000001).message()},
        {{{f.line, 1e9, 2}}, PurchaseOrderError::stockOutOfRange("Soap", 1000000010).message()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(purchaseOrderErrorOf([&] { f.store.service.receive(*f.order, c.inputs, f.store.admin); }), c.error);
        EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 10);
        EXPECT_DOUBLE_EQ(sand->stockQuantity(), 999999995);
        EXPECT_DOUBLE_EQ(f.line->quantityReceived(), 0);
        EXPECT_DOUBLE_EQ(sandLine->quantityReceived(), 0);
        EXPECT_EQ(f.order->statusRaw(), QStringLiteral("draft"));
        EXPECT_FALSE(f.store.ctx.hasChanges());
    }
    EXPECT_EQ(PurchaseOrderError::stockOutOfRange("Sand", 1000000001).message(),
              QStringLiteral("Receiving that would make the stock of Sand 1000000001. Stock can't go beyond 1000000000, so nothing was received."));
    // Up to the bound is received.
    f.store.service.receive(*f.order, {{sandLine, 5, 1}}, nullptr);
    EXPECT_DOUBLE_EQ(sand->stockQuantity(), 1e9);
}

TEST(PurchaseReceiving, AFailedSaveRollsTheWholeDeliveryBack)
{
    ReceivingFixture f;
    // The save fails at its second statement, after part of the delivery has been written.
    f.store.ctx.failNextSaveAtStatement(2);
    EXPECT_THROW(f.receive(4, 2), StoreError);
    // Every in-memory change is undone as well: stock, cost, line totals, status, the sentAt a
    // draft would have received, and the movement.
    EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 10);
    EXPECT_DOUBLE_EQ(f.product->costPrice(), 4);
    EXPECT_DOUBLE_EQ(f.line->quantityReceived(), 0);
    EXPECT_DOUBLE_EQ(f.line->receivedValue(), 0);
    EXPECT_EQ(f.order->statusRaw(), QStringLiteral("draft"));
    EXPECT_FALSE(f.order->sentAt().has_value());
    EXPECT_EQ(f.store.ctx.count<InventoryMovement>(), 0);
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(PurchaseReceiving, AnotherScreensPendingEditSurvivesAFailedDelivery)
{
    ReceivingFixture f;
    // product() saves the product, and the rename after it stays unsaved, as another screen's edit
    // would.
    Product* elsewhere = f.store.product("Edited Elsewhere");
    elsewhere->setName(QStringLiteral("Being Renamed"));
    f.store.ctx.failNextSaveAtStatement(2);
    EXPECT_THROW(f.receive(4, 2), StoreError);
    // The rollback undoes only the delivery's own changes: the unsaved rename survives while
    // soap's stock is restored.
    EXPECT_EQ(elsewhere->name(), QStringLiteral("Being Renamed"));
    EXPECT_DOUBLE_EQ(f.product->stockQuantity(), 10);
}

TEST(LowStockOrders, SuggestedQuantities)
{
    PurchasingTestStore store;
    struct Case {
        double stock;
        double reorder;
        SellingUnit unit;
        double suggested;
    };
    // The expected values equal twice the reorder level less the stock, with a minimum of 1: 2 and
    // 5 give 8, −3 and 5 give 13, and 10 and 5 give 0, raised to 1. Pieces and grams round up to
    // whole units (7.2 and 7 give 6.8, so 7). Kg and litres keep up to three decimals (0.3335 and
    // 1 give 1.6665, so 1.667).
    const std::vector<Case> cases{
        {2, 5, SellingUnit::each, 8},     {4.5, 5, SellingUnit::kg, 5.5}, {7.2, 7, SellingUnit::each, 7},
        {-3, 5, SellingUnit::each, 13},   {10, 5, SellingUnit::each, 1},  {4.9, 2.9, SellingUnit::kg, 1},
        {2.2, 5.1, SellingUnit::each, 8}, {1.5, 2, SellingUnit::g, 3},    {0.3335, 1, SellingUnit::litre, 1.667},
    };
    for (const Case& c : cases) {
        Product* p = store.product("P", c.stock, c.reorder, QString(), c.unit);
        EXPECT_DOUBLE_EQ(PurchaseOrderService::suggestedQuantity(*p), c.suggested) << c.stock << " / " << c.reorder;
    }
}

TEST(LowStockOrders, OnOrderCountsWhatIsStillToComeOnOpenOrders)
{
    PurchasingTestStore store;
    Product* soap = store.product("Soap", 1, 5, "Acme");
    PurchaseOrder* sent = store.order("PO-0001", "Acme");
    PurchaseOrderLine* line = store.line(*sent, *soap, 8);
    // 8 ordered with 3 received leaves 5 to come on the sent order.
    line->setQuantityReceived(3);
    store.setStatus(*sent, PurchaseOrderStatus::sent);
    PurchaseOrder* cancelled = store.order("PO-0002", "Acme");
    store.line(*cancelled, *soap, 4);
    store.setStatus(*cancelled, PurchaseOrderStatus::cancelled);
    PurchaseOrder* over = store.order("PO-0003", "Acme");
    // A draft over-received at 5 of 2 adds 0, not −3.
    store.line(*over, *soap, 2)->setQuantityReceived(5);
    EXPECT_DOUBLE_EQ(PurchaseOrderService::onOrder(*soap), 5);
    store.setStatus(*sent, PurchaseOrderStatus::received);
    // Once PO-0001 is received, only the over-received draft remains, and it adds 0.
    EXPECT_DOUBLE_EQ(PurchaseOrderService::onOrder(*soap), 0);
}

TEST(LowStockOrders, OneDraftPerSupplierNamedOnTheProducts)
{
    PurchasingTestStore store;
    // An existing PO-0007 makes the new drafts start at PO-0008.
    store.order("PO-0007");
    Supplier* acmeLtdUpper = store.supplier("ACME LTD");
    Supplier* acmeLtdLower = store.supplier("acme ltd");
    Supplier* acmeSpace = store.supplier("Acme ");
    Product* item10 = store.product("Item 10", 0, 5, "Acme");
    // Being at its reorder level counts as low, so Item 9 gets 2 × 5 − 5 = 5 and Item 10 gets 2 ×
    // 5 − 0 = 10.
    Product* item9 = store.product("Item 9", 5, 5, "  acme  ");
    Product* ltd = store.product("Cooking Oil", 1, 2, "ACME Ltd", SellingUnit::litre);
    Product* none = store.product("Matches", 0, 1, " ");
    // Just over its reorder level, so not low; the inactive product and the service are left out
    // too.
    store.product("Just Above", 5.001, 5, "Acme");
    Product* inactive = store.product("Inactive", 0, 5, "Acme");
    inactive->setIsActive(false);
    store.product("Service", 0, 5, "Acme", SellingUnit::each, 2, ProductType::service);
    // Still to come on a sent order, so it is listed in alreadyOnOrder rather than drafted.
    Product* onOrder = store.product("Sugar 1kg", 0, 5, "Acme");
    PurchaseOrder* sent = store.order("PO-0003", "Acme");
    store.line(*sent, *onOrder, 5);
    store.setStatus(*sent, PurchaseOrderStatus::sent);
    // Only on a received order, so Rice is drafted again.
    Product* receivedBefore = store.product("Rice", 0, 5, "Acme");
    PurchaseOrder* done = store.order("PO-0002", "Acme");
    store.line(*done, *receivedBefore, 5);
    store.setStatus(*done, PurchaseOrderStatus::received);

    const std::vector<Product*> products = store.ctx.fetch<Product>();
    const LowStockOrderResult result =
        store.service.createFromLowStock(products, {acmeSpace, acmeLtdUpper, acmeLtdLower}, store.admin);
    EXPECT_EQ(result.alreadyOnOrder, QStringList{"Sugar 1kg"});
    ASSERT_EQ(result.orders.size(), 3u);
    // Groups by key: "acme", "acme ltd", then the products that name no supplier.
    PurchaseOrder* acme = result.orders[0];
    EXPECT_EQ(acme->number(), QStringLiteral("PO-0008"));
    EXPECT_EQ(acme->supplierName(), QStringLiteral("acme"));  // the first product in name order names it
    EXPECT_EQ(acme->supplier(), nullptr);  // "Acme " with its space is not "acme"
    // Lines follow name order with numbers compared by value, so Item 9 comes before Item 10.
    ASSERT_EQ(acme->sortedLines().size(), 3u);
    EXPECT_EQ(acme->sortedLines()[0]->productName(), QStringLiteral("Item 9"));
    EXPECT_EQ(acme->sortedLines()[1]->productName(), QStringLiteral("Item 10"));
    EXPECT_EQ(acme->sortedLines()[2]->productName(), QStringLiteral("Rice"));
    EXPECT_DOUBLE_EQ(acme->sortedLines()[0]->quantityOrdered(), 5);
    EXPECT_DOUBLE_EQ(acme->sortedLines()[1]->quantityOrdered(), 10);
    EXPECT_EQ(acme->sortedLines()[2]->sortIndex(), 2);
    EXPECT_EQ(acme->createdBy(), store.admin);

    PurchaseOrder* acmeLtd = result.orders[1];
    EXPECT_EQ(acmeLtd->number(), QStringLiteral("PO-0009"));
    EXPECT_EQ(acmeLtd->supplier(), acmeLtdUpper);  // the first of two names alike but for case
    EXPECT_EQ(acmeLtd->supplierName(), QStringLiteral("ACME LTD"));
    ASSERT_EQ(acmeLtd->lines().size(), 1u);
    // Cooking Oil gets 2 × 2 − 1 = 3.
    EXPECT_DOUBLE_EQ(acmeLtd->lines()[0]->quantityOrdered(), 3);

    PurchaseOrder* unnamed = result.orders[2];
    EXPECT_EQ(unnamed->number(), QStringLiteral("PO-0010"));
    EXPECT_TRUE(unnamed->supplierName().isEmpty());
    EXPECT_EQ(unnamed->lines()[0]->product(), none);
    // createFromLowStock saves its drafts itself.
    EXPECT_FALSE(store.ctx.hasChanges());
    (void)item10;
    (void)item9;
    (void)ltd;

    // A second run straight after drafts nothing and lists them all as on order.
    const LowStockOrderResult again = store.service.createFromLowStock(products, {}, store.admin);
    EXPECT_TRUE(again.orders.empty());
    // The new drafts now count as on order, so every low product is listed, in the same name
    // order.
    EXPECT_EQ(again.alreadyOnOrder,
              (QStringList{"Cooking Oil", "Item 9", "Item 10", "Matches", "Rice", "Sugar 1kg"}));
}

TEST(LowStockOrders, AFailedLineOrSaveLeavesNoDraft)
{
    PurchasingTestStore store;
    store.product("Good", 0, 5, "Acme");
    store.product("Bad Cost", 0, 5, "Beta", SellingUnit::each, -2);
    const std::vector<Product*> products = store.ctx.fetch<Product>();
    // The Acme group comes first by key, yet once Beta's negative cost fails, no order and no line
    // remain.
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.createFromLowStock(products, {}, nullptr); }),
              PurchaseOrderError::invalidCost("Bad Cost").message());
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 0);
    EXPECT_EQ(store.ctx.count<PurchaseOrderLine>(), 0);
    EXPECT_FALSE(store.ctx.hasChanges());

    products[1]->setCostPrice(2);
    store.ctx.save();
    // With the cost fixed, the save fails at its third statement, and the highest order number
    // stays 0, so no number is used up.
    store.ctx.failNextSaveAtStatement(3);
    EXPECT_THROW(store.service.createFromLowStock(products, {}, nullptr), StoreError);
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 0);
    EXPECT_EQ(store.settings->highestPurchaseOrderNumber(), 0);
}
