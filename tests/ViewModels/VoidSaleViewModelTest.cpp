/*
 * Tests the sheet that voids a sale. The fixture sells five Soap at ₵25.10 (₵125.50) through
 * CheckoutTestStore with a fake cash drawer installed. The tests check the consequence texts built
 * from the sale's tenders, customer and points, then drive the sheet the way a person does: set a
 * reason, call voidSale, and watch for the done signal, an approvalNeeded request, an
 * errorMessage, audit rows and drawer openings. Approval cases perform the returned request
 * themselves, because the void finishes only when that request is performed.
 */
#include "ViewModels/VoidSaleViewModel.h"

#include "Models/AuditEntry.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/CheckoutTestStore.h"
#include "Services/SalesError.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Every test starts from the same saved sale; tests that need more sales sell their own from the
// same product.
struct VoidSheetModel : ::testing::Test {
    CheckoutTestStore s;
    FakeCashDrawer drawer;
    Product* soap = nullptr;
    Sale* sale = nullptr;

    void SetUp() override
    {
        // The fake drawer is installed before any void so that its openings and prepared counters
        // reflect only the view model's calls.
        s.env.setCashDrawer(&drawer);
        soap = s.product(QStringLiteral("Soap"), 25.1, 50);
        Cart cart;
        cart.addOrIncrement(soap, 5);  // 125.50
        sale = s.sell(cart);
    }
    // Replaces the sale's tenders (unsaved: the texts only read them).
    void tenders(const std::vector<std::pair<QString, double>>& methods)
    {
        // The payments are copied into a separate vector first, so that removing them does not run
        // over the list being read from.
        std::vector<Payment*> current;
        for (Payment* p : sale->payments())
            current.push_back(p);
        for (Payment* p : current)
            s.ctx.remove(p);
        for (const auto& [method, amount] : methods) {
            // Every tender is created as cash, with amount equal to tendered and no change.
            // setMethodRaw then overwrites the method with the raw text, so that unrecognised
            // names such as "barter" can be tried.
            auto* p = s.ctx.create<Payment>(PaymentMethodType::cash, amount, amount, 0.0, QString());
            p->setMethodRaw(method);
            p->setSale(sale);
        }
    }
    // Counts every AuditEntry in the context; tests compare counts taken before and after a void.
    int audits() { return s.ctx.count<AuditEntry>(); }
};

TEST_F(VoidSheetModel, TheConsequencesFollowTheTendersAndPoints)
{
    const QString stock = QStringLiteral("Items that are counted in stock go back into stock.");
    const QString stays = QStringLiteral("The sale stays in Sales History, marked Voided, and is left out of every report and total.");
    const QString terminal = QStringLiteral("Card and mobile money payments must be reversed on the terminal or phone as usual.");
    const QString points = QStringLiteral("Loyalty points earned are taken back and points spent are given back.");
    // The view model is made once and the tenders are changed under it. Consequences are read
    // again after each change, so they follow the sale's current tenders.
    VoidSaleViewModel vm(*sale, &s.env, s.session);

    tenders({{QStringLiteral("card"), 125.5}});
    EXPECT_EQ(vm.consequences(), (QStringList{stock, terminal, stays}));
    tenders({{QStringLiteral("other"), 125.5}});
    EXPECT_EQ(vm.consequences(), (QStringList{stock, terminal, stays}));
    // cashPaid counts the unrecognised method as cash, so the whole ₵125.50 is to be handed back
    // and the cash line replaces the terminal line.
    tenders({{QStringLiteral("barter"), 125.5}});  // names no method: cash
    EXPECT_DOUBLE_EQ(VoidSaleViewModel::cashPaid(*sale), 125.5);
    EXPECT_EQ(vm.consequences()[1], QStringLiteral("Give the customer back ₵125.50 cash — it comes out of the till's Expected Cash."));

    // A mixed sale of ₵50.00 cash and ₵75.50 on account, with a customer and one earned point,
    // gives the full order: stock, cash, account, points, then the history line.
    tenders({{QStringLiteral("cash"), 50}, {QStringLiteral("onAccount"), 75.5}});
    sale->setCustomer(s.customer(QStringLiteral("Ama")));
    sale->setPointsEarned(1);
    EXPECT_EQ(vm.consequences(),
              (QStringList{stock, QStringLiteral("Give the customer back ₵50.00 cash — it comes out of the till's Expected Cash."),
                           QStringLiteral("₵75.50 comes off Ama's account balance."), points, stays}));
    EXPECT_TRUE(vm.summary().startsWith(QStringLiteral("₵125.50 · ")));
    EXPECT_TRUE(vm.summary().endsWith(QStringLiteral(" · Ama")));
    sale->setCustomer(nullptr);  // a customer since deleted: no account line
    EXPECT_FALSE(vm.consequences().join(QLatin1Char('\n')).contains(QStringLiteral("account balance")));
    EXPECT_TRUE(vm.summary().endsWith(QStringLiteral(" · Walk-in")));
    EXPECT_EQ(vm.title(), QStringLiteral("Void ") + sale->invoiceNumber() + QLatin1Char('?'));
    // Rolls back the unsaved tender and customer changes made above.
    s.ctx.rollback();
}

