/*
 * Tests the reports view model over a store whose clock is pinned to noon on 5 March 2025 and
 * whose session holds an administrator. Each test sets a report kind and dates through the
 * setters, then reads the table, the date controls, the period text, the title lines or the
 * exported files. Sales are added through the store and saved before the view model reads them. A
 * save made after the first read reaches the view model once the context's change notifications
 * are flushed.
 */
#include "Models/AuditEntry.h"
#include "Services/FileWriteError.h"
#include "ViewModels/ReportScreenStore.h"
#include "ViewModels/ReportsViewModel.h"
#include "support/PdfReadBack.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Each test gets one store and one view model. The store is declared first, so the environment and
// session handed to the view model exist before it is built and outlive it.
class ReportsViewModelTest : public ::testing::Test {
protected:
    ReportScreenStore store;
    ReportsViewModel vm{&store.env, &store.session};
};

// The defaults come from the pinned clock. The day report shows 5 March, and a period runs from a
// week back, 26 February, through 5 March.
TEST_F(ReportsViewModelTest, StartsWithTodaysEndOfDayAndAWeekForPeriods)
{
    EXPECT_EQ(vm.selectedKind(), ReportKind::endOfDay);
    EXPECT_EQ(vm.reportDay(), QDate(2025, 3, 5));
    EXPECT_EQ(vm.startDate(), QDate(2025, 2, 26));
    EXPECT_EQ(vm.endDate(), QDate(2025, 3, 5));
    EXPECT_EQ(vm.dateControls(), ReportsViewModel::DateControls::day);
    EXPECT_TRUE(vm.periodDescription().startsWith("Date: "));
    vm.setSelectedKind(ReportKind::dailySales);
    // The default period spans eight days, 26 to 28 February and 1 to 5 March, and the daily sales
    // table has 8 rows for it.
    EXPECT_EQ(vm.table().rows.size(), 8u);
    EXPECT_EQ(vm.dateControls(), ReportsViewModel::DateControls::period);
    EXPECT_TRUE(vm.periodDescription().startsWith("Period: "));
    EXPECT_TRUE(vm.periodDescription().contains(" – "));
}

TEST_F(ReportsViewModelTest, KindsWithoutDatesSayWhatTheyShow)
{
    struct Case {
        ReportKind kind;
        ReportsViewModel::DateControls controls;
    };
    // These kinds ignore the date pickers. Stock kinds show current stock, and the receivables and
    // open-order kinds show today's state; for each one the period text begins "As of ".
    for (const Case& c : {Case{ReportKind::stockValuation, ReportsViewModel::DateControls::currentStock},
                          Case{ReportKind::lowStock, ReportsViewModel::DateControls::currentStock},
                          Case{ReportKind::receivables, ReportsViewModel::DateControls::asOfToday},
                          Case{ReportKind::openPurchaseOrders, ReportsViewModel::DateControls::asOfToday}}) {
        vm.setSelectedKind(c.kind);
        EXPECT_EQ(vm.dateControls(), c.controls);
        EXPECT_TRUE(vm.periodDescription().startsWith("As of ")) << vm.periodDescription().toStdString();
    }
    // fromTitle matches the displayed title exactly, case included, and gives an empty optional
    // for anything else.
    EXPECT_EQ(ReportKinds::fromTitle("Daily Sales"), ReportKind::dailySales);
    EXPECT_FALSE(ReportKinds::fromTitle("daily sales").has_value());
    // The count of kinds is 19, so this check changes whenever a kind is added.
    EXPECT_EQ(ReportKinds::allCases().size(), 19u);
}

TEST_F(ReportsViewModelTest, APeriodTakesWholeDaysAndOnlyThem)
{
    // Sales sit on the edges of the chosen days: midnight on 2 March, the last millisecond of 3
    // March and midnight on 4 March, worth 1, 2 and 4.
    store.addSale(reportMarch(2, 0, 0), 1);
    store.addSale(reportMarch(3, 23, 59, 59, 999), 2);
    store.addSale(reportMarch(4, 0, 0), 4);
    store.ctx.save();
    vm.setSelectedKind(ReportKind::paymentMethods);
    vm.setStartDate(QDate(2025, 3, 2));
    vm.setEndDate(QDate(2025, 3, 3));
    // Only the first two fall within 2–3 March, giving one cash row with 2 sales and 1 + 2 =
    // ₵3.00. The ₵4 sale at midnight on 4 March is outside the period.
    EXPECT_EQ(vm.table().rows, (std::vector<QStringList>{{"Cash", "2", "₵3.00"}}));
    vm.setStartDate(QDate(2025, 3, 4));
    // A start after the end is not swapped; it yields no rows.
    vm.setEndDate(QDate(2025, 3, 3));
    EXPECT_TRUE(vm.table().rows.empty());
}

