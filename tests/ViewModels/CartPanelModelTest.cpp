/*
 * Exercises CartPanelModel, which sits between the POS view model's cart and the session. It turns
 * the cart into header, line and totals texts. It reads typed discounts and prices strictly, and
 * routes changes that need approval through an ApprovalRequest. The fixture signs in the cashier
 * and attaches a fake drawer. It approves or declines a request by copying it, clearing it from
 * the panel and calling perform or onCancel, as the approval sheet would. The cart is a value, so
 * every change is made on a copy and set back into the view model.
 */
#include "ViewModels/CartPanelModel.h"

#include "Models/AuditEntry.h"
#include "Models/Staff.h"
#include "Services/CheckoutTestStore.h"
#include "Services/DeviceNotices.h"
#include "ViewModels/POSViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"
#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

// The cashier signed in, default settings (discounts over 10 % and price changes need a PIN).
struct CartPanelFixture : ::testing::Test {
    // The store is declared first, so it is built before vm and panel, which take its session and
    // environment.
    CheckoutTestStore s;
    FakeCashDrawer drawer;
    POSViewModel vm{s.session};
    CartPanelModel panel{vm, s.session, &s.env};

    // The drawer is attached before each test so that No Sale finds one.
    void SetUp() override { s.env.setCashDrawer(&drawer); }

    // Copies the cart, adds the product and sets the cart back, then returns the last line's id.
    // The tests add each product once, so that is the line just added.
    QUuid add(Product* product, double quantity = 1)
    {
        Cart cart = vm.cart();
        cart.addOrIncrement(product, quantity);
        vm.setCart(cart);
        return vm.cart().lines.back().id;
    }
    // Runs the waiting request as the administrator would approve it.
    void approve(const QString& reason = QString())
    {
        // The request is copied before it is cleared, since clearing empties the panel's optional.
        // It is then performed with the store admin as the approver.
        ASSERT_TRUE(panel.approvalRequest().has_value());
        const ApprovalRequest request = *panel.approvalRequest();
        panel.clearApprovalRequest();
        request.perform(s.admin, reason);
    }
    void decline()
    {
        // Declining runs onCancel when the request has one, as closing the sheet would.
        ASSERT_TRUE(panel.approvalRequest().has_value());
        const ApprovalRequest request = *panel.approvalRequest();
        panel.clearApprovalRequest();
        if (request.onCancel)
            request.onCancel();
    }
};

TEST_F(CartPanelFixture, HeaderTexts)
{
    struct Case {
        qint64 points;
        bool withCustomer;
        QString label;
    };
    // Points show only when a customer is set and has more than zero of them.
    const std::vector<Case> cases{{0, false, QStringLiteral("Add Customer")},
                                  {0, true, QStringLiteral("Ama")},
                                  {1, true, QStringLiteral("Ama · 1 pts")},
                                  {120, true, QStringLiteral("Ama · 120 pts")}};
    for (const Case& c : cases) {
        Cart cart;
        if (c.withCustomer)
            cart.setCustomer(s.customer(QStringLiteral("Ama"), c.points));
        EXPECT_EQ(CartPanelModel::customerLabel(cart), c.label);
    }
    // The held count appears in brackets only above zero.
    EXPECT_EQ(CartPanelModel::heldSalesLabel(0), QStringLiteral("Held Sales"));
    EXPECT_EQ(CartPanelModel::heldSalesLabel(1), QStringLiteral("Held Sales (1)"));
}

