/*
 * Tests holding a cart as a HeldSale and taking it back: hold labels, what a recall restores, and
 * when a held sale ends. A held sale stays "active" until a sale, a new hold or a discard made
 * from its recalled cart is saved, and becomes "recalled" in that same save. A refused or failed
 * act leaves it active. Failing saves and reads are injected through the test store's context, and
 * StoreReadBack re-reads the store's directory to check what reached storage.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/Sale.h"
#include "Services/SalesError.h"
#include "support/StoreReadBack.h"

#include <functional>
#include <gtest/gtest.h>

TEST(SalesHold, LabelsCountEveryHeldSaleEver)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    // Hold labels are numbered from 1.
    EXPECT_EQ(s.sales().hold(cart, s.cashier, QString())->label(), QStringLiteral("Hold #1"));
    s.sales().hold(cart, s.cashier, QString())->setStatusRaw(QStringLiteral("recalled"));
    // Recalled and cancelled holds still count, so the next label is #4, with the customer's name
    // appended.
    s.sales().hold(cart, s.cashier, QString())->setStatusRaw(QStringLiteral("cancelled"));
    s.ctx.save();
    cart.setCustomer(s.customer("Kofi"));
    EXPECT_EQ(s.sales().hold(cart, s.cashier, QString())->label(), QStringLiteral("Hold #4 - Kofi"));
    cart.setCustomer(s.customer(QString()));
    // An explicit number of 9 is used as given, and a customer with an empty name adds nothing to
    // the label.
    EXPECT_EQ(s.sales().hold(cart, s.cashier, QString(), 9)->label(), QStringLiteral("Hold #9"));
    // An empty cart is refused with the same message that checkout uses.
    EXPECT_EQ(CheckoutTestStore::failure<SalesError>([&] { s.sales().hold(Cart(), s.cashier, QString()); }),
              QStringLiteral("Cannot complete a sale with an empty cart."));
}

TEST(SalesHold, RecallRebuildsTheCartWithoutPointsOrTheDiscountApproval)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 120);
    Product* oil = s.product("Oil", 30);
    Product* gone = s.product("Gone", 5);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    cart.addOrIncrement(oil, 1);
    cart.addOrIncrement(gone, 1);
    cart.setPrice(cart.lines[0].id, 110, QStringLiteral("Ama Mensah"), QStringLiteral("Damaged"));
    cart.setLineDiscount(cart.lines[1].id, 2);
    cart.setCustomer(s.customer("Kofi", 500));
    cart.saleDiscount = 40;
    cart.recordDiscountApproval(QStringLiteral("Ama Mensah"), QStringLiteral("Regular"));
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    cart.redemptionApprovedBy = QStringLiteral("Ama Mensah");
    // The snapshot keeps the overridden 110. The approved 42 matches the sale discount of 40 plus
    // Oil's line discount of 2.
    HeldSale* held = s.sales().hold(cart, s.cashier, QString());
    EXPECT_DOUBLE_EQ(held->items()[0]->unitPriceSnapshot(), 110);
    EXPECT_DOUBLE_EQ(held->discountApprovedUpTo(), 42);

    oil->setSellingPrice(35);  // a line without an override comes back at today's price
    // Removing a product drops its line on recall, leaving two of the three.
    s.ctx.remove(gone);
    s.ctx.save();
    // Called statically, with only the held record as input.
    const Cart back = SalesService::recall(*held);
    ASSERT_EQ(back.lines.size(), 2u);
    EXPECT_EQ(back.lines[0].priceOverride, 110);
    EXPECT_EQ(back.lines[0].priceApprovedBy, QStringLiteral("Ama Mensah"));
    EXPECT_EQ(back.lines[0].priceReason, QStringLiteral("Damaged"));
    EXPECT_DOUBLE_EQ(back.lines[1].grossAmount(), 35);
    EXPECT_DOUBLE_EQ(back.lines[1].lineDiscount, 2);
    EXPECT_EQ(back.customer(), cart.customer());
    EXPECT_DOUBLE_EQ(back.saleDiscount, 40);
    // Points, value per point and the redemption approval are not restored, while the customer and
    // the sale discount are.
    EXPECT_EQ(back.pointsToRedeem, 0);
    EXPECT_DOUBLE_EQ(back.valuePerPoint, 0);
    EXPECT_TRUE(back.redemptionApprovedBy.isEmpty());
    // The approval stays with the held record, not with the cart rung up again.
    EXPECT_DOUBLE_EQ(back.discountApprovedUpTo, 0);
    EXPECT_TRUE(back.discountApprovedBy.isEmpty());
    // Each recall gives the lines fresh IDs.
    EXPECT_NE(SalesService::recall(*held).lines[0].id, back.lines[0].id);
}

// Taking a held sale back into a cart writes nothing: it stays active until the save of the act
// that ends its cart (the sale, a new hold, a discard), which marks it "recalled" with its own
// records. An act that fails, refused or in its save, leaves it active, and nothing waits unsaved.
TEST(SalesHold, AHeldSaleEndsInTheSaveOfTheActThatEndsItsCart)
{
    struct Case {
        const char* name;
        std::function<void(CheckoutTestStore&, const Cart&, HeldSale*)> act;
        QString status;
        int sales;
        int heldSales;
    };
    using S = CheckoutTestStore;
    // The refused sale pays 19.99 in cash against a total of 20. Holding again leaves two held
    // sales, the old one and the new one.
    const std::vector<Case> cases{
        {"sold", [](S& s, const Cart& c, HeldSale* h) { s.sales().checkout(c, {S::cash(20, 20)}, s.cashier, s.shift, s.settings, h); },
         QStringLiteral("recalled"), 1, 1},
        {"the sale refused", [](S& s, const Cart& c, HeldSale* h) { s.sales().checkout(c, {S::cash(19.99, 20)}, s.cashier, s.shift, s.settings, h); },
         QStringLiteral("active"), 0, 1},
        {"the sale's save failed",
         [](S& s, const Cart& c, HeldSale* h) {
             s.ctx.failNextSaveAtStatement(3);
             s.sales().checkout(c, {S::cash(20, 20)}, s.cashier, s.shift, s.settings, h);
         },
         QStringLiteral("active"), 0, 1},
        {"held again", [](S& s, const Cart& c, HeldSale* h) { s.sales().hold(c, s.cashier, QString(), std::nullopt, h); },
         QStringLiteral("recalled"), 0, 2},
        {"the new hold's save failed",
         [](S& s, const Cart& c, HeldSale* h) {
             s.ctx.failNextSaveAtStatement(2);
             s.sales().hold(c, s.cashier, QString(), std::nullopt, h);
         },
         QStringLiteral("active"), 0, 1},
        {"thrown away", [](S& s, const Cart&, HeldSale* h) { s.sales().discardRecalled(*h); }, QStringLiteral("recalled"), 0, 1},
        {"thrown away, the save failed",
         [](S& s, const Cart&, HeldSale* h) {
             s.ctx.failNextSaveAtStatement(1);
             s.sales().discardRecalled(*h);
         },
         QStringLiteral("active"), 0, 1},
    };
    // Each case gets a fresh store, with a cart of 2 × 10 = 20 held and then recalled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckoutTestStore s;
        Cart cart;
        cart.addOrIncrement(s.product("Rice", 10), 2);
        HeldSale* held = s.sales().hold(cart, s.cashier, QString());
        const Cart recalled = s.sales().recallForSale(*held);
        ASSERT_EQ(recalled.lines.size(), 1u);
        EXPECT_EQ(held->statusRaw(), QStringLiteral("active"));
        EXPECT_FALSE(s.ctx.hasChanges());

        // The acts that leave it active are the ones that fail, each with its message.
        QString failure;
        // Any failure is caught, so the checks below run in every case.
        try {
            c.act(s, recalled, held);
        } catch (const DravikError& e) {
            failure = e.message();
        }
        // A failure happens exactly in the cases that leave the held sale active.
        EXPECT_EQ(failure.isEmpty(), c.status == QLatin1String("recalled")) << failure.toStdString();
        EXPECT_EQ(held->statusRaw(), c.status);
        EXPECT_FALSE(s.ctx.hasChanges());
        // Reads the saved store back, so the stored status, the one held item and the counts must
        // match what is in memory.
        StoreReadBack back(s.dir.path());
        ASSERT_NE(back.find<HeldSale>(held->id()), nullptr);
        EXPECT_EQ(back.find<HeldSale>(held->id())->statusRaw(), c.status);
        EXPECT_EQ(back.find<HeldSale>(held->id())->items().size(), 1u);
        EXPECT_EQ(back.count<Sale>(), c.sales);
        EXPECT_EQ(back.count<HeldSale>(), c.heldSales);
    }
}

// A held sale that has ended is not taken back, nor sold from a cart that names it.
TEST(SalesHold, AHeldSaleThatEndedIsNotTakenBackOrSold)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    HeldSale* held = s.sales().hold(cart, s.cashier, QString());
    const Cart recalled = s.sales().recallForSale(*held);
    // Holding the recalled cart again ends the first held sale.
    s.sales().hold(recalled, s.cashier, QString(), std::nullopt, held);
    ASSERT_EQ(held->statusRaw(), QStringLiteral("recalled"));
    const QString ended = QStringLiteral("This held sale was already recalled or cancelled.");
    // Taking it back and selling from a cart that names it are both refused with the same message,
    // and no sale is written.
    EXPECT_EQ(CheckoutTestStore::failure<SalesError>([&] { SalesService::recallForSale(*held); }), ended);
    EXPECT_EQ(CheckoutTestStore::failure<SalesError>(
                  [&] { s.sales().checkout(recalled, {CheckoutTestStore::cash(10, 10)}, s.cashier, s.shift, s.settings, held); }),
              ended);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
}

TEST(SalesHold, AFailedHoldLeavesNothingToDuplicate)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    // Makes the hold's save fail.
    s.ctx.failNextSaveAtStatement(2);
    EXPECT_THROW(s.sales().hold(cart, s.cashier, QString()), StoreError);
    EXPECT_EQ(s.ctx.count<HeldSale>(), 0);
    EXPECT_EQ(s.ctx.count<HeldSaleItem>(), 0);
    // The failed hold left no held sale or items behind, so the label is still #1.
    EXPECT_EQ(s.sales().hold(cart, s.cashier, QString())->label(), QStringLiteral("Hold #1"));
}

// Held sales that cannot be counted fail the hold with the store's error: a guessed count would
// store a label another held sale already has.
TEST(SalesHold, AnUnreadableCountHoldsNothingRatherThanGuessTheLabel)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    // Holds once with an explicit number of 1.
    s.sales().hold(cart, s.cashier, QString(), 1);
    s.ctx.failReadsOf(&HeldSale::entityDescriptor());
    // The hold needs the count of held sales for its label, so with reads failing it throws and
    // leaves no pending changes.
    EXPECT_THROW(s.sales().hold(cart, s.cashier, QString()), StoreError);
    EXPECT_FALSE(s.ctx.hasChanges());

    s.ctx.failReadsOf(nullptr);
    ASSERT_EQ(s.ctx.count<HeldSale>(), 1);
    // Once reads work again, the count of 1 gives label #2.
    EXPECT_EQ(s.sales().hold(cart, s.cashier, QString())->label(), QStringLiteral("Hold #2"));
}
