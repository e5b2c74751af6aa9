/*
 * Exercises the inventory service against a real store opened in a temporary directory. Each test
 * creates products and sales through the fixture helpers and calls stock operations. It then
 * checks the product, the recorded movements and whether the context still holds unsaved changes.
 * A fixed clock supplies timestamps, and the failure helper turns an expected thrown error into a
 * value that can be compared. Together the tests pin down weighted-average costing, rounding of
 * stock to three places, the bounds on quantities, costs and stock, which operations save
 * themselves, and rollback when a save fails.
 */
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/InventoryError.h"
#include "Services/InventoryService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A fixed instant, so the timestamps on products and movements can be compared exactly.
const QDateTime kNow = QDateTime(QDate(2026, 3, 14), QTime(10, 30), Qt::UTC);

} // namespace

class InventoryServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user is saved at once, so every test starts with a context that has no pending
        // changes; the hasChanges checks rely on this.
        container = ModelContainer::open(dir.path(), POSSchema::all());
        service = std::make_unique<InventoryService>(ctx());
        user = ctx().create<User>("Ama", "ama", "h", "s", UserRole::admin);
        ctx().save();
    }

    ModelContext& ctx() { return container->mainContext(); }

    Product* product(const QString& name, double stock, double cost = 0, ProductType type = ProductType::inventory,
                     SellingUnit unit = SellingUnit::each)
    {
        // Only name, cost, stock, type and unit vary, and the other constructor arguments are
        // fixed. Each product is saved immediately, so any pending change afterwards comes from
        // the call under test.
        auto* p = ctx().create<Product>("SKU-" + name, "", name, nullptr, cost, 10.0, 0.0, stock, 5.0, "", true, type, unit);
        ctx().save();
        return p;
    }

    Sale* sale(const QString& invoice)
    {
        auto* s = ctx().create<Sale>(invoice, user, nullptr, nullptr);
        ctx().save();
        return s;
    }

    // Tests index this result in the order the movements were created, using front, back and
    // positions.
    std::vector<InventoryMovement*> movements() { return ctx().fetch<InventoryMovement>(); }

    // Runs an operation expected to fail and returns its error.
    template <class F> InventoryError failure(F&& f)
    {
        try {
            f();
        } catch (const InventoryError& e) {
            return e;
        }
        // ADD_FAILURE marks the test failed without leaving the function, so some error must still
        // be returned.
        ADD_FAILURE() << "no error";
        return InventoryError::invalidCost();
    }

    // Members are destroyed in reverse order. The service goes before the container, and the
    // container before the temporary directory holding its file.
    FixedClock clock{kNow};
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container;
    std::unique_ptr<InventoryService> service;
    User* user = nullptr;
};

TEST_F(InventoryServiceTest, DeliveryAveragesTheCostAndRecordsEveryField)
{
    Product* p = product("Rice", 10, 2);
    // The clock moves after the product is created. The expected updatedAt and timestamp therefore
    // show that both take the clock's time at the delivery.
    clock.advanceSeconds(60);
    InventoryMovement* m = service->recordDelivery(*p, 10, "Acme", "Weekly order", 3.0, user);

    EXPECT_DOUBLE_EQ(p->stockQuantity(), 20);
    // Weighted average: (10 on hand × 2 + 10 delivered × 3) ÷ 20 = 2.5.
    EXPECT_DOUBLE_EQ(p->costPrice(), 2.5);
    EXPECT_EQ(p->updatedAt(), kNow.addSecs(60));
    ASSERT_EQ(movements().size(), 1u);
    EXPECT_EQ(movements()[0], m);
    EXPECT_EQ(m->product(), p);
    EXPECT_EQ(m->typeRaw(), "supplierDelivery");
    EXPECT_DOUBLE_EQ(m->quantityChange(), 10);
    EXPECT_DOUBLE_EQ(m->stockAfter(), 20);
    EXPECT_EQ(m->reason(), "Weekly order");
    EXPECT_EQ(m->supplier(), "Acme");
    EXPECT_EQ(m->relatedSale(), nullptr);
    EXPECT_EQ(m->performedBy(), user);
    EXPECT_EQ(m->timestamp(), kNow.addSecs(60));
    EXPECT_EQ(m->unitCost(), 3.0);
    EXPECT_EQ(m->costBefore(), 2.0);
    EXPECT_EQ(m->costAfter(), 2.5);
    EXPECT_EQ(m->purchaseOrderNumber(), "");
    // The caller saves a delivery.
    EXPECT_TRUE(ctx().hasChanges());
}

