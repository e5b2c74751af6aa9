/*
 * Tests for ApprovalService, which decides which actions a cashier needs an administrator's
 * approval for and sets the discount limit. It also finds the approving administrator by PIN,
 * sharing the lockout with sign-in, writes the audit entries for a sale and builds the audit log's
 * rows. A last group checks whose approval counts for voids and points adjustments. Most tests use
 * a CheckoutTestStore: a context, an environment, settings, a test clock, a cashier, an
 * administrator, a shift, and helpers for products, customers and sales. Failures are compared by
 * message text through approvalFailure.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ApprovalError.h"
#include "Services/ApprovalService.h"
#include "Services/AuthError.h"
#include "Services/AuthServicing.h"
#include "Services/LoyaltyError.h"
#include "Services/LoyaltyService.h"
#include "Services/SalesError.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Runs the action and returns the message of any DravikError it throws, or a marker text when
// nothing is thrown, so success and each kind of failure compare as plain strings.
QString approvalFailure(const std::function<void()>& f)
{
    try {
        f();
    } catch (const DravikError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A cart whose gross is 200.00 with the given cashier discount.
struct DiscountCart {
    // Owns the product, so the pointer held by the cart's line stays valid while the cart is used.
    std::vector<std::unique_ptr<Product>> products;
    Cart cart;
    // Builds a one-line cart from a single product priced at gross; a gross of zero or less adds
    // no line, leaving an empty cart with only the sale discount set.
    explicit DiscountCart(double discount, double gross = 200)
    {
        products.push_back(std::make_unique<Product>(QString(), QString(), QStringLiteral("TV"), nullptr, 0.0, gross, 0.0, 1.0, 0.0, QString(),
                                                     true, ProductType::inventory, SellingUnit::each));
        if (gross > 0)
            cart.addOrIncrement(products.back().get(), 1);
        cart.saleDiscount = discount;
    }
};

} // namespace

TEST(ApprovalRules, WhoNeedsApprovalForWhat)
{
    // Default settings; the expectations below rest on their default rules.
    AppSettings defaults;
    User admin(QStringLiteral("Ama"), QStringLiteral("ama"), QString(), QString(), UserRole::admin);
    User cashier(QStringLiteral("Kofi"), QStringLiteral("kofi"), QString(), QString(), UserRole::cashier);
    // Its role text becomes a capitalised "Admin", which does not match exactly and so counts as a
    // cashier.
    User oddRole(QStringLiteral("Yaw"), QStringLiteral("yaw"), QString(), QString(), UserRole::cashier);
    oddRole.setRoleRaw(QStringLiteral("Admin"));
    // Each action paired with whether a cashier needs approval under default settings: refunds and
    // points redemption go without, and the rest need an administrator.
    const std::pair<AuditAction, bool> cashierNeeds[] = {{AuditAction::discount, true}, {AuditAction::priceChange, true},
                                                         {AuditAction::refund, false},  {AuditAction::void_, true},
                                                         {AuditAction::redeemPoints, false}, {AuditAction::noSale, true}};
    for (const auto& [action, needs] : cashierNeeds) {
        SCOPED_TRACE(int(action));
        EXPECT_EQ(ApprovalService::needsApproval(action, &cashier, &defaults), needs);
        EXPECT_EQ(ApprovalService::needsApproval(action, &oddRole, &defaults), needs);
        EXPECT_FALSE(ApprovalService::needsApproval(action, &admin, &defaults));
        // Without settings the rules fail closed for everyone but an administrator.
        EXPECT_TRUE(ApprovalService::needsApproval(action, &cashier, nullptr));
        EXPECT_FALSE(ApprovalService::needsApproval(action, &admin, nullptr));
    }
    // A null user, as when nobody is signed in, needs approval for a no-sale.
    EXPECT_TRUE(ApprovalService::needsApproval(AuditAction::noSale, nullptr, &defaults));
    // An administrator who has been deactivated is no longer one.
    admin.setIsActive(false);
    // The rules check that the user is active as well as the role.
    EXPECT_TRUE(ApprovalService::needsApproval(AuditAction::void_, &admin, &defaults));
}

TEST(ApprovalRules, TheDiscountLimitAndAnApprovalThatLasts)
{
    AppSettings settings;
    User cashier(QStringLiteral("Kofi"), QStringLiteral("kofi"), QString(), QString(), UserRole::cashier);
    User admin(QStringLiteral("Ama"), QStringLiteral("ama"), QString(), QString(), UserRole::admin);
    // With default settings the limit is a percentage of the cart's gross: 10% of 200 = 20.
    EXPECT_DOUBLE_EQ(ApprovalService::discountLimit(DiscountCart(0).cart, settings), 20);
    // A discount exactly at the limit needs no approval, while one cent over it does.
    EXPECT_FALSE(ApprovalService::discountNeedsApproval(DiscountCart(20).cart, &cashier, &settings));
    EXPECT_TRUE(ApprovalService::discountNeedsApproval(DiscountCart(20.01).cart, &cashier, &settings));
    EXPECT_FALSE(ApprovalService::discountNeedsApproval(DiscountCart(60).cart, &admin, &settings));

    DiscountCart approved(30);
    approved.cart.recordDiscountApproval(QStringLiteral("Ama"), QString());
    // A recorded approval covers the discount up to the approved amount, and raising it a cent
    // above 30 needs a new approval.
    EXPECT_FALSE(ApprovalService::discountNeedsApproval(approved.cart, &cashier, &settings));
    approved.cart.saleDiscount = 30.01;
    EXPECT_TRUE(ApprovalService::discountNeedsApproval(approved.cart, &cashier, &settings));

    // A negative limit allows no discount at all without approval.
    settings.setDiscountLimit(-5);
    EXPECT_TRUE(ApprovalService::discountNeedsApproval(DiscountCart(0.01).cart, &cashier, &settings));
    settings.setDiscountLimit(10);
    // A percentage of an empty cart's zero gross gives a zero limit.
    EXPECT_DOUBLE_EQ(ApprovalService::discountLimit(DiscountCart(0, 0).cart, settings), 0);
    settings.setDiscountLimitIsPercent(false);
    settings.setDiscountLimit(25);
    // A money limit is used as it stands, whatever the gross.
    EXPECT_DOUBLE_EQ(ApprovalService::discountLimit(DiscountCart(0, 999).cart, settings), 25);
    settings.setApproveDiscounts(false);
    // With discount approvals turned off, no discount needs approval.
    EXPECT_FALSE(ApprovalService::discountNeedsApproval(DiscountCart(100).cart, &cashier, &settings));
    // No settings: any discount a cashier gives needs approval.
    EXPECT_TRUE(ApprovalService::discountNeedsApproval(DiscountCart(0.01).cart, &cashier, nullptr));
    // A zero discount never needs approval, even without settings.
    EXPECT_FALSE(ApprovalService::discountNeedsApproval(DiscountCart(0).cart, &cashier, nullptr));
}

TEST(ApprovalLookup, FindsTheActiveAdministratorByPin)
{
    CheckoutTestStore s;
    ApprovalService& approvals = s.env.approvalService();
    // While no administrator holds a PIN, the error says so whatever PIN is typed.
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("1234")); }), ApprovalError(ApprovalError::Kind::noAdminPin).message());
    // Only inactive administrators and cashiers have PINs: still nobody can approve.
    User* former = s.env.authService().createUser(QStringLiteral("Former"), QStringLiteral("former"), QStringLiteral("pw"), UserRole::admin,
                                                   QStringLiteral("5555"));
    s.env.authService().setActive(*former, false, s.admin);
    s.env.authService().setPin(QStringLiteral("6666"), *s.cashier);
    // An inactive administrator's PIN and a cashier's PIN make no approver, so the same error
    // stays.
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QString()); }), ApprovalError(ApprovalError::Kind::noAdminPin).message());
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("5555")); }), ApprovalError(ApprovalError::Kind::noAdminPin).message());

    s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
    // Spaces and a tab around the PIN are trimmed before matching.
    EXPECT_EQ(approvals.approver(QStringLiteral("  1234\t")), s.admin);
    const QString wrong = QStringLiteral("That isn't an admin's PIN. Ask an admin to enter theirs.");
    // Once an active administrator has a PIN, any other entry gets the wrong-PIN message: a
    // trailing newline, a cashier's PIN, a deactivated administrator's PIN or blanks.
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("1234\n")); }), wrong);
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("6666")); }), wrong);
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("5555")); }), wrong);
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("   ")); }), wrong);
}

TEST(ApprovalLookup, FiveWrongPinsLockApprovalsAndSignInAlike)
{
    CheckoutTestStore s;
    s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
    ApprovalService& approvals = s.env.approvalService();
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(s.env.authService().login(QStringLiteral("9999")), AuthError);
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(approvals.approver(QStringLiteral("9999")), ApprovalError);
    const QString locked = approvalFailure([&] { approvals.approver(QStringLiteral("9998")); });
    // The fifth wrong PIN locks for 30 seconds with the sign-in lock message.
    EXPECT_EQ(locked, AuthError::messageFor(AuthError::Kind::pinLocked, 30));
    // While locked, even the right PIN is refused with the same message.
    EXPECT_EQ(approvalFailure([&] { approvals.approver(QStringLiteral("1234")); }), locked);
    s.clock.advanceSeconds(31);
    // After 31 seconds on the test clock the lock has passed and the right PIN works.
    EXPECT_EQ(approvals.approver(QStringLiteral("1234")), s.admin);
}

TEST(SaleAuditEntries, DescribeTheDiscountPriceChangesAndPoints)
{
    CheckoutTestStore s;
    s.settings->setCurrencySymbol(QStringLiteral("$"));
    Product* rice = s.product("Rice", 120);
    Product* beef = s.product("Beef", 50, 100, 0, ProductType::inventory, SellingUnit::kg);
    Product* hire = s.product("Hall hire", 10, 0, 0, ProductType::service, SellingUnit::hour);
    Cart cart;
    cart.addOrIncrement(rice, 2);
    cart.addOrIncrement(s.product("Soap", 5), 1);
    cart.addOrIncrement(beef, 1.5);
    cart.addOrIncrement(hire, 2);
    // A changed price records its approver and reason, with the reason's trailing newline trimmed.
    cart.setPrice(cart.lines[0].id, 110, QStringLiteral("Ama Mensah"), QStringLiteral("Damaged\n"));
    cart.setPrice(cart.lines[2].id, 45, QString(), QString());
    cart.setPrice(cart.lines[3].id, 8, QString(), QString());
    Sale sale(QStringLiteral("INV-9"), nullptr, nullptr, nullptr);
    // A null cashier is shown as a dash in every entry.
    ApprovalService::addSaleEntries(s.ctx, sale, cart, nullptr, *s.settings);
    auto entries = s.ctx.fetch<AuditEntry>();
    // Soap keeps its price and gets no entry, so four lines give three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->details(), QStringLiteral("Rice: ₵120.00 → ₵110.00 × 2"));
    // The amount is the new price times the quantity: 110 × 2 = 220.
    EXPECT_EQ(entries[0]->amount(), 220);
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Damaged"));
    EXPECT_EQ(entries[0]->approverName(), QStringLiteral("Ama Mensah"));
    // Quantities sold by weight or by time carry their unit label.
    EXPECT_EQ(entries[1]->details(), QStringLiteral("Beef: ₵50.00 → ₵45.00 × 1.5 kg"));
    EXPECT_EQ(entries[2]->details(), QStringLiteral("Hall hire: ₵10.00 → ₵8.00 × 2 hr"));
    for (AuditEntry* e : entries) {
        EXPECT_EQ(e->cashierName(), QStringLiteral("—"));
        EXPECT_EQ(e->reference(), QStringLiteral("INV-9"));
    }
    // Rolling back drops these entries before the next cart is checked.
    s.ctx.rollback();

    Cart discounted;
    discounted.addOrIncrement(s.product("TV", 200), 1);
    // The 10 off the line and 20 off the sale make 30 off a 200 gross, which is 15% against the
    // 10% limit, so one discount entry is written.
    discounted.setLineDiscount(discounted.lines[0].id, 10);
    discounted.saleDiscount = 20;
    discounted.discountApprovedBy = QStringLiteral("Ama Mensah");
    discounted.discountReason = QStringLiteral(" Loyal customer ");
    discounted.pointsToRedeem = 200;
    discounted.valuePerPoint = 0.05;
    ApprovalService::addSaleEntries(s.ctx, sale, discounted, s.cashier, *s.settings);
    entries = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->actionRaw(), QStringLiteral("discount"));
    EXPECT_EQ(entries[0]->details(), QStringLiteral("₵30.00 off ₵200.00 (15%); limit 10% of the sale"));
    EXPECT_EQ(entries[0]->amount(), 30);
    // Spaces around the reason are trimmed.
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Loyal customer"));
    EXPECT_EQ(entries[0]->cashierName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(entries[1]->actionRaw(), QStringLiteral("redeemPoints"));
    EXPECT_EQ(entries[1]->details(), QStringLiteral("200 points for the customer"));
    // The points entry's amount is their value: 200 × 0.05 = 10.
    EXPECT_EQ(entries[1]->amount(), 10);
    s.ctx.rollback();

    // Exactly at the limit, or within 0.004 over it: no entry. A money limit shows the store's symbol.
    Cart atLimit;
    atLimit.addOrIncrement(s.product("Fan", 200), 1);
    atLimit.saleDiscount = 20.004;
    ApprovalService::addSaleEntries(s.ctx, sale, atLimit, s.cashier, *s.settings);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);
    s.settings->setDiscountLimitIsPercent(false);
    s.settings->setDiscountLimit(15);
    // The same 20 discount is over a money limit of 15, so an entry is now written.
    ApprovalService::addSaleEntries(s.ctx, sale, atLimit, s.cashier, *s.settings);
    ASSERT_EQ(s.ctx.count<AuditEntry>(), 1);
    EXPECT_EQ(s.ctx.first<AuditEntry>()->details(), QStringLiteral("₵20.00 off ₵200.00 (10%); limit $15.00"));
}

TEST(AuditLogRows, FilterThePeriodTheActionAndTheText)
{
    CheckoutTestStore s;
    auto entry = [&](const QDateTime& at, const QString& action, const QString& approver, std::optional<double> amount,
                     const QString& reference) {
        s.clock.set(at);
        // Each entry is stamped with the time set on the test clock, then given the action text
        // under test, one of them naming no known action.
        auto* e = s.ctx.create<AuditEntry>(AuditAction::discount, QStringLiteral("Kofi"), approver, amount, reference, QString(), QString());
        e->setActionRaw(action);
        return e;
    };
    const QDate day(2026, 3, 2);
    entry(QDateTime(day, QTime(23, 59, 59), Qt::LocalTime), QStringLiteral("void"), QStringLiteral("Ama"), 12.5, QStringLiteral("INV-20260302-0007"));
    entry(QDateTime(day, QTime(23, 59, 59, 500), Qt::LocalTime), QStringLiteral("refund"), QString(), std::nullopt, QStringLiteral("R"));
    entry(QDateTime(day.addDays(1), QTime(0, 0), Qt::LocalTime), QStringLiteral("noSale"), QString(), -5.0, QStringLiteral("N"));
    // Midnight seven days earlier, the first day of the range below.
    entry(QDateTime(day.addDays(-7), QTime(0, 0), Qt::LocalTime), QStringLiteral("mystery"), QString(), -5.0, QStringLiteral("M"));
    const auto all = s.ctx.fetch<AuditEntry>();

    // Half-open days: nothing in the last second of the last day is lost, the next day is out.
    auto rows = ApprovalService::rows(all, day.addDays(-7), day, std::nullopt, QString());
    ASSERT_EQ(rows.size(), 3u);
    // The refund half a second later comes first; an empty approver shows as a dash and a missing
    // amount as blank.
    EXPECT_EQ(rows[0][1], QStringLiteral("Refund"));
    EXPECT_EQ(rows[0][3], QStringLiteral("—"));
    EXPECT_EQ(rows[0][4], QString());
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("2026-03-02 23:59"), QStringLiteral("Void"), QStringLiteral("Kofi"), QStringLiteral("Ama"),
                                    QStringLiteral("₵12.50"), QStringLiteral("INV-20260302-0007"), QString(), QString()}));
    // An action text with no known meaning is shown under the discount label.
    EXPECT_EQ(rows[2][1], QStringLiteral("Discount over limit"));
    EXPECT_EQ(rows[2][4], QStringLiteral("-₵5.00"));

    // A range whose end is before its start returns nothing.
    EXPECT_EQ(ApprovalService::rows(all, day, day.addDays(-1), std::nullopt, QString()).size(), 0u);
    // Filtering by discount finds only the entry shown under the discount label.
    EXPECT_EQ(ApprovalService::rows(all, day.addDays(-7), day, AuditAction::discount, QString()).size(), 1u);
    // Text of only spaces filters nothing out.
    EXPECT_EQ(ApprovalService::rows(all, day.addDays(-7), day, std::nullopt, QStringLiteral("  ")).size(), 3u);
    // Text is matched regardless of case, here against the reference.
    EXPECT_EQ(ApprovalService::rows(all, day.addDays(-7), day, std::nullopt, QStringLiteral("inv-2026")).size(), 1u);
    // The action's label is not among the fields searched.
    EXPECT_EQ(ApprovalService::rows(all, day.addDays(-7), day, std::nullopt, QStringLiteral("Refund")).size(), 0u);
}

// Only a user of the open store approves a void or a points adjustment, or does one as an
// administrator: an active administrator's record from another store's file, one removed, one whose
// making was undone and one deactivated count for nothing, and no audit names them.
TEST(ApprovalStanding, OnlyAnAdministratorOfTheOpenStoreVoidsOrAdjustsPoints)
{
    CheckoutTestStore s;
    // A second store supplies an administrator whose record lives in another file.
    CheckoutTestStore other;
    User* elsewhere = other.ctx.create<User>(QStringLiteral("Store Admin"), QStringLiteral("boss"), QStringLiteral("h"), QStringLiteral("s"),
                                             UserRole::admin);
    other.ctx.save();
    User* removed = s.ctx.create<User>(QStringLiteral("Yaw Removed"), QStringLiteral("yaw"), QStringLiteral("h"), QStringLiteral("s"),
                                       UserRole::admin);
    s.ctx.save();
    // Saved, then removed and saved again.
    s.ctx.remove(removed);
    s.ctx.save();
    User* undone = s.ctx.create<User>(QStringLiteral("Efua Undone"), QStringLiteral("efua"), QStringLiteral("h"), QStringLiteral("s"),
                                      UserRole::admin);
    // Rolled back before ever being saved.
    s.ctx.rollback();
    User* former = s.ctx.create<User>(QStringLiteral("Kojo Former"), QStringLiteral("kojo"), QStringLiteral("h"), QStringLiteral("s"),
                                      UserRole::admin);
    former->setIsActive(false);
    s.ctx.save();
    Customer* kofi = s.customer(QStringLiteral("Kofi"), 20);
    Product* rice = s.product(QStringLiteral("Rice"), 10);

    const QString voidNeedsAdmin = SalesError(SalesError::Kind::voidNeedsAdmin).message();
    const QString pointsNeedAdmin = LoyaltyError(LoyaltyError::Kind::needsAdmin).message();
    struct Case {
        const char* who;
        User* by;
        User* approver;
        bool counts;
    };
    // Each case names who acts, who approves, and whether that counts as an administrator of this
    // store.
    const Case cases[] = {
        {"an administrator of another store approving", s.cashier, elsewhere, false},
        {"an administrator of another store signed in", elsewhere, nullptr, false},
        {"a removed administrator approving", s.cashier, removed, false},
        {"an administrator whose making was undone approving", s.cashier, undone, false},
        {"a deactivated administrator approving", s.cashier, former, false},
        {"the cashier alone", s.cashier, nullptr, false},
        {"this store's administrator approving", s.cashier, s.admin, true},
        {"this store's administrator signed in", s.admin, nullptr, true},
    };
    for (const Case& c : cases) {
        Cart cart;
        cart.addOrIncrement(rice, 1);
        // A fresh sale per case, so a void in one case cannot affect the next.
        Sale* sale = s.sell(cart);
        const int entries = s.ctx.count<AuditEntry>();
        const qint64 points = kofi->loyaltyPoints();
        // voidProblem gives the same answer voidSale acts on, without changing anything.
        EXPECT_EQ(bool(SalesService::voidProblem(*sale, c.by, c.approver, false, s.shift)), !c.counts) << c.who;
        const QString voided = approvalFailure([&] { s.sales().voidSale(*sale, QStringLiteral("Rang up twice"), c.by, c.approver, false, s.shift); });
        // The 5-point adjustment goes through the same check of acting user and approver.
        const QString adjusted = approvalFailure([&] { LoyaltyService(s.ctx).adjust(*kofi, 5, QStringLiteral("Goodwill"), c.by, c.approver); });
        if (!c.counts) {
            EXPECT_EQ(voided, voidNeedsAdmin) << c.who;
            EXPECT_EQ(adjusted, pointsNeedAdmin) << c.who;
            EXPECT_EQ(sale->statusRaw(), QStringLiteral("completed")) << c.who;
            EXPECT_EQ(kofi->loyaltyPoints(), points) << c.who;
            // A refused void or adjustment writes no audit entry.
            EXPECT_EQ(s.ctx.count<AuditEntry>(), entries) << c.who;
            continue;
        }
        EXPECT_EQ(voided, QStringLiteral("<no error>")) << c.who;
        EXPECT_EQ(adjusted, QStringLiteral("<no error>")) << c.who;
        EXPECT_EQ(kofi->loyaltyPoints(), points + 5) << c.who;
        const auto audit = s.ctx.fetch<AuditEntry>();
        // A counted void and adjustment write one entry each, naming the approver if one was given
        // and left blank when the administrator acted alone.
        ASSERT_EQ(int(audit.size()), entries + 2) << c.who;
        for (const AuditEntry* e : {audit[audit.size() - 2], audit.back()})
            EXPECT_EQ(e->approverName(), c.approver ? c.approver->name() : QString()) << c.who;
    }
    // Each successful operation saves its own changes.
    EXPECT_FALSE(s.ctx.hasChanges());

    // Where an approval is not needed (cashiers may void), one that does not count is not named.
    Cart cart;
    cart.addOrIncrement(rice, 1);
    Sale* sale = s.sell(cart);
    // With cashier voids allowed, an approver from another store is ignored: the cashier is
    // recorded as voider and no approver is named.
    s.sales().voidSale(*sale, QStringLiteral("Rang up twice"), s.cashier, elsewhere, true, s.shift);
    EXPECT_EQ(sale->voidedByName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->approverName(), QString());
    // Nor by a refund.
    Cart twice;
    twice.addOrIncrement(rice, 2);
    Sale* paid = s.sell(twice);
    // Refunding one of the two items with the same foreign approver names no approver either.
    s.sales().refund(*paid, {{*paid->items().begin(), 1}}, QStringLiteral("Dented"), s.cashier, s.shift, PaymentMethodType::cash, *s.settings,
                     elsewhere);
    // The newest entry is the refund's own.
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->actionRaw(), QStringLiteral("refund"));
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->approverName(), QString());
}
