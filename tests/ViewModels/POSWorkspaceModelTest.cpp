#include "ViewModels/POSWorkspaceModel.h"

#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Services/CheckoutTestStore.h"
#include "Services/DeviceNotices.h"
#include "ViewModels/POSViewModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

struct WorkspaceModelFixture : ::testing::Test {
    CheckoutTestStore s;
    FakeCashDrawer drawer;
    FakePrinterDirectory printers;
    FakeReceiptPrinter receiptPrinter;
    POSViewModel vm{s.session};
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    Product* rice = nullptr;

    void SetUp() override
    {
        s.env.setCashDrawer(&drawer);
        s.env.setPrinterDirectory(&printers);
        s.env.setReceiptPrinter(&receiptPrinter);
        rice = s.product("Rice", 10);
    }
    void fillCart(int pieces = 2)
    {
        for (int i = 0; i < pieces; ++i)
            vm.addToCart(rice);
    }
    // What the cashier is told of a sale's drawer and printer: the newest notice, which takes no
    // keyboard; none without one.
    std::optional<QString> told() const
    {
        const auto& notices = s.env.deviceNotices().notices();
        return notices.empty() ? std::nullopt : std::optional<QString>(notices.back().text);
    }
    void dismissNotices()
    {
        while (!s.env.deviceNotices().notices().empty())
            s.env.deviceNotices().dismiss(s.env.deviceNotices().notices().front().id);
    }
};

