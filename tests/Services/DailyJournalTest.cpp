/*
 * Checks that AccountingExportService::journal turns one day's sales and account payments into a
 * balanced journal. Takings by payment method, discounts and cost of goods are debited; tax,
 * sales, inventory and receivable are credited. Each test builds its records through
 * JournalTestStore and compares the journal's lines as compact text made by journalLineTexts.
 * Later tests cover payment mismatches, refunds, and cutting a period into ascending local days.
 * The last test has AccountingPeriod read a period from a reopened file without loading any sale
 * into memory.
 */
#include "Services/AccountingExportService.h"
#include "Services/AccountingPeriod.h"
#include "Services/JournalTestStore.h"
#include "Utilities/DecimalText.h"

#include <gtest/gtest.h>

namespace {

// "+cash|Cash takings|115.00" for a debit, "-tax|Tax (15%)|15.00" for a credit.
QStringList journalLineTexts(const Journal& j)
{
    QStringList out;
    for (const JournalLine& l : j.lines) {
        // A line counts as a debit only when its debit is above zero; any other line prints as a
        // credit, so a line with neither amount would show as "-…|0.00".
        const bool debit = l.debit > 0;
        out << QString(debit ? "+" : "-") + LedgerAccounts::rawValue(l.account) + "|" + l.description + "|" +
                   QString::fromStdString(DecimalText::fixed(debit ? l.debit : l.credit, 2));
    }
    return out;
}

const QString kCash = QStringLiteral("cash");
const QDate kJournalDay(2025, 3, 4);
// Noon in local time on kJournalDay, well away from both of the day's edges.
const QDateTime kJournalNoon(kJournalDay, QTime(12, 0));

using JournalSaleLine = JournalTestStore::Line;

} // namespace

class DailyJournal : public ::testing::Test {
protected:
    // Declared before store, so it is constructed first and is in place before any sale is made;
    // every local day the journals cut is a day in this zone.
    TimeZoneGuard zone{"Europe/Berlin"};
    JournalTestStore store;
};

TEST_F(DailyJournal, ATaxInclusiveCashSaleGivesCashTaxAndTheSalesThatBalanceThem)
{
    Sale* s = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 115, .taxRate = 0.15, .pricesIncludeTax = true}}, {{kCash, 115}});
    const Journal j = AccountingExportService::journal(kJournalDay, {s}, {});
    // 115 including 15 % tax is 115 / 1.15 = 100.00 of sales and 15.00 of tax, so the one debit of
    // 115 equals the credits 15 + 100.
    EXPECT_EQ(journalLineTexts(j), QStringList({"+cash|Cash takings|115.00", "-tax|Tax (15%)|15.00", "-sales|Sales before tax and discounts|100.00"}));
    EXPECT_EQ(j.roundingAdjustment, 0);
    // The journal number is "POS-" followed by the day as year, month and day digits.
    EXPECT_EQ(j.number, "POS-20250304");
    EXPECT_EQ(j.date, kJournalDay);
    EXPECT_EQ(j.totalDebit(), 115);
    EXPECT_EQ(j.totalCredit(), 115);
    EXPECT_TRUE(j.isBalanced());
    EXPECT_FALSE(j.hasPaymentMismatch());
}

TEST_F(DailyJournal, DiscountsArePostedBeforeTaxAndAddBackToSales)
{
    // Tax-inclusive: 11.50 off at 15% is 10.00 before tax. Tax-exclusive: the discount as it stands.
    Sale* incl = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 126.5, .taxRate = 0.15, .lineDiscount = 11.5, .pricesIncludeTax = true}},
                            {{kCash, 115}});
    Sale* excl = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 50, .lineDiscount = 5}}, {{"card", 45}});
    const Journal j = AccountingExportService::journal(kJournalDay, {incl, excl}, {});
    // Sales are credited before discounts: 126.5 / 1.15 = 110 plus the 50 card sale is 160. The
    // discounts debit is 10 + 5 = 15, so debits 115 + 45 + 15 = 175 match credits 15 + 160.
    EXPECT_EQ(journalLineTexts(j), QStringList({
                                       "+cash|Cash takings|115.00",
                                       "+card|Card takings|45.00",
                                       "+discounts|Discounts and loyalty points (ex tax)|15.00",
                                       "-tax|Tax (15%)|15.00",
                                       "-sales|Sales before tax and discounts|160.00",
                                   }));
    EXPECT_EQ(j.roundingAdjustment, 0);
}

