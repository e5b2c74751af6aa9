/*
 * Tests AccountsService, which builds each customer's account from stored records. The on-account
 * parts of sale payments become charges, customer payments become credits, and the ledger keeps a
 * running balance in date order. On top of the ledger sit the credit check, receiving payments
 * (with input checks and rollback when a save fails), cash taken in a shift, aging into four day
 * buckets, aged-balance rows across customers, and the printed statement. The fixture makes one
 * customer allowed credit and offers a helper that attaches one Payment per tender. The store
 * tests at the end check that read failures reach the till, and that one customer's figures load
 * only that customer's records.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AccountError.h"
#include "Services/AccountsService.h"
#include "Models/ModelTestStore.h"
#include "Utilities/Clock.h"
#include "Services/TillService.h"
#include "ViewModels/TillViewModel.h"

#include <gtest/gtest.h>
#include <limits>

// Each test gets a fresh store, and accounts refers to the service in that store's environment, so
// it shares the fixture's context and clock.
struct AccountsFixture : ::testing::Test {
    CheckoutTestStore s;
    AccountsService& accounts = s.env.accountsService();
    Customer* kofi = nullptr;

    void SetUp() override
    {
        // The customer is allowed credit and saved before each test, with no credit limit set.
        kofi = s.customer("Kofi");
        kofi->setAllowCredit(true);
        s.ctx.save();
    }

    // A sale to the customer paid by the given tenders, stamped at the clock's time.
    Sale* sale(const QString& invoice, std::vector<std::pair<PaymentMethodType, double>> tenders, Customer* to = nullptr)
    {
        auto* sale = s.ctx.create<Sale>(invoice, s.cashier, to ? to : kofi, s.shift);
        for (const auto& [method, amount] : tenders)
            s.ctx.create<Payment>(method, amount, amount, 0.0, QString())->setSale(sale);
        s.ctx.save();
        return sale;
    }

    // Returns the message of the AccountError that f throws, or "<no error>" when it throws none,
    // as the assertions below show.
    QString accountFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<AccountError>(f); }
};

TEST_F(AccountsFixture, TheLedgerRunsFromCreditSalesAndPayments)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 120}});
    s.clock.advanceSeconds(60);
    // Moving the clock a minute on puts the payment after the sale and fixes the ledger order.
    accounts.receivePayment(*kofi, 50, PaymentMethodType::cash, QString(), QString(), s.cashier, s.shift);
    const auto ledger = accounts.ledger(*kofi);
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[0].description(), QStringLiteral("Sale INV-1"));
    EXPECT_DOUBLE_EQ(ledger[0].charge, 120);
    EXPECT_DOUBLE_EQ(ledger[0].balance, 120);
    EXPECT_EQ(ledger[1].kind, AccountEntry::Kind::payment);
    EXPECT_EQ(ledger[1].reference, QStringLiteral("Cash"));
    EXPECT_EQ(ledger[1].description(), QStringLiteral("Payment received — Cash"));
    // The running balance is 120 charged less 50 received, which is 70.
    EXPECT_DOUBLE_EQ(ledger[1].balance, 70);
    EXPECT_DOUBLE_EQ(accounts.balance(*kofi), 70);
}

TEST_F(AccountsFixture, OnlyTheOnAccountPartsOfSalesCharge)
{
    sale("INV-1", {{PaymentMethodType::cash, 30}, {PaymentMethodType::onAccount, 70}});
    sale("INV-2", {{PaymentMethodType::onAccount, 10}, {PaymentMethodType::onAccount, 5}});
    // A zero on-account tender still makes a credit-sale line, with a charge of 0.
    sale("INV-3", {{PaymentMethodType::onAccount, 0}});
    const auto ledger = accounts.ledger(*kofi);
    // One line comes from the first sale, two from the two onAccount tenders of the second sale
    // and one from the third. The balance is 70 + 10 + 5 + 0 = 85.
    ASSERT_EQ(ledger.size(), 4u);
    EXPECT_DOUBLE_EQ(ledger[0].charge, 70);
    EXPECT_EQ(ledger[1].reference, QStringLiteral("INV-2"));
    EXPECT_EQ(ledger[2].reference, QStringLiteral("INV-2"));
    EXPECT_DOUBLE_EQ(ledger[3].charge, 0);
    EXPECT_EQ(ledger[3].kind, AccountEntry::Kind::creditSale);
    EXPECT_DOUBLE_EQ(accounts.balance(*kofi), 85);
}

TEST_F(AccountsFixture, VoidsDropAndRefundsToTheAccountCredit)
{
    Sale* voided = sale("INV-1", {{PaymentMethodType::onAccount, 40}});
    sale("INV-2", {{PaymentMethodType::onAccount, 60}});
    Sale* refund = sale("INV-3", {{PaymentMethodType::onAccount, -20}});
    refund->setRefundOfSaleID(QUuid::createUuid());
    // The voided sale leaves the ledger entirely. The refund's negative on-account amount shows as
    // a credit of 20, so the balance is 60 − 20 = 40.
    voided->setStatusRaw(QStringLiteral("voided"));
    s.ctx.save();
    const auto ledger = accounts.ledger(*kofi);
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[1].description(), QStringLiteral("Refund INV-3"));
    EXPECT_DOUBLE_EQ(ledger[1].credit, 20);
    EXPECT_DOUBLE_EQ(accounts.balance(*kofi), 40);
}

TEST_F(AccountsFixture, EqualTimesKeepSalesFirstAndRunningBalancesStayExact)
{
    // The payment is created before the sale at the same clock time, yet the ledger lists the
    // sale's two lines first. The balances 0.1, 0.3 and then 0.2 check that the running sums stay
    // exact.
    auto* p = s.ctx.create<CustomerPayment>(kofi, 0.1, PaymentMethodType::card, QStringLiteral("A1"), QString(), nullptr, nullptr);
    s.ctx.save();
    sale("INV-1", {{PaymentMethodType::onAccount, 0.1}, {PaymentMethodType::onAccount, 0.2}});
    const auto ledger = accounts.ledger(*kofi);
    ASSERT_EQ(ledger.size(), 3u);
    EXPECT_DOUBLE_EQ(ledger[0].balance, 0.1);
    EXPECT_DOUBLE_EQ(ledger[1].balance, 0.3);
    EXPECT_EQ(ledger[2].id, p->id());
    EXPECT_EQ(ledger[2].reference, QStringLiteral("Card A1"));
    EXPECT_DOUBLE_EQ(ledger[2].balance, 0.2);
}

TEST_F(AccountsFixture, TheCreditCheck)
{
    // With no limit set there is no available-credit figure, and any amount passes.
    EXPECT_FALSE(accounts.availableCredit(*kofi).has_value());
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1e6); }), QStringLiteral("<no error>"));
    kofi->setCreditLimit(100);
    sale("INV-1", {{PaymentMethodType::onAccount, 95}});
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5); }), QStringLiteral("<no error>"));
    // With 5 left, an excess of 0.005 still passes while 5.01 is refused, so sub-cent excesses are
    // tolerated.
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5.005); }), QStringLiteral("<no error>"));
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5.01); }),
              QStringLiteral("This would take Kofi over their credit limit. They can have up to ₵5.00 more on account."));
    sale("INV-2", {{PaymentMethodType::onAccount, 15}});
    // Available credit can go negative (100 − 110 = −10), but the message shows it as ₵0.00.
    EXPECT_EQ(accounts.availableCredit(*kofi), -10);
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1); }),
              QStringLiteral("This would take Kofi over their credit limit. They can have up to ₵0.00 more on account."));

    // Without a customer, amounts under a cent pass, and a cent or more needs a customer.
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(nullptr, 0.004); }), QStringLiteral("<no error>"));
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(nullptr, 0.01); }), QStringLiteral("Add a customer to the sale to put it On Account."));
    // The balance is already over the limit here, yet the message is about credit not being
    // allowed, so that check comes before the limit check.
    kofi->setAllowCredit(false);
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1); }),
              QStringLiteral("Kofi isn't set up to buy on credit. Turn on Allow Credit in Customers first."));
}

TEST_F(AccountsFixture, ReceivingAPayment)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 10}});
    // 0.004 rounds to nothing and counts as zero.
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 0.004, PaymentMethodType::cash, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Enter an amount greater than zero."));
    // 10.005 is more than the 10 owed, so it is refused.
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 10.005, PaymentMethodType::cash, {}, {}, nullptr, nullptr); }),
              QStringLiteral("That's more than the customer owes (₵10.00)."));
    // onAccount is not accepted as a way to pay off an account.
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 50, PaymentMethodType::onAccount, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Choose how the customer paid: cash, card, mobile money or other."));
    // Both the amount and the method are invalid here, and the amount error is reported, so the
    // amount is checked first.
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 0, PaymentMethodType::onAccount, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Enter an amount greater than zero."));
    // 10.004 is accepted and stored as 10. The reference is kept untrimmed, and no unsaved changes
    // remain, so receivePayment saves before it returns.
    CustomerPayment* p = accounts.receivePayment(*kofi, 10.004, PaymentMethodType::cash, QStringLiteral(" r "), QString(), s.cashier, s.shift);
    EXPECT_DOUBLE_EQ(p->amount(), 10);
    EXPECT_EQ(p->reference(), QStringLiteral(" r "));
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(AccountsFixture, APaymentThatIsNotAPositiveNumberIsRefused)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 10}});
    // NaN, infinity, zero and a negative amount all get the same amount error and leave no payment
    // behind.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 0.0, -5.0}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, bad, PaymentMethodType::cash, {}, {}, nullptr, nullptr); }),
                  QStringLiteral("Enter an amount greater than zero."));
    }
    EXPECT_EQ(s.ctx.count<CustomerPayment>(), 0);
    EXPECT_DOUBLE_EQ(accounts.balance(*kofi), 10);
}

TEST_F(AccountsFixture, AFailedSaveLeavesNoPayment)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 10}});
    // Failing the next save shows that receivePayment lets StoreError through and discards the
    // payment it created.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(accounts.receivePayment(*kofi, 5, PaymentMethodType::cash, {}, {}, nullptr, nullptr), StoreError);
    EXPECT_EQ(s.ctx.count<CustomerPayment>(), 0);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(AccountsFixture, CashReceivedInAShift)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 100}});
    accounts.receivePayment(*kofi, 10, PaymentMethodType::card, {}, {}, nullptr, s.shift);
    // A card payment is not counted as cash for the shift.
    EXPECT_DOUBLE_EQ(accounts.cashReceived(*s.shift), 0);
    accounts.receivePayment(*kofi, 25, PaymentMethodType::cash, {}, {}, nullptr, s.shift);
    auto* odd = accounts.receivePayment(*kofi, 5, PaymentMethodType::cash, {}, {}, nullptr, s.shift);
    odd->setMethodRaw(QStringLiteral("bitcoin"));  // unknown methods count as cash
    accounts.receivePayment(*kofi, 7, PaymentMethodType::cash, {}, {}, nullptr, nullptr);
    s.ctx.save();
    // The 25 in cash and the 5 under an unknown method count, while the 7 with no shift does not:
    // 30.
    EXPECT_DOUBLE_EQ(accounts.cashReceived(*s.shift), 30);
    // The unknown method also reads as Cash in the ledger reference.
    EXPECT_EQ(accounts.ledger(*kofi).back().reference, QStringLiteral("Cash"));
}

namespace {

// A ledger line made by hand, dated so many local days (and minutes) before `asOf`.
AccountEntry agingCharge(const QDateTime& asOf, qint64 daysBefore, double charge, double credit = 0)
{
    AccountEntry e;
    e.id = QUuid::createUuid();
    // A negative daysBefore dates the entry after asOf.
    e.date = asOf.addDays(-daysBefore);
    e.charge = charge;
    e.credit = credit;
    return e;
}

} // namespace

TEST(AccountAging, CreditsClearTheOldestChargesFirst)
{
    TimeZoneGuard zone("UTC");
    const QDateTime asOf(QDate(2026, 6, 30), QTime(12, 0), Qt::UTC);
    const std::vector<AccountEntry> ledger{agingCharge(asOf, 100, 100), agingCharge(asOf, 45, 50), agingCharge(asOf, 10, 30),
                                           agingCharge(asOf, 5, 0, 120)};
    // The credit of 120 clears the 100-day charge of 100 and 20 of the 45-day charge of 50. That
    // leaves 30 in the 31–60 bucket and the 10-day charge of 30 in the current bucket.
    const auto buckets = AccountsService::age(ledger, asOf);
    EXPECT_EQ(buckets, (std::array<double, 4>{30, 30, 0, 0}));
    // A remainder of 0.004 counts as paid; a payment dated after asOf still counts.
    EXPECT_EQ(AccountsService::age({agingCharge(asOf, 200, 10.004), agingCharge(asOf, -3, 0, 10)}, asOf), (std::array<double, 4>{}));
    EXPECT_EQ(AccountsService::age({}, asOf), (std::array<double, 4>{}));
}

TEST(AccountAging, BucketsCountCalendarDays)
{
    TimeZoneGuard zone("UTC");
    const QDateTime asOf(QDate(2026, 6, 30), QTime(0, 1), Qt::UTC);
    const struct {
        qint64 days;
        std::size_t bucket;
    } cases[] = {{0, 0}, {-4, 0}, {30, 0}, {31, 1}, {60, 1}, {61, 2}, {90, 2}, {91, 3}, {400, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        std::array<double, 4> expected{};
        expected[c.bucket] = 12.5;
        EXPECT_EQ(AccountsService::age({agingCharge(asOf, c.days, 12.5)}, asOf), expected);
    }
    // 23:59 the day before is a day old, even at 00:01.
    AccountEntry lateYesterday = agingCharge(asOf, 0, 5);
    // Only the calendar date counts: 31 calendar days back at 23:59 lands in the second bucket,
    // though less than 31 × 24 hours have passed.
    lateYesterday.date = QDateTime(QDate(2026, 5, 30), QTime(23, 59), Qt::UTC);
    EXPECT_EQ(AccountsService::age({lateYesterday}, asOf), (std::array<double, 4>{0, 5, 0, 0}));
}

TEST(AccountAging, ADaylightSavingChangeDoesNotShortenADay)
{
    TimeZoneGuard zone("Europe/London");  // clocks go forward on 29 March 2026
    const QDateTime charged(QDate(2026, 3, 1), QTime(0, 30), Qt::LocalTime);
    const QDateTime asOf(QDate(2026, 4, 1), QTime(0, 10), Qt::LocalTime);  // 31 calendar days, under 31 × 24 hours
    AccountEntry e;
    e.date = charged;
    e.charge = 40;
    // Counted in local calendar days, the 31-day gap lands in the second bucket despite the lost
    // hour. One day earlier the gap is 30 days, which is current.
    EXPECT_EQ(AccountsService::age({e}, asOf), (std::array<double, 4>{0, 40, 0, 0}));
    EXPECT_EQ(AccountsService::age({e}, asOf.addDays(-1)), (std::array<double, 4>{40, 0, 0, 0}));
}

TEST_F(AccountsFixture, AgedBalancesListWhoOwesLargestFirst)
{
    Customer* ama = s.customer("Ama");
    Customer* yaw = s.customer("Yaw");
    Customer* esi = s.customer("Esi");
    Customer* inCredit = s.customer("Kojo");
    ama->setPhone(QStringLiteral("0244"));
    ama->setCreditLimit(500);
    sale("INV-1", {{PaymentMethodType::onAccount, 50}}, ama);
    sale("INV-2", {{PaymentMethodType::onAccount, 50}}, yaw);
    sale("INV-3", {{PaymentMethodType::onAccount, 80}}, esi);
    sale("INV-4", {{PaymentMethodType::onAccount, -30}}, inCredit);
    esi->setAllowCredit(false);  // still owes, so still listed
    // Forty days on, each sale's charge sits in the 31–60 bucket.
    s.clock.advanceSeconds(40 * 86400);
    const auto rows = accounts.agedBalances({kofi, ama, yaw, esi, inCredit}, Clock::now());
    // Only customers who owe appear, largest first: the customer with no sales and the one in
    // credit are left out, and the customer owing 80 leads.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].customerName, QStringLiteral("Esi"));
    EXPECT_EQ(rows[1].customerName, QStringLiteral("Ama"));
    EXPECT_EQ(rows[1].phone, QStringLiteral("0244"));
    EXPECT_DOUBLE_EQ(rows[1].creditLimit, 500);
    EXPECT_DOUBLE_EQ(rows[1].days31to60, 50);
    EXPECT_DOUBLE_EQ(rows[1].balance(), 50);
    EXPECT_EQ(rows[2].customerName, QStringLiteral("Yaw"));
    // totalOwed sums every balance, including the credit: 0 + 50 + 50 + 80 − 30 = 150.
    EXPECT_DOUBLE_EQ(accounts.totalOwed({kofi, ama, yaw, esi, inCredit}), 150);
}

TEST_F(AccountsFixture, TheStatement)
{
    TimeZoneGuard zone("UTC");
    const QStringList headers{"Date", "Details", "Charges", "Payments", "Balance"};
    AccountStatement empty = accounts.statement(*kofi);
    EXPECT_EQ(empty.title, QStringLiteral("Statement — Kofi"));
    EXPECT_EQ(empty.headers, headers);
    ASSERT_EQ(empty.rows.size(), 1u);
    // Even with no entries, the statement ends in a balance-owed row.
    EXPECT_EQ(empty.rows[0], (QStringList{"", "Balance owed", "", "", "₵0.00"}));

    sale("INV-1", {{PaymentMethodType::onAccount, 1200}});  // 2 March 09:30
    s.clock.set(QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC));
    // A zero on-account sale is listed with empty charge and payment columns but keeps the
    // balance.
    sale("INV-2", {{PaymentMethodType::onAccount, 0}});
    accounts.receivePayment(*kofi, 200, PaymentMethodType::mobileMoney, QStringLiteral("MM-7"), QString(), nullptr, nullptr);
    sale("INV-3", {{PaymentMethodType::onAccount, -50}});

    const AccountStatement whole = accounts.statement(*kofi);
    ASSERT_EQ(whole.rows.size(), 5u);
    EXPECT_EQ(whole.rows[0], (QStringList{"2026-03-02", "Sale INV-1", "₵1,200.00", "", "₵1,200.00"}));
    EXPECT_EQ(whole.rows[1], (QStringList{"2026-03-05", "Sale INV-2", "", "", "₵1,200.00"}));
    // All three entries share one clock time, and the refund sale is listed before the payment
    // that was received earlier in the test.
    EXPECT_EQ(whole.rows[2], (QStringList{"2026-03-05", "Refund INV-3", "", "₵50.00", "₵1,150.00"}));
    EXPECT_EQ(whole.rows[3], (QStringList{"2026-03-05", "Payment received — Mobile Money MM-7", "", "₵200.00", "₵950.00"}));
    EXPECT_EQ(whole.rows[4], (QStringList{"", "Balance owed", "", "", "₵950.00"}));

    // An entry at the first instant of the start day is listed, not brought forward.
    const AccountStatement fromFifth = accounts.statement(*kofi, QDate(2026, 3, 5));
    ASSERT_EQ(fromFifth.rows.size(), 5u);
    // The brought-forward row carries the balance before the start day, 1,200, and is dated the
    // start day.
    EXPECT_EQ(fromFifth.rows[0], (QStringList{"2026-03-05", "Balance brought forward", "", "", "₵1,200.00"}));
    EXPECT_EQ(fromFifth.rows[1][1], QStringLiteral("Sale INV-2"));
    const AccountStatement later = accounts.statement(*kofi, QDate(2026, 4, 1));
    // A start after every entry leaves only the brought-forward row and the closing row.
    ASSERT_EQ(later.rows.size(), 2u);
    EXPECT_EQ(later.rows[0], (QStringList{"2026-04-01", "Balance brought forward", "", "", "₵950.00"}));
    EXPECT_EQ(later.rows[1].last(), QStringLiteral("₵950.00"));
    // A start before every entry brings forward zero.
    EXPECT_EQ(accounts.statement(*kofi, QDate(2026, 1, 1)).rows[0].last(), QStringLiteral("₵0.00"));
}

TEST(AccountsStore, CashReceivedPassesAReadFailureOn)
{
    TempStoreDir dir;
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    auto* shift = container->mainContext().create<TillShift>(nullptr, 100.0);
    container->mainContext().save();
    container.reset();
    container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    TillShift* reopened = ctx.first<TillShift>();
    ASSERT_NE(reopened, nullptr);
    (void)shift;
    // Renaming the table makes reads of customer payments fail in the reopened store.
    execSql(dir.path(), QStringLiteral("ALTER TABLE CustomerPayment RENAME TO Elsewhere"));
    // cashReceived lets the StoreError through instead of returning a figure.
    EXPECT_THROW(AccountsService(ctx).cashReceived(*reopened), StoreError);

    // The till counts on it: no expected cash, no closing on a guess, and the screen says why.
    AppEnvironment env(ctx);
    EXPECT_THROW(env.tillService().expectedCash(*reopened), StoreError);
    // Closing the shift throws as well, leaving the shift open and the context with no pending
    // changes.
    EXPECT_THROW(env.tillService().closeShift(*reopened, 100, QString()), StoreError);
    EXPECT_FALSE(reopened->isClosed());
    EXPECT_FALSE(ctx.hasChanges());
    TillViewModel till;
    const auto figures = till.shiftFigures(*reopened, &env);
    // The till view shows a dash for expected cash and sets an error message instead.
    EXPECT_EQ(figures.second, QStringLiteral("—"));
    EXPECT_TRUE(till.errorMessage().has_value());
}

TEST(AccountsStore, ACustomersFiguresReadOnlyTheirOwnRecords)
{
    ModelTestStore store;
    auto* kofi = store.ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    auto* ama = store.ctx.create<Customer>(QStringLiteral("Ama"), QString(), QString(), QString(), qint64(0));
    // Each customer gets ten sales of 10 on account and ten payments of 1, so the balance is 100 −
    // 10 = 90. The statement has 20 entries plus the closing row, 21 rows in all.
    for (int i = 0; i < 20; ++i) {
        auto* sale = store.ctx.create<Sale>(QStringLiteral("INV-%1").arg(i), nullptr, i % 2 ? kofi : ama, nullptr);
        store.ctx.create<Payment>(PaymentMethodType::onAccount, 10.0, 10.0, 0.0, QString())->setSale(sale);
        store.ctx.create<CustomerPayment>(i % 2 ? kofi : ama, 1.0, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
    }
    store.ctx.save();
    ModelContext& c = store.reopen();
    Customer* reopened = c.first<Customer>(FetchDescriptor<Customer>{}.where(QStringLiteral("name"), Value(QStringLiteral("Kofi"))));
    ASSERT_NE(reopened, nullptr);
    AccountsService accounts(c);
    EXPECT_DOUBLE_EQ(accounts.balance(*reopened), 90);
    EXPECT_EQ(accounts.statement(*reopened).rows.size(), 21u);
    EXPECT_EQ(accounts.agedBalances({reopened}, QDateTime::currentDateTimeUtc()).size(), 1u);
    // The test expects none of the three record types to be loaded in full after those
    // per-customer reads.
    for (const EntityDescriptor* type : {&Sale::entityDescriptor(), &Payment::entityDescriptor(), &CustomerPayment::entityDescriptor()})
        EXPECT_FALSE(c.isLoaded(*type)) << type->name.toStdString();
}

TEST_F(AccountsFixture, EveryCustomersFiguresAtOnceAgreeWithEachLedger)
{
    Customer* ama = s.customer("Ama");
    Customer* yaw = s.customer("Yaw");
    Customer* notListed = s.customer("Esi");
    Sale* voided = sale("INV-1", {{PaymentMethodType::onAccount, 40}});
    sale("INV-2", {{PaymentMethodType::cash, 10}, {PaymentMethodType::onAccount, 60}});
    sale("INV-3", {{PaymentMethodType::onAccount, -20}});
    sale("INV-4", {{PaymentMethodType::onAccount, 75.5}}, ama);
    sale("INV-5", {{PaymentMethodType::onAccount, 30}}, notListed);
    sale("INV-6", {{PaymentMethodType::card, 99}}, yaw);
    voided->setStatusRaw(QStringLiteral("voided"));
    s.ctx.save();
    s.clock.advanceSeconds(45 * 86400);
    accounts.receivePayment(*ama, 25.5, PaymentMethodType::cash, QString(), QString(), s.cashier, s.shift);
    // Not saved yet: the figures still count it, as each ledger does.
    auto* pending = s.ctx.create<Payment>(PaymentMethodType::onAccount, 12.25, 12.25, 0.0, QString());
    pending->setSale(s.ctx.create<Sale>(QStringLiteral("INV-7"), s.cashier, yaw, s.shift));

    const std::vector<Customer*> listed{kofi, ama, yaw};
    double each = 0;
    for (Customer* c : listed)
        each += accounts.balance(*c);
    // The fixture customer owes 60 − 20 = 40 (the voided 40 is dropped and the cash 10 is not
    // charged). The second owes 75.5 − 25.5 = 50, and the third owes 12.25 from the unsaved sale.
    // The customer owing 30 is not listed.
    EXPECT_DOUBLE_EQ(each, 40 + 50 + 12.25);
    EXPECT_DOUBLE_EQ(accounts.totalOwed(listed), each);

    const auto rows = accounts.agedBalances(listed, Clock::now());
    ASSERT_EQ(rows.size(), 3u);
    for (const AgedBalance& row : rows) {
        // Each row is matched back to its customer by id, and its bucket and balance figures have
        // to equal those worked out from that customer's own ledger.
        Customer* c = row.id == kofi->id() ? kofi : row.id == ama->id() ? ama : yaw;
        const auto buckets = AccountsService::age(accounts.ledger(*c), Clock::now());
        EXPECT_DOUBLE_EQ(row.current, buckets[0]) << row.customerName.toStdString();
        EXPECT_DOUBLE_EQ(row.days31to60, buckets[1]) << row.customerName.toStdString();
        EXPECT_DOUBLE_EQ(row.balance(), accounts.balance(*c)) << row.customerName.toStdString();
    }
}