TEST_F(CartPanelFixture, LineRowTexts)
{
    Product* rice = s.product("Rice", 10);
    Product* beef = s.product("Beef", 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    Product* odd = s.product("Twine", 4);
    odd->setSellingUnitRaw(QStringLiteral("yard"));
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    auto* esi = s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);

    // Fields left out of each initializer keep their defaults, so only quantity, discount, price
    // override and staff differ between the lines.
    CartLine pieces{.product = rice, .quantity = 3};
    CartLine weighed{.product = beef, .quantity = 0.75};
    CartLine changed{.product = rice, .quantity = 2, .lineDiscount = 2, .priceOverride = 9.5};
    CartLine unknownUnit{.product = odd, .quantity = 2.5};
    CartLine service{.product = cut, .quantity = 1};
    CartLine served = service;
    served.staffID = esi->id();
    served.staffName = esi->name();

    struct Case {
        CartLine line;
        double total;
        CartLineRowText row;
    };
    // lineRow takes the total from the caller rather than working it out. Lines sold by the kg
    // show the price per kg and the amount with its unit, under "Change Amount…". An unknown raw
    // unit such as "yard" is shown as a plain count. The changed line's total is 2 × 9.50 − 2.00 =
    // 17.00.
    const std::vector<Case> cases{
        {pieces, 30, {"Rice", "₵10.00", false, "", false, "3", "₵30.00", "Change Quantity…", "Who?", false}},
        {weighed, 9, {"Beef", "₵12.00 / kg", false, "", true, "0.75 kg", "₵9.00", "Change Amount…", "Who?", false}},
        {changed, 17, {"Rice", "₵9.50", true, "-₵2.00 disc.", false, "2", "₵17.00", "Change Quantity…", "Who?", false}},
        {unknownUnit, 10, {"Twine", "₵4.00", false, "", false, "2.5", "₵10.00", "Change Quantity…", "Who?", false}},
        {served, 40, {"Haircut", "₵40.00", false, "", false, "1", "₵40.00", "Change Quantity…", "Esi", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.name.toStdString());
        // The currency symbol is passed in, so this text does not depend on the settings.
        EXPECT_EQ(CartPanelModel::lineRow(c.line, c.total, QStringLiteral("₵")), c.row);
    }
}

TEST_F(CartPanelFixture, TotalsRowsShowOnlyWhatIsThere)
{
    using Rows = std::vector<CartTotalsRow>;
    // An empty cart shows just Subtotal and Tax.
    EXPECT_EQ(panel.totalsRows(), (Rows{{"Subtotal", "₵0.00"}, {"Tax", "₵0.00"}}));
    EXPECT_EQ(panel.totalText(), QStringLiteral("₵0.00"));

    Product* oil = s.product("Oil", 100, 100, 0.15);
    const QUuid line = add(oil);
    Cart cart = vm.cart();
    cart.setLineDiscount(line, 3.5);
    cart.setCustomer(s.customer(QStringLiteral("Ama"), 400));
    cart.pointsToRedeem = 250;
    cart.valuePerPoint = 0.05;
    vm.setCart(cart);
    const Rows rows = panel.totalsRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], (CartTotalsRow{"Line Discounts", "-₵3.50"}));
    // 250 points at 0.05 each come to 12.50 off, shown with the point count in the label.
    EXPECT_EQ(rows[2], (CartTotalsRow{"Points (250)", "-₵12.50"}));
    EXPECT_EQ(rows[3].label, QStringLiteral("Tax"));

    // The settings are read on each call: inclusive pricing relabels the tax row, and the new
    // symbol shows on the subtotal.
    s.settings->setTaxInclusivePricing(true);
    s.settings->setCurrencySymbol(QStringLiteral("$"));
    EXPECT_EQ(panel.totalsRows().back().label, QStringLiteral("Tax (incl.)"));
    EXPECT_EQ(panel.totalsRows().front().value, QStringLiteral("$100.00"));
    // Choosing another customer drops the points and their row.
    cart = vm.cart();
    // Removing the customer drops the points, leaving Subtotal, Line Discounts and Tax.
    cart.setCustomer(nullptr);
    vm.setCart(cart);
    EXPECT_EQ(panel.totalsRows().size(), 3u);
}

