/*
 * Exercises the sales service's checkout against a CheckoutTestStore, which supplies a context,
 * settings, a cashier, an administrator, an open till shift and helpers that make products,
 * customers and payments. Each test builds a Cart and calls checkout directly or through the
 * store's sell helper. It then checks either the message thrown or the Sale, items, payments,
 * stock, loyalty and audit records written. Refused cases also assert that nothing reached the
 * store: no Sale rows, an unchanged receipt sequence and no pending changes on the context. Most
 * tests use a fresh store, so receipt numbers and counts start from zero.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/HeldSale.h"
#include "Models/InventoryMovement.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Services/InventoryError.h"
#include "Services/LoyaltyError.h"
#include "Services/SalesError.h"
#include "Services/TillService.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using SalesStore = CheckoutTestStore;

// Runs the callable and returns the message of the SalesError it throws. The table test below
// expects "<no error>" from a call that should succeed, so that is the string returned when
// nothing is thrown.
QString salesFailure(const std::function<void()>& f) { return SalesStore::failure<SalesError>(f); }

} // namespace

// Checkout validates in a fixed order: the empty cart is refused before the settings are looked
// at, and missing settings before missing payments. That is why the second call carries a cash
// payment and the third has valid settings but no payment.
TEST(SalesCheckout, ChecksComeInTheirOrderAndWriteNothing)
{
    CheckoutTestStore s;
    Cart empty;
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(empty, {}, s.cashier, s.shift, s.settings); }),
              QStringLiteral("Cannot complete a sale with an empty cart."));
    // Its own message, not the empty-cart one, when the settings cannot be read.
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, {SalesStore::cash(10, 10)}, s.cashier, s.shift, nullptr); }),
              SalesError(SalesError::Kind::noSettings).message());
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, {}, s.cashier, s.shift, s.settings); }),
              QStringLiteral("Add at least one payment method before completing the sale."));
    // None of the three refusals creates a sale or uses up a receipt number.
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_EQ(s.settings->lastReceiptSequence(), 0);
}

TEST(SalesCheckout, ASaleNeedsAnOpenTillShift)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    const QString message = QStringLiteral("Open a till shift before taking payments.");
    // A missing shift and a shift whose status is "closed" get the same message.
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, {SalesStore::cash(10, 10)}, s.cashier, nullptr, s.settings); }), message);
    // Closing the shift and saving it means the second call sees a shift that exists but is not
    // open.
    s.shift->setStatusRaw(QStringLiteral("closed"));
    s.ctx.save();
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, {SalesStore::cash(10, 10)}, s.cashier, s.shift, s.settings); }), message);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
}

TEST(SalesCheckout, StockIsCheckedForInventoryItemsUnlessNegativeStockIsAllowed)
{
    CheckoutTestStore s;
    Cart cart;
    // Rice has 2 in stock and 3 are asked for. The service and non-inventory lines have no stock
    // at all, yet only Rice is named in the refusal.
    cart.addOrIncrement(s.product("Rice", 10, 2), 3);
    cart.addOrIncrement(s.product("Haircut", 20, 0, 0, ProductType::service), 1);
    cart.addOrIncrement(s.product("Gift bag", 1, 0, 0, ProductType::nonInventory), 1);
    EXPECT_EQ(SalesStore::failure<InventoryError>([&] { s.sell(cart); }), QStringLiteral("Only 2 of Rice in stock (requested 3)."));
    // With negative stock allowed, the same cart sells: Rice goes from 2 to 2 − 3 = -1, and all
    // three lines are recorded.
    s.settings->setAllowNegativeStock(true);
    s.ctx.save();
    Sale* sale = s.sell(cart);
    EXPECT_DOUBLE_EQ(cart.lines[0].product->stockQuantity(), -1);
    EXPECT_EQ(sale->items().size(), 3u);
}

TEST(SalesCheckout, TwoLinesOfOneProductTogetherOverTheStockRollBackTheWholeSale)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 10, 3);
    Cart cart;
    // Builds the lines by hand so that the same product sits on two separate lines of 2 each.
    for (int i = 0; i < 2; ++i) {
        CartLine line;
        line.product = rice;
        line.quantity = 2;
        cart.lines.push_back(line);
    }
    // Stock is 3. The first line's 2 fit and leave 1, so the second line's request of 2 fails
    // against that remainder.
    EXPECT_EQ(SalesStore::failure<InventoryError>([&] { s.sell(cart); }), QStringLiteral("Only 1 of Rice in stock (requested 2)."));
    // The whole checkout is undone: stock is back at 3, and no sale, inventory movement, receipt
    // number or unsaved change remains.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 3);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_EQ(s.ctx.count<InventoryMovement>(), 0);
    EXPECT_EQ(s.settings->lastReceiptSequence(), 0);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST(SalesCheckout, CashCoversItsTenderAndTheTendersMakeUpTheTotalInWholeCents)
{
    // Each case sells one item at price with the given payments. cash(amount, tendered) and
    // card(amount) come from the store.
    struct Case {
        double price;
        std::vector<PaymentInput> payments;
        QString message;  // empty: the sale goes through
    } cases[] = {
        // Cash handed over is rounded to cents, then covers its tender to the cent.
        {10.20, {SalesStore::cash(10.20, 10.20)}, QString()},
        {10.20, {SalesStore::cash(10.20, 10.19)}, QStringLiteral("Cash tendered (₵10.19) is less than the amount due (₵10.20).")},
        {10.20, {SalesStore::cash(10.20, 10.195)}, QString()},
        {10.00, {SalesStore::cash(10, 9.985)}, QStringLiteral("Cash tendered (₵9.99) is less than the amount due (₵10.00).")},
        {10.00, {SalesStore::cash(10, 9.995)}, QString()},
        {10.00, {SalesStore::cash(10, 20)}, QString()},
        {100, {SalesStore::cash(50, 49.995), SalesStore::card(50)}, QString()},
        {100, {SalesStore::cash(50, 49.99), SalesStore::card(50)}, QStringLiteral("Cash tendered (₵49.99) is less than the amount due (₵50.00).")},
        {100, {SalesStore::cash(50, 49.98), SalesStore::card(50)}, QStringLiteral("Cash tendered (₵49.98) is less than the amount due (₵50.00).")},
        {100, {SalesStore::card(99.995)}, QString()},
        {100, {SalesStore::card(49.995), SalesStore::card(50)}, QString()},
        {100, {SalesStore::card(99.98)}, QStringLiteral("Payments total ₵99.98 but the sale total is ₵100.00.")},
        // 100 - (50 + 49.99) is 0.00999… in binary: a cent short all the same.
        {100, {SalesStore::cash(50, 50), SalesStore::card(49.99)}, QStringLiteral("Payments total ₵99.99 but the sale total is ₵100.00.")},
        {100, {SalesStore::card(50), SalesStore::card(50.01)}, QStringLiteral("Payments total ₵100.01 but the sale total is ₵100.00.")},
    };
    // Each case gets a fresh store, so the sale count starts at zero. Worked through: 9.985
    // tendered is taken as 9.99 and falls short of 10.00, while 9.995 becomes 10.00 and covers it.
    // A card for 49.995 plus one for 50 likewise counts as 100.00.
    for (const Case& c : cases) {
        // Labels a failing check with the expected message; a passing case traces an empty string.
        SCOPED_TRACE(c.message.toStdString());
        CheckoutTestStore s;
        Cart cart;
        cart.addOrIncrement(s.product("Radio", c.price), 1);
        EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, c.payments, s.cashier, s.shift, s.settings); }),
                  c.message.isEmpty() ? QStringLiteral("<no error>") : c.message);
        // A refused case writes no sale and a passing one writes exactly one.
        EXPECT_EQ(s.ctx.count<Sale>(), c.message.isEmpty() ? 1 : 0);
    }
}

TEST(SalesCheckout, RecordsTheSaleItsLinesTendersAndStock)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 100, 10, 0.15);
    Product* oil = s.product("Oil", 25, 10, 0.15);
    Cart cart;
    cart.addOrIncrement(rice, 1);
    cart.addOrIncrement(oil, 2);
    cart.saleDiscount = 15;  // within the 10 % limit of 150.00
    // Copied so the test can show that checkout leaves the caller's cart as it was.
    const Cart before = cart;
    // Subtotal is 100 + 2 × 25 = 150, and the 15 discount leaves 135. Tax at 15 % of 135 is 20.25,
    // for a total of 155.25. The cash pays 100 of the 120 tendered and the card pays the remaining
    // 55.25.
    Sale* sale = s.sales().checkout(cart, {SalesStore::cash(100, 120), SalesStore::card(55.25)}, s.cashier, s.shift, s.settings);
    EXPECT_EQ(cart, before);
    // Checkout saves the sale and everything with it itself, so nothing is left pending.
    EXPECT_FALSE(s.ctx.hasChanges());

    // The first sale from a fresh store takes receipt sequence 1, which ends the invoice number.
    EXPECT_EQ(sale->invoiceNumber(), QStringLiteral("INV-20260302-0001"));
    EXPECT_EQ(sale->statusRaw(), QStringLiteral("completed"));
    EXPECT_EQ(sale->cashier(), s.cashier);
    EXPECT_EQ(sale->tillShift(), s.shift);
    EXPECT_DOUBLE_EQ(sale->subtotal(), 150);
    EXPECT_DOUBLE_EQ(sale->saleDiscount(), 15);
    EXPECT_DOUBLE_EQ(sale->taxTotal(), 20.25);
    EXPECT_DOUBLE_EQ(sale->total(), 155.25);
    ASSERT_EQ(sale->items().size(), 2u);
    // Each line carries its share of the sale discount.
    EXPECT_DOUBLE_EQ(sale->items()[0]->lineDiscount(), 10);
    // The shares follow each line's gross: 100/150 × 15 = 10 for Rice and 50/150 × 15 = 5 for Oil.
    EXPECT_DOUBLE_EQ(sale->items()[1]->lineDiscount(), 5);
    EXPECT_DOUBLE_EQ(sale->items()[0]->unitCostSnapshot(), 50);
    EXPECT_DOUBLE_EQ(sale->items()[1]->taxRateSnapshot(), 0.15);
    // Both products started at 10 in stock. Rice loses 1 and Oil 2, each through its own inventory
    // movement.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 9);
    EXPECT_DOUBLE_EQ(oil->stockQuantity(), 8);
    EXPECT_EQ(s.ctx.count<InventoryMovement>(), 2);
    ASSERT_EQ(sale->payments().size(), 2u);
    // Change is the tendered cash minus the cash amount, 120 − 100 = 20.
    EXPECT_DOUBLE_EQ(sale->payments()[0]->changeGiven(), 20);
    EXPECT_DOUBLE_EQ(sale->payments()[0]->tenderedAmount(), 120);
    // A card's tendered amount is its amount.
    EXPECT_DOUBLE_EQ(sale->payments()[1]->tenderedAmount(), 55.25);
    EXPECT_DOUBLE_EQ(sale->payments()[1]->changeGiven(), 0);
    // The sequence advances to 1 together with the successful save.
    EXPECT_EQ(s.settings->lastReceiptSequence(), 1);
}

TEST(SalesCheckout, StaffLinesTakeTheProductsCommissionRateWhenItHasOne)
{
    CheckoutTestStore s;
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    Product* wash = s.product("Wash", 10, 0, 0, ProductType::service);
    // The product's own rate of 0.2 takes precedence over the staff member's 0.1. Wash is given no
    // rate and ends up with the staff member's 0.1.
    cut->setCommissionRate(0.2);
    // The staff member is assigned to the first two lines only; the Comb line added afterwards has
    // none.
    StaffMember esi(QStringLiteral("Esi"), QString(), 0.1, true);
    Cart cart;
    cart.addOrIncrement(cut, 1);
    cart.addOrIncrement(wash, 1);
    cart.setStaff(cart.lines[0].id, &esi);
    cart.setStaff(cart.lines[1].id, &esi);
    cart.addOrIncrement(s.product("Comb", 5), 1);
    Sale* sale = s.sell(cart);
    EXPECT_DOUBLE_EQ(sale->items()[0]->commissionRate(), 0.2);
    EXPECT_DOUBLE_EQ(sale->items()[1]->commissionRate(), 0.1);
    EXPECT_EQ(sale->items()[1]->staffName(), QStringLiteral("Esi"));
    // A line without staff records no staff ID and a commission rate of 0.
    EXPECT_FALSE(sale->items()[2]->staffID().has_value());
    EXPECT_DOUBLE_EQ(sale->items()[2]->commissionRate(), 0);
}

TEST(SalesCheckout, PointsAreWorthWhatTheSettingsSayAtPayment)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 500);
    Cart cart;
    cart.addOrIncrement(s.product("Radio", 100), 1);
    cart.setCustomer(kofi);
    // At the cart's 0.05 a point, 100 points would be worth 5 and leave 95 to pay.
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    // Checkout values the points from the settings instead: 100 points at 0.10 are worth 10, the
    // total is 90, and so the card for 95 is refused.
    s.settings->setLoyaltyRedeemValue(10);  // now 0.10 a point
    s.ctx.save();
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, {SalesStore::card(95)}, s.cashier, s.shift, s.settings); }),
              QStringLiteral("Payments total ₵95.00 but the sale total is ₵90.00."));
    Sale* sale = s.sales().checkout(cart, {SalesStore::card(90)}, s.cashier, s.shift, s.settings);
    EXPECT_DOUBLE_EQ(sale->pointsDiscount(), 10);
    EXPECT_EQ(sale->pointsRedeemed(), 100);
    // The customer starts with 500, spends 100 and earns 9 on the sale, ending at 500 − 100 + 9 =
    // 409.
    EXPECT_EQ(sale->pointsEarned(), 9);
    EXPECT_EQ(kofi->loyaltyPoints(), 409);
}

TEST(SalesCheckout, ABookedAppointmentIsCompletedAndAMissingOneIsNoError)
{
    CheckoutTestStore s;
    auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    s.ctx.save();
    Cart cart;
    cart.addOrIncrement(s.product("Haircut", 40, 0, 0, ProductType::service), 1);
    // The cart refers to the booking only by its ID.
    cart.appointmentID = booking->id();
    Sale* sale = s.sell(cart);
    // Completing the sale marks the booking completed and stores the sale's invoice number on it.
    EXPECT_EQ(booking->statusRaw(), QStringLiteral("completed"));
    EXPECT_EQ(booking->saleInvoiceNumber(), sale->invoiceNumber());
    // An ID that matches no appointment is passed over and the sale still completes.
    cart.appointmentID = QUuid::createUuid();
    EXPECT_NE(s.sell(cart), nullptr);
}

TEST(SalesCheckout, ABookingCancelledOrSoldSinceItWasRungUpIsLeftAsItIs)
{
    CheckoutTestStore s;
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    struct Case {
        const char* statusBeforeSale;
        const char* invoiceBeforeSale;
    };
    // All three cases share one store, each with a new booking: one cancelled, one a no-show, and
    // one already completed under another invoice.
    for (const Case& c : {Case{"cancelled", ""}, Case{"noShow", ""}, Case{"completed", "INV-EARLIER"}}) {
        auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
        booking->setStatusRaw(QString::fromLatin1(c.statusBeforeSale));
        booking->setSaleInvoiceNumber(QString::fromLatin1(c.invoiceBeforeSale));
        s.ctx.save();
        Cart cart;
        cart.addOrIncrement(cut, 1);
        cart.appointmentID = booking->id();
        // The sale itself goes through; only the booking is not touched.
        ASSERT_NE(s.sell(cart), nullptr) << c.statusBeforeSale;
        // The booking's status and invoice number keep the values set before the sale.
        EXPECT_EQ(booking->statusRaw(), QString::fromLatin1(c.statusBeforeSale));
        EXPECT_EQ(booking->saleInvoiceNumber(), QString::fromLatin1(c.invoiceBeforeSale));
    }
}

TEST(SalesCheckout, AFailedSaveLeavesTheReceiptNumberForTheNextSale)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    // Makes the next save fail, so the sale throws StoreError from its save.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(s.sell(cart), StoreError);
    // The receipt number is taken only in a save that succeeds. The failed sale therefore leaves
    // the sequence at 0, and the retry gets number 0001.
    EXPECT_EQ(s.settings->lastReceiptSequence(), 0);
    EXPECT_EQ(s.sell(cart)->invoiceNumber(), QStringLiteral("INV-20260302-0001"));
}
TEST(SalesCheckout, TendersAreStoredRoundedToCentsAndNoneMayBeNegative)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 10);
    Cart cart;
    cart.addOrIncrement(rice, 1);
    // Cash the shift expects in the drawer before any sale, used to show that refused tenders
    // change nothing there.
    const double expected = s.env.tillService().expectedCash(*s.shift);

    // Cash -5 and card 15 make 10, but would take 5 out of the drawer.
    for (const std::vector<PaymentInput>& payments : {std::vector<PaymentInput>{SalesStore::cash(-5, -5), SalesStore::card(15)},
                                                      std::vector<PaymentInput>{SalesStore::cash(5, -1), SalesStore::card(5)},
                                                      std::vector<PaymentInput>{SalesStore::card(-0.01), SalesStore::card(10.01)}}) {
        // Each of the three payment lists is refused with the same message. That holds whether the
        // negative is a cash amount, a cash tender or a card amount, and even where the amounts
        // add up to the total.
        EXPECT_EQ(salesFailure([&] { s.sales().checkout(cart, payments, s.cashier, s.shift, s.settings); }),
                  QStringLiteral("Enter each payment as an amount of 0 or more."));
    }
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_EQ(s.ctx.count<Payment>(), 0);
    // Rice was made without a stock argument and reads 100. The refusals left it untouched.
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 100);
    EXPECT_EQ(s.settings->lastReceiptSequence(), 0);
    EXPECT_DOUBLE_EQ(s.env.tillService().expectedCash(*s.shift), expected);

    // What rounds to cents is stored as cents: -0.001 is 0.00, 10.001 is 10.00.
    Sale* sale = s.sales().checkout(cart, {SalesStore::cash(-0.001, 0.004), SalesStore::card(10.001)}, s.cashier, s.shift, s.settings);
    std::vector<Payment*> payments = sale->payments().toVector();
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]->amount(), 0.0);
    // The zero stored for -0.001 is a positive zero, not -0.0.
    EXPECT_FALSE(std::signbit(payments[0]->amount()));
    EXPECT_EQ(payments[0]->tenderedAmount(), 0.0);
    EXPECT_EQ(payments[0]->changeGiven(), 0.0);
    EXPECT_EQ(payments[1]->amount(), 10.0);
    EXPECT_EQ(payments[1]->tenderedAmount(), 10.0);

    // Tenders of 99.995 against 100.00 are taken as 100.00, with the change worked out from cents.
    Product* radio = s.product("Radio", 100);
    Cart big;
    big.addOrIncrement(radio, 1);
    // 49.995 rounds to 50.00 and 60.004 tendered to 60.00, so the change is 60 − 50 = 10.
    sale = s.sales().checkout(big, {SalesStore::cash(49.995, 60.004), SalesStore::card(50)}, s.cashier, s.shift, s.settings);
    payments = sale->payments().toVector();
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]->amount(), 50.0);
    EXPECT_EQ(payments[0]->tenderedAmount(), 60.0);
    EXPECT_EQ(payments[0]->changeGiven(), 10.0);
    EXPECT_EQ(payments[1]->amount(), 50.0);
    // The drawer's expected cash grows by the 50 kept, not the 60 tendered. The earlier sale's
    // cash amount was 0 and added nothing.
    EXPECT_DOUBLE_EQ(s.env.tillService().expectedCash(*s.shift), expected + 50);
}

TEST(SalesCheckout, AChangedPriceNeedsItsApprovalWhoeverCallsCheckout)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 10);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    // Repriced as if by a cashier with nobody approving.
    cart.setPrice(cart.lines[0].id, 8, QString(), QStringLiteral("Torn bag"));
    const QString refused = QStringLiteral("The price of Rice was changed without an admin's approval. Ask an admin to approve it before taking payment.");
    // The refusal comes before any write: no sale, no audit entry, and stock still 100.
    EXPECT_EQ(salesFailure([&] { s.sell(cart); }), refused);
    // The thrown message is the one that SalesError::priceChangeNeedsApproval builds for the
    // product's name.
    EXPECT_EQ(SalesError::priceChangeNeedsApproval(QStringLiteral("Rice")).message(), refused);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 100);

    // Less than a cent away is no price change.
    Cart sameCent = cart;
    // 10.004 is within a cent of the selling price of 10, so it is not an override that needs
    // approval.
    sameCent.lines[0].priceOverride = 10.004;
    EXPECT_NE(s.sell(sameCent), nullptr);

    // An administrator at the till needs nobody's approval; nor does anyone when the rule is off.
    EXPECT_NE(s.sales().checkout(cart, {SalesStore::cash(16, 16)}, s.admin, s.shift, s.settings), nullptr);
    s.settings->setApprovePriceChanges(false);
    EXPECT_NE(s.sell(cart), nullptr);
    // Turned back on so that the approved case below is checked under the rule.
    s.settings->setApprovePriceChanges(true);

    // Approved, the sale goes through and its audit entry names the approver.
    cart.setPrice(cart.lines[0].id, 8, QStringLiteral("Ama Mensah"), QStringLiteral("Torn bag"));
    Sale* sale = s.sell(cart);
    ASSERT_NE(sale, nullptr);
    // Picks this sale's entry by its invoice number, since earlier sales in this store may have
    // written entries of their own.
    AuditEntry* entry = nullptr;
    for (AuditEntry* e : s.ctx.fetch<AuditEntry>())
        if (e->reference() == sale->invoiceNumber())
            entry = e;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->actionRaw(), QStringLiteral("priceChange"));
    EXPECT_EQ(entry->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(entry->cashierName(), QStringLiteral("Kofi Boateng"));
}

TEST(SalesCheckout, AnApprovalCountsOnlyWhenItNamesAnActiveAdministratorOfTheStore)
{
    // A single invisible character, used below to pad or replace a name.
    const QString zeroWidth(QChar(0x200B));
    struct Approver {
        const char* who;
        QString text;
        bool stands;
    };
    // Only the last approver stands. The cashier, an unknown name, names padded with an invisible
    // character or a blank, and an inactive administrator are all refused.
    const std::vector<Approver> approvers{
        {"the cashier's own name", QStringLiteral("Kofi Boateng"), false},
        {"nobody", QStringLiteral("nobody"), false},
        {"an invisible character", zeroWidth, false},
        {"an administrator's name with an invisible character", QStringLiteral("Ama Mensah") + zeroWidth, false},
        {"an administrator's name with a leading blank", QStringLiteral(" Ama Mensah"), false},
        {"an inactive administrator", QStringLiteral("Efua Owusu"), false},
        {"an active administrator", QStringLiteral("Ama Mensah"), true},
    };
    enum class Approved { discount, price, points };
    for (const Approver& a : approvers) {
        for (const Approved what : {Approved::discount, Approved::price, Approved::points}) {
            // The kind shows in the trace as its number: 0 discount, 1 price, 2 points.
            SCOPED_TRACE(std::string(a.who) + " approving " + std::to_string(int(what)));
            // Each pairing of approver and kind gets a fresh store. An inactive administrator is
            // added, and redeeming points is made to need approval.
            CheckoutTestStore s;
            s.ctx.create<User>(QStringLiteral("Efua Owusu"), QStringLiteral("efua"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin,
                               QStringLiteral("4321"), false);
            s.settings->setApproveRedeemPoints(true);
            s.ctx.save();
            Cart cart;
            cart.addOrIncrement(s.product("Radio", 200), 1);
            QString refusal;
            QString action;
            switch (what) {
            case Approved::discount:
                cart.saleDiscount = 30;  // 15 %, over the 10 % limit
                cart.recordDiscountApproval(a.text, QStringLiteral("Loyal customer"));
                refusal = SalesError(SalesError::Kind::discountNeedsApproval).message();
                action = QStringLiteral("discount");
                break;
            case Approved::price:
                // An override of 180 against the selling price of 200.
                cart.setPrice(cart.lines[0].id, 180, a.text, QStringLiteral("Dented"));
                refusal = SalesError::priceChangeNeedsApproval(QStringLiteral("Radio")).message();
                action = QStringLiteral("priceChange");
                break;
            case Approved::points:
                cart.setCustomer(s.customer("Kofi", 500));
                cart.pointsToRedeem = 100;
                cart.valuePerPoint = 0.05;
                cart.redemptionApprovedBy = a.text;
                refusal = QStringLiteral("Redeeming points on this sale needs an admin's approval. Ask an admin to approve it before taking payment.");
                action = QStringLiteral("redeemPoints");
                break;
            }
            // A refused approval writes no sale and no audit entry, and uses no receipt number.
            if (!a.stands) {
                EXPECT_EQ(salesFailure([&] { s.sell(cart); }), refusal);
                EXPECT_EQ(s.ctx.count<Sale>(), 0);
                EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);
                EXPECT_EQ(s.settings->lastReceiptSequence(), 0);
                continue;
            }
            // An approval that stands gives exactly one audit entry, of the matching action,
            // naming the administrator and the cashier.
            Sale* sale = s.sell(cart);
            ASSERT_NE(sale, nullptr);
            const std::vector<AuditEntry*> entries = s.ctx.fetch<AuditEntry>();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0]->actionRaw(), action);
            EXPECT_EQ(entries[0]->approverName(), QStringLiteral("Ama Mensah"));
            EXPECT_EQ(entries[0]->cashierName(), QStringLiteral("Kofi Boateng"));
        }
    }
}

TEST(SalesCheckout, AnApprovalNobodyNeededNamesNoApproverThatCouldNotApprove)
{
    // With the rule off the sale goes through, but the audit never names someone who is no
    // active administrator.
    CheckoutTestStore s;
    s.settings->setApprovePriceChanges(false);
    s.ctx.save();
    Cart cart;
    cart.addOrIncrement(s.product("Rice", 10), 1);
    // The approver given is a name that no administrator has.
    cart.setPrice(cart.lines[0].id, 8, QStringLiteral("nobody"), QStringLiteral("Torn bag"));
    ASSERT_NE(s.sell(cart), nullptr);
    const std::vector<AuditEntry*> entries = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->actionRaw(), QStringLiteral("priceChange"));
    // The entry is still written, but with no approver, and it keeps the reason.
    EXPECT_TRUE(entries[0]->approverName().isEmpty());
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Torn bag"));
}

TEST(SalesCheckout, AHeldPriceApprovalStandsWhileItsAdministratorIsActive)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 10);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    // Approved by the store's own administrator before the cart is held.
    cart.setPrice(cart.lines[0].id, 8, s.admin->name(), QStringLiteral("Torn bag"));
    // Holds the cart and takes it back for sale. The price approval survives the round trip, and
    // the sale is audited with the administrator's name.
    const Cart recalled = s.sales().recallForSale(*s.sales().hold(cart, s.cashier, QString()));
    Sale* sale = s.sell(recalled);
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(s.ctx.count<AuditEntry>(), 1);
    EXPECT_EQ(s.ctx.fetch<AuditEntry>()[0]->approverName(), QStringLiteral("Ama Mensah"));

    // Made inactive while the sale was held, the administrator's approval no longer counts.
    HeldSale* held = s.sales().hold(cart, s.cashier, QString());
    // Deactivated and saved after the second hold but before the recall.
    s.admin->setIsActive(false);
    s.ctx.save();
    const Cart later = s.sales().recallForSale(*held);
    EXPECT_EQ(later.lines[0].priceApprovedBy, QStringLiteral("Ama Mensah"));  // recalled as it was held
    // Checkout checks the approver against the administrators as they stand at sale time, so the
    // stored name no longer counts. Only the first sale exists.
    EXPECT_EQ(salesFailure([&] { s.sell(later); }), SalesError::priceChangeNeedsApproval(QStringLiteral("Rice")).message());
    EXPECT_EQ(s.ctx.count<Sale>(), 1);
}

TEST(SalesCheckout, AmountsThatAreNotNumbersOrAbsurdAreRefusedBeforeWriting)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Builds a one-line cart by setting its fields directly, so values such as NaN reach checkout
    // exactly as given.
    auto lineCart = [&](double quantity, std::optional<double> price, double discount) {
        Cart cart;
        CartLine line;
        line.product = rice;
        line.quantity = quantity;
        line.priceOverride = price;
        line.lineDiscount = discount;
        cart.lines.push_back(line);
        return cart;
    };
    // A NaN quantity and one as small as 0.0004 are both refused as not greater than zero, with an
    // InventoryError.
    EXPECT_EQ(SalesStore::failure<InventoryError>([&] { s.sell(lineCart(nan, {}, 0)); }), QStringLiteral("Quantity must be greater than zero."));
    EXPECT_EQ(SalesStore::failure<InventoryError>([&] { s.sell(lineCart(0.0004, {}, 0)); }), QStringLiteral("Quantity must be greater than zero."));
    // An infinite price override and a NaN line discount fail the price and discount range checks.
    EXPECT_EQ(salesFailure([&] { s.sell(lineCart(1, inf, 0)); }), QStringLiteral("Enter a price of 0 or more."));
    EXPECT_EQ(salesFailure([&] { s.sell(lineCart(1, {}, nan)); }), QStringLiteral("Enter a discount of 0 or more."));
    Cart good = lineCart(1, {}, 0);
    // A NaN payment amount gets its own message, separate from the one for negative amounts.
    EXPECT_EQ(salesFailure([&] { s.sales().checkout(good, {SalesStore::cash(nan, 10)}, s.cashier, s.shift, s.settings); }),
              QStringLiteral("Enter each payment as an amount of money."));
    // A negative points count is refused by the loyalty check, as a LoyaltyError.
    good.pointsToRedeem = -5;
    EXPECT_EQ(SalesStore::failure<LoyaltyError>([&] { s.sell(good); }), QStringLiteral("Enter a number of points other than zero."));
    // None of the refusals wrote a sale or moved stock.
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    EXPECT_DOUBLE_EQ(rice->stockQuantity(), 100);
}

TEST(SalesCheckout, ADiscountIsApprovedAgainWhenTheSaleShrinksUnderIt)
{
    CheckoutTestStore s;
    Cart cart;
    cart.addOrIncrement(s.product("TV", 150), 1);
    cart.addOrIncrement(s.product("Radio", 50), 1);
    cart.saleDiscount = 30;  // 15 % of 200.00, over the 10 % limit
    // 30 off 200 is 15 %, over the 10 % limit, so it needs approval.
    EXPECT_EQ(salesFailure([&] { s.sell(cart); }), SalesError(SalesError::Kind::discountNeedsApproval).message());
    cart.recordDiscountApproval(QStringLiteral("Ama Mensah"), QStringLiteral("Loyal customer"));
    Cart smaller = cart;
    smaller.removeLine(smaller.lines[1].id);  // 30.00 is now 20 % of 150.00
    // The approval recorded for the 200 sale does not cover the same 30 once it becomes 20 % of
    // 150. The unchanged cart still sells.
    EXPECT_EQ(salesFailure([&] { s.sell(smaller); }), SalesError(SalesError::Kind::discountNeedsApproval).message());
    EXPECT_NE(s.sell(cart), nullptr);
    // An administrator at the till needs nobody's approval.
    const double total = smaller.calculation(false).total;
    EXPECT_NE(s.sales().checkout(smaller, {SalesStore::cash(total, total)}, s.admin, s.shift, s.settings), nullptr);
}

TEST(SalesCheckout, TheSalesAuditEntriesAreSavedWithIt)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 120);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    // The reason carries a trailing blank.
    cart.setPrice(cart.lines[0].id, 110, QStringLiteral("Ama Mensah"), QStringLiteral("Damaged bag "));
    Sale* sale = s.sell(cart);
    EXPECT_FALSE(s.ctx.hasChanges());
    const auto entries = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->actionRaw(), QStringLiteral("priceChange"));
    EXPECT_EQ(entries[0]->reference(), sale->invoiceNumber());
    // The details show the product, its old and new unit price, and the quantity.
    EXPECT_EQ(entries[0]->details(), QStringLiteral("Rice: ₵120.00 → ₵110.00 × 2"));
    // Stored without the trailing blank.
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Damaged bag"));
    // The amount is 110 × 2 = 220, the line's gross at the new price.
    EXPECT_EQ(entries[0]->amount(), 220);
    EXPECT_EQ(entries[0]->cashierName(), QStringLiteral("Kofi Boateng"));
}
