#include "ViewModels/PaymentSheetHostModel.h"

#include "Models/Sale.h"
#include "Services/CheckoutTestStore.h"
#include "ViewModels/POSViewModel.h"

#include <gtest/gtest.h>

namespace {

struct PaymentHostFixture : ::testing::Test {
    CheckoutTestStore s;
    POSViewModel vm;
    PaymentSheetHostModel host{&s.env, s.session, vm};
    Customer* ama = nullptr;

    void SetUp() override
    {
        ama = s.customer(QStringLiteral("Ama"), 400);
        Cart cart;
        cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
        vm.setCart(cart);
    }
    void attach(Customer* c)
    {
        Cart cart = vm.cart();
        cart.setCustomer(c);
        vm.setCart(cart);
    }
};

} // namespace

TEST_F(PaymentHostFixture, TheSheetIsGivenTheCartAsItStandsNow)
{
    PaymentSheetInputs in = host.inputs();
    EXPECT_EQ(in.total, 40);
    EXPECT_EQ(in.currencySymbol, QStringLiteral("₵"));
    EXPECT_EQ(in.customer, nullptr);
    EXPECT_EQ(in.accountBalance, 0);
    EXPECT_FALSE(in.availableCredit.has_value());
    EXPECT_EQ(in.settings, s.settings);
    EXPECT_EQ(in.discountable, 40);

    // An on-account sale earlier: the balance and what is left under the limit.
    ama->setAllowCredit(true);
    ama->setCreditLimit(100);
    Cart earlier;
    earlier.addOrIncrement(s.product(QStringLiteral("Oil"), 30), 1);
    earlier.setCustomer(ama);
    s.sales().checkout(earlier, {{PaymentMethodType::onAccount, 30, 0, QString()}}, s.cashier, s.shift, s.settings);

    int changes = 0;
    QObject::connect(&host, &PaymentSheetHostModel::inputsChanged, [&] { ++changes; });
    attach(ama);
    EXPECT_EQ(changes, 1);
    in = host.inputs();
    EXPECT_EQ(in.customer, ama);
    EXPECT_EQ(in.accountBalance, 30);
    EXPECT_EQ(in.availableCredit, 70.0);

    // Points lower the total at once.
    EXPECT_FALSE(host.redeem(100).has_value());
    EXPECT_EQ(changes, 2);
    in = host.inputs();
    EXPECT_EQ(in.pointsRedeemed, 100);
    EXPECT_EQ(in.pointsDiscount, 5);
    EXPECT_EQ(in.total, 35);
}

TEST_F(PaymentHostFixture, ARedemptionAppliesAtOnceUnlessAnAdministratorMustApprove)
{
    attach(ama);
    Cart withApprover = vm.cart();
    withApprover.redemptionApprovedBy = QStringLiteral("Earlier");
    vm.setCart(withApprover);
    EXPECT_FALSE(host.redeem(100).has_value());
    EXPECT_EQ(vm.cart().pointsToRedeem, 100);
    EXPECT_EQ(vm.cart().valuePerPoint, 0.05);
    EXPECT_EQ(vm.cart().redemptionApprovedBy, QStringLiteral("Earlier"));  // not touched
    for (const qint64 none : {qint64(0), qint64(-3)}) {
        EXPECT_FALSE(host.redeem(none).has_value());
        EXPECT_EQ(vm.cart().pointsToRedeem, 0);
        EXPECT_EQ(vm.cart().valuePerPoint, 0);
    }

    s.settings->setApproveRedeemPoints(true);
    const std::optional<ApprovalRequest> request = host.redeem(150);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);  // not until approved
    EXPECT_EQ(request->action, AuditAction::redeemPoints);
    EXPECT_EQ(request->summary, QStringLiteral("150 points (₵7.50 off) for Ama."));
    EXPECT_TRUE(request->needsPIN);
    EXPECT_FALSE(request->askReason);
    EXPECT_FALSE(request->reasonRequired);
    request->onCancel();
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    // The value is the one asked for, even if the settings change before approval.
    s.settings->setLoyaltyRedeemValue(10);
    request->perform(s.admin, QStringLiteral("ignored"));
    EXPECT_EQ(vm.cart().pointsToRedeem, 150);
    EXPECT_EQ(vm.cart().valuePerPoint, 0.05);
    EXPECT_EQ(vm.cart().redemptionApprovedBy, QStringLiteral("Ama Mensah"));

    // An administrator at the till needs nobody's approval.
    s.session.setCurrentUser(s.admin);
    EXPECT_FALSE(host.redeem(120).has_value());
    EXPECT_EQ(vm.cart().pointsToRedeem, 120);

    host.dropRedemption();
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    EXPECT_EQ(vm.cart().valuePerPoint, 0);
    EXPECT_TRUE(vm.cart().redemptionApprovedBy.isEmpty());
    EXPECT_EQ(vm.cart().customer(), ama);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

TEST_F(PaymentHostFixture, WithoutACustomerTheSummaryNamesTheCustomer)
{
    s.settings->setApproveRedeemPoints(true);
    const std::optional<ApprovalRequest> request = host.redeem(150);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->summary, QStringLiteral("150 points (₵7.50 off) for the customer."));
    request->perform(nullptr, QString());
    EXPECT_TRUE(vm.cart().redemptionApprovedBy.isEmpty());
}