TEST_F(DailyJournal, AccountPaymentsMoveMoneyOutOfReceivable)
{
    const QDateTime at = kJournalNoon;
    auto* cash = store.accountPayment(at, kCash, 50);
    Journal j = AccountingExportService::journal(kJournalDay, {}, {cash});
    // Money paid against an account is debited to its method and credited to receivable, so the
    // receivable balance falls by 50.
    EXPECT_EQ(journalLineTexts(j),
              QStringList({"+cash|Account payments received — Cash|50.00", "-receivable|Account payments received|50.00"}));
    EXPECT_EQ(j.roundingAdjustment, 0);

    // Several methods share one receivable credit; an on-account "payment" moves nothing.
    auto* card = store.accountPayment(at, "card", 20);
    auto* onAccount = store.accountPayment(at, "onAccount", 99);
    j = AccountingExportService::journal(kJournalDay, {}, {cash, card, onAccount});
    // The debits keep their method in the description, while the receivable credit is a single
    // line of 50 + 20 = 70; the 99 on account appears nowhere.
    EXPECT_EQ(journalLineTexts(j), QStringList({"+cash|Account payments received — Cash|50.00", "+card|Account payments received — Card|20.00",
                                                "-receivable|Account payments received|70.00"}));
}

TEST_F(DailyJournal, TakingsByMethodCreditSalesAndCostOfGoods)
{
    // Line prices add up to 2 × 30 + 20 + 10 + 10 = 100 and the payments to 100, so nothing is
    // left over. The gadget line, whose product type the other lines do not use, is still costed
    // like stock.
    Sale* s = store.sale(kJournalNoon,
                         {JournalSaleLine{.quantity = 2, .unitPrice = 30, .unitCost = 12},
                          JournalSaleLine{.unitPrice = 20, .unitCost = 5, .productType = "service"},
                          JournalSaleLine{.unitPrice = 10, .unitCost = 4, .productType = "nonInventory"},
                          JournalSaleLine{.unitPrice = 10, .unitCost = 3, .productType = "gadget"}},
                         {{kCash, 50}, {"onAccount", 30}, {"mobileMoney", 10}, {"other", 5}, {"bitcoin", 5}});
    const Journal j = AccountingExportService::journal(kJournalDay, {s}, {});
    EXPECT_EQ(journalLineTexts(j), QStringList({
                                       "+cash|Cash takings|55.00", // the unknown method counts as cash
                                       "+mobileMoney|Mobile Money takings|10.00",
                                       "+otherPayments|Other takings|5.00",
                                       "+receivable|Credit sales (On Account)|30.00",
                                       "+costOfGoods|Cost of goods sold|27.00", // 2 × 12 + 3: no cost for the service and non-inventory
                                       "-inventory|Inventory sold|27.00",
                                       "-sales|Sales before tax and discounts|100.00",
                                   }));
}

