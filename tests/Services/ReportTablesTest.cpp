/*
 * Checks the text tables that ReportTables builds for each report by comparing headers and whole
 * rows with exact formatted strings. Each test fills a fresh ReportTestStore with users, products,
 * sales, refunds and voids dated in March 2025. It then passes those records, or one day's slice
 * of them, to a single table builder. The fixture's day helper gathers that slice for endOfDay,
 * and the column helper pulls one column out of a table when only that column matters. The
 * expected strings fix money rounding, unit suffixes, row order and the placeholder rows shown for
 * empty sections.
 */
#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Tax.h"
#include "Services/AgedBalance.h"
#include "Services/ReportTables.h"
#include "Services/ReportTestStore.h"
#include "Utilities/DateHelpers.h"

#include <gtest/gtest.h>

class ReportTablesTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so every test starts with an empty sales list and
    // invoice numbers from INV-0001.
    ReportTestStore store;

    // Builds the end-of-day input for 2025-03-d from every sale in the store. Shifts, account
    // payments and loyalty entries stay empty for the test to fill in.
    ReportTables::EndOfDayRecords day(int d) const
    {
        ReportTables::EndOfDayRecords in;
        in.day = QDate(2025, 3, d);
        // dayRange with the same start and end date gives the span of that one day, and contains()
        // tests each timestamp against it.
        const DateHelpers::DayRange range = DateHelpers::dayRange(in.day, in.day);
        for (Sale* s : store.sales) {
            // Voided sales made on the day are pushed here as well; the busy-day expectations show
            // that endOfDay still leaves them out of the sales counts.
            if (range.contains(s->timestamp()))
                in.sales.push_back(s);
            // A voided sale is listed when its void time falls on the day, or its sale time when
            // no void time was set. So a sale made on the 4th and voided on the 5th is listed here
            // for the 5th but not in sales.
            if (s->isVoided() && range.contains(s->voidedAt().value_or(s->timestamp())))
                in.voidedOnDay.push_back(s);
        }
        return in;
    }
};

namespace {

// Returns column c of every row. QStringList::value gives an empty string for a row with no column
// c, so short rows add blanks instead of failing.
QStringList column(const TextTable& t, int c)
{
    QStringList out;
    for (const QStringList& r : t.rows)
        out << r.value(c);
    return out;
}

} // namespace

