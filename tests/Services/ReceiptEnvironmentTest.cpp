/*
 * Checks what AppEnvironment adds around receipts: the account and points balances in receiptData,
 * the lookup of the chosen receipt printer, and the cash drawer it hands out. It also follows
 * printReceipt from asking the printing system to reporting an outcome. Fake printer directory,
 * raw transport, receipt printer and cash drawer objects are handed to the environment by pointer;
 * they record their calls and can be set to fail. A HeldTaskRunner set as the device job runner
 * holds each background step until finish is called, so the tests see which step runs where. With
 * no runner set, every step runs before printReceipt returns.
 */
#include "Models/CustomerPayment.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceNotices.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrinting.h"
#include "Services/ReceiptTestStore.h"
#include "support/FakeOutsideEffects.h"
#include "support/HeldTaskRunner.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

TEST(ReceiptEnvironment, AccountBalanceOnlyForOnAccountSalesAsItStandsNow)
{
    ReceiptTestStore store;
    AppEnvironment env(store.ctx);
    Customer* esi = store.addCustomer(QStringLiteral("Esi"));
    Sale* earlier = store.addSale(QStringLiteral("INV-1"), nullptr, esi);
    store.addPayment(earlier, QStringLiteral("onAccount"), 120.00);
    Sale* voided = store.addSale(QStringLiteral("INV-2"), nullptr, esi);
    store.addPayment(voided, QStringLiteral("onAccount"), 500.00);
    voided->setStatusRaw(QStringLiteral("voided"));
    store.ctx.create<CustomerPayment>(esi, 50.00, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);

    // A sale paid only in cash shows no balance, even though the customer owes money.
    Sale* cashSale = store.addSale(QStringLiteral("INV-3"), nullptr, esi);
    store.addPayment(cashSale, QStringLiteral("cash"), 10.00, 10.00);
    EXPECT_FALSE(env.receiptData(*cashSale, *store.settings).accountBalance.has_value());

    Sale* split = store.addSale(QStringLiteral("INV-4"), nullptr, esi);
    store.addPayment(split, QStringLiteral("cash"), 5.00, 5.00);
    store.addPayment(split, QStringLiteral("onAccount"), 30.00);
    EXPECT_EQ(env.receiptData(*split, *store.settings).accountBalance, 100.00);
    // Shown again later, the receipt has the balance of that moment.
    store.ctx.create<CustomerPayment>(esi, 100.00, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
    EXPECT_EQ(env.receiptData(*split, *store.settings).accountBalance, 0.00);

    // Without a customer there is no account balance and no points balance, even with money on
    // account.
    Sale* anonymous = store.addSale(QStringLiteral("INV-5"));
    store.addPayment(anonymous, QStringLiteral("onAccount"), 30.00);
    const ReceiptData r = env.receiptData(*anonymous, *store.settings);
    EXPECT_FALSE(r.accountBalance.has_value());
    EXPECT_FALSE(r.pointsBalance.has_value());
}

// The customer starts with 340 points. The balance shows while loyalty is on. With loyalty off, it
// shows only when the sale moved points, earned or redeemed, including the −100.
TEST(ReceiptEnvironment, PointsBalanceWhenLoyaltyIsOnOrTheSaleMovedPoints)
{
    ReceiptTestStore store;
    AppEnvironment env(store.ctx);
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), {}, {}, 340);
    Sale* plain = store.addSale(QStringLiteral("INV-1"), nullptr, esi);
    EXPECT_EQ(env.receiptData(*plain, *store.settings).pointsBalance, 340);

    store.settings->setLoyaltyEnabled(false);
    EXPECT_FALSE(env.receiptData(*plain, *store.settings).pointsBalance.has_value());
    plain->setPointsEarned(12);
    EXPECT_EQ(env.receiptData(*plain, *store.settings).pointsBalance, 340);
    plain->setPointsEarned(0);
    plain->setPointsRedeemed(-100);
    EXPECT_EQ(env.receiptData(*plain, *store.settings).pointsBalance, 340);
}

