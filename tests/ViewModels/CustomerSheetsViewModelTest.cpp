/*
 * Tests the two customer sheets: receiving a payment against an account balance, and adjusting
 * loyalty points. The static readers readAmount and readPoints turn typed text into a number. The
 * view models' record and save check that number, write through the environment and session, and
 * leave any refusal in errorMessage. A cashier's points adjustment is not applied by save; it goes
 * through an ApprovalRequest that an administrator performs.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AccountsService.h"
#include "ViewModels/AdjustPointsViewModel.h"
#include "ViewModels/ReceiveAccountPaymentViewModel.h"
#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>
#include <limits>
#include <optional>

struct CustomerSheetsFixture : ::testing::Test {
    CheckoutTestStore s;
    // The second argument gives the customer 20 points, the figure the points tests count from.
    Customer* kofi = s.customer("Kofi", 20);

    // Puts one on-account sale of amount on the customer's account, so the balance owed equals
    // amount. Every call reuses the invoice number INV-1.
    void owes(double amount)
    {
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, kofi, s.shift);
        s.ctx.create<Payment>(PaymentMethodType::onAccount, amount, amount, 0.0, QString())->setSale(sale);
        s.ctx.save();
    }
};

TEST(ReceivePaymentAmount, ReadsCommasAsDecimalPointsButNotAsGrouping)
{
    // A comma reads as the decimal point and surrounding whitespace is trimmed. Unreadable or
    // non-finite text reads as 0. Grouped thousands read as nullopt, and so does 0.125 with its
    // third decimal, while 1.000 reads as 1 because its extra decimals are zeros.
    const struct {
        const char* typed;
        std::optional<double> read;
    } cases[] = {
        {"12,5", 12.5}, {" 12.5\t", 12.5}, {"", 0.0},        {"abc", 0.0},       {"0.125", std::nullopt}, {"nan", 0.0},
        {"inf", 0.0},   {"-5", -5.0},      {"1,000", std::nullopt}, {"1,000,", std::nullopt}, {"1.000", 1.0}, {"1.000.000", std::nullopt},
        {"12,500.75", std::nullopt}, {"1e3", 1000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ReceiveAccountPaymentViewModel::readAmount(QString::fromUtf8(c.typed)), c.read);
    }
}

TEST(ReceivePaymentAmount, AGroupedThousandReadsNowhereAsOne)
{
    // Under the LocaleSwitch the same 1.000 is refused instead of read as one, while a comma
    // decimal and a plain number still read.
    LocaleSwitch german;
    EXPECT_EQ(ReceiveAccountPaymentViewModel::readAmount(QStringLiteral("1.000")), std::nullopt);
    EXPECT_EQ(ReceiveAccountPaymentViewModel::readAmount(QStringLiteral("12,5")), 12.5);
    EXPECT_EQ(ReceiveAccountPaymentViewModel::readAmount(QStringLiteral("1000")), 1000.0);
}

TEST_F(CustomerSheetsFixture, RecordingAPayment)
{
    owes(120);
    ReceiveAccountPaymentViewModel vm(*kofi, 120);
    EXPECT_EQ(vm.headline(), QStringLiteral("Kofi owes ₵120.00."));
    const struct {
        const char* typed;
        const char* message;
    } refused[] = {
        {"", "Enter an amount greater than zero."},
        {"lots", "Enter an amount greater than zero."},
        {"0.004", "Type the amount in whole pesewas, with at most two decimals, like 10.50."},
        {"-5", "Enter an amount greater than zero."},
        {"nan", "Enter an amount greater than zero."},
        {"1e300", "Enter an amount greater than zero."},
        {"120.01", "That's more than the customer owes (₵120.00)."},
        {"1,000", "Type the amount without thousands separators, like 1000.00."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        vm.setAmountText(QString::fromUtf8(r.typed));
        EXPECT_FALSE(vm.record(&s.env, &s.session));
        EXPECT_EQ(vm.errorMessage(), QString::fromUtf8(r.message));
    }
    EXPECT_EQ(s.ctx.count<CustomerPayment>(), 0);

    vm.setAmountText(QStringLiteral("12,5"));
    // The reference is stored exactly as typed, surrounding spaces kept.
    vm.setReference(QStringLiteral(" MoMo 77 "));
    ASSERT_TRUE(vm.record(&s.env, &s.session));
    CustomerPayment* cash = s.ctx.first<CustomerPayment>();
    EXPECT_DOUBLE_EQ(cash->amount(), 12.5);
    EXPECT_EQ(cash->tillShift(), s.shift);
    EXPECT_EQ(cash->receivedBy(), s.cashier);
    EXPECT_EQ(cash->reference(), QStringLiteral(" MoMo 77 "));

    vm.setMethod(PaymentMethodType::card);
    vm.setAmountText(QStringLiteral("7.5"));
    ASSERT_TRUE(vm.record(&s.env, &s.session));
    // 120 − 12.5 − 7.5 leaves 100 owed. Only the 12.5 recorded before setMethod counts as cash
    // received in the shift; the card payment does not.
    EXPECT_DOUBLE_EQ(s.env.accountsService().balance(*kofi), 100);
    EXPECT_DOUBLE_EQ(s.env.accountsService().cashReceived(*s.shift), 12.5);
    // Without an environment nothing is recorded.
    EXPECT_FALSE(vm.record(nullptr, &s.session));
}

TEST_F(CustomerSheetsFixture, FullBalanceAndTheTillNotice)
{
    ReceiveAccountPaymentViewModel vm(*kofi, 1234.5);
    vm.fillFullBalance();
    // The full balance fills with two decimals and no grouping, a form readAmount accepts.
    EXPECT_EQ(vm.amountText(), QStringLiteral("1234.50"));
    EXPECT_EQ(ReceiveAccountPaymentViewModel::methods().size(), 4u);

    // The notice follows the session's till and the method. With a till open it informs, with none
    // it warns, and for mobile money it is not shown at all.
    auto notice = vm.tillNotice(&s.session);
    EXPECT_TRUE(notice.shown);
    EXPECT_FALSE(notice.warning);
    EXPECT_EQ(notice.text, QStringLiteral("The cash goes into the open till and is included in Expected Cash."));
    s.session.setCurrentTillShift(nullptr);
    notice = vm.tillNotice(&s.session);
    EXPECT_TRUE(notice.warning);
    EXPECT_EQ(notice.text, QStringLiteral("No till is open, so this cash won't be counted in a till shift."));
    vm.setMethod(PaymentMethodType::mobileMoney);
    EXPECT_FALSE(vm.tillNotice(&s.session).shown);

    // Filling a zero balance gives 0.00, which record still refuses.
    ReceiveAccountPaymentViewModel nothingOwed(*kofi, 0);
    nothingOwed.fillFullBalance();
    EXPECT_EQ(nothingOwed.amountText(), QStringLiteral("0.00"));
    EXPECT_FALSE(nothingOwed.record(&s.env, &s.session));
    EXPECT_EQ(nothingOwed.errorMessage(), QStringLiteral("Enter an amount greater than zero."));
}

TEST(AdjustPointsNumber, WholeNumbersOnly)
{
    // Only digits with an optional sign, after trimming, read as points; anything else reads as 0.
    // 1000000000000 is the largest accepted, and one more reads as 0, as does a number too long
    // for qint64.
    const struct {
        const char* typed;
        qint64 points;
    } cases[] = {{" 25\t", 25}, {"+25", 25}, {"-25", -25}, {"", 0},      {"+", 0},   {"2.5", 0},   {"25 points", 0},
                 {"2 5", 0},    {"abc", 0},  {"1000000000000", 1000000000000LL}, {"1000000000001", 0}, {"99999999999999999999999", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(AdjustPointsViewModel::readPoints(QString::fromUtf8(c.typed)), c.points);
    }
}

TEST_F(CustomerSheetsFixture, PreviewAndDirections)
{
    AdjustPointsViewModel vm(*kofi);
    EXPECT_EQ(vm.headline(), QStringLiteral("Kofi has 20 points."));
    EXPECT_EQ(vm.preview(), QString());
    vm.setPointsText(QStringLiteral("25"));
    EXPECT_EQ(vm.preview(), QStringLiteral("New balance: 45 points"));
    // Remove negates the typed points, so 25 becomes −25, and the preview shows 0 rather than 20 −
    // 25. A typed −25 with remove becomes +25 and gets no preview.
    vm.setDirection(AdjustPointsViewModel::Direction::remove);
    EXPECT_EQ(vm.signedPoints(), -25);
    EXPECT_EQ(vm.preview(), QStringLiteral("New balance: 0 points"));
    vm.setPointsText(QStringLiteral("-25"));
    EXPECT_EQ(vm.signedPoints(), 25);
    EXPECT_EQ(vm.preview(), QString());
}

TEST_F(CustomerSheetsFixture, AnAdministratorAdjustsAtOnce)
{
    s.session.setCurrentUser(s.admin);
    AdjustPointsViewModel vm(*kofi);
    // Nothing typed reads as 0 points, which save refuses.
    EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::failed);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a number of points other than zero."));
    // A refusal stays while what is typed would be refused the same way, and goes once it would not.
    vm.setPointsText(QStringLiteral("abc"));
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a number of points other than zero."));
    vm.setPointsText(QStringLiteral("30"));
    EXPECT_EQ(vm.errorMessage(), std::nullopt);
    vm.setDirection(AdjustPointsViewModel::Direction::remove);
    vm.setReason(QStringLiteral("Correction"));
    // Taking 30 from 20 is refused. Taking exactly 20 saves, leaves 0 points and writes one audit
    // entry.
    EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::failed);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("The customer only has 20 points — you can't take away more than that."));
    vm.setPointsText(QStringLiteral("20"));
    EXPECT_EQ(vm.errorMessage(), std::nullopt);
    EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::saved);
    EXPECT_EQ(kofi->loyaltyPoints(), 0);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 1);
}

TEST_F(CustomerSheetsFixture, PointsTypedWithThousandsGroupedSayToDropTheSeparator)
{
    s.session.setCurrentUser(s.admin);
    struct Case {
        bool german;
        QString grouped;
    };
    // Each grouped form is refused with the points message, including 1.000 under the
    // LocaleSwitch, and the points stay at 20.
    for (const Case& c : {Case{false, QStringLiteral("1,000")}, Case{false, QStringLiteral("1 000")}, Case{true, QStringLiteral("1.000")}}) {
        SCOPED_TRACE(c.grouped.toStdString());
        // The optional holds the LocaleSwitch only for this round; it is destroyed at the end of
        // the loop body.
        std::optional<LocaleSwitch> german;
        if (c.german)
            german.emplace();
        AdjustPointsViewModel vm(*kofi);
        vm.setReason(QStringLiteral("Goodwill"));
        vm.setPointsText(c.grouped);
        EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::failed);
        // Points are whole: the example has no decimals, in any locale.
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000."));
        EXPECT_EQ(kofi->loyaltyPoints(), 20);
        // The message goes as soon as what is typed is a number of points.
        vm.setPointsText(QStringLiteral("50"));
        EXPECT_EQ(vm.errorMessage(), std::nullopt);
    }
}

TEST_F(CustomerSheetsFixture, ACashierNeedsAnAdministratorsApproval)
{
    AdjustPointsViewModel vm(*kofi);
    vm.setPointsText(QStringLiteral("15"));
    // A reason of only spaces counts as no reason.
    vm.setReason(QStringLiteral("   "));
    EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::failed);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a reason for the adjustment."));
    vm.setReason(QStringLiteral("Goodwill"));
    // The session's user is the cashier, so save only asks for approval and the points stay at 20.
    EXPECT_EQ(vm.save(&s.env, &s.session), AdjustPointsViewModel::Outcome::needsApproval);
    EXPECT_EQ(kofi->loyaltyPoints(), 20);

    bool done = false;
    // The callback runs only once an approver's perform succeeds.
    ApprovalRequest request = vm.approvalRequest(s.env, &s.session, [&] { done = true; });
    EXPECT_TRUE(request.needsPIN);
    EXPECT_EQ(request.action, AuditAction::adjustPoints);
    EXPECT_EQ(request.summary, QStringLiteral("Add 15 points to Kofi — Goodwill"));
    EXPECT_THROW(request.perform(s.cashier, QString()), DravikError);  // a cashier's PIN is no approval
    EXPECT_FALSE(done);
    // An administrator's approval applies the adjustment, 20 + 15 = 35. The audit entry records
    // the approver's name and the reason.
    request.perform(s.admin, QString());
    EXPECT_TRUE(done);
    EXPECT_EQ(kofi->loyaltyPoints(), 35);
    AuditEntry* audit = s.ctx.first<AuditEntry>();
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(audit->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(audit->reason(), QStringLiteral("Goodwill"));
}
