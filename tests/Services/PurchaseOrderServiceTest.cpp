/*
 * Tests PurchaseOrderService on a PurchasingTestStore. It covers order numbering, adding and
 * changing lines with their checks and rounding, setting the supplier, and which status changes
 * each status allows. purchaseOrderErrorOf gives the message of the PurchaseOrderError a call
 * throws, or empty text when none is thrown, so empty expectations mean success. Several tests
 * make a save fail with failNextSaveAtStatement and then require that objects, counts and pending
 * changes are as before the call.
 */
#include "Services/PurchasingTestStore.h"

#include "Models/InventoryMovement.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// This is the display text of the sent status, used to build the notEditable message expected when
// an order is sent twice.
QString sentText() { return PurchaseOrderStatuses::displayText(PurchaseOrderStatus::sent); }

} // namespace

TEST(PurchaseOrderNumbers, NextNumberIsOneAboveTheLargestRead)
{
    struct Case {
        QStringList existing;
        QString next;
    };
    // Only well-formed numbers count. In {"PO-0007", "PO-12", "PO-12a"} the highest read is 12,
    // giving PO-0013. "9", "PO-PO-0050" and "PO-+41" are read as 9, 50 and 41. "po-0050" and
    // "PO-00 50" are not read. Numbers are padded to at least four digits, so PO-9999 is followed
    // by PO-10000.
    const std::vector<Case> cases{
        {{}, "PO-0001"},
        {{"PO-0007", "PO-12", "PO-12a"}, "PO-0013"},
        {{"9"}, "PO-0010"},
        {{"po-0050", "PO-0003"}, "PO-0004"},
        {{"PO-PO-0050"}, "PO-0051"},
        {{"PO-00 50", "PO-0002"}, "PO-0003"},
        {{"PO-9999"}, "PO-10000"},
        {{"PO-+41"}, "PO-0042"},
        // Numbers stay positive and in range: zero, negatives and numbers too large are not read.
        {{"PO--5"}, "PO-0001"},
        {{"PO-0000"}, "PO-0001"},
        {{"PO-9223372036854775807", "PO-0004"}, "PO-0005"},
        {{"PO-99999999999999999999", "PO-0004"}, "PO-0005"},
        {{"PO-999999999999998"}, "PO-999999999999999"},
        {{"PO-1000000000000000", "PO-0004"}, "PO-0005"},
    };
    for (const Case& c : cases) {
        PurchasingTestStore store;
        // Each existing number becomes an order in the store before nextNumber is asked.
        for (const QString& n : c.existing)
            store.order(n);
        EXPECT_EQ(store.service.nextNumber(), c.next) << c.existing.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(PurchaseOrderNumbers, ANumberIsNeverGivenAgainAfterItsOrderIsDeleted)
{
    PurchasingTestStore store;
    PurchaseOrder* first = store.service.createOrder(store.admin);
    PurchaseOrder* second = store.service.createOrder(store.admin);
    EXPECT_EQ(first->number(), QStringLiteral("PO-0001"));
    EXPECT_EQ(second->number(), QStringLiteral("PO-0002"));
    EXPECT_EQ(second->createdBy(), store.admin);
    EXPECT_EQ(second->statusRaw(), QStringLiteral("draft"));
    // createOrder saves its work, so the context has nothing pending.
    EXPECT_FALSE(store.ctx.hasChanges());
    store.service.deleteOrder(*second);
    EXPECT_EQ(store.service.nextNumber(), QStringLiteral("PO-0003"));
}

TEST(PurchaseOrderNumbers, TheHighestNumberGivenSurvivesReopeningTheStore)
{
    TempStoreDir dir;
    {
        auto container = ModelContainer::open(dir.path(), POSSchema::all());
        ModelContext& ctx = container->mainContext();
        // An AppSettings is created and saved before the service is used. Later tests read the
        // highest given number from it.
        ctx.create<AppSettings>();
        ctx.save();
        PurchaseOrderService service(ctx);
        PurchaseOrder* order = service.createOrder(nullptr);
        service.deleteOrder(*order);
    }
    // After reopening there are no orders at all, yet PO-0002 comes next, so the highest number
    // given was stored and survives the reopen.
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    PurchaseOrderService service(container->mainContext());
    EXPECT_EQ(service.nextNumber(), QStringLiteral("PO-0002"));
}

TEST(PurchaseOrderNumbers, AfterTheLastNumberNoOrderIsNumbered)
{
    PurchasingTestStore store;
    // This is the largest number read, so no next number exists. nextNumber is empty, createOrder
    // throws numbersUsedUp, and the order count stays at 1.
    store.order("PO-999999999999999");
    EXPECT_TRUE(store.service.nextNumber().isEmpty());
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.createOrder(nullptr); }), PurchaseOrderError::numbersUsedUp().message());
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 1);
}

