/*
 * Checks that the dashboard opens on today with zeroed cards, no till and no payments, then
 * refreshes its cards, till status and panels in place once a sale, a low-stock product and an
 * open till shift are added and the fixture settles.
 */
#include "Views/Reports/ReportScreenFixture.h"

#include "Components/StatCard.h"
#include "Views/Dashboard/DashboardView.h"

#include <gtest/gtest.h>

namespace {

using DF = ReportScreenFixture;

// Reads each visible stat card as "title: value" in findChildren order, so hidden cards such as
// the low-stock one drop out of the comparison.
QStringList dashboardCards(const DashboardView& view)
{
    QStringList out;
    for (StatCard* card : view.findChildren<StatCard*>())
        if (card->isVisible())
            out << card->title() + QStringLiteral(": ") + card->value();
    return out;
}

// Collects the text of every visible label with the given object name, since several payment or
// low-stock rows can share one name.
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
    // Until settle delivers the change notifications, the view still shows the empty store, so the
    // expectations below depend on this call.
    f.settle();
    EXPECT_TRUE(dashboardCards(view).contains("Net Sales: ₵30.00"));
    EXPECT_TRUE(dashboardCards(view).contains("Low Stock Items: 1"));
    EXPECT_EQ(DF::text(&view, "tillStatusLabel"), "Open — Adjoa");
    EXPECT_EQ(dashboardTexts(&view, "paymentTotalText"), QStringList{"₵30.00"});
    EXPECT_TRUE(DF::find<QWidget>(&view, "lowStockCard")->isVisible());
    EXPECT_EQ(dashboardTexts(&view, "lowStockLeftText"), QStringList{"1.5 kg left"});
}
