#include "Services/CheckoutTestStore.h"

#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AccountError.h"
#include "Services/AccountsService.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

struct AccountsFixture : ::testing::Test {
    CheckoutTestStore s;
    AccountsService& accounts = s.env.accountsService();
    Customer* kofi = nullptr;

    void SetUp() override
    {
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

    QString accountFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<AccountError>(f); }
};

} // namespace

TEST_F(AccountsFixture, TheLedgerRunsFromCreditSalesAndPayments)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 120}});
    s.clock.advanceSeconds(60);
    accounts.receivePayment(*kofi, 50, PaymentMethodType::cash, QString(), QString(), s.cashier, s.shift);
    const auto ledger = accounts.ledger(*kofi);
    ASSERT_EQ(ledger.size(), 2u);
    EXPECT_EQ(ledger[0].description(), QStringLiteral("Sale INV-1"));
    EXPECT_DOUBLE_EQ(ledger[0].charge, 120);
    EXPECT_DOUBLE_EQ(ledger[0].balance, 120);
    EXPECT_EQ(ledger[1].kind, AccountEntry::Kind::payment);
    EXPECT_EQ(ledger[1].reference, QStringLiteral("Cash"));
    EXPECT_EQ(ledger[1].description(), QStringLiteral("Payment received — Cash"));
    EXPECT_DOUBLE_EQ(ledger[1].balance, 70);
    EXPECT_DOUBLE_EQ(accounts.balance(*kofi), 70);
}

TEST_F(AccountsFixture, OnlyTheOnAccountPartsOfSalesCharge)
{
    sale("INV-1", {{PaymentMethodType::cash, 30}, {PaymentMethodType::onAccount, 70}});
    sale("INV-2", {{PaymentMethodType::onAccount, 10}, {PaymentMethodType::onAccount, 5}});
    sale("INV-3", {{PaymentMethodType::onAccount, 0}});
    const auto ledger = accounts.ledger(*kofi);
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
    EXPECT_FALSE(accounts.availableCredit(*kofi).has_value());
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1e6); }), QStringLiteral("<no error>"));
    kofi->setCreditLimit(100);
    sale("INV-1", {{PaymentMethodType::onAccount, 95}});
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5); }), QStringLiteral("<no error>"));
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5.005); }), QStringLiteral("<no error>"));
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 5.01); }),
              QStringLiteral("This would take Kofi over their credit limit. They can have up to ₵5.00 more on account."));
    sale("INV-2", {{PaymentMethodType::onAccount, 15}});
    EXPECT_EQ(accounts.availableCredit(*kofi), -10);
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1); }),
              QStringLiteral("This would take Kofi over their credit limit. They can have up to ₵0.00 more on account."));

    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(nullptr, 0.004); }), QStringLiteral("<no error>"));
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(nullptr, 0.01); }), QStringLiteral("Add a customer to the sale to put it On Account."));
    kofi->setAllowCredit(false);
    EXPECT_EQ(accountFailure([&] { accounts.checkCredit(kofi, 1); }),
              QStringLiteral("Kofi isn't set up to buy on credit. Turn on Allow Credit in Customers first."));
}

TEST_F(AccountsFixture, ReceivingAPayment)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 10}});
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 0.004, PaymentMethodType::cash, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Enter an amount greater than zero."));
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 10.005, PaymentMethodType::cash, {}, {}, nullptr, nullptr); }),
              QStringLiteral("That's more than the customer owes (₵10.00)."));
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 50, PaymentMethodType::onAccount, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Choose how the customer paid: cash, card, mobile money or other."));
    EXPECT_EQ(accountFailure([&] { accounts.receivePayment(*kofi, 0, PaymentMethodType::onAccount, {}, {}, nullptr, nullptr); }),
              QStringLiteral("Enter an amount greater than zero."));
    CustomerPayment* p = accounts.receivePayment(*kofi, 10.004, PaymentMethodType::cash, QStringLiteral(" r "), QString(), s.cashier, s.shift);
    EXPECT_DOUBLE_EQ(p->amount(), 10);
    EXPECT_EQ(p->reference(), QStringLiteral(" r "));
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(AccountsFixture, APaymentThatIsNotAPositiveNumberIsRefused)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 10}});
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
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(accounts.receivePayment(*kofi, 5, PaymentMethodType::cash, {}, {}, nullptr, nullptr), StoreError);
    EXPECT_EQ(s.ctx.count<CustomerPayment>(), 0);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(AccountsFixture, CashReceivedInAShift)
{
    sale("INV-1", {{PaymentMethodType::onAccount, 100}});
    accounts.receivePayment(*kofi, 10, PaymentMethodType::card, {}, {}, nullptr, s.shift);
    EXPECT_DOUBLE_EQ(accounts.cashReceived(*s.shift), 0);
    accounts.receivePayment(*kofi, 25, PaymentMethodType::cash, {}, {}, nullptr, s.shift);
    auto* odd = accounts.receivePayment(*kofi, 5, PaymentMethodType::cash, {}, {}, nullptr, s.shift);
    odd->setMethodRaw(QStringLiteral("bitcoin"));  // unknown methods count as cash
    accounts.receivePayment(*kofi, 7, PaymentMethodType::cash, {}, {}, nullptr, nullptr);
    s.ctx.save();
    EXPECT_DOUBLE_EQ(accounts.cashReceived(*s.shift), 30);
    EXPECT_EQ(accounts.ledger(*kofi).back().reference, QStringLiteral("Cash"));
}