TEST(ReceiptEnvironment, ChosenReceiptPrinterIsFoundByQueueWhenTheLookupRuns)
{
    ReceiptTestStore store;
    AppEnvironment env(store.ctx);
    // receiptPrinterLookup returns a callable, and this helper calls it at once.
    const auto chosen = [&env](const AppSettings* settings) { return env.receiptPrinterLookup(settings)(); };
    // Without a printer list nothing is installed.
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    EXPECT_FALSE(chosen(store.settings).has_value());

    FakePrinterDirectory printers;
    // Entries pair a queue name with a display name. Office's display name equals the chosen
    // queue, yet matching is on queue name alone, so Thermal is found and Counter printer finds
    // nothing.
    printers.printers = {{QStringLiteral("Office"), QStringLiteral("Thermal")}, {QStringLiteral("Thermal"), QStringLiteral("Counter printer")}};
    env.setPrinterDirectory(&printers);
    // Made without asking; the printing system is asked when the lookup runs, on the runner.
    const auto lookup = env.receiptPrinterLookup(store.settings);
    EXPECT_EQ(printers.calls, 0);
    EXPECT_EQ(lookup(), (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}));
    EXPECT_EQ(printers.calls, 1);
    // Null settings or an empty queue return nothing without calling the directory, which the call
    // count staying at 1 shows.
    EXPECT_FALSE(chosen(nullptr).has_value());
    store.settings->setReceiptPrinterQueue(QString());
    EXPECT_FALSE(chosen(store.settings).has_value());
    EXPECT_EQ(printers.calls, 1);  // nothing chosen: nothing to ask
    store.settings->setReceiptPrinterQueue(QStringLiteral("Counter printer"));
    EXPECT_FALSE(chosen(store.settings).has_value());
    // A printing system that cannot be asked says why.
    printers.failWith = QStringLiteral("lpstat: Scheduler is not running.");
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    // The directory's failure comes out as a throw from the lookup, not as an empty answer.
    EXPECT_THROW(chosen(store.settings), DravikError);
}

TEST(ReceiptEnvironment, TheDrawerFollowsTheStoreSettingsAndUsesTheSetTransport)
{
    ReceiptTestStore store;
    store.ctx.save();
    AppEnvironment env(store.ctx);
    FakePrinterDirectory printers;
    FakeRawPrintTransport transport;
    env.setPrinterDirectory(&printers);
    env.setRawPrintTransport(&transport);

    // With the store's starting settings, the drawer opens without any raw print job yet records
    // when it opened.
    env.cashDrawer().openDrawer();
    EXPECT_TRUE(env.cashDrawer().lastOpenedAt().has_value());
    EXPECT_TRUE(transport.jobs.empty());

    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Thermal")}};
    // Once the drawer goes through the receipt printer and a listed queue is chosen, the next
    // opening sends one raw job to that queue. The drawer from env.cashDrawer() follows the change
    // without being set again.
    store.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    env.cashDrawer().openDrawer();
    ASSERT_EQ(transport.jobs.size(), 1u);
    EXPECT_EQ(transport.jobs[0].queue, QStringLiteral("Thermal"));

    FakeCashDrawer fake;
    // A drawer set on the environment replaces its own, and openings go straight to it.
    env.setCashDrawer(&fake);
    env.cashDrawer().openDrawer();
    EXPECT_EQ(fake.openings, 1);
}

// An environment whose printing system has one printer, "Thermal" ("Counter printer"), and whose
// receipts go to a fake receipt printer.
struct ReceiptPrintSetUp {
    // store is declared before env because env is built from store.ctx, and members are made in
    // declaration order.
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    FakePrinterDirectory printers;
    FakeReceiptPrinter receipts;

    ReceiptPrintSetUp()
    {
        printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}};
        env.setPrinterDirectory(&printers);
        env.setReceiptPrinter(&receipts);
    }
};

