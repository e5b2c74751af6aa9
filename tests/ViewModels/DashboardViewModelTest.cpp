/*
 * Tests the dashboard view model over a report test store: today's cards, the payments breakdown,
 * the till status and the low-stock list. Records are created in the context, and settle() saves
 * them and flushes change notifications, which must happen before the view model is read.
 * cardTexts() flattens each card to its title, value and optional subtitle, so a whole row of
 * cards is compared at once.
 */
#include "Models/CustomerPayment.h"
#include "ViewModels/DashboardViewModel.h"
#include "Utilities/DateHelpers.h"
#include "ViewModels/ReportScreenStore.h"

#include <gtest/gtest.h>

class DashboardViewModelTest : public ::testing::Test {
protected:
    ReportScreenStore store;
    DashboardViewModel vm{&store.env, &store.session};

    QStringList cardTexts()
    {
        QStringList out;
        for (const DashboardViewModel::Card& c : vm.cards())
            out << c.title + QStringLiteral(": ") + c.value + (c.subtitle ? QStringLiteral(" / ") + *c.subtitle : QString());
        return out;
    }
    Customer* customer(const char* name)
    {
        // Credit is allowed, but the customer is not saved until settle().
        Customer* c = store.ctx.create<Customer>(QString::fromLatin1(name), QString(), QString(), QString(), qint64(0));
        c->setAllowCredit(true);
        return c;
    }
    void settle()
    {
        store.ctx.save();
        store.ctx.flushChangeNotifications();
    }
};

TEST_F(DashboardViewModelTest, AQuietDayShowsZerosAndNoTill)
{
    EXPECT_EQ(vm.title(), "Today, " + DateHelpers::abbreviatedDate(reportMarch(5)));
    // On a day with nothing sold, only the five sales cards appear; the owed and low-stock cards
    // are left out.
    EXPECT_EQ(cardTexts(), (QStringList{"Net Sales: ₵0.00", "Transactions: 0", "Average Basket: ₵0.00", "Gross Profit: ₵0.00",
                                        "Tax Collected: ₵0.00"}));
    EXPECT_TRUE(vm.payments().empty());
    EXPECT_FALSE(vm.tillStatus().open);
    EXPECT_EQ(vm.tillStatus().label, "No till open");
    EXPECT_EQ(vm.tillStatus().detail, "Open a till shift before selling.");
    EXPECT_TRUE(vm.lowStock().empty());
}

TEST_F(DashboardViewModelTest, TodaysFiguresLeaveVoidsOutAndNetRefunds)
{
    Product* tea = store.addProduct(QStringLiteral("Tea"), 1);
    Sale* sale = store.addSale(reportMarch(5, 9), 20);
    store.addLine(sale, tea, 4, 5, 1);
    Sale* refund = store.addRefund(sale, reportMarch(5, 10), 5);
    store.addLine(refund, tea, -1, 5, 1);
    Sale* voided = store.addSale(reportMarch(5, 11), 100, nullptr, QStringLiteral("card"));
    store.voidSale(voided, reportMarch(5, 11));
    store.addSale(reportMarch(4, 23, 59, 59), 50); // yesterday
    settle();
    // Net is the 20 sale less the 5 refund. The void and the sale one second before the day are
    // left out. The refund is not counted as a transaction, so the single sale gives an average of
    // 15. Gross profit is 20 − 4 from the sale's line plus −5 + 1 from the refund's, which makes
    // 12.
    const QStringList cards = cardTexts();
    EXPECT_EQ(cards.mid(0, 5), (QStringList{"Net Sales: ₵15.00", "Transactions: 1", "Average Basket: ₵15.00", "Gross Profit: ₵12.00",
                                            "Tax Collected: ₵0.00"}));
    ASSERT_EQ(vm.payments().size(), 1u);
    EXPECT_EQ(vm.payments()[0].method, "Cash");
    EXPECT_EQ(vm.payments()[0].total, "₵15.00");
}