TEST_F(CartPanelFixture, ADiscountUnderHalfACentShowsNoMinusAndNoRow)
{
    // A 0.004 discount on 20.00 rounds to 0.00, so there is no note, no minus sign and no Line
    // Discounts row.
    Product* rice = s.product("Rice", 10);
    const QUuid line = add(rice, 2);
    Cart cart = vm.cart();
    ASSERT_TRUE(cart.setLineDiscount(line, 0.004));
    vm.setCart(cart);
    EXPECT_EQ(panel.lineRows()[0].discountNote, QString());
    for (const CartTotalsRow& row : panel.totalsRows())
        EXPECT_FALSE(row.value.startsWith(QLatin1Char('-'))) << row.label.toStdString() << " " << row.value.toStdString();
    EXPECT_EQ(panel.totalsRows().size(), 2u);  // Subtotal and Tax

    // The note and the sign come with the first cent shown.
    struct Case {
        double discount;
        QString note;
    };
    // Exactly half a cent (0.005) still shows no note; 0.006 shows 0.01, and 2.675 shows 2.68.
    const Case cases[] = {{0.004, QString()}, {0.005, QString()}, {0.006, QStringLiteral("-₵0.01 disc.")}, {2.675, QStringLiteral("-₵2.68 disc.")}};
    for (const Case& c : cases) {
        const CartLine discounted{.product = rice, .quantity = 2, .lineDiscount = c.discount};
        EXPECT_EQ(CartPanelModel::lineRow(discounted, 20 - c.discount, QStringLiteral("₵")).discountNote, c.note) << c.discount;
    }
}

TEST_F(CartPanelFixture, ADiscountOverTheLimitWaitsForAnAdministrator)
{
    Product* bag = s.product("Bag", 200);
    const QUuid line = add(bag);

    // 20 off 200 is exactly the 10 % limit, so it applies at once. 30 is 15 %, so it waits for
    // approval and the cart keeps 20.
    panel.applyLineDiscount(line, QStringLiteral("20"));
    EXPECT_FALSE(panel.approvalRequest().has_value());
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 20);

    panel.applyLineDiscount(line, QStringLiteral("30"));
    ASSERT_TRUE(panel.approvalRequest().has_value());
    EXPECT_EQ(panel.approvalRequest()->summary,
              QStringLiteral("₵30.00 off a ₵200.00 sale (15%). The limit without approval is 10% of the sale (₵20.00)."));
    EXPECT_EQ(panel.approvalRequest()->action, AuditAction::discount);
    EXPECT_TRUE(panel.approvalRequest()->needsPIN);
    EXPECT_FALSE(panel.approvalRequest()->reasonRequired);
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 20);  // untouched until approved
    // Approval applies 30 and records 30 as the amount approved, with the approver and the reason.
    approve(QStringLiteral("Regular"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 30);
    EXPECT_DOUBLE_EQ(vm.cart().discountApprovedUpTo, 30);
    EXPECT_EQ(vm.cart().discountApprovedBy, QStringLiteral("Ama Mensah"));
    EXPECT_EQ(vm.cart().discountReason, QStringLiteral("Regular"));

    // Within what was approved: at once, the approval kept.
    panel.applyLineDiscount(line, QStringLiteral("25"));
    panel.setSaleDiscountText(QStringLiteral("5"));
    panel.applySaleDiscount();
    EXPECT_FALSE(panel.approvalRequest().has_value());
    EXPECT_DOUBLE_EQ(vm.cart().saleDiscount, 5);
    EXPECT_EQ(vm.cart().discountApprovedBy, QStringLiteral("Ama Mensah"));

    // Beyond it: declined, the field shows the cart's discount again.
    panel.setSaleDiscountText(QStringLiteral("40"));
    panel.applySaleDiscount();
    decline();
    EXPECT_DOUBLE_EQ(vm.cart().saleDiscount, 5);
    EXPECT_EQ(panel.saleDiscountText(), QStringLiteral("5.00"));
}