TEST_F(VoidSheetModel, AReasonOfBlanksKeepsTheButtonOffAndLineBreaksAreRefusedByTheService)
{
    s.session.setCurrentUser(s.admin);
    VoidSaleViewModel vm(*sale, &s.env, s.session);
    vm.setReason(QStringLiteral(" \t "));
    EXPECT_FALSE(vm.canVoid());
    vm.setReason(QStringLiteral("\n\n"));
    // canVoid lets a reason of line breaks through, so the refusal checked below comes from the
    // void service rather than the button.
    EXPECT_TRUE(vm.canVoid());
    QSignalSpy done(&vm, &VoidSaleViewModel::done);
    // Nothing may be written on refusal: the audit count, the done signal and the drawer are all
    // checked against their state before the call.
    const int before = audits();
    vm.voidSale();
    EXPECT_EQ(vm.errorMessage().value_or(QString()), QStringLiteral("Enter a reason for voiding the sale."));
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(audits(), before);
    EXPECT_EQ(drawer.openings, 0);
}

TEST_F(VoidSheetModel, WhoMayVoid)
{
    struct Case {
        const char* name;
        bool admin;
        bool haveSettings;
        bool approveVoids;
        bool asksApproval;
        QString approver;  // after the void
    };
    const std::vector<Case> cases{
        {"administrator", true, true, true, false, QString()},
        {"cashier, approval on", false, true, true, true, QStringLiteral("Ama Mensah")},
        {"cashier, approval off", false, true, false, false, QString()},
        // Without a settings record the rule fails closed: an administrator's PIN is asked.
        {"cashier, no settings", false, false, true, true, QStringLiteral("Ama Mensah")},
    };
    // Each case sells a fresh one-Soap sale of ₵25.10, so every case voids a sale that is not yet
    // voided.
    for (const Case& c : cases) {
        Cart cart;
        cart.addOrIncrement(soap, 1);
        Sale* one = s.sell(cart);
        s.session.setCurrentUser(c.admin ? s.admin : s.cashier);
        s.settings->setApproveVoids(c.approveVoids);
        // The approval flag is saved before the session is given its settings, or given none for
        // the no-settings case.
        s.ctx.save();
        s.session.setSettings(c.haveSettings ? s.settings : nullptr);
        VoidSaleViewModel vm(*one, &s.env, s.session);
        QSignalSpy asked(&vm, &VoidSaleViewModel::approvalNeeded);
        QSignalSpy done(&vm, &VoidSaleViewModel::done);
        // The leading spaces are kept in the approval summary but stripped from the reason stored
        // in the audit entry.
        vm.setReason(QStringLiteral("  Rung up twice"));
        vm.voidSale();
        EXPECT_EQ(asked.count(), c.asksApproval ? 1 : 0) << c.name;
        if (c.asksApproval) {
            ApprovalRequest r = vm.approvalRequest();
            EXPECT_EQ(r.action, AuditAction::void_);
            EXPECT_TRUE(r.needsPIN);
            EXPECT_FALSE(r.askReason);
            EXPECT_EQ(r.summary, QStringLiteral("Void ") + one->invoiceNumber() + QStringLiteral(" (₵25.10). Reason:   Rung up twice"));
            // Performing the request as the administrator completes the void, and that
            // administrator becomes the entry's approver.
            r.perform(s.admin, QString());
        }
        EXPECT_EQ(done.count(), 1) << c.name;
        EXPECT_EQ(one->statusRaw(), QStringLiteral("voided")) << c.name;
        const AuditEntry* e = s.ctx.fetch<AuditEntry>().back();
        EXPECT_EQ(e->actionRaw(), QStringLiteral("void"));
        EXPECT_EQ(e->approverName(), c.approver) << c.name;
        EXPECT_EQ(e->reason(), QStringLiteral("Rung up twice"));
        EXPECT_DOUBLE_EQ(*e->amount(), 25.10);
        EXPECT_EQ(e->details(), QString());
    }
    // Restores the session's settings, since the last case left them null.
    s.session.setSettings(s.settings);
}