TEST_F(DashboardViewModelTest, OwedToYouNetsCustomersInCredit)
{
    Customer* owes = customer("Kwame");
    Customer* inCredit = customer("Efua");
    // One customer owes 100, with the voided 500 left out. The other is 30 in credit from a
    // payment with no debt, so the card nets 100 − 30 = 70.
    Sale* s = store.addSale(reportMarch(1), 100, nullptr, QStringLiteral("onAccount"));
    s->setCustomer(owes);
    auto* p = store.ctx.create<CustomerPayment>(inCredit, 30.0, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
    p->setTimestamp(reportMarch(2));
    Sale* voided = store.addSale(reportMarch(1), 500, nullptr, QStringLiteral("onAccount"));
    voided->setCustomer(owes);
    store.voidSale(voided, reportMarch(1));
    settle();
    EXPECT_TRUE(cardTexts().contains("Owed to You: ₵70.00 / Customer accounts"));

    // Paying 70 leaves 30 owed against 30 in credit, a net of 0, and the card disappears.
    auto* paid = store.ctx.create<CustomerPayment>(owes, 70.0, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
    paid->setTimestamp(reportMarch(3));
    settle();
    for (const QString& c : cardTexts())
        EXPECT_FALSE(c.startsWith("Owed to You")) << c.toStdString();
}

TEST_F(DashboardViewModelTest, OwedToYouCountsCustomersWhoseCreditWasSwitchedOff)
{
    Customer* owes = customer("Kwame");
    Sale* s = store.addSale(reportMarch(1), 40, nullptr, QStringLiteral("onAccount"));
    s->setCustomer(owes);
    // Turning credit off and zeroing the limit does not hide the 40 still owed.
    owes->setAllowCredit(false);
    owes->setCreditLimit(0);
    settle();
    EXPECT_TRUE(cardTexts().contains("Owed to You: ₵40.00 / Customer accounts"));
}

TEST_F(DashboardViewModelTest, LowStockCountsEveryProductAndListsEight)
{
    // A service product alone gives no low-stock card.
    store.addProduct(QStringLiteral("Service"), 0, nullptr, ProductType::service);
    settle();
    for (const QString& c : cardTexts())
        EXPECT_FALSE(c.startsWith("Low Stock")) << c.toStdString();

    // Stock of 50 against 5 gives the card, reading 0.
    store.addProduct(QStringLiteral("Plenty"), 0, nullptr, ProductType::inventory, SellingUnit::each, 50, 5);
    settle();
    EXPECT_EQ(cardTexts().last(), "Low Stock Items: 0");
    EXPECT_TRUE(vm.lowStock().empty());

    // Stocks run from 4.5 down to 0 in steps of 0.5, all below 5. All 10 are counted, but only 8
    // are listed, lowest first, from P9 at 0 to P2 at 3.5.
    for (int i = 0; i < 10; ++i)
        store.addProduct(QStringLiteral("P%1").arg(i), 0, nullptr, ProductType::inventory, SellingUnit::kg, 4.5 - i * 0.5, 5);
    settle();
    EXPECT_EQ(cardTexts().last(), "Low Stock Items: 10 / Needs reorder");
    ASSERT_EQ(vm.lowStock().size(), 8u);
    EXPECT_EQ(vm.lowStock()[0].name, "P9");
    EXPECT_EQ(vm.lowStock()[0].left, "0 kg left");
    EXPECT_EQ(vm.lowStock()[7].name, "P2");
}

TEST_F(DashboardViewModelTest, AnOpenTillShowsItsCashierAndFloatInTheStoresSymbol)
{
    TillShift* shift = store.ctx.create<TillShift>(store.admin, 150.0);
    shift->setOpenedAt(reportMarch(5, 8, 30));
    // The float is shown with the symbol set in the store's settings.
    store.settings->setCurrencySymbol(QStringLiteral("GH₵"));
    settle();
    EXPECT_TRUE(vm.tillStatus().open);
    EXPECT_EQ(vm.tillStatus().label, "Open — Adjoa");
    EXPECT_TRUE(vm.tillStatus().detail.startsWith("Opened ")) << vm.tillStatus().detail.toStdString();
    EXPECT_TRUE(vm.tillStatus().detail.endsWith(" with GH₵150.00 float")) << vm.tillStatus().detail.toStdString();
    EXPECT_EQ(cardTexts().first(), "Net Sales: GH₵0.00");
    // A shift with no cashier shows Unknown.
    shift->setCashier(nullptr);
    settle();
    EXPECT_EQ(vm.tillStatus().label, "Open — Unknown");
}