TEST_F(InventoryServiceTest, WeightedAverageCostTable)
{
    struct Case {
        double stock, cost, quantity, unitCost, costAfter, unitCostStored;
    };
    // The new cost and the stored unit cost are kept to four places: 35 ÷ 15 = 2.33333 becomes
    // 2.3333, and 4.56789 is stored as 4.5679. With zero or negative stock on hand, the delivery's
    // unit cost alone becomes the cost.
    const Case cases[] = {
        {10, 2.00, 5, 3.00, 2.3333, 3.0},          // (5×3 + 10×2) ÷ 15
        {-3, 9.99, 1, 4.56789, 4.5679, 4.5679},    // negative stock: the unit cost
        {0, 7.00, 2, 1.23456, 1.2346, 1.2346},     // nothing on hand: the unit cost
        {4, 2.00, 4, 0.0, 1.0, 0.0},               // a free delivery lowers the cost
        {0.5, 4.00, 1.5, 2.00, 2.5, 2.0},          // half a kilogram on hand still counts: (1.5×2 + 0.5×4) ÷ 2
        {0.001, 1000.00, 1, 1.00, 1.998, 1.0},     // one gram on hand: (1×1 + 0.001×1000) ÷ 1.001
    };
    for (const Case& c : cases) {
        Product* p = product("P", c.stock, c.cost, ProductType::inventory, SellingUnit::kg);
        InventoryMovement* m = service->recordDelivery(*p, c.quantity, "", "", c.unitCost, nullptr);
        SCOPED_TRACE(c.stock);
        EXPECT_DOUBLE_EQ(p->costPrice(), c.costAfter);
        // EXPECT_EQ rather than DOUBLE_EQ, so the stored value must be exactly the double nearest
        // the four-place figure.
        EXPECT_EQ(m->costAfter(), c.costAfter);
        EXPECT_EQ(m->costBefore(), c.cost);
        EXPECT_EQ(m->unitCost(), c.unitCostStored);
    }
}

TEST_F(InventoryServiceTest, DeliveryWithoutUnitCostLeavesCostsAlone)
{
    Product* p = product("Rice", 10, 2);
    // Without a unit cost the cost price stays at 2, and all three optional cost fields on the
    // movement are left empty.
    InventoryMovement* m = service->recordDelivery(*p, 5, "", "", std::nullopt, user);
    EXPECT_DOUBLE_EQ(p->costPrice(), 2);
    EXPECT_FALSE(m->unitCost());
    EXPECT_FALSE(m->costBefore());
    EXPECT_FALSE(m->costAfter());
}

TEST_F(InventoryServiceTest, DeliveryTypeFollowsTheSupplierText)
{
    // Only an empty supplier gives stockIn. Whitespace alone still counts as a supplier, and the
    // text is stored as given, untrimmed.
    const std::pair<QString, QString> cases[] = {{"", "stockIn"}, {" ", "supplierDelivery"}, {"Acme", "supplierDelivery"}};
    for (const auto& [supplier, type] : cases) {
        Product* p = product("P", 0);
        InventoryMovement* m = service->recordDelivery(*p, 1, supplier, "", 1.0, nullptr);
        EXPECT_EQ(m->typeRaw(), type) << supplier.toStdString();
        EXPECT_EQ(m->supplier(), supplier);
    }
}

