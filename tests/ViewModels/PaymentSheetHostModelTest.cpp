/*
 * Tests PaymentSheetHostModel, which stands between the payment sheet and the till's POSViewModel.
 * It builds the sheet's inputs from the cart as it is now, applies a point redemption or defers it
 * behind an approval, and produces approval requests for whatever checkout would refuse. Each
 * fixture shares one CheckoutTestStore session between the view model and the host, so a cart set
 * through the view model is what the host reads next. An ApprovalRequest carries callbacks:
 * onCancel leaves the cart as it was, while perform writes the approver onto the cart and then
 * runs the hand-over given to approvalBeforePayment. In these tests the hand-over completes the
 * sale through a POSWorkspaceModel built on the same view model.
 */
#include "ViewModels/PaymentSheetHostModel.h"

#include "Models/AuditEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/CheckoutTestStore.h"
#include "Services/SalesError.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"

#include <gtest/gtest.h>

// Every test starts from a cart of two Rice at ₵20.00 with no customer attached, so the total is
// 40.
struct PaymentHostFixture : ::testing::Test {
    CheckoutTestStore s;
    POSViewModel vm{s.session};
    PaymentSheetHostModel host{&s.env, s.session, vm};
    Customer* ama = nullptr;

    void SetUp() override
    {
        ama = s.customer(QStringLiteral("Ama"), 400);
        Cart cart;
        cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
        vm.setCart(cart);
    }
    // Copies the cart, sets the customer and sets the cart back through the view model, because
    // the host reacts only to carts set there; this emits inputsChanged once.
    void attach(Customer* c)
    {
        Cart cart = vm.cart();
        cart.setCustomer(c);
        vm.setCart(cart);
    }
};

TEST_F(PaymentHostFixture, TheSheetIsGivenTheCartAsItStandsNow)
{
    PaymentSheetInputs in = host.inputs();
    // 2 × 20 with no discounts, so the discountable amount equals the total.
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
    // An on-account payment of 30 leaves Ama with a balance of 30, so the credit left under the
    // limit is 100 − 30 = 70.
    s.sales().checkout(earlier, {{PaymentMethodType::onAccount, 30, 0, QString()}}, s.cashier, s.shift, s.settings);

    int changes = 0;
    // Counts inputsChanged to show that each cart change made through the view model is announced
    // once.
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
    // With no approval rule, redeem returns no request and applies at once: 100 points × 0.05 =
    // ₵5.00 off, so 40 becomes 35.
    EXPECT_EQ(in.pointsRedeemed, 100);
    EXPECT_EQ(in.pointsDiscount, 5);
    EXPECT_EQ(in.total, 35);
}

TEST_F(PaymentHostFixture, ARedemptionAppliesAtOnceUnlessAnAdministratorMustApprove)
{
    attach(ama);
    Cart withApprover = vm.cart();
    // An approver already on the cart shows that a redemption needing no approval leaves this
    // field as it is.
    withApprover.redemptionApprovedBy = QStringLiteral("Earlier");
    vm.setCart(withApprover);
    EXPECT_FALSE(host.redeem(100).has_value());
    EXPECT_EQ(vm.cart().pointsToRedeem, 100);
    EXPECT_EQ(vm.cart().valuePerPoint, 0.05);
    EXPECT_EQ(vm.cart().redemptionApprovedBy, QStringLiteral("Earlier"));  // not touched
    // Zero and negative counts clear the redemption, resetting both the points and their value,
    // rather than applying it.
    for (const qint64 none : {qint64(0), qint64(-3)}) {
        EXPECT_FALSE(host.redeem(none).has_value());
        EXPECT_EQ(vm.cart().pointsToRedeem, 0);
        EXPECT_EQ(vm.cart().valuePerPoint, 0);
    }

    s.settings->setApproveRedeemPoints(true);
    // With the rule on and a cashier at the till, only a request comes back: 150 × 0.05 gives the
    // ₵7.50 in the summary.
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
    // Redemptions ask no reason, so the reason passed here is not recorded; the approver's name
    // goes onto the cart.
    request->perform(s.admin, QStringLiteral("ignored"));
    EXPECT_EQ(vm.cart().pointsToRedeem, 150);
    EXPECT_EQ(vm.cart().valuePerPoint, 0.05);
    EXPECT_EQ(vm.cart().redemptionApprovedBy, QStringLiteral("Ama Mensah"));

    // An administrator at the till needs nobody's approval.
    s.session.setCurrentUser(s.admin);
    EXPECT_FALSE(host.redeem(120).has_value());
    EXPECT_EQ(vm.cart().pointsToRedeem, 120);

    // Dropping undoes the redemption only: the points, their value and the approver are cleared,
    // while the customer and the lines stay.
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
    // A null approver records no name on the cart.
    request->perform(nullptr, QString());
    EXPECT_TRUE(vm.cart().redemptionApprovedBy.isEmpty());
}