TEST_F(WorkspaceModelFixture, AfterASaleTheDrawerAndThePrinterFollowTheSettings)
{
    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
    struct Case {
        const char* name;
        std::vector<PaymentInput> payments;
        bool drawerEnabled;
        bool printAutomatically;
        QString queue;
        std::optional<QString> drawerFails;
        std::optional<QString> printFails;
        int openings;
        int prints;
        std::optional<QString> message;
    };
    const QString drawerProblem = QStringLiteral("The cash drawer didn't open: ");
    const std::vector<Case> cases{
        {"card only", {CheckoutTestStore::card(20)}, true, false, {}, {}, {}, 0, 0, {}},
        {"cash part of a split", {CheckoutTestStore::cash(0, 0), CheckoutTestStore::card(20)}, true, false, {}, {}, {}, 1, 0, {}},
        {"drawer switched off", {CheckoutTestStore::cash(20, 20)}, false, false, {}, {}, {}, 0, 0, {}},
        {"printing, no printer chosen", {CheckoutTestStore::card(20)}, true, true, {}, {}, {}, 0, 0, {}},
        {"printing, queue gone", {CheckoutTestStore::card(20)}, true, true, QStringLiteral("Gone"), {}, {}, 0, 0, {}},
        {"printing on the chosen printer", {CheckoutTestStore::card(20)}, true, true, QStringLiteral("Thermal"), {}, {}, 0, 1, {}},
        {"both fail",
         {CheckoutTestStore::cash(20, 50)},
         true,
         true,
         QStringLiteral("Thermal"),
         QStringLiteral("jam"),
         QStringLiteral("no paper"),
         1,
         0,
         QStringLiteral("Sale completed. The cash drawer didn't open: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawer.openings = 0;
        drawer.failWith = c.drawerFails;
        receiptPrinter.prints.clear();
        receiptPrinter.printFailsWith = c.printFails;
        s.settings->setCashDrawerEnabled(c.drawerEnabled);
        s.settings->setPrintReceiptAutomatically(c.printAutomatically);
        s.settings->setReceiptPrinterQueue(c.queue);
        vm.clearError();
        fillCart();
        ASSERT_TRUE(workspace.completeSale(c.payments));
        EXPECT_TRUE(vm.cart().lines.empty());
        ASSERT_NE(vm.lastCompletedSale(), nullptr);
        EXPECT_EQ(drawer.openings, c.openings);
        EXPECT_EQ(int(receiptPrinter.prints.size()), c.prints);
        if (c.prints) {
            EXPECT_EQ(receiptPrinter.prints[0].invoiceNumber, vm.lastCompletedSale()->invoiceNumber());
            EXPECT_EQ(receiptPrinter.prints[0].printer->queue, QStringLiteral("Thermal"));
        }
        EXPECT_FALSE(vm.errorMessage().has_value());
        if (c.message) {
            ASSERT_TRUE(told().has_value());
            EXPECT_TRUE(told()->startsWith(*c.message));
            // The drawer's problem first, then the printer's, one blank between.
            EXPECT_TRUE(told()->contains(QStringLiteral(" The receipt didn't print: ")));
            EXPECT_TRUE(told()->endsWith(QStringLiteral("no paper")));
        } else {
            EXPECT_FALSE(told().has_value());
        }
        dismissNotices();
    }
}

TEST_F(WorkspaceModelFixture, ARefusedSaleLeavesEverythingAndTellsWhy)
{
    fillCart();
    const Cart before = vm.cart();
    EXPECT_FALSE(workspace.completeSale({}));
    EXPECT_EQ(vm.cart(), before);
    EXPECT_EQ(vm.lastCompletedSale(), nullptr);
    ASSERT_TRUE(vm.errorMessage().has_value());
    EXPECT_EQ(drawer.openings, 0);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
}

TEST_F(WorkspaceModelFixture, PayChecksStaffOnServiceLines)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    cut->setAskForStaff(true);
    vm.addToCart(cut);
    EXPECT_TRUE(workspace.startCheckout());  // nobody to choose from yet
    s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    s.ctx.save();
    EXPECT_FALSE(workspace.startCheckout());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Choose who did Haircut — click Who? on the line."));
}

TEST_F(WorkspaceModelFixture, HoldingAndRecallingAsksBeforeReplacingLines)
{
    workspace.holdSale();  // an empty cart cannot be held
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Cannot complete a sale with an empty cart."));
    vm.clearError();

    fillCart(3);
    workspace.holdSale();
    EXPECT_TRUE(vm.cart().lines.empty());
    std::vector<HeldSale*> held = POSWorkspaceModel::activeHeldSales(s.ctx);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(POSWorkspaceModel::heldSaleAmount(*held[0]), QStringLiteral("₵30.00"));

    // Into a cart with 1.5 kg and 3 pieces: asked first, counting 4 items.
    Product* beef = s.product("Beef", 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    vm.addMeasured(beef, 1.5);
    fillCart(3);
    EXPECT_TRUE(workspace.requestRecall(held[0]));
    EXPECT_EQ(vm.pendingRecall(), held[0]);
    EXPECT_EQ(workspace.replaceCartMessage(), QStringLiteral("Recalling \"") + held[0]->label()
                                                  + QStringLiteral("\" will discard the 4 item(s) in the cart now. Hold the "
                                                                   "current sale first if you want to keep it."));
    workspace.cancelRecall();
    EXPECT_EQ(vm.pendingRecall(), nullptr);
    EXPECT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_TRUE(POSWorkspaceModel::isActive(*held[0]));

    EXPECT_TRUE(workspace.requestRecall(held[0]));
    workspace.confirmRecall();
    EXPECT_EQ(vm.pendingRecall(), nullptr);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].quantity, 3);
    // Held until its cart ends, but not offered while that cart is on the till.
    EXPECT_EQ(held[0]->statusRaw(), QStringLiteral("active"));
    EXPECT_EQ(workspace.heldSaleCount(), 0);

    // Held again, the old one ends with the new hold; into an empty cart: at once.
    workspace.holdSale();
    EXPECT_EQ(held[0]->statusRaw(), QStringLiteral("recalled"));
    held = POSWorkspaceModel::activeHeldSales(s.ctx);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(workspace.requestRecall(held[0]));
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

TEST_F(WorkspaceModelFixture, CancellingAHeldSaleSavesOrTellsAndTakesItBack)
{
    fillCart();
    workspace.holdSale();
    HeldSale* held = POSWorkspaceModel::activeHeldSales(s.ctx).front();

    s.ctx.failNextSaveAtStatement(1);
    workspace.cancelHeldSale(held);
    ASSERT_TRUE(vm.errorMessage().has_value());
    EXPECT_EQ(held->statusRaw(), QStringLiteral("active"));

    workspace.cancelHeldSale(held);
    EXPECT_EQ(held->statusRaw(), QStringLiteral("cancelled"));
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_TRUE(POSWorkspaceModel::activeHeldSales(s.ctx).empty());
    EXPECT_EQ(held->items().size(), 1u);  // the held lines stay
}

TEST_F(WorkspaceModelFixture, HeldSaleRowsCountLinesAndUseTheCediSign)
{
    s.settings->setCurrencySymbol(QStringLiteral("$"));
    Product* beef = s.product("Beef", 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    vm.addMeasured(beef, 2.5);
    fillCart(2);
    Product* oil = s.product("Oil", 8);
    vm.addToCart(oil);
    Cart cart = vm.cart();
    cart.setLineDiscount(cart.lines[1].id, 1);
    cart.saleDiscount = 5;  // not in the held amount
    vm.setCart(cart);
    s.session.setCurrentUser(s.admin);
    workspace.holdSale();
    HeldSale* held = POSWorkspaceModel::activeHeldSales(s.ctx).front();
    EXPECT_TRUE(POSWorkspaceModel::heldSaleDetail(*held).startsWith(QStringLiteral("3 item(s) · ")));
    EXPECT_EQ(POSWorkspaceModel::heldSaleAmount(*held), QStringLiteral("₵57.00"));

    held->setStatusRaw(QStringLiteral("Active"));
    EXPECT_TRUE(POSWorkspaceModel::activeHeldSales(s.ctx).empty());
}

TEST_F(WorkspaceModelFixture, NewSaleAsksOnlyWhenLinesWouldBeLost)
{
    Cart cart;
    cart.setCustomer(s.customer(QStringLiteral("Ama")));
    cart.saleDiscount = 3;
    vm.setCart(cart);
    EXPECT_FALSE(workspace.newSaleNeedsConfirmation());
    fillCart(2);
    EXPECT_TRUE(workspace.newSaleNeedsConfirmation());
    EXPECT_EQ(workspace.newSaleMessage(),
              QStringLiteral("The 2 item(s) in the cart now will be discarded. Hold the current sale first if you want to keep it."));
    workspace.newSale();
    EXPECT_EQ(vm.cart(), Cart());
}

TEST_F(WorkspaceModelFixture, TheDrawerAndThePrintRunAwayFromTheTillWhileTheNextSaleIsRungUp)
{
    // A printer that does not answer: the runner holds its jobs until the test lets them end.
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
    s.settings->setCashDrawerEnabled(true);
    s.settings->setPrintReceiptAutomatically(true);
    s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    drawer.failWith = QStringLiteral("no answer");
    receiptPrinter.printFailsWith = QStringLiteral("no paper");

    fillCart();
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(20, 50)}));
    const QString firstInvoice = vm.lastCompletedSale()->invoiceNumber();
    // Asked for at once, sent later: the sale is recorded and the till is free. The printer is
    // looked up on the runner too.
    EXPECT_EQ(drawer.prepared, 1);
    EXPECT_EQ(receiptPrinter.prepared, 1);
    EXPECT_EQ(printers.calls, 0);
    EXPECT_EQ(drawer.openings, 0);
    EXPECT_TRUE(receiptPrinter.prints.empty());
    EXPECT_EQ(runner.heldCount(), 1);
    EXPECT_TRUE(vm.cart().lines.empty());
    EXPECT_FALSE(vm.errorMessage().has_value());

    // The next sale is rung up and paid while the first one's printer still has not answered.
    fillCart(1);
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::card(10)}));
    const QString secondInvoice = vm.lastCompletedSale()->invoiceNumber();
    EXPECT_NE(secondInvoice, firstInvoice);
    EXPECT_EQ(runner.heldCount(), 2);
    EXPECT_FALSE(vm.errorMessage().has_value());

    // The first one's problems come when its jobs end, as they read after a sale. The cashier
    // has moved on to the next sale by then: they come as a notice under the first sale's number,
    // not as the till's message (whose alert would take the keyboard from the scan field).
    runner.finish();
    EXPECT_EQ(drawer.openings, 1);
    EXPECT_FALSE(vm.errorMessage().has_value());
    const auto& notices = s.env.deviceNotices().notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].subject, firstInvoice);
    EXPECT_EQ(notices[0].text, QStringLiteral("Sale completed. The cash drawer didn't open: The printer didn't accept the command: "
                                              "no answer The receipt didn't print: no paper"));
    receiptPrinter.printFailsWith.reset();
    runner.finish();
    ASSERT_EQ(receiptPrinter.prints.size(), 1u);
    EXPECT_EQ(receiptPrinter.prints[0].invoiceNumber, secondInvoice);
    EXPECT_EQ(drawer.openings, 1);  // a card sale opens no drawer
    EXPECT_FALSE(vm.errorMessage().has_value());
    EXPECT_EQ(notices.size(), 1u);
}