TEST_F(ReportsViewModelTest, TheTableIsReadAgainOnlyWhenSomethingChanged)
{
    vm.setSelectedKind(ReportKind::paymentMethods);
    const TextTable* first = &vm.table();
    EXPECT_TRUE(first->rows.empty());
    // The spy is attached after the first read, so it counts only what the new sale causes.
    QSignalSpy changed(&vm, &ReportsViewModel::changed);
    store.addSale(reportMarch(5, 9), 7);
    store.ctx.save();
    // The flush delivers the context's pending change notifications, so the view model hears of
    // the saved sale before the table is checked.
    store.ctx.flushChangeNotifications();
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(vm.table().rows, (std::vector<QStringList>{{"Cash", "1", "₵7.00"}}));
}

TEST_F(ReportsViewModelTest, OnlyAnAdministratorSeesAReport)
{
    store.addSale(reportMarch(5, 9), 7);
    store.ctx.save();
    vm.setSelectedKind(ReportKind::paymentMethods);
    EXPECT_TRUE(vm.canView());
    EXPECT_EQ(vm.table().rows.size(), 1u);
    // A user added without a role stands in for a cashier. Switching the session to that user
    // empties the rows at once, but the headers stay, so the table keeps its shape.
    User* cashier = store.addUser(QStringLiteral("Esi"));
    store.session.setCurrentUser(cashier);
    EXPECT_FALSE(vm.canView());
    EXPECT_TRUE(vm.table().rows.empty());
    EXPECT_EQ(vm.table().headers, (QStringList{"Method", "Count", "Total"}));
}

TEST_F(ReportsViewModelTest, TheTitleBlockNamesTheBusinessTheReportAndThePeriod)
{
    vm.setSelectedKind(ReportKind::tax);
    EXPECT_EQ(vm.titleLine(), "Kofi's Corner — Tax / VAT");
    // The detail line is the period text, then " · Generated " and the generation time.
    EXPECT_TRUE(vm.detailLine().startsWith(vm.periodDescription() + " · Generated ")) << vm.detailLine().toStdString();
    // With no business name the separator stays, so the title line begins with a space.
    store.settings->setBusinessName(QString());
    EXPECT_EQ(vm.titleLine(), " — Tax / VAT");
}

TEST_F(ReportsViewModelTest, ProposedFileNamesNeverHoldASlash)
{
    struct Case {
        ReportKind kind;
        const char* name;
    };
    // A title with a slash, such as "Tax / VAT" above, gets " - " in its place so it can serve as
    // a file name. A title without one passes through unchanged.
    for (const Case& c : {Case{ReportKind::profitMargin, "Profit - Margin"}, Case{ReportKind::tax, "Tax - VAT"},
                          Case{ReportKind::byProduct, "Sales by Product"}}) {
        vm.setSelectedKind(c.kind);
        EXPECT_EQ(vm.proposedFileName(), QString::fromUtf8(c.name));
    }
}

TEST_F(ReportsViewModelTest, ExportsWriteTheTableThatIsShown)
{
    store.addSale(reportMarch(5, 9), 7);
    store.ctx.save();
    vm.setSelectedKind(ReportKind::paymentMethods);
    // The CSV starts with a title block (business name, report title, period line) before the
    // header and data lines.
    const QString csv = store.dir.path(QStringLiteral("Payment Totals.csv"));
    ASSERT_TRUE(vm.exportCSV(csv));
    const QStringList lines = QString::fromUtf8(fileBytes(csv)).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), "Kofi's Corner");
    EXPECT_EQ(lines.value(1), "Payment Totals");
    EXPECT_TRUE(lines.value(2).startsWith("Period: "));
    EXPECT_TRUE(lines.contains("Method,Count,Total"));
    EXPECT_TRUE(lines.contains("Cash,1,₵7.00"));

    // The PDF half needs an external text extractor. The CSV checks above have already run when
    // this half skips.
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = store.dir.path(QStringLiteral("Payment Totals.pdf"));
    ASSERT_TRUE(vm.exportPDF(pdf));
    const PdfReadBack back = readPdf(pdf);
    ASSERT_EQ(back.pageCount(), 1);
    EXPECT_TRUE(back.text().contains("Payment Totals"));
    EXPECT_TRUE(back.text().contains("₵7.00"));
}

