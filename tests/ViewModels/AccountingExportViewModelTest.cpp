/*
 * Tests the accounting export view model through a harness that records its save dialog,
 * confirmations, messages and navigation requests. Each test adds sales, builds a view model, then
 * checks its status, preview rows, file name and the CSV it writes. The harness's dialogs decide
 * how an export ends. With no save path set, the save counts as cancelled, and confirmAnswer
 * answers the question asked before journals that don't balance are written. Tests that change
 * sales or settings after the view model exists run processEvents before checking it. The last
 * test covers the plain-text document the export writes through.
 */
#include "Services/PlainTextDocument.h"
#include "ViewModels/AccountingExportHarness.h"
#include "ViewModels/AccountingExportViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

// Dates of the default seven-day period: Mar1 and Mar7 are its ends, and Mar4 is a day inside it.
const QDate kExportMar1(2025, 3, 1);
const QDate kExportMar4(2025, 3, 4);
const QDate kExportMar7(2025, 3, 7);

using ExportStatus = AccountingExportViewModel::Status;

} // namespace

// Each test gets a fresh harness, so sales and settings from one test don't reach another.
class AccountingExport : public ::testing::Test {
protected:
    AccountingExportHarness h;
};

TEST_F(AccountingExport, OpensOnTheLastSevenDaysInQuickBooksLayoutWithNothingToExport)
{
    AccountingExportViewModel vm(h.environment);
    // The default period runs from 1 to 7 March, seven days counting both ends.
    EXPECT_EQ(vm.startDate(), kExportMar1);
    EXPECT_EQ(vm.endDate(), kExportMar7);
    EXPECT_EQ(vm.format(), AccountingFormat::quickBooks);
    EXPECT_EQ(vm.fileName(), "QuickBooks journals 2025-03-01 to 2025-03-07");
    EXPECT_EQ(vm.status(), ExportStatus::nothingToExport);
    EXPECT_EQ(vm.statusText(), "No sales or account payments in these dates.");
    EXPECT_EQ(vm.statusSymbol(), "info.circle");
    EXPECT_FALSE(vm.canExport());
    EXPECT_TRUE(vm.previewRows().empty());
    // With nothing to export, exportCSV returns false before any save dialog is requested.
    EXPECT_FALSE(vm.exportCSV());
    EXPECT_TRUE(h.dialogs.saveRequests.isEmpty());
}

TEST_F(AccountingExport, StatusCountsTheBalancedJournalsAndFollowsTheDatesAndNewSales)
{
    // One sale whose two amounts are both 20, so its journal balances.
    h.cashSale(kExportMar4, 20, 20);
    AccountingExportViewModel vm(h.environment);
    EXPECT_EQ(vm.statusText(), "1 journal, every one balanced (debits = credits).");
    EXPECT_EQ(vm.statusSymbol(), "checkmark.seal.fill");
    EXPECT_TRUE(vm.canExport());

    int redraws = 0;
    // Counts changed signals. The check below only asks for at least one, so several emissions for
    // one new sale also pass.
    QObject::connect(&vm, &AccountingExportViewModel::changed, [&] { ++redraws; });
    h.cashSale(kExportMar7, 30, 30);
    // Lets the new sale's notification reach the view model before its status is read.
    QCoreApplication::processEvents();
    EXPECT_GE(redraws, 1);
    EXPECT_EQ(vm.statusText(), "2 journals, every one balanced (debits = credits).");

    // A From day after the To day is an empty period.
    vm.setStartDate(QDate(2025, 3, 8));
    // With From on 8 March and To on 7 March no day is in range, so the status falls back to
    // nothing to export.
    EXPECT_EQ(vm.status(), ExportStatus::nothingToExport);
    vm.setStartDate(kExportMar1);
    vm.setEndDate(kExportMar4);
    // Ending on 4 March leaves out the 7 March sale, and the file name follows the new end date.
    EXPECT_EQ(vm.journals().size(), 1u);
    EXPECT_EQ(vm.fileName(), "QuickBooks journals 2025-03-01 to 2025-03-04");
}

// One sale is half a second before midnight and one is at midnight, on either side of the 4/5
// March boundary. Periods ending 4 March and starting 5 March must each hold exactly one of them.
// So the end day includes its last fraction of a second, and the start day begins at midnight.
TEST_F(AccountingExport, ConsecutivePeriodsMissNoSaleInTheLastSecondOfADay)
{
    h.sale(QDateTime(kExportMar4, QTime(23, 59, 59, 500)), {JournalTestStore::Line{.unitPrice = 10}}, {{"cash", 10}});
    h.sale(QDateTime(kExportMar4.addDays(1), QTime(0, 0)), {JournalTestStore::Line{.unitPrice = 7}}, {{"cash", 7}});
    AccountingExportViewModel vm(h.environment);
    vm.setEndDate(kExportMar4);
    ASSERT_EQ(vm.journals().size(), 1u);
    EXPECT_EQ(vm.journals()[0].totalDebit(), 10);
    vm.setStartDate(kExportMar4.addDays(1));
    vm.setEndDate(kExportMar7);
    ASSERT_EQ(vm.journals().size(), 1u);
    EXPECT_EQ(vm.journals()[0].totalDebit(), 7);
}