// An empty day still gives the six sales metrics at zero plus one placeholder row each for
// payments, till and top products. Accounts and Loyalty get no rows at all.
TEST_F(ReportTablesTest, ADayWithNothingHasItsNineFixedRows)
{
    const TextTable t = ReportTables::endOfDay(day(5));
    EXPECT_EQ(t.headers, (QStringList{"Section", "Metric", "Value"}));
    const std::vector<QStringList> expected{
        {"Sales", "Transactions", "0"},      {"Sales", "Gross Sales", "₵0.00"},    {"Sales", "Discounts", "₵0.00"},
        {"Sales", "Tax Collected", "₵0.00"}, {"Sales", "Net Total", "₵0.00"},      {"Sales", "Average Basket", "₵0.00"},
        {"Payments", "—", "No payments recorded"}, {"Till", "—", "No till shifts opened"}, {"Top Products", "—", "No sales"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST_F(ReportTablesTest, EndOfDayShowsEverySectionOfABusyDay)
{
    User* ama = store.addUser(QStringLiteral("Ama"));
    Customer* kwame = store.ctx.create<Customer>(QStringLiteral("Kwame"), QString(), QString(), QString(), qint64(0));
    Product* tea = store.addProduct(QStringLiteral("Tea"));
    // Two teas at 50 make a subtotal of 100 and 15 of VAT, listed under Tax Collected; the total
    // of 115 is paid by card.
    Sale* s = store.addSale(reportMarch(5, 10), 115, ama, QString());
    s->setSubtotal(100);
    s->setTaxTotal(15);
    SaleItem* line = store.addLine(s, tea, 2, 50, 0, 0.15);
    line->setTaxComponentsRaw(TaxComponent::encode({{QStringLiteral("VAT (15%)"), 0.15}}));
    store.addPayment(s, QStringLiteral("card"), 115);
    // An on-account sale to Kwame counts as a sale, so Gross Sales is 100 + 40 = 140. It also
    // appears as a 40 credit sale under Accounts.
    Sale* credit = store.addSale(reportMarch(5, 11), 40, ama, QStringLiteral("onAccount"));
    credit->setCustomer(kwame);
    // Made and voided on the 5th, this sale is in both sales and voidedOnDay, yet it shows up only
    // in the voided count and not under Accounts.
    Sale* voidedCredit = store.addSale(reportMarch(5, 12), 60, ama, QStringLiteral("onAccount"));
    store.voidSale(voidedCredit, reportMarch(5, 13));
    // Sold on the 4th and voided on the 5th, this sale is only in voidedOnDay, which makes Voided
    // Sales 2 (60 + 9 = 69).
    Sale* earlier = store.addSale(reportMarch(4, 12), 9, ama);
    store.voidSale(earlier, reportMarch(5, 9));

    ReportTables::EndOfDayRecords in = day(5);
    // An opening float of 100 with no close gives the float row and a still-open status row.
    TillShift* open = store.ctx.create<TillShift>(ama, 100.0);
    open->setOpenedAt(reportMarch(5, 8));
    in.shifts = {open};
    // Each account payment is created as cash and then given a raw method string, so the reported
    // method comes from that string.
    auto pay = [&](const char* method, double amount) {
        auto* p = store.ctx.create<CustomerPayment>(kwame, amount, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
        p->setMethodRaw(QString::fromLatin1(method));
        p->setTimestamp(reportMarch(5, 14));
        in.accountPayments.push_back(p);
    };
    // The two card payments merge into one row: 50 + 25 = 75, count 2.
    pay("card", 50);
    pay("card", 25);
    pay("weird", 5); // an unknown method is cash
    // A redemption of −20 points valued at 2 reads 20 (₵2.00), with the points shown without a
    // sign.
    in.loyaltyEntries.push_back(
        store.ctx.create<LoyaltyEntry>(kwame, qint64(-20), qint64(0), LoyaltyEntryKind::redeemed, QString(), QString(), -2.0, nullptr, reportMarch(5)));
    in.loyaltyEntries.back()->setValue(2);
    // An earned entry of 7 points gives Points Issued 7.
    in.loyaltyEntries.push_back(
        store.ctx.create<LoyaltyEntry>(kwame, qint64(7), qint64(0), LoyaltyEntryKind::earned, QString(), QString(), 0.0, nullptr, reportMarch(5)));

    const TextTable t = ReportTables::endOfDay(in);
    // Net Total 155 is 115 + 40, the totals of the two counted sales, and Average Basket is 155 /
    // 2 = 77.50. Top Products shows Tea at its line revenue of 2 × 50 = 100.
    const std::vector<QStringList> expected{
        {"Sales", "Transactions", "2"},
        {"Sales", "Gross Sales", "₵140.00"},
        {"Sales", "Discounts", "₵0.00"},
        {"Sales", "Tax Collected", "₵15.00"},
        {"Sales", "  VAT (15%)", "₵15.00"},
        {"Sales", "Net Total", "₵155.00"},
        {"Sales", "Average Basket", "₵77.50"},
        {"Sales", "Voided Sales (not counted)", "2 (₵69.00)"},
        {"Payments", "Card", "₵115.00 (1)"},
        {"Payments", "On Account", "₵40.00 (1)"},
        {"Till", "Ama — Opening Float", "₵100.00"},
        {"Till", "Ama — Status", "Still open — not counted yet"},
        // The voided on-account sale is owed by nobody.
        {"Accounts", "Credit Sales (On Account)", "₵40.00"},
        {"Accounts", "Payments Received — Cash", "₵5.00 (1)"},
        {"Accounts", "Payments Received — Card", "₵75.00 (2)"},
        {"Loyalty", "Points Issued", "7"},
        {"Loyalty", "Points Redeemed", "20 (₵2.00)"},
        {"Top Products", "Tea", "₵100.00 (2 sold)"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST_F(ReportTablesTest, DailySalesHasARowForEveryDayAndNoneForABackwardPeriod)
{
    // Sales at the first instant of the 3rd and the last millisecond of the 5th fall inside the
    // period, while the one at 00:00 on the 6th falls outside.
    store.addSale(reportMarch(3, 0, 0), 10);
    store.addSale(reportMarch(5, 23, 59, 59, 999), 5);
    store.addSale(reportMarch(6, 0, 0), 99);
    const TextTable t = ReportTables::dailySales(store.sales, QDate(2025, 3, 3), QDate(2025, 3, 5));
    EXPECT_EQ(t.headers, (QStringList{"Date", "Transactions", "Gross Sales", "Discounts", "Tax", "Net Total", "Avg Basket"}));
    // The 4th has no sales but still keeps a row of zeros.
    const std::vector<QStringList> expected{
        {"2025-03-03", "1", "₵10.00", "₵0.00", "₵0.00", "₵10.00", "₵10.00"},
        {"2025-03-04", "0", "₵0.00", "₵0.00", "₵0.00", "₵0.00", "₵0.00"},
        {"2025-03-05", "1", "₵5.00", "₵0.00", "₵0.00", "₵5.00", "₵5.00"},
    };
    EXPECT_EQ(t.rows, expected);
    // A start date after the end date gives no rows rather than an error.
    EXPECT_TRUE(ReportTables::dailySales(store.sales, QDate(2025, 3, 5), QDate(2025, 3, 3)).rows.empty());
}

TEST_F(ReportTablesTest, ProductTablesShowTypesUnitsAndMargins)
{
    Product* rice = store.addProduct(QStringLiteral("Rice"), 0, nullptr, ProductType::inventory, SellingUnit::kg);
    Product* cut = store.addProduct(QStringLiteral("Haircut"), 0, nullptr, ProductType::service);
    Product* bag = store.addProduct(QStringLiteral("Bag"), 0, nullptr, ProductType::nonInventory);
    Sale* s = store.addSale(reportMarch(3), 0);
    store.addLine(s, rice, 1.5, 4, 3);                              // revenue 6, profit 1.5
    store.addLine(s, cut, 1, 3, 2)->setProductTypeRaw("service"); // revenue 3, profit 1
    // Revenue here is 4 and profit 1. The raw type strings set on these lines match the Type
    // column shown for each product.
    store.addLine(s, bag, 1, 4, 3)->setProductTypeRaw("nonInventory");

    const TextTable product = ReportTables::byProduct(store.sales);
    // Quantity 1.5 carries the kg unit. Cost is 1.5 × 3 = 4.50 and profit is 6 − 4.50 = 1.50.
    EXPECT_EQ(product.rows[0], (QStringList{"Rice", "SKU-Rice", "Inventory", "1.5 kg", "₵6.00", "₵4.50", "₵1.50"}));
    // Rows run by revenue, highest first: Rice 6, Bag 4, Haircut 3.
    EXPECT_EQ(column(product, 2), (QStringList{"Inventory", "Non-Inventory", "Service"}));
    // Margin is profit over revenue: 1.5 / 6 = 25.0%, 1 / 4 = 25.0%, 1 / 3 = 33.3%.
    EXPECT_EQ(column(ReportTables::profitMargin(store.sales), 4), (QStringList{"25.0%", "25.0%", "33.3%"}));
    EXPECT_EQ(column(ReportTables::byType(store.sales), 0), (QStringList{"Inventory Items", "Non-Inventory Items", "Services"}));
    // With no category set, all three products fall into one row: quantity 1.5 + 1 + 1 = 3.5 and
    // revenue 6 + 3 + 4 = 13.
    EXPECT_EQ(ReportTables::byCategory(store.sales).rows, (std::vector<QStringList>{{"Uncategorized", "3.5", "₵13.00"}}));
}

TEST_F(ReportTablesTest, AmountsAreRoundedBeforeTheyAreShownOrDivided)
{
    // −0.001 rounds to zero cents and drops the minus sign, while −0.005 rounds away from zero to
    // one cent.
    EXPECT_EQ(ReportTables::money(-0.001), "₵0.00");
    EXPECT_EQ(ReportTables::money(-0.005), "-₵0.01");
    EXPECT_EQ(ReportTables::margin(0.004, 0.004), "0.0%"); // a revenue of no cents
    // A profit that rounds to zero cents gives 0.0%.
    EXPECT_EQ(ReportTables::margin(-0.0001, 10), "0.0%");
    EXPECT_EQ(ReportTables::margin(1, 3), "33.3%");

    // A product sold and refunded in full reads zero, not minus zero.
    Product* tea = store.addProduct(QStringLiteral("Tea"));
    // Three teas at 0.1 are sold, then refunded as three separate lines. Sums of 0.1 in doubles
    // need not cancel to exactly zero, so this row tests the rounding of quantity and money.
    Sale* s = store.addSale(reportMarch(3), 0.3);
    store.addLine(s, tea, 3, 0.1, 0.07);
    Sale* r = store.addRefund(s, reportMarch(3), 0.3);
    store.addLine(r, tea, -1, 0.1, 0.07);
    store.addLine(r, tea, -1, 0.1, 0.07);
    store.addLine(r, tea, -1, 0.1, 0.07);
    const TextTable t = ReportTables::byProduct(store.sales);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (QStringList{"Tea", "SKU-Tea", "Inventory", "0", "₵0.00", "₵0.00", "₵0.00"}));
}

TEST_F(ReportTablesTest, TaxTableEndsWithItsTotalCountingEachLineOnce)
{
    // With no sales only the Total row remains, at zero.
    EXPECT_EQ(ReportTables::tax({}).rows, (std::vector<QStringList>{{"Total", "₵0.00", "₵0.00"}}));
    Product* radio = store.addProduct(QStringLiteral("Radio"));
    Sale* s = store.addSale(reportMarch(3), 130);
    s->setTaxTotal(20);
    // One 100 line at 20% is split into components of 15, 2.5 and 2.5, and each component is
    // charged on the whole net of 100.
    SaleItem* line = store.addLine(s, radio, 1, 100, 0, 0.2);
    line->setTaxComponentsRaw(TaxComponent::encode({{QStringLiteral("VAT (15%)"), 0.15}, {QStringLiteral("NHIL (2.5%)"), 0.025},
                                                    {QStringLiteral("GETFund Levy (2.5%)"), 0.025}}));
    // An untaxed 10 line gives the Not taxable row, with a dash for its tax.
    store.addLine(s, radio, 1, 10);
    const TextTable t = ReportTables::tax(store.sales);
    EXPECT_EQ(t.headers, (QStringList{"Tax", "Sales Charged (ex tax)", "Tax Collected"}));
    // Total counts each line's net once, 100 + 10 = 110, not once per component, and the tax
    // collected is 20.
    const std::vector<QStringList> expected{
        {"VAT (15%)", "₵100.00", "₵15.00"},        {"NHIL (2.5%)", "₵100.00", "₵2.50"}, {"GETFund Levy (2.5%)", "₵100.00", "₵2.50"},
        {"Not taxable", "₵10.00", "—"},            {"Total", "₵110.00", "₵20.00"},
    };
    EXPECT_EQ(t.rows, expected);
}

TEST_F(ReportTablesTest, CashierPaymentAndShiftTables)
{
    User* ama = store.addUser(QStringLiteral("Ama"));
    Sale* cash = store.addSale(reportMarch(3), 50, ama);
    // The refund of 20 is left out of the cashier's count but nets into the cash row: two
    // payments, 50 − 20 = 30.
    store.addRefund(cash, reportMarch(3), 20);
    EXPECT_EQ(ReportTables::byCashier(store.sales).rows, (std::vector<QStringList>{{"Ama", "1", "₵50.00"}}));
    EXPECT_EQ(ReportTables::paymentMethods(store.sales).rows, (std::vector<QStringList>{{"Cash", "2", "₵30.00"}}));

    TillShift* closed = store.ctx.create<TillShift>(ama, 100.0);
    closed->setOpenedAt(reportMarch(3, 8));
    closed->setClosedAt(reportMarch(3, 18));
    closed->setExpectedCash(250);
    closed->setCountedCash(247.5);
    closed->setVariance(-2.5);
    TillShift* open = store.ctx.create<TillShift>(ama, 50.0);
    open->setOpenedAt(reportMarch(4, 8));
    // The open shift comes first in the output even though it is listed second here.
    const TextTable t = ReportTables::shiftVariance({closed, open});
    ASSERT_EQ(t.rows.size(), 2u);
    // From the third column on, an open shift shows Open, its float and zeros for expected,
    // counted and variance.
    EXPECT_EQ(t.rows[0].mid(2), (QStringList{"Open", "₵50.00", "₵0.00", "₵0.00", "₵0.00"}));
    // From the fourth column on, the closed shift shows its float, expected and counted cash, and
    // the variance set above.
    EXPECT_EQ(t.rows[1].mid(3), (QStringList{"₵100.00", "₵250.00", "₵247.50", "-₵2.50"}));
}

TEST_F(ReportTablesTest, StockTablesCarryTheUnit)
{
    // Cost 4 with 1.5 kg in stock under a reorder level of 2; the product is listed as low stock.
    Product* rice = store.addProduct(QStringLiteral("Rice"), 4, nullptr, ProductType::inventory, SellingUnit::kg, 1.5, 2);
    (void)rice;
    EXPECT_EQ(ReportTables::lowStock(store.ctx.fetch(FetchDescriptor<Product>{})).rows,
              (std::vector<QStringList>{{"Rice", "SKU-Rice", "1.5 kg", "2 kg"}}));
    // Stock valuation is 1.5 × 4 = 6.00.
    EXPECT_EQ(ReportTables::stockValuation(store.ctx.fetch(FetchDescriptor<Product>{})).rows,
              (std::vector<QStringList>{{"Rice", "SKU-Rice", "1.5 kg", "₵4.00", "₵6.00"}}));
}

TEST_F(ReportTablesTest, EveryReportHasItsHeaders)
{
    EXPECT_EQ(ReportTables::headers(ReportKind::receivables),
              (QStringList{"Customer", "Phone", "Credit Limit", "0–30 Days", "31–60 Days", "61–90 Days", "Over 90 Days", "Balance Owed"}));
    // Every report kind must have a non-empty header row. The kind's title is printed on failure
    // to show which one failed.
    for (ReportKind k : ReportKinds::allCases())
        EXPECT_FALSE(ReportTables::headers(k).isEmpty()) << ReportKinds::title(k).toStdString();
}

TEST(ReceivablesTable, RowsFromAgedBalancesAndATotal)
{
    // No balances give no rows, not even a Total row.
    EXPECT_TRUE(ReportTables::receivables({}).rows.empty());
    // Fields follow the header order: id, name, phone, credit limit, then the 0–30, 31–60, 61–90
    // and over-90 buckets.
    const std::vector<AgedBalance> balances{
        {QUuid::createUuid(), QStringLiteral("Corner Shop"), QStringLiteral("0244"), 500, 10.004, 0, 0, 0},
        {QUuid::createUuid(), QStringLiteral("Ama"), QString(), 0, 5.004, 1, 0, 2},
    };
    const TextTable t = ReportTables::receivables(balances);
    EXPECT_EQ(t.headers, ReportTables::headers(ReportKind::receivables));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0], (QStringList{"Corner Shop", "0244", "₵500.00", "₵10.00", "₵0.00", "₵0.00", "₵0.00", "₵10.00"}));
    // A credit limit of 0 reads No limit, and the balance owed is 5.00 + 1 + 0 + 2 = 8.00.
    EXPECT_EQ(t.rows[1], (QStringList{"Ama", "", "No limit", "₵5.00", "₵1.00", "₵0.00", "₵2.00", "₵8.00"}));
    // The buckets' sums are added unrounded (15.008); the balances owed as rounded.
    EXPECT_EQ(t.rows[2], (QStringList{"Total", "", "", "₵15.01", "₵1.00", "₵0.00", "₵2.00", "₵18.00"}));
}