TEST_F(DailyJournal, TaxLabelsMergeByTextInTheOrderTheyFirstAppear)
{
    const QString ghana = "VAT (15%)|0.15\nNHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025";
    Sale* a = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 100, .taxRate = 0.05, .taxComponents = "NHIL (2.5%)|0.05"},
                                        JournalSaleLine{.unitPrice = 100, .taxRate = 0.2, .taxComponents = ghana}},
                         {{kCash, 225}});
    const Journal j = AccountingExportService::journal(kJournalDay, {a}, {});
    // NHIL is listed first because the first line names it. Its 5.00 from that line (5 % of 100)
    // and the 2.50 from the second line merge by label text into 7.50, even though their rates
    // differ. The 25.00 of tax plus 200.00 of sales equals the 225.00 taken.
    EXPECT_EQ(journalLineTexts(j), QStringList({
                                       "+cash|Cash takings|225.00",
                                       "-tax|NHIL (2.5%)|7.50",
                                       "-tax|VAT (15%)|15.00",
                                       "-tax|GETFund Levy (2.5%)|2.50",
                                       "-sales|Sales before tax and discounts|200.00",
                                   }));
}

// The tax lines are the day's tax shared by what each tax comes to on the day's taxable sales, in
// whole pesewas that add up to its tax, so the journal balances with no rounding posted to Sales;
// a receipt's odd pesewa on one levy does not lean the day's lines.
TEST_F(DailyJournal, TheTaxLinesAreTheDaysTaxSharedByItsTaxesAndNeedNoRounding)
{
    // 1.00 + 20 % in three taxes: 0.15 + 0.025 + 0.025 share 0.20 as 0.15, 0.03 and 0.02 on the
    // receipt, and on a day of that sale alone.
    const QString ghana = "VAT (15%)|0.15\nNHIL (2.5%)|0.025\nGETFund Levy (2.5%)|0.025";
    Sale* s = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 1, .taxRate = 0.2, .taxComponents = ghana}}, {{kCash, 1.2}});
    Journal j = AccountingExportService::journal(kJournalDay, {s}, {});
    EXPECT_EQ(journalLineTexts(j), QStringList({"+cash|Cash takings|1.20", "-tax|VAT (15%)|0.15", "-tax|NHIL (2.5%)|0.03",
                                                "-tax|GETFund Levy (2.5%)|0.02", "-sales|Sales before tax and discounts|1.00"}));
    // The three tax lines add up exactly to the 0.20 charged, so nothing is folded into the Sales
    // line.
    EXPECT_EQ(j.roundingAdjustment, 0);
    EXPECT_TRUE(j.isBalanced());
    EXPECT_FALSE(j.hasPaymentMismatch());

    // Two such receipts hold NHIL 0.06 and GETFund 0.04; the day's 0.40 is 0.30, 0.05 and 0.05.
    Sale* again = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 1, .taxRate = 0.2, .taxComponents = ghana}}, {{kCash, 1.2}});
    j = AccountingExportService::journal(kJournalDay, {s, again}, {});
    EXPECT_EQ(journalLineTexts(j), QStringList({"+cash|Cash takings|2.40", "-tax|VAT (15%)|0.30", "-tax|NHIL (2.5%)|0.05",
                                                "-tax|GETFund Levy (2.5%)|0.05", "-sales|Sales before tax and discounts|2.00"}));
    EXPECT_EQ(j.roundingAdjustment, 0);
    EXPECT_TRUE(j.isBalanced());
    EXPECT_FALSE(j.hasPaymentMismatch());
}

