/*
 * Tests loyalty points in two parts: the pure rules for points earned, the most points usable and
 * redemption checks, and the ledger that sales, refunds, voids, hand adjustments and opening
 * balances write to. The ledger tests build a CheckoutTestStore with a cashier, an admin, a shift
 * and settings. They create sales directly and hand them to a LoyaltyService over the store's
 * context. Results are read back from customer balances, the sale's point fields and the
 * LoyaltyEntry and AuditEntry rows. Failures are compared by message text through loyaltyFailure,
 * which yields "<no error>" when nothing is thrown.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/LoyaltyEntry.h"
#include "Models/ModelTestStore.h"
#include "Models/Sale.h"
#include "Services/LoyaltyError.h"
#include "Services/LoyaltyService.h"
#include "Services/StoreMaintenance.h"
#include "Utilities/AmountLimits.h"

#include <gtest/gtest.h>

namespace {

// Runs f and returns the message of the LoyaltyError it throws, so each check compares the exact
// text a user would see.
QString loyaltyFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<LoyaltyError>(f); }

} // namespace

TEST(LoyaltyRules, PointsEarnedOnTheAmountBeforeTax)
{
    // With default settings, one point is earned per 10 of spend, rounded down. So 99.99 earns 9,
    // and zero or negative spend earns 0; at 0.1 spend per point, 30 earns 300.
    AppSettings settings;
    EXPECT_EQ(LoyaltyService::pointsEarned(100, settings), 10);
    EXPECT_EQ(LoyaltyService::pointsEarned(99.99, settings), 9);
    EXPECT_EQ(LoyaltyService::pointsEarned(0, settings), 0);
    EXPECT_EQ(LoyaltyService::pointsEarned(-5, settings), 0);
    settings.setLoyaltySpendPerPoint(0.1);
    EXPECT_EQ(LoyaltyService::pointsEarned(30, settings), 300);
    // A spend per point that leaves no sensible number is cut, not converted blindly.
    settings.setLoyaltySpendPerPoint(1e-300);
    // 1e12 divided by 1e-300 would be 1e312, beyond what a double holds, so the result is capped
    // at AmountLimits::maxPoints.
    EXPECT_EQ(LoyaltyService::pointsEarned(1e12, settings), AmountLimits::maxPoints);
    settings.setLoyaltyEnabled(false);
    EXPECT_EQ(LoyaltyService::pointsEarned(100, settings), 0);
}

TEST(LoyaltyRules, MostPointsUsableAndTheRedemptionCheck)
{
    AppSettings settings;
    settings.setLoyaltyMinimumRedeem(0);
    // At 0.05 a point, a sale of 0.70 covers 14 points, so only 14 of the 500 available can be
    // used.
    EXPECT_EQ(LoyaltyService::maxRedeemable(500, 0.70, settings), 14);
    settings.setLoyaltyMinimumRedeem(100);
    // A sale of 4.00 covers 80 points, which is below the minimum of 100, so no points are usable
    // at all rather than 80.
    EXPECT_EQ(LoyaltyService::maxRedeemable(250, 4.00, settings), 0);

    Customer kofi(QStringLiteral("Kofi"), QString(), QString(), QString(), 250);
    // Each check has its own message: too much for the sale, under the minimum, more than the
    // balance, and no customer on the sale.
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(100, &kofi, 4.00, settings); }),
              QStringLiteral("That's worth more than the sale. At most 80 points can be used on it."));
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(50, &kofi, 100, settings); }),
              QStringLiteral("At least 100 points must be redeemed at a time."));
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(300, &kofi, 100, settings); }),
              QStringLiteral("Kofi only has 250 points."));
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(100, nullptr, 100, settings); }),
              QStringLiteral("Add a customer to the sale to use their points."));
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(100, &kofi, 100, settings); }), QStringLiteral("<no error>"));
    settings.setLoyaltyEnabled(false);
    // With loyalty off, redeeming nothing with no customer passes, but redeeming any points fails
    // with the turned-off message.
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(0, nullptr, 0, settings); }), QStringLiteral("<no error>"));
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(100, &kofi, 100, settings); }),
              QStringLiteral("Loyalty points are turned off. Turn them on in Settings → Loyalty Points."));
}

TEST(LoyaltyRules, PointsWorthNothingCannotBeRedeemed)
{
    AppSettings settings;
    settings.setLoyaltyRedeemValue(0);
    Customer kofi(QStringLiteral("Kofi"), QString(), QString(), QString(), 1000);
    // With points worth zero, none are usable, and a redemption fails with its own kind of error.
    EXPECT_EQ(LoyaltyService::maxRedeemable(1000, 50, settings), 0);
    EXPECT_EQ(loyaltyFailure([&] { LoyaltyService::checkRedemption(500, &kofi, 50, settings); }),
              LoyaltyError(LoyaltyError::Kind::pointsWorthNothing).message());
}

TEST(LoyaltyLedger, ASaleRedeemsFirstAndThenEarns)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 250);
    auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, kofi, s.shift);
    sale->setTotal(138);
    sale->setTaxTotal(18);
    sale->setPointsDiscount(5);
    // Redeeming 100 of 250 leaves 150, and the 12 earned bring the balance to 162. This shows the
    // redemption is written before the earning.
    LoyaltyService(s.ctx).applySale(*sale, 100, *s.settings, s.cashier);
    const auto entries = LoyaltyService(s.ctx).history(*kofi);
    ASSERT_EQ(entries.size(), 2u);
    // Newest first: both made at the same moment keep the order they were written in.
    const LoyaltyEntry* redeemed = entries[0]->kindRaw() == QLatin1String("redeemed") ? entries[0] : entries[1];
    const LoyaltyEntry* earned = redeemed == entries[0] ? entries[1] : entries[0];
    EXPECT_EQ(redeemed->points(), -100);
    EXPECT_EQ(redeemed->balanceAfter(), 150);
    EXPECT_DOUBLE_EQ(redeemed->value(), 5);
    EXPECT_EQ(earned->points(), 12);
    EXPECT_EQ(earned->balanceAfter(), 162);
    EXPECT_EQ(earned->reference(), QStringLiteral("INV-1"));
    EXPECT_EQ(sale->pointsRedeemed(), 100);
    EXPECT_EQ(sale->pointsEarned(), 12);

    // Loyalty off: nothing is written for a later sale.
    s.settings->setLoyaltyEnabled(false);
    auto* other = s.ctx.create<Sale>(QStringLiteral("INV-2"), s.cashier, kofi, s.shift);
    other->setTotal(100);
    LoyaltyService(s.ctx).applySale(*other, 0, *s.settings, s.cashier);
    EXPECT_EQ(other->pointsEarned(), 0);
    // Still only the first sale's two entries: the second sale wrote none.
    EXPECT_EQ(s.ctx.count<LoyaltyEntry>(), 2);
}

TEST(LoyaltyLedger, RefundsGiveBackAndTakeBackTheirShare)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 20);
    // The original sale redeemed 5 points and earned 3, and the customer holds 20.
    auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, kofi, s.shift);
    sale->setPointsRedeemed(5);
    sale->setPointsEarned(3);
    sale->setPointsDiscount(0.25);
    LoyaltyService loyalty(s.ctx);
    auto* first = s.ctx.create<Sale>(QStringLiteral("INV-2"), s.cashier, kofi, s.shift);
    // The redeemed points come back as the refund's lines carried them; the earned in proportion.
    loyalty.applyRefund(*first, *sale, 0.5, false, s.cashier, 3);
    EXPECT_EQ(first->pointsRedeemed(), -3);
    EXPECT_EQ(first->pointsEarned(), -2);    // round(1.5)
    EXPECT_EQ(kofi->loyaltyPoints(), 21);
    auto* second = s.ctx.create<Sale>(QStringLiteral("INV-3"), s.cashier, kofi, s.shift);
    // Rounding would take back 2 again, but only 1 earned point is left unreversed. The totals on
    // the original therefore end at exactly 5 returned and 3 reversed.
    loyalty.applyRefund(*second, *sale, 0.5, false, s.cashier, 2);
    EXPECT_EQ(second->pointsRedeemed(), -2);
    EXPECT_EQ(second->pointsEarned(), -1);
    EXPECT_EQ(sale->pointsReturned(), 5);
    EXPECT_EQ(sale->pointsReversed(), 3);
}

TEST(LoyaltyLedger, TakingBackMoreThanTheBalanceTakesTheBalance)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 4);
    auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, kofi, s.shift);
    sale->setPointsEarned(10);
    auto* refund = s.ctx.create<Sale>(QStringLiteral("INV-2"), s.cashier, kofi, s.shift);
    // All 10 earned points are due back but the balance is only 4, so 4 are taken. The sale still
    // counts all 10 as reversed.
    LoyaltyService(s.ctx).applyRefund(*refund, *sale, 1, true, s.cashier, 0);
    EXPECT_EQ(refund->pointsEarned(), -4);
    EXPECT_EQ(sale->pointsReversed(), 10);
    EXPECT_EQ(kofi->loyaltyPoints(), 0);

    auto* again = s.ctx.create<Sale>(QStringLiteral("INV-3"), s.cashier, kofi, s.shift);
    again->setPointsEarned(6);
    auto* refund2 = s.ctx.create<Sale>(QStringLiteral("INV-4"), s.cashier, kofi, s.shift);
    // The balance is now 0, so taking back 6 takes nothing and writes no entry. Only the first
    // refund's entry exists.
    LoyaltyService(s.ctx).applyRefund(*refund2, *again, 1, true, s.cashier, 0);
    EXPECT_EQ(refund2->pointsEarned(), 0);
    EXPECT_EQ(s.ctx.count<LoyaltyEntry>(), 1);
}

TEST(LoyaltyLedger, AVoidGivesBackAllRedeemedAndTakesBackAllEarned)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 50);
    auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, kofi, s.shift);
    sale->setPointsRedeemed(100);
    sale->setPointsEarned(12);
    sale->setPointsDiscount(5);
    s.settings->setLoyaltyEnabled(false);  // reversals happen anyway
    // The void returns all 100 redeemed points and takes back all 12 earned: 50 + 100 − 12 = 138.
    // The return entry carries the 5 discount as its value.
    LoyaltyService(s.ctx).applyVoid(*sale, s.admin);
    EXPECT_EQ(kofi->loyaltyPoints(), 138);
    EXPECT_EQ(sale->pointsReturned(), 100);
    EXPECT_EQ(sale->pointsReversed(), 12);
    const auto entries = s.ctx.fetch<LoyaltyEntry>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->kindRaw(), QStringLiteral("voidReturn"));
    EXPECT_DOUBLE_EQ(entries[0]->value(), 5);
    EXPECT_EQ(entries[1]->kindRaw(), QStringLiteral("voidReversal"));
}

TEST(LoyaltyLedger, AdjustingByHand)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 20);
    LoyaltyService loyalty(s.ctx);
    // Zero points fails, a reason of only whitespace counts as blank, and taking away more than
    // the 20 held fails.
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 0, QString(), s.admin); }), QStringLiteral("Enter a number of points other than zero."));
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 5, QStringLiteral(" \n"), s.admin); }),
              QStringLiteral("Enter a reason for the adjustment."));
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, -30, QStringLiteral("Typo"), s.admin); }),
              QStringLiteral("The customer only has 20 points — you can't take away more than that."));
    // Beyond any real balance: refused before anything is added up.
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, std::numeric_limits<qint64>::max(), QStringLiteral("x"), s.admin); }),
              QStringLiteral("Enter a number of points other than zero."));
    // Taking away the whole balance is allowed. The note is trimmed, and adjust saves, so no
    // changes are left pending.
    LoyaltyEntry* e = loyalty.adjust(*kofi, -20, QStringLiteral("  Typo fixed \n"), s.admin);
    EXPECT_EQ(kofi->loyaltyPoints(), 0);
    EXPECT_EQ(e->note(), QStringLiteral("Typo fixed"));
    EXPECT_FALSE(s.ctx.hasChanges());

    // The save fails at its first statement: adjust throws StoreError, and the balance and entry
    // count stay as they were before the call.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(loyalty.adjust(*kofi, 5, QStringLiteral("Gift"), s.admin), StoreError);
    EXPECT_EQ(kofi->loyaltyPoints(), 0);
    EXPECT_EQ(s.ctx.count<LoyaltyEntry>(), 1);
}

TEST(LoyaltyLedger, OpeningBalancesAreWrittenOnce)
{
    CheckoutTestStore s;
    const QDateTime joined(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC);
    Customer* withPoints = s.customer("Esi", 35);
    withPoints->setCreatedAt(joined);
    Customer* negative = s.customer("Yaw", -5);
    Customer* hasLedger = s.customer("Kofi", 40);
    s.ctx.create<LoyaltyEntry>(hasLedger, 40, 40, LoyaltyEntryKind::adjustment, QString(), QStringLiteral("x"), 0.0, nullptr, joined);
    s.ctx.save();

    // Maintenance runs twice and recordOpeningBalances once more by hand, yet the customer with
    // points ends with a single opening entry.
    StoreMaintenance::run(s.ctx);
    StoreMaintenance::run(s.ctx);
    LoyaltyService::recordOpeningBalances(s.ctx);  // by hand as well: the ledger now exists
    EXPECT_TRUE(s.settings->loyaltyOpeningBalancesRecorded());
    EXPECT_FALSE(s.ctx.hasChanges());
    const auto opening = LoyaltyService(s.ctx).history(*withPoints);
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0]->kindRaw(), QStringLiteral("openingBalance"));
    EXPECT_EQ(opening[0]->points(), 35);
    EXPECT_EQ(opening[0]->balanceAfter(), 35);
    // The opening entry is dated at the customer's creation time. A negative balance is reset to 0
    // without an entry, and a customer who already has a ledger entry gets none.
    EXPECT_EQ(opening[0]->timestamp(), joined);
    EXPECT_EQ(negative->loyaltyPoints(), 0);
    EXPECT_TRUE(LoyaltyService(s.ctx).history(*negative).empty());
    EXPECT_EQ(LoyaltyService(s.ctx).history(*hasLedger).size(), 1u);
}

TEST(LoyaltyLedger, OnlyAnAdministratorAdjustsAndEachAdjustmentIsAudited)
{
    CheckoutTestStore s;
    Customer* kofi = s.customer("Kofi", 20);
    LoyaltyService loyalty(s.ctx);
    const QString needsAdmin = QStringLiteral("Only an admin can adjust points, or a cashier with an admin's approval.");
    // A cashier alone, no user at all, and an inactive admin as approver all get the same refusal.
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 25, QStringLiteral("Goodwill"), s.cashier); }), needsAdmin);
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 25, QStringLiteral("Goodwill"), nullptr); }), needsAdmin);
    s.admin->setIsActive(false);
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 25, QStringLiteral("Goodwill"), s.cashier, s.admin); }), needsAdmin);
    s.admin->setIsActive(true);
    // The input is checked first, so a cashier hears what is wrong before asking for a PIN.
    EXPECT_EQ(loyaltyFailure([&] { loyalty.adjust(*kofi, 0, QStringLiteral("Goodwill"), s.cashier); }),
              QStringLiteral("Enter a number of points other than zero."));
    EXPECT_EQ(kofi->loyaltyPoints(), 20);
    // None of the refused calls changed the balance or wrote an audit entry.
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);

    // An approved cashier adjustment records both names, while the admin acting alone has no
    // approver. The details show the signed change with the balance before and after (20 + 25 =
    // 45, then 45 − 5 = 40), and the reason is trimmed.
    loyalty.adjust(*kofi, 25, QStringLiteral(" Goodwill "), s.cashier, s.admin);
    loyalty.adjust(*kofi, -5, QStringLiteral("Typo"), s.admin);
    EXPECT_EQ(kofi->loyaltyPoints(), 40);
    auto audit = s.ctx.fetch<AuditEntry>(FetchDescriptor<AuditEntry>{}.sortedBy(SortField::asc(QStringLiteral("timestamp"))));
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[0]->actionRaw(), QStringLiteral("adjustPoints"));
    EXPECT_EQ(audit[0]->cashierName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(audit[0]->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(audit[0]->reference(), QStringLiteral("Kofi"));
    EXPECT_EQ(audit[0]->reason(), QStringLiteral("Goodwill"));
    EXPECT_EQ(audit[0]->details(), QStringLiteral("+25 points (20 → 45)"));
    EXPECT_EQ(audit[1]->cashierName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(audit[1]->approverName(), QString());
    EXPECT_EQ(audit[1]->details(), QStringLiteral("-5 points (45 → 40)"));

    // A failed save takes the audit entry back with the points.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(loyalty.adjust(*kofi, 5, QStringLiteral("Gift"), s.admin), StoreError);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 2);
    EXPECT_EQ(kofi->loyaltyPoints(), 40);
}

TEST(LoyaltyLedger, OpeningBalancesReadNoHistory)
{
    ModelTestStore store;
    auto* settings = store.ctx.create<AppSettings>();
    settings->setLoyaltyOpeningBalancesRecorded(false);
    Customer* withLedger = store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(40));
    store.ctx.create<Customer>(QStringLiteral("Esi"), QString(), QString(), QString(), qint64(35));
    // Fifty earned entries for one customer, one second apart, are saved. The store is reopened
    // before maintenance runs.
    for (int i = 0; i < 50; ++i)
        store.ctx.create<LoyaltyEntry>(withLedger, 1, i + 1, LoyaltyEntryKind::earned, QStringLiteral("INV"), QString(), 0.0, nullptr,
                                       QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC).addSecs(i));
    store.ctx.save();
    ModelContext& c = store.reopen();
    StoreMaintenance::run(c);
    EXPECT_TRUE(c.first<AppSettings>()->loyaltyOpeningBalancesRecorded());
    // Opening balances are recorded without loading the LoyaltyEntry rows into the context. Only
    // the customer with no ledger gets an entry, bringing the count to 51.
    EXPECT_FALSE(c.isLoaded(LoyaltyEntry::entityDescriptor()));
    EXPECT_EQ(c.count<LoyaltyEntry>(), 51);
    Customer* esi = c.first<Customer>(FetchDescriptor<Customer>{}.where(QStringLiteral("name"), Value(QStringLiteral("Esi"))));
    ASSERT_NE(esi, nullptr);
    ASSERT_EQ(LoyaltyService(c).history(*esi).size(), 1u);
}