TEST(PurchaseOrderNumbers, AFailedSaveOfANewOrderLeavesNoOrderAndNoNumberUsed)
{
    PurchasingTestStore store;
    // The save fails at its first statement. No order remains, the highest number stays 0, and
    // PO-0001 is still next.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(store.service.createOrder(store.admin), StoreError);
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 0);
    EXPECT_EQ(store.settings->highestPurchaseOrderNumber(), 0);
    EXPECT_FALSE(store.ctx.hasChanges());
    EXPECT_EQ(store.service.nextNumber(), QStringLiteral("PO-0001"));
}

TEST(PurchaseOrderLines, AddingTheSameProductAddsToItsLineAtTheFirstCost)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    Product* rice = store.product("Rice", 0, 5, QString(), SellingUnit::kg, 3.5);
    // The product name and unit are copied onto the line, and the cost is rounded to four
    // decimals: 4.12345 becomes 4.1235.
    PurchaseOrderLine* line = store.line(*order, *rice, 2, 4.12345);
    EXPECT_EQ(line->productName(), QStringLiteral("Rice"));
    EXPECT_EQ(line->sellingUnitRaw(), QStringLiteral("kg"));
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.1235);
    // A second add of the same product returns the same line. The quantities sum, 2 + 1.5 = 3.5,
    // and the first cost of 4.1235 is kept, not 9.
    EXPECT_EQ(store.line(*order, *rice, 1.5, 9), line);
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 3.5);
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.1235);
    // Without a cost the product's cost price is taken.
    Product* oil = store.product("Oil", 0, 5, QString(), SellingUnit::each, 12.5);
    EXPECT_DOUBLE_EQ(store.line(*order, *oil, 2)->unitCost(), 12.5);
    EXPECT_FALSE(store.ctx.hasChanges());
}

TEST(PurchaseOrderLines, QuantitiesAndCostsAreChecked)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    Product* each = store.product("Soap");
    Product* kg = store.product("Sugar", 0, 5, QString(), SellingUnit::kg);
    Product* grams = store.product("Saffron", 0, 5, QString(), SellingUnit::g);
    Product* service = store.product("Delivery", 0, 5, QString(), SellingUnit::each, 2, ProductType::service);
    struct Case {
        Product* product;
        double quantity;
        std::optional<double> cost;
        QString error;
    };
    // Each-products need whole positive finite quantities. kg rounds to three decimals, so 0.0004
    // becomes 0 and is refused. Grams need whole numbers. Negative or infinite costs are refused.
    const std::vector<Case> cases{
        {each, 2.5, 1, PurchaseOrderError::invalidQuantity("Soap").message()},
        {each, 0, 1, PurchaseOrderError::invalidQuantity("Soap").message()},
        {each, -1, 1, PurchaseOrderError::invalidQuantity("Soap").message()},
        {each, std::numeric_limits<double>::infinity(), 1, PurchaseOrderError::invalidQuantity("Soap").message()},
        {each, std::numeric_limits<double>::quiet_NaN(), 1, PurchaseOrderError::invalidQuantity("Soap").message()},
        {kg, 0.0004, 1, PurchaseOrderError::invalidQuantity("Sugar").message()},
        {grams, 1.5, 1, PurchaseOrderError::invalidQuantity("Saffron").message()},
        {each, 2, -0.01, PurchaseOrderError::invalidCost("Soap").message()},
        {each, 2, std::numeric_limits<double>::infinity(), PurchaseOrderError::invalidCost("Soap").message()},
        // A service is refused before its quantity is looked at.
        {service, -1, 1, PurchaseOrderError::notStockTracked("Delivery").message()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.line(*order, *c.product, c.quantity, c.cost); }), c.error)
            << c.product->name().toStdString() << " " << c.quantity;
    }
    // None of the refused adds left a line behind.
    EXPECT_TRUE(order->lines().empty());
    // Rounding happens before the check: 2.0004 each becomes 2, and 0.0005 kg becomes 0.001. A
    // cost of 0 is allowed.
    EXPECT_DOUBLE_EQ(store.line(*order, *each, 2.0004, 0)->quantityOrdered(), 2);
    EXPECT_DOUBLE_EQ(store.line(*order, *kg, 0.0005, 0)->quantityOrdered(), 0.001);
    EXPECT_EQ(PurchaseOrderError::notStockTracked("Delivery").message(),
              QStringLiteral("Delivery isn't an Inventory Item, so it has no stock to order. Change its type in Products first."));
}