TEST_F(InventoryServiceTest, StockIsRoundedToThreePlacesButChangesAreNot)
{
    const auto kg = SellingUnit::kg;
    Product* a = product("A", 0.1, 0, ProductType::inventory, kg);
    service->recordDelivery(*a, 0.2, "", "", std::nullopt, nullptr);
    // 0.1 + 0.2 is slightly above 0.3 in binary. Rounding to three places makes it compare exactly
    // equal to 0.3.
    EXPECT_EQ(a->stockQuantity(), 0.3);

    Product* b = product("B", 0, 0, ProductType::inventory, kg);
    // adjust takes the counted quantity, not a change. From zero stock the new stock is 0.0125,
    // which rounds up to 0.013.
    service->adjust(*b, 0.0125, "Count", nullptr);
    EXPECT_EQ(b->stockQuantity(), 0.013);

    // Old stock plus the difference lands just below the half in binary.
    Product* c = product("C", 10, 0, ProductType::inventory, kg);
    service->adjust(*c, 0.0125, "Count", nullptr);
    EXPECT_EQ(c->stockQuantity(), 0.012);

    Product* d = product("D", 1);
    // A count of 2.0004 from stock 1 leaves stock at 2. The movement keeps the exact change of
    // 1.0004, and its stockAfter matches the rounded stock.
    service->adjust(*d, 2.0004, "Count", user);
    EXPECT_EQ(d->stockQuantity(), 2);
    // Filtering on the product reference picks this product's movement out of those recorded for
    // the earlier products.
    InventoryMovement* m = ctx().first<InventoryMovement>(FetchDescriptor<InventoryMovement>{}.where("product", Value(static_cast<Record*>(d))));
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->quantityChange(), 1.0004);
    EXPECT_EQ(m->stockAfter(), 2);
    EXPECT_EQ(m->typeRaw(), "adjustment");
}

TEST_F(InventoryServiceTest, StockOutMayGoBelowZeroAndSaves)
{
    Product* p = product("Rice", 10);
    // 10 − 12 = −2, since stockOut makes no shortage check. It saves on its own, so no change is
    // pending.
    service->stockOut(*p, 12, "Damaged", user);
    EXPECT_EQ(p->stockQuantity(), -2);
    EXPECT_FALSE(ctx().hasChanges());

    // The file holds the change, not just the context.
    service.reset();
    // The service was built on the container's context, so it is released first. Reopening the
    // directory then reads only what reached the file.
    container.reset();
    auto again = ModelContainer::open(dir.path(), POSSchema::all());
    auto moves = again->mainContext().fetch<InventoryMovement>();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->typeRaw(), "stockOut");
    EXPECT_DOUBLE_EQ(moves[0]->quantityChange(), -12);
    EXPECT_DOUBLE_EQ(moves[0]->stockAfter(), -2);
    EXPECT_EQ(moves[0]->reason(), "Damaged");
    EXPECT_EQ(moves[0]->supplier(), "");
    EXPECT_DOUBLE_EQ(again->mainContext().first<Product>()->stockQuantity(), -2);
}