TEST_F(PaymentHostFixture, ADiscountApprovalLostOnHoldIsAskedForAtPaymentAndThePaymentGoesOn)
{
    // ₵10.00 off ₵40.00 is over the 10 % limit; approved, held and recalled, it needs approving again.
    Cart cart = vm.cart();
    // ₵10.00 off ₵40.00 is 25 %, over the 10 % limit of ₵4.00. Holding and recalling the cart
    // loses the recorded approval, so checkout refuses the split payment below.
    cart.setLineDiscount(cart.lines[0].id, 10);
    cart.recordDiscountApproval(QStringLiteral("Ama Mensah"), QString());
    vm.setCart(s.sales().recallForSale(*s.sales().hold(cart, s.cashier, QString())));
    const Cart recalled = vm.cart();
    const std::vector<PaymentInput> split{CheckoutTestStore::cash(20, 25), CheckoutTestStore::card(10)};
    // Built after the recall on the same view model, so it completes whatever cart the host has
    // changed.
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    EXPECT_FALSE(workspace.completeSale(split));
    EXPECT_EQ(vm.errorMessage(), SalesError(SalesError::Kind::discountNeedsApproval).message());
    vm.clearError();

    int handedOver = 0;
    // The closure is the hand-over, run only once perform has recorded the approval.
    std::optional<ApprovalRequest> request = host.approvalBeforePayment([&] { ++handedOver; });
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action, AuditAction::discount);
    EXPECT_EQ(request->summary, QStringLiteral("₵10.00 off a ₵40.00 sale (25%). The limit without approval is 10% of the sale (₵4.00)."));
    EXPECT_TRUE(request->needsPIN);
    EXPECT_TRUE(request->askReason);
    EXPECT_FALSE(request->reasonRequired);

    // Cancelled: nothing changes and nothing is handed over.
    request->onCancel();
    EXPECT_EQ(vm.cart(), recalled);
    EXPECT_EQ(handedOver, 0);

    // Approved: recorded on the cart as the cart panel records it, then the payments go on.
    request = host.approvalBeforePayment([&] {
        ++handedOver;
        EXPECT_EQ(vm.cart().discountApprovedBy, QStringLiteral("Ama Mensah"));  // before the hand-over
        EXPECT_TRUE(workspace.completeSale(split));
    });
    request->perform(s.admin, QStringLiteral("Regular"));
    EXPECT_EQ(handedOver, 1);
    Sale* sale = vm.lastCompletedSale();
    ASSERT_NE(sale, nullptr);
    // 40 − 10 = 30, paid as cash 20 (25 tendered) plus card 10.
    EXPECT_DOUBLE_EQ(sale->total(), 30);
    const std::vector<Payment*> payments = sale->payments().toVector();
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]->amount(), 20);
    EXPECT_EQ(payments[0]->tenderedAmount(), 25);
    EXPECT_EQ(payments[1]->amount(), 10);
    const std::vector<AuditEntry*> entries = s.ctx.fetch<AuditEntry>();
    // The approval is the only audit entry, carrying the approver and the reason given.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->actionRaw(), QStringLiteral("discount"));
    EXPECT_EQ(entries[0]->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Regular"));
    // The sale emptied the cart, so there is nothing left to approve.
    EXPECT_FALSE(host.approvalBeforePayment([] {}).has_value());  // the cart is empty again
}