TEST_F(CartPanelFixture, TypedDiscountsAreReadStrictly)
{
    s.session.setCurrentUser(s.admin);  // nothing needs approval
    Product* bag = s.product("Bag", 200);
    const QUuid line = add(bag);
    struct Case {
        QString text;
        double saleDiscount;
        bool refused;  // said, and the cart's discount shown again
    };
    // The cases share the cart, so a refusal leaves the previous value. "-3" is taken as 0 without
    // a message. "1e400", "nan" and "2e13" are refused, and the field is then reset to the cart's
    // discount, which is empty when that discount is 0.
    const std::vector<Case> sale{{"5", 5, false},  {" 7.5\t", 7.5, false}, {"abc", 7.5, true}, {"4", 4, false},
                                 {"-3", 0, false}, {"1e400", 0, true},     {"nan", 0, true},   {"2e13", 0, true}};
    for (const Case& c : sale) {
        SCOPED_TRACE(c.text.toStdString());
        // The error is cleared first so each check sees only its own case's message.
        vm.clearError();
        panel.setSaleDiscountText(c.text);
        panel.applySaleDiscount();
        EXPECT_DOUBLE_EQ(vm.cart().saleDiscount, c.saleDiscount);
        EXPECT_EQ(vm.errorMessage(), c.refused ? std::optional<QString>(QStringLiteral("Enter a discount of 0 or more.")) : std::nullopt);
        if (c.refused) {
            EXPECT_EQ(panel.saleDiscountText(), c.saleDiscount == 0 ? QString() : QStringLiteral("7.50"));
        }
    }
    // Within 0.004 of the cart's: nothing happens, the text stays as typed.
    panel.setSaleDiscountText(QStringLiteral("5"));
    panel.applySaleDiscount();
    panel.setSaleDiscountText(QStringLiteral("5.0035"));
    panel.applySaleDiscount();
    EXPECT_DOUBLE_EQ(vm.cart().saleDiscount, 5);
    EXPECT_EQ(panel.saleDiscountText(), QStringLiteral("5.0035"));

    // The line discount goes through the same reader: blanks around it go, junk is refused with
    // the message and the discount stays, an empty field takes it off.
    vm.clearError();
    panel.applyLineDiscount(line, QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 6);
    panel.applyLineDiscount(line, QStringLiteral(" 5"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 5);
    EXPECT_FALSE(vm.errorMessage().has_value());
    panel.applyLineDiscount(line, QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 5);
    EXPECT_EQ(panel.discountTextFor(line), QStringLiteral("5.00"));
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a discount of 0 or more."));
    // An empty field removes the line discount.
    panel.applyLineDiscount(line, QString());
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 0);
}