// The first finish runs the printer lookup, after which the receipt is laid out on the calling
// side. The second finish hands it to the printer and only then reports it as sent, naming the
// printer found.
TEST(ReceiptEnvironment, PrintingAReceiptAsksThePrintingSystemOnlyOnTheDeviceRunner)
{
    ReceiptPrintSetUp p;
    AppEnvironment& env = p.env;
    FakePrinterDirectory& printers = p.printers;
    FakeReceiptPrinter& receipts = p.receipts;
    HeldTaskRunner runner;
    env.setDeviceJobRunner(&runner);
    ReceiptData receipt;
    receipt.invoiceNumber = QStringLiteral("INV-9");
    QObject screen;
    std::vector<ReceiptPrintOutcome> outcomes;
    const auto record = [&outcomes](const ReceiptPrintOutcome& o) { outcomes.push_back(o); };

    env.printReceipt(&screen, receipt, true, QStringLiteral("Thermal"), record);
    // Asked for, not yet asked: the printer list waits on the runner.
    EXPECT_EQ(printers.calls, 0);
    EXPECT_EQ(receipts.prepared, 0);
    EXPECT_EQ(runner.heldCount(), 1);
    runner.finish();
    // Found: laid out here, handed over on the runner.
    EXPECT_EQ(printers.calls, 1);
    EXPECT_EQ(receipts.prepared, 1);
    EXPECT_TRUE(receipts.prints.empty());
    EXPECT_TRUE(outcomes.empty());
    runner.finish();
    ASSERT_EQ(receipts.prints.size(), 1u);
    EXPECT_EQ(receipts.prints[0].printer, printers.printers[0]);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, ReceiptPrintOutcome::Kind::sent);
    EXPECT_EQ(outcomes[0].printer, printers.printers[0]);

    // A screen closed meanwhile: the receipt still prints, and nobody is told.
    auto closing = std::make_unique<QObject>();
    // Destroying the screen between request and print does not stop the job. Both held steps still
    // run and the receipt prints, but record is never called.
    env.printReceipt(closing.get(), receipt, true, QStringLiteral("Thermal"), record);
    closing.reset();
    runner.finish();
    runner.finish();
    EXPECT_EQ(receipts.prints.size(), 2u);
    EXPECT_EQ(outcomes.size(), 1u);

    // Closed before the printing system said the chosen queue is gone: no print dialog pops up
    // over whatever the person does next.
    const int prepared = receipts.prepared;
    auto left = std::make_unique<QObject>();
    // Gone is not listed, which with a live screen opens the dialog. With the screen already
    // destroyed, the job ends after the lookup, holding no further step and laying nothing out.
    env.printReceipt(left.get(), receipt, true, QStringLiteral("Gone"), record);
    left.reset();
    runner.finish();
    EXPECT_EQ(runner.heldCount(), 0);
    EXPECT_EQ(receipts.prepared, prepared);
    EXPECT_EQ(receipts.prints.size(), 2u);
    EXPECT_EQ(outcomes.size(), 1u);
}

