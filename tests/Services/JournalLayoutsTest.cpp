/*
 * Checks the two CSV journal layouts and the on-screen preview that the accounting export service
 * builds from daily journals. Each journal holds dated debit and credit lines against ledger
 * accounts. An account map supplies default names and codes, which overrides can replace. The
 * tests pin down header rows, date and amount formats, CSV quoting, guarding of text that could
 * run as a formula, and the preview's daily total row. That row reports balance, rounding absorbed
 * in sales, and payment differences.
 */
#include "Services/AccountMap.h"
#include "Services/AccountingExportService.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Fields in order: account, description, debit, credit; one of the two amounts is normally zero.
JournalLine layoutLine(LedgerAccount a, const char* description, double debit, double credit)
{
    return {a, QString::fromUtf8(description), debit, credit};
}

// The journal number is "POS-" followed by the day's year, month and day digits, which the
// expected rows in these tests repeat.
Journal layoutJournal(const QDate& day, std::vector<JournalLine> lines, double rounding = 0)
{
    Journal j;
    j.date = day;
    j.number = QStringLiteral("POS-") + day.toString("yyyyMMdd");
    j.lines = std::move(lines);
    j.roundingAdjustment = rounding;
    j.salesCount = 1;
    return j;
}

// The 115.00 cash sale at 15 % tax of 4 March 2025.
Journal layoutCashSale()
{
    // The debit of 115 equals the credits 15 + 100, so the journal balances.
    return layoutJournal(QDate(2025, 3, 4), {layoutLine(LedgerAccount::cash, "Cash takings", 115, 0),
                                             layoutLine(LedgerAccount::tax, "Tax (15%)", 0, 15),
                                             layoutLine(LedgerAccount::sales, "Sales before tax and discounts", 0, 100)});
}