TEST_F(CartPanelFixture, WhereTheDecimalMarkIsACommaOneThousandIsNeverOne)
{
    // With a comma as the decimal mark, "1.000" is refused with the locale's example instead of
    // being read as 1, while "7,5" reads as 7.5.
    LocaleSwitch german;
    s.session.setCurrentUser(s.admin);  // nothing needs approval
    Product* bag = s.product("Bag", 2000);
    const QUuid line = add(bag);
    panel.applyLineDiscount(line, QStringLiteral("1.000"));
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000,00."));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 0);
    vm.clearError();
    panel.applyLineDiscount(line, QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 7.5);
    panel.applyLineDiscount(line, QStringLiteral("1000"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 1000);
    EXPECT_FALSE(vm.errorMessage().has_value());
}

TEST_F(CartPanelFixture, GroupedThousandsInADiscountOrPriceChangeNothingAndSaySo)
{
    s.session.setCurrentUser(s.admin);  // nothing needs approval
    Product* bag = s.product("Bag", 2000);
    const QUuid line = add(bag);
    panel.applyLineDiscount(line, QStringLiteral("6"));
    panel.setSaleDiscountText(QStringLiteral("5"));
    panel.applySaleDiscount();
    // In the default locale, grouped thousands are refused in all three fields with the same
    // message, and no discount or price changes.
    const QString thousands = QStringLiteral("Type the amount without thousands separators, like 1000.00.");
    for (const char* typed : {"1,000", "1,000.50", "1.000.000"}) {
        SCOPED_TRACE(typed);
        vm.clearError();
        panel.applyLineDiscount(line, QString::fromUtf8(typed));
        EXPECT_EQ(vm.errorMessage(), thousands);
        vm.clearError();
        panel.setSaleDiscountText(QString::fromUtf8(typed));
        panel.applySaleDiscount();
        EXPECT_EQ(vm.errorMessage(), thousands);
        // A refused sale discount resets the field to the cart's "5.00".
        EXPECT_EQ(panel.saleDiscountText(), QStringLiteral("5.00"));  // the field shows the cart's discount again
        vm.clearError();
        panel.applyPriceText(line, QString::fromUtf8(typed));
        EXPECT_EQ(vm.errorMessage(), thousands);
        EXPECT_FALSE(panel.approvalRequest().has_value());
        EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 6);
        EXPECT_DOUBLE_EQ(vm.cart().saleDiscount, 5);
        EXPECT_FALSE(vm.cart().lines[0].priceOverride.has_value());
    }
    // Not a number, not finite or beyond any sale: nothing changes either, with the field's message.
    for (const char* typed : {"Dented tin", "1e400", "2e13"}) {
        vm.clearError();
        panel.applyLineDiscount(line, QString::fromUtf8(typed));
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a discount of 0 or more.")) << typed;
        vm.clearError();
        panel.applyPriceText(line, QString::fromUtf8(typed));
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a price of 0 or more.")) << typed;
        EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 6) << typed;
        EXPECT_FALSE(vm.cart().lines[0].priceOverride.has_value()) << typed;
    }
    vm.clearError();
    // A decimal comma reads.
    panel.applyLineDiscount(line, QStringLiteral("7,5"));
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].lineDiscount, 7.5);
}