// Each case runs with no device runner set, so the outcome arrives before printReceipt returns. It
// checks the kind, the message, whether a printer is named, whether the receipt was laid out and
// what each dialog offered first.
TEST(ReceiptEnvironment, WhatCameOfAReceiptPrint)
{
    using Kind = ReceiptPrintOutcome::Kind;
    struct Case {
        const char* what;
        QString queue;
        std::optional<QString> listFails;
        bool cancelDialog;
        QString saveAs;  // the dialog's Save as PDF File…
        std::optional<QString> pausedAs;
        std::optional<QString> printFails;
        Kind kind;
        bool onThePrinter;  // printed without the dialog
        QString message;
        QStringList offered;  // what each dialog offered first
    };
    const std::vector<Case> cases{
        {"no printer chosen: the dialog", QString(), {}, false, {}, {}, {}, Kind::sent, false, QString(), {QString()}},
        {"the chosen queue is gone: the dialog, offering it", QStringLiteral("Gone"), {}, false, {}, {}, {}, Kind::sent, false, QString(),
         {QStringLiteral("Gone")}},
        {"the dialog cancelled", QStringLiteral("Gone"), {}, true, {}, {}, {}, Kind::cancelled, false, QString(), {QStringLiteral("Gone")}},
        {"saved as a file", QString(), {}, false, QStringLiteral("/home/ama/Documents/Receipt INV-9.pdf"), {}, {}, Kind::saved, false,
         QStringLiteral("Saved as Receipt INV-9.pdf."), {QString()}},
        {"the printing system does not answer: no dialog either", QStringLiteral("Thermal"),
         QStringLiteral("The printing system didn't answer within 15 seconds."), false, {}, {}, {}, Kind::failed, false,
         QStringLiteral("The printing system didn't answer within 15 seconds."), {}},
        {"paused", QStringLiteral("Thermal"), {}, false, {}, QStringLiteral("Counter printer"), {}, Kind::queueStopped, true,
         QStringLiteral("The printer Counter printer is paused, so the receipt is waiting in its queue."), {}},
        {"refused", QStringLiteral("Thermal"), {}, false, {}, {}, QStringLiteral("lp: no paper"), Kind::failed, true, QStringLiteral("lp: no paper"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiptPrintSetUp p;
        AppEnvironment& env = p.env;
        FakeReceiptPrinter& receipts = p.receipts;
        // A failing directory means nothing is laid out and no dialog is offered; the case ends as
        // failed with the directory's message.
        p.printers.failWith = c.listFails;
        receipts.cancelDialog = c.cancelDialog;
        // A save path makes the outcome saved, and the message names the file without its folder.
        receipts.saveAs = c.saveAs;
        // A paused queue takes the job but reports queueStopped, naming the printer in the
        // message.
        receipts.pausedAs = c.pausedAs;
        receipts.printFailsWith = c.printFails;
        QObject screen;
        std::optional<ReceiptPrintOutcome> outcome;
        env.printReceipt(&screen, ReceiptData(), false, c.queue, [&outcome](const ReceiptPrintOutcome& o) { outcome = o; });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->kind, c.kind);
        EXPECT_EQ(outcome->message, c.message);
        EXPECT_EQ(outcome->printer.has_value(), c.onThePrinter);
        // The receipt is laid out once whenever the printer list answered, dialog or not, and
        // never when it failed.
        EXPECT_EQ(receipts.prepared, c.listFails ? 0 : 1);
        EXPECT_EQ(receipts.offered, c.offered);
        // Told to the screen that asked: nothing for the workspace's notice.
        EXPECT_TRUE(env.deviceNotices().notices().empty());
    }
}

// A reprint whose receipt screen was closed before the printing system answered: its failure is
// told in the workspace's notice under the receipt's number (never as a modal); one that went
// through is not told.
TEST(ReceiptEnvironment, AFailureOfAReceiptWhoseScreenHasClosedIsPostedAsANotice)
{
    // Each case gives what the directory and printer do and the notices expected afterwards: the
    // invoice number, a dash, then the message.
    struct Case {
        const char* what;
        std::optional<QString> listFails;
        std::optional<QString> pausedAs;
        std::optional<QString> printFails;
        QStringList notices;
    };
    const std::vector<Case> cases{
        {"sent", {}, {}, {}, {}},
        {"no answer", QStringLiteral("The printing system didn't answer within 15 seconds."), {}, {},
         {QStringLiteral("INV-9 — The receipt didn't print: The printing system didn't answer within 15 seconds.")}},
        {"refused", {}, {}, QStringLiteral("lp: no paper"), {QStringLiteral("INV-9 — The receipt didn't print: lp: no paper")}},
        {"paused", {}, QStringLiteral("Counter printer"), {},
         {QStringLiteral("INV-9 — The printer Counter printer is paused, so the receipt is waiting in its queue.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReceiptPrintSetUp p;
        AppEnvironment& env = p.env;
        HeldTaskRunner runner;
        env.setDeviceJobRunner(&runner);
        p.printers.failWith = c.listFails;
        p.receipts.pausedAs = c.pausedAs;
        p.receipts.printFailsWith = c.printFails;
        ReceiptData receipt;
        receipt.invoiceNumber = QStringLiteral("INV-9");
        int told = 0;
        auto screen = std::make_unique<QObject>();
        // The callback counts calls. It must stay at zero because the screen is gone before the
        // runner moves.
        env.printReceipt(screen.get(), receipt, true, QStringLiteral("Thermal"), [&told](const ReceiptPrintOutcome&) { ++told; });
        screen.reset();
        runner.finish();
        // Two finishes cover the lookup and the print; holdsWork then confirms no step was left
        // waiting.
        runner.finish();
        EXPECT_FALSE(runner.holdsWork());
        EXPECT_EQ(told, 0);
        // A paused queue is told in its own words, while a refusal or a silent printing system is
        // prefixed with The receipt didn't print.
        EXPECT_EQ(shownNotices(env.deviceNotices()), c.notices);
    }
}