// A sale's drawer or printer problem is told as a notice, also while the sale's receipt is still
// open (a modal then would take the next customer's first scan), and once the workspace is gone
// (signed out meanwhile).
TEST_F(WorkspaceModelFixture, ASalesDeviceProblemIsToldAsANotice)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.settings->setCashDrawerEnabled(true);
    drawer.failWith = QStringLiteral("no answer");
    const QString problem = QStringLiteral("Sale completed. The cash drawer didn't open: The printer didn't accept the command: no answer");
    for (int sale = 0; sale < 2; ++sale) {
        SCOPED_TRACE(sale);
        vm.clearError();
        fillCart();
        ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(20, 50)}));
        runner.finish();
        const auto& notices = s.env.deviceNotices().notices();
        EXPECT_EQ(vm.errorMessage(), std::nullopt);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].shownText(), vm.lastCompletedSale()->invoiceNumber() + QStringLiteral(" — ") + problem);
        s.env.deviceNotices().dismiss(notices[0].id);
    }

    // Signed out before the drawer answered: the workspace's model is gone, the notice stays.
    {
        POSViewModel gone{s.session};
        auto model = std::make_unique<POSWorkspaceModel>(gone, s.session, &s.env);
        gone.addToCart(rice);
        ASSERT_TRUE(model->completeSale({CheckoutTestStore::cash(10, 20)}));
        const QString invoice = gone.lastCompletedSale()->invoiceNumber();
        model.reset();
        runner.finish();
        ASSERT_EQ(s.env.deviceNotices().notices().size(), 1u);
        EXPECT_EQ(s.env.deviceNotices().notices()[0].shownText(), invoice + QStringLiteral(" — ") + problem);
    }
}

