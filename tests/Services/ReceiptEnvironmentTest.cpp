#include "Models/CustomerPayment.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptTestStore.h"
#include "support/FakeOutsideEffects.h"

#include <gtest/gtest.h>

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

    Sale* anonymous = store.addSale(QStringLiteral("INV-5"));
    store.addPayment(anonymous, QStringLiteral("onAccount"), 30.00);
    const ReceiptData r = env.receiptData(*anonymous, *store.settings);
    EXPECT_FALSE(r.accountBalance.has_value());
    EXPECT_FALSE(r.pointsBalance.has_value());
}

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

TEST(ReceiptEnvironment, ChosenReceiptPrinterIsFoundByQueue)
{
    ReceiptTestStore store;
    AppEnvironment env(store.ctx);
    // Without a printer list nothing is installed.
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    EXPECT_FALSE(env.chosenReceiptPrinter(store.settings).has_value());

    FakePrinterDirectory printers;
    printers.printers = {{QStringLiteral("Office"), QStringLiteral("Thermal")}, {QStringLiteral("Thermal"), QStringLiteral("Counter printer")}};
    env.setPrinterDirectory(&printers);
    EXPECT_EQ(env.chosenReceiptPrinter(store.settings), (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}));
    EXPECT_FALSE(env.chosenReceiptPrinter(nullptr).has_value());
    store.settings->setReceiptPrinterQueue(QString());
    EXPECT_FALSE(env.chosenReceiptPrinter(store.settings).has_value());
    store.settings->setReceiptPrinterQueue(QStringLiteral("Counter printer"));
    EXPECT_FALSE(env.chosenReceiptPrinter(store.settings).has_value());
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

    env.cashDrawer().openDrawer();
    EXPECT_TRUE(env.cashDrawer().lastOpenedAt().has_value());
    EXPECT_TRUE(transport.jobs.empty());

    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Thermal")}};
    store.settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
    store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    env.cashDrawer().openDrawer();
    ASSERT_EQ(transport.jobs.size(), 1u);
    EXPECT_EQ(transport.jobs[0].queue, QStringLiteral("Thermal"));

    FakeCashDrawer fake;
    env.setCashDrawer(&fake);
    env.cashDrawer().openDrawer();
    EXPECT_EQ(fake.openings, 1);
}