// Mend: a real difference between what was paid and what was sold is no longer swallowed
// silently by the Sales line: the journal says how much it is.
TEST_F(DailyJournal, PaymentsThatDoNotMatchTheLinesAreAMismatchWithTheirAmount)
{
    Sale* s = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 100}}, {{kCash, 105}});
    Journal j = AccountingExportService::journal(kJournalDay, {s}, {});
    // The Sales credit takes the extra 5.00 so that debits still equal credits. roundingAdjustment
    // records that -5 went into it, and paymentDifference reports the 5.00 paid over.
    EXPECT_EQ(journalLineTexts(j), QStringList({"+cash|Cash takings|105.00", "-sales|Sales before tax and discounts|105.00"}));
    EXPECT_EQ(j.roundingAdjustment, -5);
    EXPECT_EQ(j.paymentDifference, 5);
    EXPECT_TRUE(j.isBalanced());
    EXPECT_TRUE(j.hasPaymentMismatch());

    // Up to a cent per sale is rounding of the sale totals.
    struct Case {
        std::vector<double> paid; // per sale, each selling 10.00
        bool mismatch;
    };
    // Traced: one sale 0.01 over passes; one sale 0.02 over fails; two sales each 0.01 over pass
    // (0.02 over two sales); three sales each 0.01 under pass; 0.03 over two sales fails.
    const std::vector<Case> cases{{{10.01}, false}, {{10.02}, true}, {{10.01, 10.01}, false}, {{9.99, 9.99, 9.99}, false}, {{10.03, 10}, true}};
    for (const Case& c : cases) {
        std::vector<Sale*> sales;
        for (double p : c.paid)
            sales.push_back(store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 10}}, {{kCash, p}}));
        j = AccountingExportService::journal(kJournalDay, sales, {});
        EXPECT_EQ(j.hasPaymentMismatch(), c.mismatch) << c.paid.size() << " sales, first paid " << c.paid.front();
    }
}

TEST_F(DailyJournal, NothingToPostStillMakesAJournalAndTinySumsMakeNoLine)
{
    Sale* zero = store.sale(kJournalNoon, {JournalSaleLine{.unitPrice = 0}}, {{kCash, 0}});
    Journal j = AccountingExportService::journal(kJournalDay, {zero}, {});
    // A sale of nothing paid with nothing posts no line, yet the journal still carries its day and
    // number.
    EXPECT_TRUE(j.lines.empty());
    EXPECT_EQ(j.roundingAdjustment, 0);
    EXPECT_EQ(j.number, "POS-20250304");

    // The two cash tenders of 0.00002 add up to 0.00004, which rounds to 0.00, so no cash line is
    // made and the card debit comes first.
    Sale* tiny = store.sale(kJournalNoon, {}, {{kCash, 0.00002}, {kCash, 0.00002}, {"card", 10}});
    j = AccountingExportService::journal(kJournalDay, {tiny}, {});
    EXPECT_EQ(journalLineTexts(j).first(), "+card|Card takings|10.00");
}

TEST_F(DailyJournal, ARefundTurnsItsDaysLinesTheOtherWay)
{
    Sale* refund = store.sale(kJournalNoon, {JournalSaleLine{.quantity = -1, .unitPrice = 115, .taxRate = 0.15, .pricesIncludeTax = true, .unitCost = 60}},
                              {{kCash, -115}}, "refunded");
    refund->setRefundOfSaleID(QUuid::createUuid());
    const Journal j = AccountingExportService::journal(kJournalDay, {refund}, {});
    // With a negative quantity and a negative payment, each of the sale's lines lands on the other
    // side. Inventory 60, tax 15 and sales 100 are debited; cash 115 and cost of goods 60 are
    // credited.
    EXPECT_EQ(journalLineTexts(j), QStringList({"+inventory|Inventory sold|60.00", "+tax|Tax (15%)|15.00", "+sales|Sales before tax and discounts|100.00",
                                                "-cash|Cash takings|115.00", "-costOfGoods|Cost of goods sold|60.00"}));
}