TEST_F(WorkspaceModelFixture, TheAutomaticReceiptOnAPausedQueueOrWithoutAnAnswerIsToldAsSuch)
{
    using Kind = ReceiptPrintOutcome::Kind;
    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
    s.settings->setPrintReceiptAutomatically(true);
    s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    struct Case {
        const char* what;
        std::optional<QString> pausedAs;
        std::optional<QString> listFails;
        std::optional<QString> message;
        Kind kind;
    };
    const std::vector<Case> cases{
        {"sent", {}, {}, {}, Kind::sent},
        {"paused", QStringLiteral("Receipt Printer"), {},
         QStringLiteral("Sale completed. The printer Receipt Printer is paused, so the receipt is waiting in its queue."), Kind::queueStopped},
        {"no answer", {}, QStringLiteral("The printing system didn't answer within 15 seconds."),
         QStringLiteral("Sale completed. The receipt didn't print: The printing system didn't answer within 15 seconds."), Kind::failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receiptPrinter.pausedAs = c.pausedAs;
        printers.failWith = c.listFails;
        vm.clearError();
        fillCart();
        ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::card(20)}));
        EXPECT_EQ(told(), c.message);
        dismissNotices();
        EXPECT_EQ(workspace.automaticPrint().invoiceNumber, vm.lastCompletedSale()->invoiceNumber());
        ASSERT_TRUE(workspace.automaticPrint().outcome.has_value());
        EXPECT_EQ(workspace.automaticPrint().outcome->kind, c.kind);
    }
}