TEST_F(AccountingExport, XeroShowsCodesAndWritesTheStoredTaxRateOnEveryRow)
{
    // The rate text stored in settings is written unchanged into the *TaxRate column of each Xero
    // row.
    h.settings()->setXeroTaxRate("No VAT");
    h.cashSale(kExportMar4, 20, 20);
    AccountingExportViewModel vm(h.environment);
    vm.setFormat(AccountingFormat::xero);
    EXPECT_TRUE(vm.fileName().startsWith("Xero journals "));
    const std::vector<QStringList> rows = vm.previewRows();
    // Three rows: the cash debit, the sales credit and a closing total row. Column 2 shows each
    // account as its code followed by its name.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][2], "1000 Cash on Hand");
    EXPECT_EQ(rows[1][2], "4000 Sales");

    h.dialogs.savePath = h.dir.path("journals.csv");
    ASSERT_TRUE(vm.exportCSV());
    // The save dialog is asked once, titled from the file name with .csv added.
    EXPECT_EQ(h.dialogs.saveRequests, QStringList{"Export CSV: Xero journals 2025-03-01 to 2025-03-07.csv"});
    const QString text = PlainTextDocument::read(*h.dialogs.savePath).text;
    EXPECT_EQ(text.toUtf8(), vm.fileText());
    // In the Xero layout, dates are day/month/year, debits are positive, credits are negative, and
    // each row ends in four empty tracking columns.
    EXPECT_EQ(text,
              "*Narration,*Date,Description,*AccountCode,*TaxRate,*Amount,TrackingName1,TrackingOption1,TrackingName2,TrackingOption2\n"
              "Merovant daily summary POS-20250304,04/03/2025,Cash takings,1000,No VAT,20.00,,,,\n"
              "Merovant daily summary POS-20250304,04/03/2025,Sales before tax and discounts,4000,No VAT,-20.00,,,,\n");
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
}

TEST_F(AccountingExport, ABlankXeroTaxRateIsAProblemBeforeExport)
{
    // A rate made only of spaces counts as missing.
    h.settings()->setXeroTaxRate("  ");
    h.cashSale(kExportMar4, 20, 20);
    AccountingExportViewModel vm(h.environment);
    EXPECT_EQ(vm.status(), ExportStatus::ready); // QuickBooks carries no tax rate
    vm.setFormat(AccountingFormat::xero);
    EXPECT_EQ(vm.status(), ExportStatus::missingTaxRate);
    EXPECT_EQ(vm.statusText(),
              "Xero needs a tax rate on every journal line: set “Xero Tax Rate for Journal Lines” in Settings → Accounting Export.");
    EXPECT_TRUE(vm.statusIsWarning());
    EXPECT_FALSE(vm.canExport());
    h.dialogs.savePath = h.dir.path("journals.csv");
    // Export is refused before the save dialog while the rate is missing.
    EXPECT_FALSE(vm.exportCSV());
    EXPECT_TRUE(h.dialogs.saveRequests.isEmpty());

    // Fixed in the settings, the sheet follows at once.
    h.settings()->setXeroTaxRate("Tax Exempt");
    // The settings change reaches the open view model once events are processed, without building
    // a new one.
    QCoreApplication::processEvents();
    EXPECT_EQ(vm.status(), ExportStatus::ready);
}

TEST_F(AccountingExport, WithoutSettingsTheDefaultsAndTaxExemptAreUsed)
{
    // No tax rate or account settings were set, so the export uses Tax Exempt, an empty AccountMap
    // and the default code 1000 for cash.
    h.cashSale(kExportMar4, 20, 20);
    AccountingExportViewModel vm(h.environment);
    vm.setFormat(AccountingFormat::xero);
    EXPECT_EQ(vm.xeroTaxRate(), "Tax Exempt");
    EXPECT_EQ(vm.accounts(), AccountMap{});
    EXPECT_TRUE(vm.fileText().contains(",1000,Tax Exempt,20.00,"));
}