TEST(PurchaseOrderLines, QuantitiesAndCostsBeyondTheBoundsAreRefusedWithNothingChanged)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    Product* soap = store.product("Soap");
    Product* sugar = store.product("Sugar", 0, 5, QString(), SellingUnit::kg);
    // The bounds are a quantity of 1000000000 and a unit cost of 1000000000000, both inclusive.
    // Values such as 1e300 and 4e18 give the same messages as values just past the bounds.
    const QString tooMany = PurchaseOrderError::quantityTooLarge("Soap").message();
    const QString tooDear = PurchaseOrderError::costTooLarge("Soap").message();
    EXPECT_EQ(tooMany, QStringLiteral("The quantity of Soap can be at most 1000000000."));
    EXPECT_EQ(tooDear, QStringLiteral("The unit cost of Soap can be at most 1000000000000."));
    for (double q : {1e300, 1e15, 4e18, 1000000001.0})
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.line(*order, *soap, q, 1); }), tooMany) << q;
    for (double c : {1e300, 1e15, 1000000000000.01})
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.line(*order, *soap, 1, c); }), tooDear) << c;
    EXPECT_TRUE(order->lines().empty());

    PurchaseOrderLine* line = store.line(*order, *soap, 1e9, 1e12);  // the bounds themselves are fine
    // The bound applies to the summed quantity when a product is added to an existing line, and to
    // updateLine too.
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.line(*order, *soap, 1, 1); }), tooMany);  // adding to it would pass the bound
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, 1e15, 2); }), tooMany);
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, 3, 1e300); }), tooDear);
    // Rounding kg to three decimals does not bring 1e9 + 0.5 back within the bound.
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.line(*order, *sugar, 1e9 + 0.5, 1); }),
              PurchaseOrderError::quantityTooLarge("Sugar").message());
    // After all the refusals the line still has its bound values, the order still has one line and
    // nothing is pending.
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 1e9);
    EXPECT_DOUBLE_EQ(line->unitCost(), 1e12);
    EXPECT_EQ(order->lines().size(), 1u);
    EXPECT_FALSE(store.ctx.hasChanges());
}

TEST(PurchaseOrderLines, NewLinesGoAfterTheHighestSortIndex)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    PurchaseOrderLine* a = store.line(*order, *store.product("A"), 1);
    EXPECT_EQ(a->sortIndex(), 0);
    // setSortIndex goes around the service, so the test saves it itself. The next line then takes
    // the highest index plus one: 5 + 1 = 6.
    store.line(*order, *store.product("B"), 1)->setSortIndex(5);
    store.ctx.save();
    EXPECT_EQ(store.line(*order, *store.product("C"), 1)->sortIndex(), 6);
}

TEST(PurchaseOrderLines, LinesChangeOnlyWhileTheOrderIsDraftOrSent)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001", "Acme");
    PurchaseOrderLine* line = store.line(*order, *store.product("Soap"), 4, 2);
    // updateLine rounds like adding does: 12.0004 becomes 12 and 2.34567 becomes 2.3457.
    store.service.updateLine(*line, 12.0004, 2.34567);
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 12);
    EXPECT_DOUBLE_EQ(line->unitCost(), 2.3457);
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, 1.5, 2); }),
              PurchaseOrderError::invalidQuantity("Soap").message());
    // The quantity is looked at first.
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, -1, -1); }), PurchaseOrderError::invalidQuantity("Soap").message());
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, 3, -1); }), PurchaseOrderError::invalidCost("Soap").message());
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 12);

    // Once an order is partly received, updating lines, removing lines and setting the supplier
    // are all refused.
    store.setStatus(*order, PurchaseOrderStatus::partlyReceived);
    const QString partly = purchaseOrderErrorOf([&] { store.service.updateLine(*line, 3, 2); });
    EXPECT_EQ(partly, QStringLiteral("This order is Partly Received. Its lines can only be changed while it's a Draft or Sent."));
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.removeLine(*line); }), partly);
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.setSupplier(nullptr, *order); }),
              PurchaseOrderError::notEditable("Partly Received").message());

    // A line that belongs to no order is refused as if its order were closed.
    line->setOrder(nullptr);
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.updateLine(*line, 3, 2); }), PurchaseOrderError::notEditable("closed").message());
}