TEST_F(WorkspaceModelFixture, TheDrawerAndTheReceiptAfterASaleAskThePrintingSystemOnce)
{
    // The drawer the settings describe, kicked through the receipt printer's queue.
    FakeRawPrintTransport raw;
    s.env.setCashDrawer(nullptr);
    s.env.setRawPrintTransport(&raw);
    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
    s.settings->setCashDrawerEnabled(true);
    s.settings->setCashDrawerOpenOnCashSale(true);
    s.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    s.settings->setPrintReceiptAutomatically(true);
    fillCart();
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(20, 50)}));
    EXPECT_EQ(printers.calls, 1);
    EXPECT_EQ(raw.jobs.size(), 1u);
    EXPECT_EQ(receiptPrinter.prints.size(), 1u);
    EXPECT_FALSE(told().has_value());

    // A print server that does not answer is waited for once, and both are told its answer.
    const QString noAnswer = QStringLiteral("The printing system didn't answer within 15 seconds.");
    printers.calls = 0;
    printers.failWith = noAnswer;
    fillCart();
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(20, 50)}));
    EXPECT_EQ(printers.calls, 1);
    EXPECT_EQ(told(), QStringLiteral("Sale completed. The cash drawer didn't open: %1 The receipt didn't print: %1").arg(noAnswer));
    EXPECT_EQ(raw.jobs.size(), 1u);
    EXPECT_EQ(receiptPrinter.prints.size(), 1u);
}

TEST_F(WorkspaceModelFixture, AProblemFoundBeforeAnyJobIsToldAtOnce)
{
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.settings->setCashDrawerEnabled(true);
    s.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    s.settings->setReceiptPrinterQueue(QString());
    s.env.setCashDrawer(nullptr);  // the drawer the settings describe: no printer chosen
    fillCart();
    ASSERT_TRUE(workspace.completeSale({CheckoutTestStore::cash(20, 20)}));
    EXPECT_FALSE(runner.holdsWork());
    ASSERT_TRUE(told().has_value());
    EXPECT_TRUE(told()->startsWith(QStringLiteral("Sale completed. The cash drawer didn't open: Choose your receipt printer")));
}

// Hold Sale with held sales that cannot be counted: the cashier reads the store's error and the
// cart stays, rather than a held sale being stored under another one's label. The workspace lists
// the held sales it opens with, so their count is unreadable only when that read failed too.
TEST(WorkspaceModelUnreadHeldSales, AnUnreadableHeldSaleCountIsShownAndTheCartStays)
{
    CheckoutTestStore s;
    POSViewModel vm{s.session};
    vm.addToCart(s.product(QStringLiteral("Rice"), 10));
    s.sales().hold(vm.cart(), s.cashier, QString(), 1);
    const Cart cart = vm.cart();
    s.ctx.failReadsOf(&HeldSale::entityDescriptor());
    POSWorkspaceModel workspace{vm, s.session, &s.env};
    EXPECT_EQ(workspace.heldSales().rowCount(), 0);
    workspace.holdSale();
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("The store could not read HeldSale records: a test made the read fail."));
    EXPECT_EQ(vm.cart(), cart);
    s.ctx.failReadsOf(nullptr);
    EXPECT_EQ(s.ctx.count<HeldSale>(), 1);
}