TEST_F(ReportsViewModelTest, AFailedExportIsReported)
{
    // A path under folders that do not exist makes both exports fail.
    const QString nowhere = store.dir.path(QStringLiteral("missing/folder/report.csv"));
    EXPECT_FALSE(vm.exportCSV(nowhere));
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    // The failed export leaves no file behind.
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(vm.exportPDF(store.dir.path(QStringLiteral("missing/folder/report.pdf"))));
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    // A later successful export clears the earlier error message.
    ASSERT_TRUE(vm.exportCSV(store.dir.path(QStringLiteral("ok.csv"))));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
}

TEST_F(ReportsViewModelTest, AuditLogAndCommissionReadTheirPeriod)
{
    // A refund entry on 4 March falls inside 3–5 March and a no-sale entry on 1 March does not, so
    // the audit table gets exactly one row.
    auto* entry = store.ctx.create<AuditEntry>(AuditAction::refund, QStringLiteral("Esi"), QString(), 12.5, QStringLiteral("INV-0001"),
                                               QStringLiteral("Damaged"), QString());
    entry->setTimestamp(reportMarch(4, 9, 30));
    auto* old = store.ctx.create<AuditEntry>(AuditAction::noSale, QStringLiteral("Esi"), QString(), std::nullopt, QString(), QString(), QString());
    old->setTimestamp(reportMarch(1, 9));
    Product* cut = store.addProduct(QStringLiteral("Haircut"), 0, nullptr, ProductType::service);
    Sale* s = store.addSale(reportMarch(4, 10), 50);
    SaleItem* line = store.addLine(s, cut, 1, 50);
    // The service line carries a staff member and a rate of 0.1, so the commission report credits
    // 50 × 0.1 = ₵5.00.
    line->setStaffID(QUuid::createUuid());
    line->setStaffName(QStringLiteral("Yaw"));
    line->setCommissionRate(0.1);
    store.ctx.save();
    vm.setStartDate(QDate(2025, 3, 3));
    vm.setEndDate(QDate(2025, 3, 5));

    vm.setSelectedKind(ReportKind::auditLog);
    ASSERT_EQ(vm.table().rows.size(), 1u);
    EXPECT_EQ(vm.table().headers.size(), 8);
    // Columns 1 to 4 are compared, with "—" standing for the entry's empty value; column 0 is left
    // out.
    EXPECT_EQ(vm.table().rows[0].mid(1, 4), (QStringList{"Refund", "Esi", "—", "₵12.50"}));

    vm.setSelectedKind(ReportKind::staffCommission);
    ASSERT_EQ(vm.table().rows.size(), 2u);
    EXPECT_EQ(vm.table().rows[0], (QStringList{"Yaw", "1", "₵50.00", "₵5.00"}));
    // A total row follows the single staff member's row.
    EXPECT_EQ(vm.table().rows[1][0], "Total");
}

TEST_F(ReportsViewModelTest, AccountsReceivableAgesWhatCustomersOweNow)
{
    auto* owes = store.ctx.create<Customer>(QStringLiteral("Corner Shop"), QStringLiteral("0244"), QString(), QString(), qint64(0));
    // The two on-account sales, one 45 days before the pinned noon and one on 4 March, land in
    // different age columns as ₵120 and ₵30. The customer's row total is their sum, ₵150.
    Sale* old = store.addSale(reportMarch(5, 12).addDays(-45), 120, nullptr, QStringLiteral("onAccount"));
    old->setCustomer(owes);
    Sale* recent = store.addSale(reportMarch(4), 30, nullptr, QStringLiteral("onAccount"));
    recent->setCustomer(owes);
    store.ctx.save();
    vm.setSelectedKind(ReportKind::receivables);
    const TextTable& t = vm.table();
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0], (QStringList{"Corner Shop", "0244", "No limit", "₵30.00", "₵120.00", "₵0.00", "₵0.00", "₵150.00"}));
    // The last row is the total across customers.
    EXPECT_EQ(t.rows[1][0], QStringLiteral("Total"));
    EXPECT_EQ(t.rows[1][7], QStringLiteral("₵150.00"));
}