// Sets the default locale for its own lifetime and restores the previous one on destruction, so a
// locale test cannot leak into later tests.
class LayoutLocale {
public:
    explicit LayoutLocale(const QLocale& l) : m_saved(QLocale()) { QLocale::setDefault(l); }
    ~LayoutLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

TEST(JournalLayouts, QuickBooksFileOfADay)
{
    // Default names come from the empty map. Dates are written day/month/year, and debit and
    // credit have separate columns with the unused side left blank.
    EXPECT_EQ(AccountingExportService::quickBooksCSV({layoutCashSale()}, AccountMap()),
              QByteArray("Journal No,Journal Date,Account Name,Debits,Credits,Description,Memo\n"
                         "POS-20250304,04/03/2025,Cash on Hand,115.00,,Cash takings,Merovant daily summary\n"
                         "POS-20250304,04/03/2025,VAT and Levies Payable,,15.00,Tax (15%),Merovant daily summary\n"
                         "POS-20250304,04/03/2025,Sales,,100.00,Sales before tax and discounts,Merovant daily summary\n"));
}

TEST(JournalLayouts, XeroFileOfADay)
{
    // This layout uses account codes and a single signed amount, with debits positive and credits
    // negative. The given tax rate text is repeated on every row.
    EXPECT_EQ(AccountingExportService::xeroCSV({layoutCashSale()}, AccountMap(), "Tax Exempt"),
              QByteArray("*Narration,*Date,Description,*AccountCode,*TaxRate,*Amount,TrackingName1,TrackingOption1,TrackingName2,TrackingOption2\n"
                         "Merovant daily summary POS-20250304,04/03/2025,Cash takings,1000,Tax Exempt,115.00,,,,\n"
                         "Merovant daily summary POS-20250304,04/03/2025,Tax (15%),2200,Tax Exempt,-15.00,,,,\n"
                         "Merovant daily summary POS-20250304,04/03/2025,Sales before tax and discounts,4000,Tax Exempt,-100.00,,,,\n"));
}

TEST(JournalLayouts, EmptyJournalsWriteNoRowsAndNothingBeyondTheLines)
{
    EXPECT_EQ(AccountingExportService::quickBooksCSV({}, AccountMap()),
              QByteArray("Journal No,Journal Date,Account Name,Debits,Credits,Description,Memo\n"));
    // With no journals only the header line is written.
    EXPECT_EQ(AccountingExportService::xeroCSV({}, AccountMap(), "Tax Exempt").count('\n'), 1);

    // A day without lines adds nothing; a rounding adjustment adds no row of its own.
    const Journal empty = layoutJournal(QDate(2025, 3, 5), {});
    Journal rounded = layoutCashSale();
    rounded.roundingAdjustment = 0.01;
    const QByteArray text = AccountingExportService::quickBooksCSV({rounded, empty, layoutJournal(QDate(2025, 3, 6), {layoutLine(LedgerAccount::cash, "Cash takings", 5, 0)})}, AccountMap());
    // Header plus three cash-sale lines plus one line of the third day gives five newlines. The
    // day without lines adds nothing, and the 0.01 rounding adds no row.
    EXPECT_EQ(text.count('\n'), 5);
    EXPECT_FALSE(text.contains("POS-20250305"));
    EXPECT_TRUE(text.contains("POS-20250306,06/03/2025,Cash on Hand,5.00,"));
}

TEST(JournalLayouts, AmountsAreRoundedHalfAwayFromZeroWithoutGrouping)
{
    // 0.125 and 2.675 sit at or just below the half in binary, yet the expected output rounds both
    // up. 1234.5 tests that thousands are not grouped.
    const Journal j = layoutJournal(QDate(2025, 3, 4), {layoutLine(LedgerAccount::cash, "a", 0.125, 0), layoutLine(LedgerAccount::card, "b", 2.675, 0),
                                                        layoutLine(LedgerAccount::card, "c", 1234.5, 0), layoutLine(LedgerAccount::tax, "d", 0, 0.125),
                                                        layoutLine(LedgerAccount::sales, "e", 0, 45)});
    const QList<QByteArray> qb = AccountingExportService::quickBooksCSV({j}, AccountMap()).split('\n');
    EXPECT_TRUE(qb[1].contains(",0.13,,a,"));
    EXPECT_TRUE(qb[2].contains(",2.68,,b,"));
    EXPECT_TRUE(qb[3].contains(",1234.50,,c,"));
    EXPECT_TRUE(qb[4].contains(",,0.13,d,"));
    EXPECT_TRUE(qb[5].contains(",,45.00,e,"));
    const QList<QByteArray> xero = AccountingExportService::xeroCSV({j}, AccountMap(), "Tax Exempt").split('\n');
    EXPECT_TRUE(xero[1].contains(",0.13,,,,"));
    // A credit of 0.125 becomes −0.13, so rounding goes away from zero on the negative side too.
    EXPECT_TRUE(xero[4].contains(",-0.13,,,,"));
    EXPECT_TRUE(xero[5].contains(",-45.00,,,,"));
}

TEST(JournalLayouts, OverridesAndTaxRateAreWrittenAsTypedAndQuotedWhereNeeded)
{
    AccountMap map;
    map.setName(LedgerAccount::cash, "Cash, front till");
    map.setName(LedgerAccount::tax, "VAT \"output\"");
    map.setName(LedgerAccount::sales, "Sales\nshop");
    // The padded code is written trimmed, as 1001. Names holding a comma, a quote or a newline are
    // wrapped in quotes, with inner quotes doubled.
    map.setCode(LedgerAccount::cash, "  1001 ");
    const QByteArray qb = AccountingExportService::quickBooksCSV({layoutCashSale()}, map);
    EXPECT_TRUE(qb.contains(",\"Cash, front till\",115.00,"));
    EXPECT_TRUE(qb.contains(",\"VAT \"\"output\"\"\",,15.00,"));
    EXPECT_TRUE(qb.contains(",\"Sales\nshop\",,100.00,"));

    // An empty tax rate leaves its field empty.
    EXPECT_TRUE(AccountingExportService::xeroCSV({layoutCashSale()}, map, "").contains(",Cash takings,1001,,115.00,"));
    const QByteArray quoted = AccountingExportService::xeroCSV({layoutCashSale()}, map, "No VAT, zero");
    // A tax rate containing a comma is quoted on each of the three rows.
    EXPECT_EQ(quoted.count("\"No VAT, zero\""), 3);
}

TEST(JournalLayouts, DatesAreGregorianWithAsciiDigitsInEveryLocale)
{
    // The guards nest, so Persian is the active default here and the original default returns
    // after both are destroyed.
    const LayoutLocale arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
    const LayoutLocale persian(QLocale(QLocale::Persian, QLocale::Iran));
    const Journal j = layoutCashSale();
    // Whatever digits and calendar the locale uses, CSV dates stay dd/MM/yyyy in ASCII digits, and
    // preview dates use the ISO form.
    EXPECT_TRUE(AccountingExportService::quickBooksCSV({j}, AccountMap()).contains("\nPOS-20250304,04/03/2025,"));
    EXPECT_EQ(AccountingExportService::previewRows({j}, AccountMap(), AccountingFormat::quickBooks).front().front(), "2025-03-04");
}

TEST(JournalPreview, EveryLineThenTheDaysTotal)
{
    // The preview has one row per journal line, then a total row; amounts carry the ₵ sign.
    const auto rows = AccountingExportService::previewRows({layoutCashSale()}, AccountMap(), AccountingFormat::quickBooks);
    EXPECT_EQ(AccountingExportService::previewHeaders(), QStringList({"Date", "Journal", "Account", "Debit", "Credit", "Description"}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], QStringList({"2025-03-04", "POS-20250304", "Cash on Hand", "₵115.00", "", "Cash takings"}));
    EXPECT_EQ(rows[1], QStringList({"2025-03-04", "POS-20250304", "VAT and Levies Payable", "", "₵15.00", "Tax (15%)"}));
    EXPECT_EQ(rows[3], QStringList({"Total", "POS-20250304", "Balanced", "₵115.00", "₵115.00", ""}));

    const auto xero = AccountingExportService::previewRows({layoutCashSale()}, AccountMap(), AccountingFormat::xero);
    // The second layout's preview shows the code before the account name.
    EXPECT_EQ(xero[0][2], "1000 Cash on Hand");
    // No journals give no rows at all, not even a total.
    EXPECT_TRUE(AccountingExportService::previewRows({}, AccountMap(), AccountingFormat::xero).empty());
}

TEST(JournalPreview, TotalRowsSayWhetherTheDayBalancesAndWhatSalesAbsorbed)
{
    struct Case {
        Journal journal;
        QStringList total;
    };
    Journal noLines = layoutJournal(QDate(2025, 3, 5), {});
    // Here the journal carries a −0.01 rounding adjustment, which the total row notes with the
    // sign before the currency sign.
    Journal roundedDown = layoutJournal(QDate(2025, 3, 5), {layoutLine(LedgerAccount::cash, "Cash takings", 1234.5, 0),
                                                            layoutLine(LedgerAccount::sales, "Sales before tax and discounts", 0, 1234.5)},
                                        -0.01);
    // Debits of 10.01 against credits of 10.00 are reported as not balanced, with no note.
    Journal offByACent = layoutJournal(QDate(2025, 3, 5), {layoutLine(LedgerAccount::cash, "Cash takings", 10.01, 0),
                                                           layoutLine(LedgerAccount::sales, "Sales before tax and discounts", 0, 10)});
    Journal mismatch = layoutJournal(QDate(2025, 3, 5), {layoutLine(LedgerAccount::cash, "Cash takings", 105, 0),
                                                         layoutLine(LedgerAccount::sales, "Sales before tax and discounts", 0, 105)},
                                     -5);
    // The totals match, but a payment difference alone marks the day as not balanced.
    mismatch.paymentDifference = 5;
    const std::vector<Case> cases{
        {noLines, {"Total", "POS-20250305", "Balanced", "₵0.00", "₵0.00", ""}},
        {roundedDown, {"Total", "POS-20250305", "Balanced", "₵1,234.50", "₵1,234.50", "Includes -₵0.01 rounding in Sales"}},
        {offByACent, {"Total", "POS-20250305", "NOT BALANCED", "₵10.01", "₵10.00", ""}},
        // Mend: a real mismatch is reported with its amount.
        {mismatch, {"Total", "POS-20250305", "NOT BALANCED", "₵105.00", "₵105.00", "Payments differ from the sale lines by ₵5.00"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountingExportService::previewRows({c.journal}, AccountMap(), AccountingFormat::quickBooks).back(), c.total)
            << c.total.join(" | ").toStdString();
    // Preview amounts group thousands (₵1,234.50), unlike the CSV files.
    EXPECT_EQ(AccountingExportService::previewRows({roundedDown}, AccountMap(), AccountingFormat::quickBooks).front()[3], "₵1,234.50");
}

TEST(JournalLayouts, TextCellsAreKeptFromRunningAsFormulasAndAmountsStayNumbers)
{
    AccountMap map;
    // Text cells starting with =, + or @ get a leading apostrophe and are quoted where they also
    // hold quotes. Amounts such as −100.00 are written unprefixed, so they stay numbers.
    map.setName(LedgerAccount::cash, "=HYPERLINK(\"x\")");
    map.setCode(LedgerAccount::sales, "+SUM(A1)");
    const QByteArray qb = AccountingExportService::quickBooksCSV({layoutCashSale()}, map);
    EXPECT_TRUE(qb.contains(",\"'=HYPERLINK(\"\"x\"\")\",115.00,")) << qb.toStdString();
    const QByteArray xero = AccountingExportService::xeroCSV({layoutCashSale()}, map, "@zero");
    EXPECT_TRUE(xero.contains(",'+SUM(A1),'@zero,-100.00,")) << xero.toStdString();
}