TEST_F(DailyJournal, JournalsCoverWholeLocalDaysOneJournalPerDayAscending)
{
    const QDate from(2025, 3, 1), to(2025, 3, 7);
    Sale* atStart = store.sale(QDateTime(from, QTime(0, 0)), {JournalSaleLine{.unitPrice = 1}}, {{kCash, 1}});
    Sale* lastHalfSecond = store.sale(QDateTime(to, QTime(23, 59, 59, 500)), {JournalSaleLine{.unitPrice = 2}}, {{kCash, 2}});
    Sale* before = store.sale(QDateTime(from, QTime(0, 0)).addMSecs(-1), {JournalSaleLine{.unitPrice = 4}}, {{kCash, 4}});
    Sale* after = store.sale(QDateTime(to.addDays(1), QTime(0, 0)), {JournalSaleLine{.unitPrice = 8}}, {{kCash, 8}});
    Sale* voided = store.sale(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), {JournalSaleLine{.unitPrice = 16}}, {{kCash, 16}}, "voided");
    // Only the lowercase status "voided" keeps a sale out. "Voided" differs in case, so it is
    // posted and gives the 32.00 on the 3rd.
    Sale* notVoided = store.sale(QDateTime(QDate(2025, 3, 3), QTime(9, 0)), {JournalSaleLine{.unitPrice = 32}}, {{kCash, 32}}, "Voided");
    auto* payment = store.accountPayment(QDateTime(QDate(2025, 3, 5), QTime(18, 0)), kCash, 64);
    auto* paymentAfter = store.accountPayment(QDateTime(to.addDays(1), QTime(0, 0)), kCash, 128);

    // Input order is the caller's; days come out ascending.
    const std::vector<Journal> js = AccountingExportService::journals({lastHalfSecond, voided, after, notVoided, atStart, before},
                                                                      {paymentAfter, payment}, from, to);
    // Days with nothing posted (the 2nd, 4th and 6th) get no journal at all. Sales and payments
    // before the From day's midnight, or from the day after To onward, are left out.
    QStringList seen;
    for (const Journal& j : js)
        seen << j.number + " " + QString::fromStdString(DecimalText::fixed(j.totalDebit(), 2));
    // Mend: the last half second of the To day is in the period (half-open days).
    EXPECT_EQ(seen, QStringList({"POS-20250301 1.00", "POS-20250303 32.00", "POS-20250305 64.00", "POS-20250307 2.00"}));
    EXPECT_EQ(js.front().date, from);

    // Consecutive periods take every sale exactly once.
    const auto next = AccountingExportService::journals({lastHalfSecond, after, before}, {paymentAfter}, to.addDays(1), to.addDays(7));
    ASSERT_EQ(next.size(), 1u);
    // 136 is the sale after (8) plus paymentAfter (128), both at the midnight that starts the 8th.
    // lastHalfSecond and before fall outside this second period.
    EXPECT_EQ(next.front().totalDebit(), 136);

    // A From day later than the To day gives no journals, even when there are records to post.
    EXPECT_TRUE(AccountingExportService::journals({atStart, lastHalfSecond}, {payment}, to, from).empty());
}

TEST_F(DailyJournal, APeriodIsReadFromTheFileAloneAndGivenBack)
{
    for (int day = 1; day <= 20; ++day)
        store.sale(QDateTime(QDate(2025, 3, day), QTime(10, 0)), {JournalSaleLine{.unitPrice = double(day)}}, {{kCash, double(day)}});
    store.accountPayment(QDateTime(QDate(2025, 3, 5), QTime(18, 0)), kCash, 64);
    store.ctx.save();
    // The file is reopened so that nothing from setting up the records stays in memory; the
    // journals must come from what was saved.
    ModelContext& ctx = store.reopen();

    const std::size_t before = ctx.recordsInMemory();
    // The 4th gives its 4.00 sale alone; the 5th gives its 5.00 sale plus the 64.00 account
    // payment, 69.00.
    const std::vector<Journal> js = AccountingPeriod::journals(ctx, QDate(2025, 3, 4), QDate(2025, 3, 5));
    ASSERT_EQ(js.size(), 2u);
    EXPECT_EQ(js[0].totalDebit(), 4);
    EXPECT_EQ(js[1].totalDebit(), 69);
    // Building the journals neither loads the Sale entity nor leaves any new record in the
    // context.
    EXPECT_FALSE(ctx.isLoaded(Sale::entityDescriptor()));
    EXPECT_EQ(ctx.recordsInMemory(), before);
}