TEST_F(CartPanelFixture, PriceChangesNeedApprovalUnlessBackAtThePrice)
{
    Product* rice = s.product("Rice", 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    const QUuid line = add(rice, 2);
    // The usual price shows per kg, and the editable text has no symbol.
    EXPECT_EQ(panel.usualPriceText(line), QStringLiteral("Usual price ₵12.00 / kg"));
    EXPECT_EQ(panel.priceTextFor(line), QStringLiteral("12.00"));

    // 10.50 is below the 12.00 price, so it waits for approval and no override is set yet.
    panel.applyPriceText(line, QStringLiteral("10.5"));
    ASSERT_TRUE(panel.approvalRequest().has_value());
    EXPECT_EQ(panel.approvalRequest()->summary, QStringLiteral("Rice: ₵12.00 → ₵10.50 each."));
    EXPECT_FALSE(vm.cart().lines[0].priceOverride.has_value());
    approve(QStringLiteral("Damaged"));
    EXPECT_EQ(vm.cart().lines[0].priceOverride, 10.5);
    EXPECT_EQ(vm.cart().lines[0].priceApprovedBy, QStringLiteral("Ama Mensah"));
    EXPECT_EQ(vm.cart().lines[0].priceReason, QStringLiteral("Damaged"));
    EXPECT_EQ(panel.priceTextFor(line), QStringLiteral("10.50"));

    // Text that is no price is refused with the message: nothing to approve, the price stays.
    panel.applyPriceText(line, QStringLiteral("ten"));
    EXPECT_FALSE(panel.approvalRequest().has_value());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a price of 0 or more."));
    EXPECT_EQ(vm.cart().lines[0].priceOverride, 10.5);

    // A negative price is read as 0.00 in the request summary.
    panel.applyPriceText(line, QStringLiteral("-4"));
    EXPECT_EQ(panel.approvalRequest()->summary, QStringLiteral("Rice: ₵12.00 → ₵0.00 each."));
    decline();

    // Back within half a cent of the price: the change goes without asking.
    panel.applyPriceText(line, QStringLiteral("11.9955"));
    EXPECT_FALSE(panel.approvalRequest().has_value());
    EXPECT_FALSE(vm.cart().lines[0].priceOverride.has_value());
    EXPECT_TRUE(vm.cart().lines[0].priceApprovedBy.isEmpty());

    // An administrator's price change applies directly.
    s.session.setCurrentUser(s.admin);
    panel.changePrice(line, 9);
    EXPECT_FALSE(panel.approvalRequest().has_value());
    EXPECT_EQ(vm.cart().lines[0].priceOverride, 9);
}

TEST_F(CartPanelFixture, NoSaleOpensTheDrawerAndWritesItsEntry)
{
    // A cashier's No Sale always needs a PIN and a reason.
    panel.requestNoSale();
    ASSERT_TRUE(panel.approvalRequest().has_value());
    EXPECT_TRUE(panel.approvalRequest()->needsPIN);
    EXPECT_TRUE(panel.approvalRequest()->reasonRequired);
    EXPECT_EQ(panel.approvalRequest()->summary, CartPanelModel::noSaleSummary());
    approve(QStringLiteral("Change for the bank"));
    // Approval opens the drawer once and writes a saved noSale entry with the cashier, the
    // approver, the reason and no amount.
    EXPECT_EQ(drawer.openings, 1);
    auto entries = s.ctx.fetch<AuditEntry>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->actionRaw(), QStringLiteral("noSale"));
    EXPECT_EQ(entries[0]->cashierName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(entries[0]->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_EQ(entries[0]->reason(), QStringLiteral("Change for the bank"));
    EXPECT_FALSE(entries[0]->amount().has_value());
    EXPECT_FALSE(s.ctx.hasChanges());

    // An administrator is not asked for a PIN, but still for a reason.
    s.session.setCurrentUser(s.admin);
    panel.requestNoSale();
    EXPECT_FALSE(panel.approvalRequest()->needsPIN);
    EXPECT_TRUE(panel.approvalRequest()->reasonRequired);
    // Clearing the request drops it without running it.
    panel.clearApprovalRequest();

    // Nobody signed in: the entry names no cashier.
    s.session.setCurrentUser(nullptr);
    panel.requestNoSale();
    approve(QStringLiteral("Float"));
    // With nobody signed in, the entry's cashier is written as a dash.
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->cashierName(), QStringLiteral("—"));
}

TEST_F(CartPanelFixture, NoSaleFailuresWriteNothing)
{
    // attempt runs a No Sale approved by the admin. It returns the message of any DravikError
    // thrown by perform, or an empty string when perform returns normally.
    const auto attempt = [&]() -> QString {
        panel.requestNoSale();
        const ApprovalRequest request = *panel.approvalRequest();
        panel.clearApprovalRequest();
        try {
            request.perform(s.admin, QStringLiteral("Change"));
        } catch (const DravikError& e) {
            return e.message();
        }
        return QString();
    };
    // With the drawer switched off in the settings, perform throws before the drawer opens.
    s.settings->setCashDrawerEnabled(false);
    EXPECT_EQ(attempt(), QStringLiteral("No cash drawer is configured. Check Settings."));
    EXPECT_EQ(drawer.openings, 0);
    s.settings->setCashDrawerEnabled(true);
    // The re-enabled setting is saved so it is not left pending.
    s.ctx.save();

    // The kick runs after the sheet has closed, when the cashier may be scanning: the printer's
    // refusal comes in the workspace's notice, not as an alert that takes the keyboard.
    const auto noticeTexts = [&] { return shownNotices(s.env.deviceNotices()); };
    // A printer refusal does not throw and sets no view-model error. It shows up as a device
    // notice, and no entry is written.
    drawer.failWith = QStringLiteral("printer offline");
    EXPECT_EQ(attempt(), QString());
    EXPECT_FALSE(vm.errorMessage().has_value());
    EXPECT_EQ(noticeTexts(), QStringList{QStringLiteral("No Sale — The cash drawer didn't open: The printer didn't accept the command: printer offline")});
    drawer.failWith.reset();
    // The notice is dismissed so the next check sees only the new one.
    s.env.deviceNotices().dismiss(s.env.deviceNotices().notices().front().id);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);

    // A failed save is told and its entry taken back; other pending edits stay.
    Product* edited = s.product("Soap", 5);
    edited->setName(QStringLiteral("Soap (large)"));
    // When the save fails, the notice says the drawer opened but the entry was not recorded. The
    // entry is taken back and the rename stays pending.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_EQ(attempt(), QString());
    EXPECT_FALSE(vm.errorMessage().has_value());
    ASSERT_EQ(noticeTexts().size(), 1);
    EXPECT_TRUE(noticeTexts()[0].startsWith(QStringLiteral("No Sale — The drawer opened, but the No Sale wasn't recorded: ")));
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);
    EXPECT_EQ(edited->name(), QStringLiteral("Soap (large)"));
    EXPECT_TRUE(s.ctx.hasChanges());
}