TEST(PurchaseOrderLines, AFailedSaveLeavesTheLineAsItWas)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    PurchaseOrderLine* line = store.line(*order, *store.product("Soap"), 4, 2);
    // A failed update keeps the old quantity and cost with nothing pending, and a failed removal
    // keeps the line.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(store.service.updateLine(*line, 6, 3), StoreError);
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 4);
    EXPECT_DOUBLE_EQ(line->unitCost(), 2);
    EXPECT_FALSE(store.ctx.hasChanges());
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(store.service.removeLine(*line), StoreError);
    EXPECT_EQ(order->lines().size(), 1u);
}

TEST(PurchaseOrderLines, RemovingALineDeletesIt)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    PurchaseOrderLine* line = store.line(*order, *store.product("Soap"), 4, 2);
    store.service.removeLine(*line);
    EXPECT_TRUE(order->lines().empty());
    EXPECT_EQ(store.ctx.count<PurchaseOrderLine>(), 0);
}

TEST(PurchaseOrderSupplier, SettingAndClearingTheSupplierCopiesItsName)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    // The supplier's name is copied as given, blanks included. Clearing the supplier empties the
    // copied name.
    Supplier* acme = store.supplier(" Acme Ltd ");
    store.service.setSupplier(acme, *order);
    EXPECT_EQ(order->supplier(), acme);
    EXPECT_EQ(order->supplierName(), QStringLiteral(" Acme Ltd "));
    store.service.setSupplier(nullptr, *order);
    EXPECT_EQ(order->supplier(), nullptr);
    EXPECT_TRUE(order->supplierName().isEmpty());
}

TEST(PurchaseOrderStatusChanges, MarkSentChecksStatusLinesThenSupplier)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001");
    // Checks run in order: an order with no lines is refused first. Then a supplier name that is
    // only blanks and tabs counts as no supplier.
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.markSent(*order); }), QStringLiteral("Add at least one product to the order first."));
    store.line(*order, *store.product("Soap"), 1);
    order->setSupplierName(QStringLiteral(" \t "));
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.markSent(*order); }), QStringLiteral("Choose the supplier this order is for first."));
    order->setSupplierName(QStringLiteral("Acme"));
    // The clock is moved on so that sentAt must be the time of sending.
    store.clock.advanceSeconds(60);
    store.service.markSent(*order);
    EXPECT_EQ(order->statusRaw(), QStringLiteral("sent"));
    EXPECT_EQ(order->sentAt(), Clock::now());
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.markSent(*order); }), PurchaseOrderError::notEditable(sentText()).message());
    // Text that names no status is a draft.
    PurchaseOrder* odd = store.order("PO-0002", "Acme");
    store.line(*odd, *store.product("Rice"), 1);
    // Status text that names no status counts as draft, so the order can still be sent.
    odd->setStatusRaw(QStringLiteral("archived"));
    store.service.markSent(*odd);
    EXPECT_EQ(odd->statusRaw(), QStringLiteral("sent"));
}

