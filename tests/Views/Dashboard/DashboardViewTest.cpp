#include "Views/Reports/ReportScreenFixture.h"

#include "Components/StatCard.h"
#include "Views/Dashboard/DashboardView.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

using DF = ReportScreenFixture;

QStringList dashboardCards(const DashboardView& view)
{
    QStringList out;
    for (StatCard* card : view.findChildren<StatCard*>())
        if (card->isVisible())
            out << card->title() + QStringLiteral(": ") + card->value();
    return out;
}

QStringList dashboardTexts(const QWidget* root, const char* name)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        if (l->isVisible())
            out << l->text();
    return out;
}

} // namespace

TEST(DashboardView, ShowsTodayAndFollowsTheStore)
{
    DF f;
    DashboardView view(&f.env, &f.session);
    DF::show(view);
    EXPECT_TRUE(DF::text(&view, "dashboardTitle").startsWith("Today, "));
    EXPECT_EQ(dashboardCards(view), (QStringList{"Net Sales: ₵0.00", "Transactions: 0", "Average Basket: ₵0.00", "Gross Profit: ₵0.00",
                                                 "Tax Collected: ₵0.00"}));
    EXPECT_EQ(DF::text(&view, "tillStatusLabel"), "No till open");
    EXPECT_EQ(DF::text(&view, "noPaymentsLabel"), "No payments recorded yet.");
    EXPECT_FALSE(DF::find<QWidget>(&view, "lowStockCard")->isVisible());

    f.addSale(reportMarch(5, 9), 30, nullptr, QStringLiteral("card"));
    f.addProduct(QStringLiteral("Rice"), 0, nullptr, ProductType::inventory, SellingUnit::kg, 1.5, 5);
    TillShift* shift = f.ctx.create<TillShift>(f.admin, 100.0);
    shift->setOpenedAt(reportMarch(5, 8));
    f.settle();
    EXPECT_TRUE(dashboardCards(view).contains("Net Sales: ₵30.00"));
    EXPECT_TRUE(dashboardCards(view).contains("Low Stock Items: 1"));
    EXPECT_EQ(DF::text(&view, "tillStatusLabel"), "Open — Adjoa");
    EXPECT_EQ(dashboardTexts(&view, "paymentTotalText"), QStringList{"₵30.00"});
    EXPECT_TRUE(DF::find<QWidget>(&view, "lowStockCard")->isVisible());
    EXPECT_EQ(dashboardTexts(&view, "lowStockLeftText"), QStringList{"1.5 kg left"});
}

// Left on screen across midnight, the dashboard reads the new day at the day's change: its title
// and its totals both, with nothing saved meanwhile.
TEST(DashboardView, LeftOnScreenAcrossMidnightItShowsTheNewDay)
{
    DF f;
    f.clock.set(reportMarch(15, 23, 59, 30));
    for (int i = 0; i < 4; ++i)
        f.addSale(reportMarch(15, 9 + i), 17.5, nullptr, QStringLiteral("cash"));
    f.ctx.save();
    DashboardView view(&f.env, &f.session);
    DF::show(view);
    EXPECT_EQ(DF::text(&view, "dashboardTitle"), QStringLiteral("Today, 15 Mar 2025"));
    EXPECT_TRUE(dashboardCards(view).contains("Net Sales: ₵70.00"));
    EXPECT_TRUE(dashboardCards(view).contains("Transactions: 4"));

    // The day's change is due at midnight by the application's clock.
    auto* timer = view.findChild<QTimer*>(QStringLiteral("dayWatchTimer"));
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(timer->isActive());
    EXPECT_LE(timer->remainingTime(), 30 * 1000);
    EXPECT_GT(timer->remainingTime(), 0);

    // Nine minutes past midnight, when the timer has come.
    f.clock.set(reportMarch(16, 0, 9));
    QMetaObject::invokeMethod(timer, "timeout");
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(DF::text(&view, "dashboardTitle"), QStringLiteral("Today, 16 Mar 2025"));
    EXPECT_EQ(dashboardCards(view), (QStringList{"Net Sales: ₵0.00", "Transactions: 0", "Average Basket: ₵0.00", "Gross Profit: ₵0.00",
                                                 "Tax Collected: ₵0.00"}));
    EXPECT_EQ(DF::text(&view, "noPaymentsLabel"), "No payments recorded yet.");
    EXPECT_FALSE(f.ctx.hasChanges());
}
