/*
 * Tests refunding and voiding sales through the sales service on a checkout test store. They cover
 * refund amounts and their taxable and tax parts, refund records with negated figures, restocking,
 * and status moving from completed to partiallyRefunded to refunded. They also cover receipt
 * numbers shared with sales, errors raised before anything is written, rollback when a save fails,
 * loyalty reversal, the order in which void problems are reported, and audit entries. The fixture
 * sells five units of one product on one line. line() and refund() dereference `original`, so
 * sellFive or a test's own sale must come first.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AccountError.h"
#include "Services/SalesError.h"

#include <gtest/gtest.h>

// Five units of 10.00 with 5.00 off the line: one unit costs 9.00 before tax.
struct RefundFixture : ::testing::Test {
    // Supplies the context, settings, cashier, admin and open shift that every sale, refund and
    // void here uses.
    CheckoutTestStore s;
    // Null until sellFive or a test sets it; line() and refund() need `original` set first.
    Product* rice = nullptr;
    Sale* original = nullptr;

    // Tax mode is set before the product and sale exist so the sale is rung up under it: 5 × 10.00
    // = 50.00 gross, less 5.00, is 45.00 before tax.
    Sale* sellFive(bool inclusive)
    {
        s.settings->setTaxInclusivePricing(inclusive);
        rice = s.product("Rice", 10, 20, 0.15);
        Cart cart;
        cart.addOrIncrement(rice, 5);
        // The discount is on the whole line, so each unit carries 1.00 of it.
        cart.setLineDiscount(cart.lines[0].id, 5);
        original = s.sell(cart);
        return original;
    }
    // The fixture's sale has one line, so index 0 is always it.
    SaleItem* line() const { return original->items()[0]; }
    // Refunds from the fixture's single line with the fixture's cashier and open shift; cash
    // unless a method is given.
    Sale* refund(double quantity, PaymentMethodType method = PaymentMethodType::cash)
    {
        return s.sales().refund(*original, {{line(), quantity}}, QStringLiteral("Not specified"), s.cashier, s.shift, method, *s.settings);
    }
    // Gives the SalesError message that f raises, so tests can compare it with the expected text.
    QString refundFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<SalesError>(f); }
};

TEST_F(RefundFixture, RefundsTaxExclusiveLinesAtThePricePaid)
{
    sellFive(false);
    // Two units at 9.00 are 18.00 taxable; 18.00 × 0.15 = 2.70 tax, so 20.70 comes back.
    EXPECT_DOUBLE_EQ(SalesService::refundAmount({{line(), 2}}), 20.70);
    const auto [taxable, tax] = SalesService::refundParts(*line(), 2);
    EXPECT_DOUBLE_EQ(taxable, 18);
    EXPECT_NEAR(tax, 2.70, 1e-9);
    Sale* r = refund(2);
    // The refund record is the negative of the returned share: gross 2 × 10.00, discount 2 × 1.00,
    // tax and total as above.
    EXPECT_DOUBLE_EQ(r->subtotal(), -20);
    EXPECT_DOUBLE_EQ(r->lineDiscountTotal(), -2);
    EXPECT_DOUBLE_EQ(r->taxTotal(), -2.70);
    EXPECT_DOUBLE_EQ(r->total(), -20.70);
    EXPECT_EQ(r->refundOfSaleID(), original->id());
    EXPECT_EQ(r->statusRaw(), QStringLiteral("refunded"));
    ASSERT_EQ(r->payments().size(), 1u);
    EXPECT_DOUBLE_EQ(r->payments()[0]->amount(), -20.70);
    EXPECT_DOUBLE_EQ(r->items()[0]->quantity(), -2);
    EXPECT_DOUBLE_EQ(r->items()[0]->lineDiscount(), -2);
    // The original line keeps count of what came back, which caps later refunds.
    EXPECT_DOUBLE_EQ(line()->returnedQuantity(), 2);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("partiallyRefunded"));
    // The sale took stock from 20 to 15; two returned units make 17.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 17);
    // The last 3 units bring the returned quantity to all 5 sold, so the sale becomes refunded and
    // stock is back at 20.
    refund(3);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("refunded"));
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 20);
}

TEST_F(RefundFixture, RefundsTaxInclusiveLines)
{
    sellFive(true);
    const auto [taxable, tax] = SalesService::refundParts(*line(), 2);
    EXPECT_DOUBLE_EQ(taxable, 18);
    // With tax inside the price the 18.00 paid holds 18 × 0.15 / 1.15 ≈ 2.3478 of tax, recorded as
    // 2.35, and the total stays 18.00.
    EXPECT_NEAR(tax, 18 * 0.15 / 1.15, 1e-12);
    Sale* r = refund(2);
    EXPECT_DOUBLE_EQ(r->taxTotal(), -2.35);
    EXPECT_DOUBLE_EQ(r->total(), -18);
}

TEST_F(RefundFixture, SalesAndRefundsShareTheReceiptCounter)
{
    // With the counter at 40 the sale takes 41, the refund 42 and the next sale 43; numbers are
    // padded to four digits.
    s.settings->setLastReceiptSequence(40);
    sellFive(false);
    EXPECT_TRUE(original->invoiceNumber().endsWith(QStringLiteral("-0041")));
    EXPECT_TRUE(refund(1)->invoiceNumber().endsWith(QStringLiteral("-0042")));
    Cart cart;
    cart.addOrIncrement(rice, 1);
    EXPECT_TRUE(s.sell(cart)->invoiceNumber().endsWith(QStringLiteral("-0043")));
}

TEST_F(RefundFixture, ReturnsAreComparedAtThreePlaces)
{
    sellFive(false);
    // After 4 of 5 are returned, 1 stays eligible.
    refund(4);
    // 1.0006 rounds to 1.001 at three places, which is more than the 1 left.
    EXPECT_EQ(refundFailure([&] { refund(1.0006); }), QStringLiteral("Cannot return more of Rice than the 1 still eligible."));
    // 1.0004 rounds to 1.000, which fits, and is charged as exactly 1: 9.00 + 1.35 tax = 10.35.
    Sale* r = refund(1.0004);
    // The money is worked out on the quantity a person sees.
    EXPECT_DOUBLE_EQ(r->items()[0]->quantity(), -1);
    EXPECT_DOUBLE_EQ(r->total(), -10.35);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("refunded"));
}

TEST_F(RefundFixture, RefusesBeforeWriting)
{
    sellFive(false);
    // A second sale supplies a line that does not belong to `original`.
    Sale* other = s.sell([&] {
        Cart c;
        c.addOrIncrement(rice, 1);
        return c;
    }());
    // Counted after both sales, so any refund written by a failed attempt would raise it.
    const int sales = s.ctx.count<Sale>();
    EXPECT_EQ(refundFailure([&] { refund(0); }), QStringLiteral("Select at least one item and quantity to refund."));
    // 0.0004 rounds to 0 at three places and counts as no quantity at all.
    EXPECT_EQ(refundFailure([&] { refund(0.0004); }), QStringLiteral("Select at least one item and quantity to refund."));
    EXPECT_EQ(CheckoutTestStore::failure<AccountError>([&] { refund(1, PaymentMethodType::onAccount); }),
              QStringLiteral("Add a customer to the sale to put it On Account."));
    // The same line twice would return it twice over; another sale's line is not this sale's.
    EXPECT_EQ(refundFailure([&] {
                  s.sales().refund(*original, {{line(), 3}, {line(), 2}}, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
              }),
              QStringLiteral("Each item can be listed only once in a refund."));
    EXPECT_EQ(refundFailure([&] {
                  s.sales().refund(*original, {{other->items()[0], 1}}, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
              }),
              QStringLiteral("Only items of the sale being refunded can be returned."));
    // Cash paid back needs an open drawer; a card refund does not.
    EXPECT_EQ(refundFailure([&] {
                  s.sales().refund(*original, {{line(), 1}}, QString(), s.cashier, nullptr, PaymentMethodType::cash, *s.settings);
              }),
              QStringLiteral("Open a till shift before giving a cash refund."));
    // The count and the returned quantity are unchanged, so every refused refund wrote nothing.
    EXPECT_EQ(s.ctx.count<Sale>(), sales);
    EXPECT_DOUBLE_EQ(line()->returnedQuantity(), 0);
    // A card refund succeeds with no shift; only cash needs the drawer.
    EXPECT_NE(s.sales().refund(*original, {{line(), 1}}, QString(), s.cashier, nullptr, PaymentMethodType::card, *s.settings), nullptr);
    // Marking the sale voided directly makes any later refund of it refused.
    original->setStatusRaw(QStringLiteral("voided"));
    EXPECT_EQ(refundFailure([&] { refund(1); }), QStringLiteral("This sale was voided, so there's nothing to refund."));
}

TEST_F(RefundFixture, AFailedSaveRollsBackTheWholeRefund)
{
    sellFive(false);
    const qint64 sequence = s.settings->lastReceiptSequence();
    // The save fails at its third statement and throws StoreError.
    s.ctx.failNextSaveAtStatement(3);
    EXPECT_THROW(refund(2), StoreError);
    // The receipt counter is rolled back too, so no number is used up by a failed refund.
    EXPECT_EQ(s.settings->lastReceiptSequence(), sequence);
    EXPECT_DOUBLE_EQ(line()->returnedQuantity(), 0);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("completed"));
    // 15 is the stock after the sale alone: no restock survived.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 15);
    EXPECT_EQ(s.ctx.count<Sale>(), 1);
    // No pending changes remain, so the failure leaves nothing half-applied for a later save to
    // pick up.
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(RefundFixture, ADeletedProductIsRefundedWithoutRestocking)
{
    sellFive(false);
    // The product is removed and saved before the refund, so the refund line cannot point at it.
    s.ctx.remove(rice);
    s.ctx.save();
    Sale* r = refund(1);
    EXPECT_EQ(r->items()[0]->product(), nullptr);
    // The name and unit snapshots taken at sale time still describe the line.
    EXPECT_EQ(r->items()[0]->productNameSnapshot(), QStringLiteral("Rice"));
    EXPECT_EQ(r->items()[0]->sellingUnitRaw(), QStringLiteral("each"));
    // Stock is not put back for a product that no longer exists.
    EXPECT_EQ(s.ctx.count<InventoryMovement>(), 1);  // the sale's deduction only
}

TEST_F(RefundFixture, ALineDiscountAboveTheGrossNeverMakesARefundCharge)
{
    sellFive(false);
    // An older record: more than the line's 50.00 off, the sale's figures as the checkout then
    // cut it, and no share kept with the line.
    line()->setLineDiscount(80);
    // Clearing the stored share makes the refund work the line's money out from the record itself.
    line()->setSharedGoods(std::nullopt);
    original->setLineDiscountTotal(50);
    original->setTaxTotal(0);
    original->setTotal(0);
    // 80 / 5 = 16 off a unit priced 10.00 is capped at 10.00, so each returned unit is worth
    // nothing.
    EXPECT_DOUBLE_EQ(SalesService::unitDiscount(*line()), 10);
    EXPECT_DOUBLE_EQ(SalesService::refundAmount({{line(), 2}}), 0);
    EXPECT_DOUBLE_EQ(refund(2)->total(), 0);
}

TEST_F(RefundFixture, TheLoyaltyShareIsTheNetBeforeTax)
{
    Customer* kofi = s.customer("Kofi");
    rice = s.product("Rice", 100, 10, 0.15, ProductType::inventory, SellingUnit::kg);
    Cart cart;
    cart.addOrIncrement(rice, 1);
    cart.setCustomer(kofi);
    // The price is 100.00 per kg with a 0.15 rate, so one kg is 100.00 before tax.
    original = s.sell(cart);  // total 115.00, tax 15.00: 10 points
    // Points are set by hand so the share is easy to read.
    original->setPointsEarned(100);  // as if earned at one point per 1.00
    kofi->setLoyaltyPoints(100);
    s.ctx.save();
    line()->setQuantity(1);
    // 18.00 of 100.00 before tax comes back: 18 % of the points go.
    Sale* r = s.sales().refund(*original, {{line(), 0.18}}, QString(), s.cashier, s.shift, PaymentMethodType::card, *s.settings);
    // 0.18 kg is 18.00 of the 100.00 before tax, so 18 % of 100 points, 18, are taken back.
    EXPECT_EQ(r->pointsEarned(), -18);
    EXPECT_EQ(kofi->loyaltyPoints(), 82);
}

TEST_F(RefundFixture, VoidProblemsComeInOrder)
{
    sellFive(false);
    // A second shift for the cashier, closed, to show that only the sale's own open shift allows a
    // void.
    TillShift* earlier = s.ctx.create<TillShift>(s.cashier, 0.0);
    earlier->setStatusRaw(QStringLiteral("closed"));
    s.ctx.save();
    // Wraps voidProblem so each case reads as its message, or an empty string when the void is
    // allowed.
    auto problem = [&](const User* by, const User* approvedBy, bool cashiersMayVoid, const TillShift* open) {
        auto p = SalesService::voidProblem(*original, by, approvedBy, cashiersMayVoid, open);
        return p ? p->message() : QString();
    };
    EXPECT_EQ(problem(s.admin, nullptr, false, s.shift), QString());
    // A cashier alone needs an administrator unless an active administrator approves or cashiers
    // may void.
    EXPECT_EQ(problem(s.cashier, nullptr, false, s.shift), SalesError(SalesError::Kind::voidNeedsAdmin).message());
    EXPECT_EQ(problem(s.cashier, s.admin, false, s.shift), QString());
    EXPECT_EQ(problem(s.cashier, nullptr, true, s.shift), QString());
    // With the till closed the sale is not of the open till either, and the advice is the same.
    EXPECT_EQ(problem(s.admin, nullptr, false, nullptr),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));
    EXPECT_EQ(problem(s.admin, nullptr, false, earlier),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));
    // Reopening the other shift does not help: the sale belongs to a different shift.
    earlier->setStatusRaw(QStringLiteral("open"));
    EXPECT_EQ(problem(s.admin, nullptr, false, earlier),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));
    // An administrator who was deactivated approves nothing.
    s.admin->setIsActive(false);
    EXPECT_EQ(problem(s.cashier, s.admin, false, s.shift), SalesError(SalesError::Kind::voidNeedsAdmin).message());
    s.admin->setIsActive(true);
    line()->setReturnedQuantity(1);
    // Any returned quantity on a line blocks the void.
    EXPECT_EQ(problem(s.admin, nullptr, false, s.shift), SalesError(SalesError::Kind::voidHasRefunds).message());
    // Every line back, whatever the sale's mark says, and the sale says it was refunded in full.
    for (SaleItem* item : original->items())
        item->setReturnedQuantity(item->quantity());
    // With every line fully back, the fully refunded message takes the place of the partial one.
    EXPECT_EQ(problem(s.admin, nullptr, false, s.shift), QStringLiteral("This sale has been refunded in full, so it can't be voided."));
    // A refund ID makes the sale a refund, and that message comes ahead of the refunded-in-full
    // one.
    original->setRefundOfSaleID(QUuid::createUuid());
    EXPECT_EQ(problem(s.admin, nullptr, false, s.shift), QStringLiteral("A refund can't be voided."));
    // The voided status is reported before all the checks above.
    original->setStatusRaw(QStringLiteral("voided"));
    EXPECT_EQ(problem(s.admin, nullptr, false, s.shift), QStringLiteral("This sale is already voided."));
}

TEST_F(RefundFixture, AVoidRestocksReversesPointsAndNamesWhoApproved)
{
    Customer* kofi = s.customer("Kofi", 0);
    rice = s.product("Rice", 100, 10);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    cart.setCustomer(kofi);
    original = s.sell(cart);
    // Two units at 100.00 earned 20 points, which the void must reverse.
    EXPECT_EQ(kofi->loyaltyPoints(), 20);
    // A reason of only whitespace counts as no reason.
    EXPECT_EQ(refundFailure([&] { s.sales().voidSale(*original, QStringLiteral(" \n "), s.cashier, s.admin, false, s.shift); }),
              QStringLiteral("Enter a reason for voiding the sale."));
    s.sales().voidSale(*original, QStringLiteral("  Rang up twice \n"), s.cashier, s.admin, false, s.shift);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("voided"));
    // The reason is stored trimmed of surrounding whitespace.
    EXPECT_EQ(original->voidReason(), QStringLiteral("Rang up twice"));
    // The name records who voided and who approved.
    EXPECT_EQ(original->voidedByName(), QStringLiteral("Kofi Boateng (approved by Ama Mensah)"));
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 10);
    EXPECT_EQ(kofi->loyaltyPoints(), 0);
    // The reversal is recorded on the sale as well as taken off the customer.
    EXPECT_EQ(original->pointsReversed(), 20);
    EXPECT_FALSE(s.ctx.hasChanges());
    // A second void of the same sale is refused.
    EXPECT_EQ(refundFailure([&] { s.sales().voidSale(*original, QStringLiteral("again"), s.admin, nullptr, false, s.shift); }),
              QStringLiteral("This sale is already voided."));
}

TEST_F(RefundFixture, AFailedVoidChangesNothing)
{
    sellFive(false);
    // The save fails at its second statement, so the void must leave status, void time and stock
    // as they were.
    s.ctx.failNextSaveAtStatement(2);
    EXPECT_THROW(s.sales().voidSale(*original, QStringLiteral("Mistake"), s.admin, nullptr, false, s.shift), StoreError);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("completed"));
    EXPECT_FALSE(original->voidedAt().has_value());
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 15);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(RefundFixture, TheRefundAndTheVoidAreSavedWithTheirAuditEntries)
{
    sellFive(false);
    const int entries = s.ctx.count<AuditEntry>();
    // The admin is passed as approver, and the reason has surrounding spaces to show the entry
    // trims it.
    Sale* r = s.sales().refund(*original, {{line(), 2}}, QStringLiteral("  Damaged "), s.cashier, s.shift, PaymentMethodType::mobileMoney,
                               *s.settings, s.admin);
    auto all = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(int(all.size()), entries + 1);
    const AuditEntry* e = all.back();
    EXPECT_EQ(e->actionRaw(), QStringLiteral("refund"));
    EXPECT_EQ(e->cashierName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(e->approverName(), QStringLiteral("Ama Mensah"));
    // The entry keeps the amount as a positive figure, though the refund's total is negative.
    EXPECT_DOUBLE_EQ(*e->amount(), 20.70);
    EXPECT_EQ(e->reference(), r->invoiceNumber() + QStringLiteral(" (refund of ") + original->invoiceNumber() + QLatin1Char(')'));
    EXPECT_EQ(e->reason(), QStringLiteral("Damaged"));
    EXPECT_EQ(e->details(), QStringLiteral("1 line(s), Mobile Money"));
    // The refund record itself keeps the reason exactly as typed.
    EXPECT_EQ(r->refundReason(), QStringLiteral("  Damaged "));
    EXPECT_FALSE(s.ctx.hasChanges());

    // A save that fails takes the entry back with the refund: neither stays.
    s.ctx.failNextSaveAtStatement(6);
    EXPECT_THROW(refund(1), StoreError);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), entries + 1);
    EXPECT_DOUBLE_EQ(line()->returnedQuantity(), 2);

    Cart cart;
    cart.addOrIncrement(rice, 1);
    Sale* other = s.sell(cart);
    // A failed void at statement 3 likewise writes no entry and leaves the sale completed.
    s.ctx.failNextSaveAtStatement(3);
    EXPECT_THROW(s.sales().voidSale(*other, QStringLiteral("Twice"), s.admin, nullptr, false, s.shift), StoreError);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), entries + 1);
    EXPECT_EQ(other->statusRaw(), QStringLiteral("completed"));
    // Voided with no cashier, only an approver, so the entry shows a dash for the cashier.
    s.sales().voidSale(*other, QStringLiteral(" Twice "), nullptr, s.admin, false, s.shift);
    all = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(int(all.size()), entries + 2);
    e = all.back();
    EXPECT_EQ(e->actionRaw(), QStringLiteral("void"));
    EXPECT_EQ(e->cashierName(), QStringLiteral("—"));
    EXPECT_EQ(e->approverName(), QStringLiteral("Ama Mensah"));
    // A void's entry carries the sale's own total and its own invoice number, with no details.
    EXPECT_DOUBLE_EQ(*e->amount(), other->total());
    EXPECT_EQ(e->reference(), other->invoiceNumber());
    EXPECT_EQ(e->reason(), QStringLiteral("Twice"));
    EXPECT_EQ(e->details(), QString());
}

TEST_F(RefundFixture, AZeroPricedLineIsRefundedToPutItsStockBack)
{
    Product* sample = s.product("Sample", 0, 10);
    Cart cart;
    cart.addOrIncrement(sample, 2);
    original = s.sell(cart);
    EXPECT_DOUBLE_EQ(sample->stockQuantity(), 8);
    // A free line refunds nothing, but it is still accepted so its stock returns from 8 to 10 and
    // the sale becomes refunded.
    EXPECT_DOUBLE_EQ(SalesService::refundAmount({{line(), 2}}), 0);
    Sale* r = refund(2);
    EXPECT_DOUBLE_EQ(r->total(), 0);
    EXPECT_DOUBLE_EQ(sample->stockQuantity(), 10);
    EXPECT_EQ(original->statusRaw(), QStringLiteral("refunded"));
}
