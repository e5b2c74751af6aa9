/*
 * These tests check that a refund with no chosen method gives money back by the methods the sale
 * was paid with. Each test pays one sale two or more ways through CheckoutTestStore's sales
 * service, refunds some lines, then reads each refund's payments through givenBackBy. The amounts
 * are checked against the customer's account balance, the till's expected cash, the audit entry
 * and the receipt. One test shows that each part of a refund must pass its own method's check. A
 * seeded random run shows that every method gets back exactly what it paid once everything is
 * returned.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/AccountsService.h"
#include "Services/ReceiptData.h"
#include "Services/TillService.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using Method = PaymentMethodType;

// The money a refund gave back by each method, positive, in pesewas.
std::map<Method, std::int64_t> givenBackBy(const Sale& refund)
{
    // Refund payments are stored as negative amounts, so each is negated and counted in whole
    // pesewas with Rounding::cents. Two payments with the same method are added into one entry,
    // and a refund with no payments gives an empty map.
    std::map<Method, std::int64_t> out;
    for (const Payment* p : refund.payments())
        out[p->method()] += -Rounding::cents(p->amount());
    return out;
}

} // namespace

// ₵59.70 paid ₵20.00 on account and ₵39.70 in cash: what comes back goes to the account and the
// drawer in their parts, and the last refund settles each exactly.
TEST(RefundAsPaid, ASalePaidTwoWaysIsRefundedTheWaysItWasPaid)
{
    // The sale is 2 × 7.35 + 45.00 = 59.70, paid as 20.00 on account and 39.70 in cash. Credit is
    // allowed and its limit is saved before checkout, so the on-account part is accepted.
    CheckoutTestStore s;
    Product* sardines = s.product(QStringLiteral("Sardines"), 7.35);
    Product* rice = s.product(QStringLiteral("Rice 5kg"), 45.00);
    Customer* efua = s.customer(QStringLiteral("Efua Owusu"));
    efua->setAllowCredit(true);
    efua->setCreditLimit(1000);
    s.ctx.save();
    Cart cart;
    cart.addOrIncrement(sardines, 2);
    cart.addOrIncrement(rice, 1);
    cart.setCustomer(efua);
    Sale* sale = s.sales().checkout(cart, {{Method::onAccount, 20.00, 0, QString()}, CheckoutTestStore::cash(39.70, 40.00)}, s.cashier,
                                    s.shift, s.settings);
    ASSERT_NE(sale, nullptr);
    AccountsService accounts(s.ctx);
    TillService& till = s.env.tillService();
    // Read after checkout, so later checks measure only what the refunds take out of the drawer.
    const double drawer = till.expectedCash(*s.shift);
    EXPECT_DOUBLE_EQ(accounts.balance(*efua), 20.00);

    SaleItem* sardineLine = sale->items()[0];
    SaleItem* riceLine = sale->items()[1];
    // One sardine is 7.35. The expected split matches 7.35 × 20.00 / 59.70 ≈ 2.46 on account, with
    // the remaining 7.35 − 2.46 = 4.89 in cash.
    const std::vector<SalesService::RefundTender> shown = SalesService::refundTenders(*sale, 7.35, std::nullopt);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(SalesService::tendersText(shown, std::nullopt), QStringLiteral("As paid: On Account ₵2.46, Cash ₵4.89"));

    Sale* first = s.sales().refund(*sale, {{sardineLine, 1}}, QString(), s.cashier, s.shift, std::nullopt, *s.settings);
    EXPECT_EQ(givenBackBy(*first), (std::map<Method, std::int64_t>{{Method::onAccount, 246}, {Method::cash, 489}}));
    EXPECT_DOUBLE_EQ(accounts.balance(*efua), 17.54);
    EXPECT_DOUBLE_EQ(till.expectedCash(*s.shift), drawer - 4.89);
    // The audit entry and both receipt lines repeat the split the preview showed, and the receipt
    // shows the refund amounts as negatives.
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->details(), QStringLiteral("1 line(s), As paid: On Account ₵2.46, Cash ₵4.89"));
    const ReceiptData receipt = ReceiptData::from(*first, *s.settings);
    ASSERT_EQ(receipt.payments.size(), 2u);
    EXPECT_EQ(receipt.payments[0].method, QStringLiteral("On Account"));
    EXPECT_DOUBLE_EQ(receipt.payments[0].amount, -2.46);
    EXPECT_EQ(receipt.payments[1].method, QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(receipt.payments[1].amount, -4.89);

    // This refunds the second sardine and the rice, 52.35 in all. Added to the first refund, each
    // method must get back exactly 2000 and 3970 pesewas, with no rounding left over. That leaves
    // the account at zero and the drawer 39.70 lower.
    Sale* rest = s.sales().refund(*sale, {{sardineLine, 1}, {riceLine, 1}}, QString(), s.cashier, s.shift, std::nullopt, *s.settings);
    std::map<Method, std::int64_t> all = givenBackBy(*first);
    for (const auto& [m, c] : givenBackBy(*rest))
        all[m] += c;
    EXPECT_EQ(all, (std::map<Method, std::int64_t>{{Method::onAccount, 2000}, {Method::cash, 3970}}));
    EXPECT_DOUBLE_EQ(accounts.balance(*efua), 0);
    EXPECT_DOUBLE_EQ(till.expectedCash(*s.shift), drawer - 39.70);

    // One method chosen for the whole refund still takes it all.
    Cart again;
    again.addOrIncrement(rice, 1);
    again.setCustomer(efua);
    Sale* other = s.sales().checkout(again, {{Method::onAccount, 5.00, 0, QString()}, CheckoutTestStore::card(40.00)}, s.cashier, s.shift,
                                     s.settings);
    // With card named for the whole refund, all 45.00 goes to card, even though 5.00 of this sale
    // was paid on account.
    Sale* toCard = s.sales().refund(*other, {{other->items()[0], 1}}, QString(), s.cashier, s.shift, Method::card, *s.settings);
    EXPECT_EQ(givenBackBy(*toCard), (std::map<Method, std::int64_t>{{Method::card, 4500}}));
}

// A cash part needs an open till, as a cash refund does; an on-account part needs the customer.
TEST(RefundAsPaid, EachPartIsCheckedAsItsMethodWouldBe)
{
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 10.00);
    Cart cart;
    cart.addOrIncrement(rice, 1);
    // Card 4.00 plus cash 6.00. Closing the shift afterwards means there is no open till for the
    // cash part.
    Sale* sale = s.sales().checkout(cart, {CheckoutTestStore::card(4.00), CheckoutTestStore::cash(6.00, 6.00)}, s.cashier, s.shift, s.settings);
    ASSERT_NE(sale, nullptr);
    s.env.tillService().closeShift(*s.shift, 206.00, QString());
    // With no method given, the refund would go back as paid, so its cash part raises
    // cashRefundNeedsOpenTill.
    EXPECT_EQ(CheckoutTestStore::failure<SalesError>([&] {
                  SalesService::checkedRefund(*sale, {{sale->items()[0], 1}}, std::nullopt, nullptr);
              }),
              SalesError(SalesError::Kind::cashRefundNeedsOpenTill).message());
    // By card alone it goes through without a till.
    EXPECT_NO_THROW(SalesService::checkedRefund(*sale, {{sale->items()[0], 1}}, Method::card, nullptr));
}

// Random sales paid two or three ways, refunded in random parts: each refund's tenders add up to
// it and none is below nothing; each method gets back exactly what it paid once all is back.
TEST(RefundAsPaid, EveryMethodGetsBackExactlyWhatItPaid)
{
    // A fixed seed keeps the random sales, tenders and refunds the same on every run.
    std::mt19937 random(5926);
    CheckoutTestStore s;
    Customer* kwame = s.customer(QStringLiteral("Kwame"));
    kwame->setAllowCredit(true);
    // The credit limit is set high enough that an on-account tender is never refused.
    kwame->setCreditLimit(1e9);
    s.ctx.save();
    std::vector<Product*> shelf;
    for (int i = 0; i < 12; ++i)
        shelf.push_back(s.product(QStringLiteral("Item %1").arg(i), double(1 + random() % 2000) / 100, 1e6, (i % 2) ? 0.2 : 0.0));
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("sale " + std::to_string(round));
        Cart cart;
        cart.setCustomer(kwame);
        const int lines = 1 + int(random() % 4);
        for (int i = 0; i < lines; ++i)
            cart.addOrIncrement(shelf[random() % shelf.size()], double(1 + random() % 4));
        // The tenders are built in pesewas from this total, so together they must equal it
        // exactly.
        const std::int64_t total = Rounding::cents(cart.calculation(false).total);
        const Method methods[] = {Method::onAccount, Method::card, Method::mobileMoney, Method::cash};
        // Each sale has 2 or 3 tenders. Methods are taken as (round + w) % 4, so the tenders in
        // one sale always use different methods.
        const int ways = 2 + int(random() % 2);
        std::vector<PaymentInput> tenders;
        std::map<Method, std::int64_t> paid;
        std::int64_t left = total;
        for (int w = 0; w < ways; ++w) {
            // The last tender takes whatever is left. The others take a random amount in [0,
            // left). Using max(left, 1) keeps the modulus from being zero once left reaches 0; in
            // that case the part is 0.
            const std::int64_t part = w + 1 == ways ? left : std::int64_t(random() % std::uint64_t(std::max<std::int64_t>(left, 1)));
            left -= part;
            const Method m = methods[(std::size_t(round) + std::size_t(w)) % 4];
            // A cash tender is handed over exactly, so no change comes back to affect the drawer.
            tenders.push_back({m, double(part) / 100, m == Method::cash ? double(part) / 100 : 0, QString()});
            paid[m] += part;
        }
        Sale* sale = s.sales().checkout(cart, tenders, s.cashier, s.shift, s.settings);
        ASSERT_NE(sale, nullptr);
        std::map<Method, std::int64_t> back;
        // Each pass returns a random quantity, from 1 up to what is still open, on about half the
        // open lines. A pass that picks nothing retries unless every line is fully returned.
        for (;;) {
            std::vector<RefundItem> items;
            for (SaleItem* line : sale->items()) {
                const double open = line->quantity() - line->returnedQuantity();
                if (open > 0 && random() % 2)
                    items.push_back({line, double(1 + random() % std::uint64_t(open))});
            }
            if (items.empty()) {
                bool any = false;
                for (SaleItem* line : sale->items())
                    any = any || line->quantity() > line->returnedQuantity();
                if (!any)
                    break;
                continue;
            }
            Sale* r = s.sales().refund(*sale, items, QString(), s.cashier, s.shift, std::nullopt, *s.settings);
            std::int64_t sum = 0;
            for (const auto& [m, c] : givenBackBy(*r)) {
                EXPECT_GE(c, 0);
                back[m] += c;
                sum += c;
            }
            // Each refund's tenders must add up exactly to its own total, and the running sum per
            // method must never go past what that method paid.
            EXPECT_EQ(sum, -Rounding::cents(r->total()));
            for (const auto& [m, c] : back)
                EXPECT_LE(c, paid[m]) << "no method gets back more than it paid";
        }
        // Methods whose tender came out as 0 are removed from paid, because back is expected to
        // have no entry for them.
        for (auto it = paid.begin(); it != paid.end();)
            it = it->second == 0 ? paid.erase(it) : std::next(it);
        EXPECT_EQ(back, paid);
    }
}