TEST_F(InventoryServiceTest, CountToCurrentStockOrZeroIsRecorded)
{
    Product* p = product("Rice", 7);
    // Counting to the current stock still records a movement with zero change. Zero itself is a
    // valid count for adjust, though it is refused as a quantity elsewhere.
    service->adjust(*p, 7, "Same", nullptr);
    service->adjust(*p, 0, "Empty", nullptr);
    EXPECT_EQ(p->stockQuantity(), 0);
    auto moves = movements();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]->quantityChange(), 0);
    EXPECT_DOUBLE_EQ(moves[1]->quantityChange(), -7);
    // adjust saves on its own as well.
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(InventoryServiceTest, BadInputIsRefusedBeforeAnythingChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Product* p = product("Rice", 10, 2);
    Sale* s = sale("INV-1");
    const InventoryError quantity = InventoryError::invalidQuantity();
    const InventoryError cost = InventoryError::invalidCost();

    // Zero, negative, NaN and infinite quantities are refused by every operation, and each call
    // raises the same quantity error.
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, 0, "", "", 1.0, nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, -1, "", "", 1.0, nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, nan, "", "", 1.0, nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, inf, "", "", 1.0, nullptr); }), quantity);
    // Negative or NaN unit costs raise the cost error. A unit cost of zero is accepted, as the
    // cost table shows.
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, 1, "", "", -1.0, nullptr); }), cost);
    EXPECT_EQ(failure([&] { service->recordDelivery(*p, 1, "", "", nan, nullptr); }), cost);
    EXPECT_EQ(failure([&] { service->stockOut(*p, 0, "", nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->stockOut(*p, nan, "", nullptr); }), quantity);
    // For adjust a negative count is refused, while zero is not.
    EXPECT_EQ(failure([&] { service->adjust(*p, -1, "", nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->adjust(*p, nan, "", nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->deductForSale(*p, 0, *s, true, nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->restockForRefund(*p, -2, *s, nullptr); }), quantity);
    EXPECT_EQ(failure([&] { service->restockForVoid(*p, nan, *s, nullptr); }), quantity);

    EXPECT_EQ(quantity.message(), "Quantity must be greater than zero.");
    EXPECT_EQ(cost.message(), "Enter what each unit of the delivery cost (0 or more).");
    // None of the refusals touched the product, recorded a movement or left a pending change, so
    // validation comes before any mutation.
    EXPECT_EQ(p->stockQuantity(), 10);
    EXPECT_EQ(p->costPrice(), 2);
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(InventoryServiceTest, AbsurdQuantitiesCostsAndStocksAreRefusedBeforeAnythingChanges)
{
    Product* p = product("Rice", 10, 2);
    // These stocks sit 10 inside the bound, so a change of 11 crosses it in either direction.
    Product* full = product("Sand", 999999990, 1);
    Product* owed = product("Debt", -999999990, 1);
    Sale* s = sale("INV-1");
    const InventoryError tooMany = InventoryError::quantityTooLarge();
    const InventoryError tooDear = InventoryError::costTooLarge();
    EXPECT_EQ(tooMany.message(), "Quantity can be at most 1000000000.");
    EXPECT_EQ(tooDear.message(), "A unit cost can be at most 1000000000000.");

    // The bound is 1e9, inclusive. 1000000000.5 is just over it, and the larger values test
    // overflow-sized input.
    for (double q : {1e300, 4e18, 1e15, 1000000000.5}) {
        SCOPED_TRACE(q);
        EXPECT_EQ(failure([&] { service->recordDelivery(*p, q, "", "", 1.0, nullptr); }), tooMany);
        EXPECT_EQ(failure([&] { service->stockOut(*p, q, "", nullptr); }), tooMany);
        EXPECT_EQ(failure([&] { service->adjust(*p, q, "", nullptr); }), tooMany);
        EXPECT_EQ(failure([&] { service->deductForSale(*p, q, *s, true, nullptr); }), tooMany);
        EXPECT_EQ(failure([&] { service->restockForRefund(*p, q, *s, nullptr); }), tooMany);
        EXPECT_EQ(failure([&] { service->restockForVoid(*p, q, *s, nullptr); }), tooMany);
    }
    // The unit-cost bound is 1e12; a cent over it is refused.
    for (double c : {1e300, 1e13, 1000000000000.01})
        EXPECT_EQ(failure([&] { service->recordDelivery(*p, 1, "", "", c, nullptr); }), tooDear) << c;

    // The bound holds for the stock a change leaves, either way.
    const InventoryError over = failure([&] { service->recordDelivery(*full, 11, "", "", 1.0, nullptr); });
    // 999999990 + 11 = 1000000001, one past the bound. The error carries the product's name and
    // the stock the change would have left.
    EXPECT_EQ(over, InventoryError::stockOutOfRange("Sand", 1000000001));
    EXPECT_EQ(over.message(), "That would make the stock of Sand 1000000001. Stock can't go beyond 1000000000 either way, so nothing was changed.");
    EXPECT_EQ(failure([&] { service->stockOut(*owed, 11, "", nullptr); }), InventoryError::stockOutOfRange("Debt", -1000000001));

    EXPECT_EQ(p->stockQuantity(), 10);
    EXPECT_EQ(p->costPrice(), 2);
    EXPECT_EQ(full->stockQuantity(), 999999990);
    EXPECT_EQ(owed->stockQuantity(), -999999990);
    EXPECT_TRUE(movements().empty());
    EXPECT_FALSE(ctx().hasChanges());

    // Up to the bound is fine.
    service->recordDelivery(*full, 10, "", "", 1e12, nullptr);
    service->stockOut(*owed, 10, "", nullptr);
    service->adjust(*p, 1e9, "", nullptr);
    ctx().save();
    EXPECT_EQ(full->stockQuantity(), 1e9);
    EXPECT_EQ(owed->stockQuantity(), -1e9);
    EXPECT_EQ(p->stockQuantity(), 1e9);
}

TEST_F(InventoryServiceTest, ProductsWithoutStockAreRefusedOrPassedOver)
{
    for (ProductType type : {ProductType::nonInventory, ProductType::service}) {
        Product* p = product("Haircut", 0, 0, type);
        Sale* s = sale("INV-2");
        const InventoryError expected = InventoryError::notStockTracked("Haircut");
        EXPECT_EQ(expected.message(),
                  "Haircut isn't an Inventory Item, so its stock isn't counted. Change its type in Products to track stock.");
        // Manual deliveries, stock-outs and counts refuse non-inventory and service products with
        // an error naming the product.
        EXPECT_EQ(failure([&] { service->recordDelivery(*p, 1, "", "", 1.0, nullptr); }), expected);
        EXPECT_EQ(failure([&] { service->stockOut(*p, 1, "", nullptr); }), expected);
        EXPECT_EQ(failure([&] { service->adjust(*p, 1, "", nullptr); }), expected);

        // Sale, refund and void calls on such products return without error and change nothing.
        service->deductForSale(*p, 1, *s, false, nullptr);
        service->restockForRefund(*p, 1, *s, nullptr);
        service->restockForVoid(*p, 1, *s, nullptr);
        // The quantity check still comes first.
        EXPECT_EQ(failure([&] { service->deductForSale(*p, 0, *s, false, nullptr); }), InventoryError::invalidQuantity());
        EXPECT_EQ(p->stockQuantity(), 0);
    }
    // Neither product type produced any movement.
    EXPECT_TRUE(movements().empty());
}

TEST_F(InventoryServiceTest, SaleDeductionChecksStockUnlessNegativeIsAllowed)
{
    Sale* s = sale("INV-20260314-0001");

    Product* exact = product("Exact", 5);
    // Selling exactly the stock on hand is allowed, so only a request above the available stock is
    // refused.
    service->deductForSale(*exact, 5, *s, false, user);
    EXPECT_EQ(exact->stockQuantity(), 0);

    Product* shortOne = product("Rice", 4.999);
    // 4.999 is below 5 and negatives are not allowed, so the call throws. The error keeps both
    // amounts, and the stock stays untouched.
    const InventoryError e = failure([&] { service->deductForSale(*shortOne, 5, *s, false, user); });
    EXPECT_EQ(e, InventoryError::insufficientStock("Rice", 4.999, 5));
    EXPECT_EQ(e.kind(), InventoryError::Kind::insufficientStock);
    EXPECT_EQ(e.available(), 4.999);
    EXPECT_EQ(e.requested(), 5);
    EXPECT_EQ(e.message(), "Only 4.999 of Rice in stock (requested 5).");
    EXPECT_EQ(shortOne->stockQuantity(), 4.999);

    // With negative stock allowed, the same request goes through to −0.001, which is already exact
    // at three places.
    service->deductForSale(*shortOne, 5, *s, true, user);
    EXPECT_EQ(shortOne->stockQuantity(), -0.001);

    Product* two = product("Two", 2);
    service->deductForSale(*two, 3, *s, true, user);
    auto moves = movements();
    // Three movements in all: the refused deduction recorded none.
    ASSERT_EQ(moves.size(), 3u);
    InventoryMovement* m = moves.back();
    EXPECT_EQ(m->typeRaw(), "saleDeduction");
    EXPECT_DOUBLE_EQ(m->quantityChange(), -3);
    EXPECT_DOUBLE_EQ(m->stockAfter(), -1);
    // The reason is "Sale " followed by the sale's invoice number.
    EXPECT_EQ(m->reason(), "Sale INV-20260314-0001");
    EXPECT_EQ(m->relatedSale(), s);
    EXPECT_EQ(m->performedBy(), user);
    EXPECT_EQ(m->supplier(), "");
    EXPECT_FALSE(m->costAfter());
    // Unlike stockOut and adjust, a sale deduction leaves saving to the caller.
    EXPECT_TRUE(ctx().hasChanges());
}

TEST_F(InventoryServiceTest, InsufficientStockMessageFormatsQuantities)
{
    // Amounts print in shortest form, with no trailing zeros and a minus sign for negative stock.
    EXPECT_EQ(InventoryError::insufficientStock("Rice", 2.5, 3).message(), "Only 2.5 of Rice in stock (requested 3).");
    EXPECT_EQ(InventoryError::insufficientStock("Oil", -1, 0.25).message(), "Only -1 of Oil in stock (requested 0.25).");
    // Equality compares the amounts too, not only the kind and product name.
    EXPECT_FALSE(InventoryError::insufficientStock("Rice", 2.5, 3) == InventoryError::insufficientStock("Rice", 2.5, 4));
}

TEST_F(InventoryServiceTest, RefundAndVoidRestocksNameTheirSale)
{
    struct Case {
        bool isVoid;
        const char* invoice;
        const char* type;
        const char* reason;
    };
    const Case cases[] = {{false, "INV-20260314-0009", "returnRestock", "Refund INV-20260314-0009"},
                          {true, "INV-20260314-0002", "voidRestock", "Void INV-20260314-0002"}};
    for (const Case& c : cases) {
        // −2 + 3 = 1, so restocks start from negative stock like any other.
        Product* p = product("Rice", -2);
        Sale* s = sale(c.invoice);
        if (c.isVoid)
            service->restockForVoid(*p, 3, *s, user);
        else
            service->restockForRefund(*p, 3, *s, user);
        EXPECT_EQ(p->stockQuantity(), 1);
        InventoryMovement* m = movements().back();
        EXPECT_EQ(m->typeRaw(), c.type);
        EXPECT_EQ(m->reason(), c.reason);
        EXPECT_DOUBLE_EQ(m->quantityChange(), 3);
        EXPECT_DOUBLE_EQ(m->stockAfter(), 1);
        EXPECT_EQ(m->relatedSale(), s);
        EXPECT_EQ(m->performedBy(), user);
    }
}

TEST_F(InventoryServiceTest, FailedSaveRollsBackTheOperationAndRethrows)
{
    Product* p = product("Rice", 10);
    Product* other = product("Beans", 1);
    // The rollback must undo only the service's own changes, and leave another product's unsaved
    // edit in place.
    other->setName("Beans (edited)"); // someone else's pending edit stays pending

    // The next save is set to fail, so the StoreError escapes. The stock returns to 10 and no
    // movement is left in the context.
    ctx().failNextSaveAtStatement(1);
    EXPECT_THROW(service->stockOut(*p, 3, "Damaged", user), StoreError);
    EXPECT_EQ(p->stockQuantity(), 10);
    EXPECT_EQ(other->name(), "Beans (edited)");
    EXPECT_TRUE(movements().empty());

    ctx().failNextSaveAtStatement(1);
    EXPECT_THROW(service->adjust(*p, 4, "Count", user), StoreError);
    EXPECT_EQ(p->stockQuantity(), 10);
    EXPECT_TRUE(movements().empty());

    // With no injected failure the same call succeeds, so the failed attempts left nothing behind
    // that blocks it.
    service->adjust(*p, 4, "Count", user);
    EXPECT_EQ(p->stockQuantity(), 4);
    EXPECT_EQ(movements().size(), 1u);
    // The successful save also writes the other product's pending rename, so no change remains.
    EXPECT_FALSE(ctx().hasChanges());
}