TEST(PurchaseOrderStatusChanges, WhatEachStatusAllows)
{
    struct Case {
        PurchaseOrderStatus status;
        QString cancelError;
        QString closeError;
        QString deleteError;
    };
    const QString cannotClose = PurchaseOrderError::cannotCloseShort().message();
    const QString cannotDelete = PurchaseOrderError::cannotDelete().message();
    // Draft: cancel and delete are allowed, closing short is not. Sent: only cancel. Partly
    // received: only closing short. Received: nothing. Cancelled: only delete.
    const std::vector<Case> cases{
        {PurchaseOrderStatus::draft, {}, cannotClose, {}},
        {PurchaseOrderStatus::sent, {}, cannotClose, cannotDelete},
        {PurchaseOrderStatus::partlyReceived, PurchaseOrderError::cannotCancelAfterReceiving().message(), {}, cannotDelete},
        {PurchaseOrderStatus::received, QStringLiteral("This order is Received, so nothing more can be received on it."), cannotClose,
         cannotDelete},
        {PurchaseOrderStatus::cancelled, PurchaseOrderError::notOpen("Cancelled").message(), cannotClose, {}},
    };
    for (const Case& c : cases) {
        const std::string label = PurchaseOrderStatuses::rawValue(c.status).toStdString();
        PurchasingTestStore store;
        // Every action gets its own order with one line in the same status, so one action's
        // outcome does not change the next.
        auto make = [&](const QString& number) {
            PurchaseOrder* o = store.order(number, "Acme");
            store.line(*o, *store.product(number), 1);
            store.setStatus(*o, c.status);
            return o;
        };
        PurchaseOrder* a = make("PO-0001");
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.cancel(*a); }), c.cancelError) << label;
        if (c.cancelError.isEmpty()) {
            EXPECT_EQ(a->statusRaw(), QStringLiteral("cancelled")) << label;
            EXPECT_EQ(a->cancelledAt(), Clock::now()) << label;
        }
        PurchaseOrder* b = make("PO-0002");
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.closeShort(*b); }), c.closeError) << label;
        if (c.closeError.isEmpty()) {
            EXPECT_EQ(b->statusText(), QStringLiteral("Received (closed short)")) << label;
            EXPECT_EQ(b->receivedAt(), Clock::now()) << label;
        }
        PurchaseOrder* d = make("PO-0003");
        EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.deleteOrder(*d); }), c.deleteError) << label;
        if (c.deleteError.isEmpty()) {
            // Only the deleted order is gone, leaving a and b with one line each.
            EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 2) << label;
            EXPECT_EQ(store.ctx.count<PurchaseOrderLine>(), 2) << label;  // its line went with it
        }
    }
}

TEST(PurchaseOrderStatusChanges, ACancelledOrderWithSomethingReceivedIsNotDeleted)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001", "Acme");
    PurchaseOrderLine* line = store.line(*order, *store.product("Soap"), 4);
    // Cancelled orders can otherwise be deleted, but a received quantity on a line blocks the
    // delete.
    line->setQuantityReceived(1);
    store.setStatus(*order, PurchaseOrderStatus::cancelled);
    EXPECT_EQ(purchaseOrderErrorOf([&] { store.service.deleteOrder(*order); }), PurchaseOrderError::cannotDelete().message());
}

TEST(PurchaseOrderStatusChanges, AFailedSaveLeavesTheStatusAsItWas)
{
    PurchasingTestStore store;
    PurchaseOrder* order = store.order("PO-0001", "Acme");
    store.line(*order, *store.product("Soap"), 4);
    // A failed markSent leaves the order a draft with no sentAt. A failed delete leaves the order
    // and its line in place.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(store.service.markSent(*order), StoreError);
    EXPECT_EQ(order->statusRaw(), QStringLiteral("draft"));
    EXPECT_FALSE(order->sentAt().has_value());
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(store.service.deleteOrder(*order), StoreError);
    EXPECT_EQ(store.ctx.count<PurchaseOrder>(), 1);
    EXPECT_EQ(order->lines().size(), 1u);
}

// Orders that cannot be read fail a new order with the store's error: counted as none, they would
// give PO-0001 a second time.
TEST(PurchaseOrderNumbers, UnreadableOrdersFailANewOrderRatherThanGiveANumberTwice)
{
    PurchasingTestStore store;
    store.order(QStringLiteral("PO-0001"));
    // Reads of purchase orders now fail. createOrder throws the store's error and leaves nothing
    // pending.
    store.ctx.failReadsOf(&PurchaseOrder::entityDescriptor());
    EXPECT_THROW(store.service.createOrder(store.admin), StoreError);
    EXPECT_FALSE(store.ctx.hasChanges());

    // Passing nullptr stops the failing reads. The order that could not be read is then counted
    // again, so PO-0002 comes next.
    store.ctx.failReadsOf(nullptr);
    ASSERT_EQ(store.ctx.count<PurchaseOrder>(), 1);
    EXPECT_EQ(store.service.createOrder(store.admin)->number(), QStringLiteral("PO-0002"));
}