TEST_F(AccountingExport, PaymentsThatDoNotMatchTheirSalesAreReportedAndExportAsksFirst)
{
    // The amounts 100 and 105 differ by 5. That difference is named in the status, and the total
    // row is marked NOT BALANCED.
    h.cashSale(kExportMar4, 100, 105);
    AccountingExportViewModel vm(h.environment);
    EXPECT_EQ(vm.status(), ExportStatus::paymentMismatch);
    EXPECT_EQ(vm.statusText(), "A journal doesn't balance: Payments differ from the sale lines by ₵5.00 on 2025-03-04 — check the day "
                               "marked NOT BALANCED before importing.");
    EXPECT_EQ(vm.statusSymbol(), "exclamationmark.triangle.fill");
    const std::vector<QStringList> rows = vm.previewRows();
    EXPECT_EQ(rows.back(), QStringList({"Total", "POS-20250304", "NOT BALANCED", "₵105.00", "₵105.00",
                                        "Payments differ from the sale lines by ₵5.00"}));

    h.dialogs.savePath = h.dir.path("journals.csv");
    // An unbalanced period can still be exported, but only after a confirmation. confirmAnswer
    // starts out declining, so no save dialog opens and no file appears.
    EXPECT_TRUE(vm.canExport());
    EXPECT_FALSE(vm.exportCSV()); // declined
    ASSERT_EQ(h.dialogs.confirmations.size(), 1);
    // The confirmation is recorded as its title, message and button joined by " | ".
    EXPECT_TRUE(h.dialogs.confirmations[0].startsWith("Export Journals That Don’t Balance? | Payments differ from the sale lines by "
                                                      "₵5.00 on 2025-03-04"));
    EXPECT_TRUE(h.dialogs.confirmations[0].endsWith(" | Export Anyway"));
    EXPECT_TRUE(h.dialogs.saveRequests.isEmpty());
    EXPECT_FALSE(QFile::exists(*h.dialogs.savePath));

    h.dialogs.confirmAnswer = true;
    EXPECT_TRUE(vm.exportCSV());
    EXPECT_TRUE(QFile::exists(*h.dialogs.savePath));
}

TEST_F(AccountingExport, SeveralMismatchedDaysAreCountedFromTheFirst)
{
    // 4 March differs by 3 and 7 March by 10. The status counts both days but names only the first
    // one, with its amount.
    h.cashSale(kExportMar4, 100, 103);
    h.cashSale(kExportMar7, 50, 40);
    AccountingExportViewModel vm(h.environment);
    EXPECT_EQ(vm.statusText(), "A journal doesn't balance: Payments differ from the sale lines on 2 days, first on 2025-03-04 by ₵3.00 — "
                               "check the days marked NOT BALANCED before importing.");
}

TEST_F(AccountingExport, ACancelledSaveDoesNothingAndAFailedWriteIsShown)
{
    h.cashSale(kExportMar4, 20, 20);
    AccountingExportViewModel vm(h.environment);
    // With no save path set, the save dialog counts as cancelled: export returns false and shows
    // no message.
    EXPECT_FALSE(vm.exportCSV());
    EXPECT_EQ(h.dialogs.saveRequests.size(), 1);
    EXPECT_TRUE(h.dialogs.messages.isEmpty());

    // A folder that doesn't exist makes the write fail. The failure is shown once, and the status
    // stays ready.
    h.dialogs.savePath = h.dir.path("no such folder/journals.csv");
    EXPECT_FALSE(vm.exportCSV());
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].startsWith("The Journals Couldn’t Be Exported: The file “journals.csv” couldn’t be saved"));
    EXPECT_EQ(vm.status(), ExportStatus::ready);
}

TEST_F(AccountingExport, AccountNamesAndCodesAsksForTheSettings)
{
    AccountingExportViewModel vm(h.environment);
    // The account names and codes action asks the bus to switch to the Settings section.
    vm.showAccountSettings();
    EXPECT_EQ(h.bus.requestedSection(), AppSection::settings);
}

TEST(PlainTextDocumentFile, ReadsBackWhatItWroteAndNonUtf8AsEmpty)
{
    TempStoreDir dir;
    // Curly quotation marks check that the file holds plain UTF-8 with no byte-order mark and
    // reads back unchanged.
    const PlainTextDocument doc{QStringLiteral("Journal No,Account\nPOS-20250304,Caisse “principale”\n")};
    doc.writeTo(dir.path("a.csv"));
    EXPECT_EQ(fileBytes(dir.path("a.csv")), doc.text.toUtf8()); // no byte-order mark, nothing added
    EXPECT_EQ(PlainTextDocument::read(dir.path("a.csv")).text, doc.text);

    QFile bad(dir.path("b.csv"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Bytes that are not valid UTF-8 read back as empty text, the same as a file that doesn't
    // exist.
    bad.write("abc\xff\xfe");
    bad.close();
    EXPECT_EQ(PlainTextDocument::read(dir.path("b.csv")).text, QString());
    EXPECT_EQ(PlainTextDocument::read(dir.path("missing.csv")).text, QString());
}