TEST_F(VoidSheetModel, TheDrawerOpensForCashOnlyWhenADrawerIsInUse)
{
    s.session.setCurrentUser(s.admin);
    s.settings->setCashDrawerOpenOnCashSale(false);  // plays no part here
    // With the drawer disabled, voiding the ₵125.50 cash sale opens nothing.
    s.settings->setCashDrawerEnabled(false);
    s.ctx.save();
    {
        VoidSaleViewModel vm(*sale, &s.env, s.session);
        vm.setReason(QStringLiteral("Wrong items"));
        vm.voidSale();
        EXPECT_TRUE(sale->isVoided());
        EXPECT_EQ(drawer.openings, 0);
    }
    s.settings->setCashDrawerEnabled(true);
    s.ctx.save();
    // The drawer is set to fail, yet the void still finishes with done and no error message.
    drawer.failWith = QStringLiteral("printer off");
    Cart cart;
    cart.addOrIncrement(soap, 1);
    Sale* cash = s.sell(cart);
    VoidSaleViewModel vm(*cash, &s.env, s.session);
    QSignalSpy done(&vm, &VoidSaleViewModel::done);
    vm.setReason(QStringLiteral("Wrong items"));
    vm.voidSale();
    EXPECT_EQ(drawer.openings, 1);
    EXPECT_EQ(done.count(), 1);  // a drawer failure is silent
    EXPECT_FALSE(vm.errorMessage());

    // A refusal of the service writes nothing and opens nothing.
    VoidSaleViewModel again(*cash, &s.env, s.session);
    again.setReason(QStringLiteral("Again"));
    again.voidSale();
    EXPECT_EQ(again.errorMessage().value_or(QString()), QStringLiteral("This sale is already voided."));
    EXPECT_EQ(drawer.openings, 1);
}

TEST_F(VoidSheetModel, TheVoidIsDoneWhileThePrinterStillHasTheDrawersKick)
{
    // The held runner keeps the drawer's kick queued. The void is already recorded and done is
    // already emitted while openings is still zero; finish() then runs the kick.
    HeldTaskRunner runner;
    s.env.setTaskRunner(&runner);
    s.session.setCurrentUser(s.admin);
    s.settings->setCashDrawerEnabled(true);
    s.ctx.save();
    VoidSaleViewModel vm(*sale, &s.env, s.session);
    QSignalSpy done(&vm, &VoidSaleViewModel::done);
    vm.setReason(QStringLiteral("Wrong items"));
    vm.voidSale();
    EXPECT_TRUE(sale->isVoided());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(drawer.prepared, 1);
    EXPECT_EQ(drawer.openings, 0);
    runner.finish();
    EXPECT_EQ(drawer.openings, 1);
}