TEST_F(PaymentHostFixture, OnlyWhatCheckoutWouldRefuseIsAskedForTheDiscountFirst)
{
    // Nothing missing: no request.
    EXPECT_FALSE(host.approvalBeforePayment([] {}).has_value());

    // A price changed while the rule was off, and a discount over the limit, neither approved.
    Cart cart = vm.cart();
    // Neither the price nor the discount is approved. Each call asks for one thing: the discount
    // first, then the price change on the next call.
    cart.setPrice(cart.lines[0].id, 18, QString(), QStringLiteral("Torn bag"));
    cart.setLineDiscount(cart.lines[0].id, 10);
    vm.setCart(cart);
    int handedOver = 0;
    std::optional<ApprovalRequest> request = host.approvalBeforePayment([&] { ++handedOver; });
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action, AuditAction::discount);
    // An empty reason is accepted because the request only asks for a reason and does not require
    // one.
    request->perform(s.admin, QString());
    EXPECT_EQ(handedOver, 1);

    request = host.approvalBeforePayment([&] { ++handedOver; });
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action, AuditAction::priceChange);
    EXPECT_EQ(request->summary, QStringLiteral("Rice: ₵20.00 → ₵18.00 each."));
    request->onCancel();
    EXPECT_TRUE(vm.cart().lines[0].priceApprovedBy.isEmpty());
    request->perform(s.admin, QString());
    EXPECT_EQ(handedOver, 2);
    EXPECT_EQ(vm.cart().lines[0].priceApprovedBy, QStringLiteral("Ama Mensah"));
    // Performing with an empty reason keeps the reason already on the line.
    EXPECT_EQ(vm.cart().lines[0].priceReason, QStringLiteral("Torn bag"));  // kept: no new reason given
    EXPECT_EQ(vm.cart().lines[0].priceOverride, 18.0);
    EXPECT_FALSE(host.approvalBeforePayment([] {}).has_value());

    // An administrator at the till, or the rules switched off, need nobody's approval.
    Cart unapproved = vm.cart();
    // Clears the approver again to show that an administrator at the till, or the rule switched
    // off, yields no request.
    unapproved.lines[0].priceApprovedBy.clear();
    vm.setCart(unapproved);
    s.session.setCurrentUser(s.admin);
    EXPECT_FALSE(host.approvalBeforePayment([] {}).has_value());
    s.session.setCurrentUser(s.cashier);
    s.settings->setApprovePriceChanges(false);
    EXPECT_FALSE(host.approvalBeforePayment([] {}).has_value());
}

TEST_F(PaymentHostFixture, AnApproverWhoIsNoActiveAdministratorIsAskedForAgainAtPayment)
{
    // A price approved by someone who cannot approve, and points redeemed with nobody's approval
    // since the rule was switched on: checkout would refuse both, so both are asked for.
    attach(ama);
    Cart cart = vm.cart();
    // The price carries an approver name, but checkout refuses it because that name is no active
    // administrator, so the host asks again.
    cart.setPrice(cart.lines[0].id, 18, QStringLiteral("Kofi Boateng"), QStringLiteral("Torn bag"));
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    vm.setCart(cart);
    s.settings->setApproveRedeemPoints(true);
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    // (2 × 18) − 100 × 0.05 = 36 − 5 = 31, paid from 40 tendered.
    const std::vector<PaymentInput> cash{CheckoutTestStore::cash(31, 40)};
    // Checkout reports the price change first, even though the redemption is unapproved too.
    EXPECT_FALSE(workspace.completeSale(cash));
    EXPECT_EQ(vm.errorMessage(), SalesError::priceChangeNeedsApproval(QStringLiteral("Rice")).message());
    vm.clearError();

    int handedOver = 0;
    std::optional<ApprovalRequest> request = host.approvalBeforePayment([&] { ++handedOver; });
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action, AuditAction::priceChange);
    request->perform(s.admin, QString());
    EXPECT_EQ(vm.cart().lines[0].priceApprovedBy, QStringLiteral("Ama Mensah"));

    // With the price approved, checkout's refusal moves on to the redemption.
    EXPECT_FALSE(workspace.completeSale(cash));
    EXPECT_EQ(vm.errorMessage(),
              QStringLiteral("Redeeming points on this sale needs an admin's approval. Ask an admin to approve it before taking payment."));
    vm.clearError();
    request = host.approvalBeforePayment([&] {
        ++handedOver;
        EXPECT_TRUE(workspace.completeSale(cash));
    });
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->action, AuditAction::redeemPoints);
    EXPECT_EQ(request->summary, QStringLiteral("100 points (₵5.00 off) for Ama."));
    EXPECT_TRUE(request->needsPIN);
    EXPECT_FALSE(request->askReason);
    request->perform(s.admin, QString());
    EXPECT_EQ(handedOver, 2);
    Sale* sale = vm.lastCompletedSale();
    ASSERT_NE(sale, nullptr);
    // The audit entries come in the order the approvals were given: the price change first, then
    // the redemption.
    std::vector<QString> approvers;
    for (AuditEntry* e : s.ctx.fetch<AuditEntry>())
        approvers.push_back(e->actionRaw() + QLatin1Char(':') + e->approverName());
    EXPECT_EQ(approvers, (std::vector<QString>{QStringLiteral("priceChange:Ama Mensah"), QStringLiteral("redeemPoints:Ama Mensah")}));
}