TEST_F(CartPanelFixture, NoSaleHoldsNothingWhileThePrinterAnswers)
{
    // Two held runners: the device-job runner holds the drawer kick, and the shared one is there
    // to show it is never used.
    HeldTaskRunner runner;
    HeldTaskRunner shared;
    s.env.setTaskRunner(&shared);
    s.env.setDeviceJobRunner(&runner);
    panel.requestNoSale();
    const ApprovalRequest request = *panel.approvalRequest();
    panel.clearApprovalRequest();
    request.perform(s.admin, QStringLiteral("Change for the bank"));
    // The sheet is done; the kick waits on the printer, and the entry waits for the kick.
    EXPECT_EQ(drawer.prepared, 1);
    EXPECT_EQ(drawer.openings, 0);
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 0);
    Product* rice = s.product("Rice", 10);
    vm.addToCart(rice);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
    // The kick waits on the device jobs' own runner, not the shared one.
    EXPECT_EQ(shared.started, 0);
    // Finishing the held job opens the drawer and then writes the entry with its reason.
    runner.finish();
    EXPECT_EQ(drawer.openings, 1);
    ASSERT_EQ(s.ctx.count<AuditEntry>(), 1);
    EXPECT_EQ(s.ctx.fetch<AuditEntry>()[0]->reason(), QStringLiteral("Change for the bank"));
    EXPECT_FALSE(vm.errorMessage().has_value());
}

TEST_F(CartPanelFixture, LineActionsStepRemoveAndAssignStaff)
{
    Product* rice = s.product("Rice", 10);
    const QUuid line = add(rice);
    // Stepping a line up and then down past 1 removes it.
    panel.increment(line);
    EXPECT_EQ(vm.cart().lines[0].quantity, 2);
    panel.decrement(line);
    panel.decrement(line);
    EXPECT_TRUE(vm.cart().lines.empty());

    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    const QUuid service = add(cut);
    auto* esi = s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    // A staff member puts their name on the line, and nullptr clears the staff id.
    panel.chooseStaff(service, esi);
    EXPECT_EQ(vm.cart().lines[0].staffName, QStringLiteral("Esi"));
    panel.chooseStaff(service, nullptr);
    EXPECT_FALSE(vm.cart().lines[0].staffID.has_value());
    panel.remove(service);
    EXPECT_TRUE(vm.cart().lines.empty());
    // An id whose line is gone is ignored.
    panel.increment(service);  // gone: nothing
    EXPECT_TRUE(vm.cart().lines.empty());
}
