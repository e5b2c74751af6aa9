/*
 * GoogleTest cases drive the accounting export sheet only through child widgets found by object
 * name. An AccountingExportHarness supplies the environment, the recorded cash sales, the save
 * dialog and the navigation bus. Each test sets up the harness, builds and shows the sheet, then
 * checks labels, dates, the preview page, the export button, the saved file, section requests or
 * tooltips.
 */
#include "Views/Reports/AccountingExportSheet.h"

#include "Components/EmptyStateView.h"
#include "ViewModels/AccountingExportHarness.h"
#include "ViewModels/AccountingExportViewModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// EXPECT_NE does not stop the test, so a missing part still returns null. The name is streamed
// into the failure message to show which part was missing.
template <class W> W* exportSheetPart(const QWidget& sheet, const char* name)
{
    W* w = sheet.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void presentExportSheet(AccountingExportSheet& sheet)
{
    sheet.show();
    // Makes the sheet the active window so that keyboard input, such as the Escape click below, is
    // delivered to it.
    QApplication::setActiveWindow(&sheet);
    sheet.activateWindow();
}

// Reads every column of one preview row. An empty cell becomes an empty string, which matches the
// blank credit cell in row 0 below.
QStringList previewRow(const QWidget& sheet, int row)
{
    auto* table = exportSheetPart<QTableWidget>(sheet, "previewTable");
    QStringList out;
    for (int c = 0; c < table->columnCount(); ++c)
        out << (table->item(row, c) ? table->item(row, c)->text() : QString());
    return out;
}

// The "preview" stack shows either the placeholder or the table, so this returns whichever page is
// current.
QWidget* shownPreview(const QWidget& sheet) { return exportSheetPart<QStackedWidget>(sheet, "preview")->currentWidget(); }

} // namespace

TEST(AccountingExportSheetView, OpensOnTheLastSevenDaysWithNothingToExport)
{
    AccountingExportHarness h;
    AccountingExportSheet sheet(h.environment);
    presentExportSheet(sheet);

    EXPECT_EQ(exportSheetPart<QLabel>(sheet, "sheetTitle")->text(), "Accounting Export");
    EXPECT_EQ(exportSheetPart<QComboBox>(sheet, "formatPicker")->currentText(), "QuickBooks (journal entries)");
    // March 1 to March 7 counts both ends, which gives the seven days in the test name.
    EXPECT_EQ(exportSheetPart<QDateEdit>(sheet, "startDate")->date(), QDate(2025, 3, 1));
    EXPECT_EQ(exportSheetPart<QDateEdit>(sheet, "endDate")->date(), QDate(2025, 3, 7));
    EXPECT_EQ(exportSheetPart<QLabel>(sheet, "statusText")->text(), "No sales or account payments in these dates.");
    auto* placeholder = exportSheetPart<EmptyStateView>(sheet, "previewPlaceholder");
    EXPECT_EQ(shownPreview(sheet), placeholder);
    EXPECT_EQ(placeholder->title(), "No data");
    EXPECT_EQ(placeholder->message(), "No records fall in the selected date range.");
    EXPECT_FALSE(exportSheetPart<QPushButton>(sheet, "exportButton")->isEnabled());
}

TEST(AccountingExportSheetView, PreviewsTheJournalsAndExportsTheChosenLayout)
{
    AccountingExportHarness h;
    // The two amounts are equal, so this journal balances. The red-status test passes 100 and 105
    // instead.
    h.cashSale(QDate(2025, 3, 4), 1234.5, 1234.5);
    h.dialogs.savePath = h.dir.path("journals.csv");
    AccountingExportSheet sheet(h.environment);
    presentExportSheet(sheet);

    EXPECT_EQ(exportSheetPart<QLabel>(sheet, "statusText")->text(), "1 journal, every one balanced (debits = credits).");
    EXPECT_EQ(shownPreview(sheet), exportSheetPart<QTableWidget>(sheet, "previewTable"));
    EXPECT_EQ(previewRow(sheet, 0), QStringList({"2025-03-04", "POS-20250304", "Cash on Hand", "₵1,234.50", "", "Cash takings"}));
    // Row 2 is the journal's total line: debits and credits are both ₵1,234.50, so it reads
    // "Balanced".
    EXPECT_EQ(previewRow(sheet, 2), QStringList({"Total", "POS-20250304", "Balanced", "₵1,234.50", "₵1,234.50", ""}));

    // Index 1 is the layout whose file name below says Xero. It puts the account code in front of
    // the name.
    exportSheetPart<QComboBox>(sheet, "formatPicker")->setCurrentIndex(1);
    EXPECT_EQ(previewRow(sheet, 0)[2], "1000 Cash on Hand");

    // The To day moved back before the sale leaves nothing to export.
    exportSheetPart<QDateEdit>(sheet, "endDate")->setDate(QDate(2025, 3, 3));
    // With the end date on March 3, the March 4 sale falls outside the range and the button turns
    // off. Setting March 7 again brings it back.
    EXPECT_FALSE(exportSheetPart<QPushButton>(sheet, "exportButton")->isEnabled());
    exportSheetPart<QDateEdit>(sheet, "endDate")->setDate(QDate(2025, 3, 7));

    QTest::mouseClick(exportSheetPart<QPushButton>(sheet, "exportButton"), Qt::LeftButton);
    EXPECT_EQ(h.dialogs.saveRequests, QStringList{"Export CSV: Xero journals 2025-03-01 to 2025-03-07.csv"});
    // The file holds the bare amount 1234.50, with no currency sign or thousands separator, unlike
    // the preview.
    EXPECT_TRUE(fileBytes(*h.dialogs.savePath).contains(",1000,Tax Exempt,1234.50,"));
    // Exporting leaves the sheet open.
    EXPECT_TRUE(sheet.isVisible());
}

TEST(AccountingExportSheetView, PaymentsNotMatchingTheirSalesShowInRed)
{
    AccountingExportHarness h;
    h.cashSale(QDate(2025, 3, 4), 100, 105);
    AccountingExportSheet sheet(h.environment);
    presentExportSheet(sheet);

    EXPECT_TRUE(exportSheetPart<QLabel>(sheet, "statusText")->text().startsWith("A journal doesn't balance: Payments differ"));
    EXPECT_EQ(exportSheetPart<QLabel>(sheet, "statusIcon")->property("symbol").toString(), "exclamationmark.triangle.fill");
    EXPECT_EQ(previewRow(sheet, 2)[2], "NOT BALANCED");
    // An unbalanced journal only warns; the export stays enabled.
    EXPECT_TRUE(exportSheetPart<QPushButton>(sheet, "exportButton")->isEnabled());
}

TEST(AccountingExportSheetView, AccountNamesAndCodesClosesTheSheetAndGoesToTheSettings)
{
    AccountingExportHarness h;
    QWidget window;
    QPointer<AccountingExportSheet> sheet = AccountingExportSheet::present(h.environment, &window);
    QTest::mouseClick(exportSheetPart<QPushButton>(*sheet, "accountSettingsButton"), Qt::LeftButton);
    EXPECT_EQ(h.bus.requestedSection(), AppSection::settings);
    // Flushing deferred deletions destroys a sheet closed with deleteLater, and this sets the
    // QPointer to null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
}

TEST(AccountingExportSheetView, EscapeCloses)
{
    AccountingExportHarness h;
    AccountingExportSheet sheet(h.environment);
    presentExportSheet(sheet);
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

// The preview says, when the pointer rests on it, how its tax lines are made.
TEST(AccountingExportSheetView, ThePreviewSaysHowItsTaxLinesAreMade)
{
    AccountingExportHarness h;
    h.cashSale(QDate(2025, 3, 4), 20, 20);
    AccountingExportSheet sheet(h.environment);
    presentExportSheet(sheet);
    auto* table = exportSheetPart<QTableWidget>(sheet, "previewTable");
    ASSERT_EQ(shownPreview(sheet), table);
    QWidget* viewport = table->viewport();
    const QPoint at = table->visualItemRect(table->item(0, 0)).center();
    // Clears any earlier tooltip, so the visibility check reflects only this hover.
    QToolTip::hideText();
    // visualItemRect gives viewport coordinates, which is why the event is sent to the viewport.
    QHelpEvent hover(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &hover);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Each tax's row adds up the days of the period; each day's row is that day's tax shared by "
                                               "what each tax comes to on the day's taxable sales, so it may differ from the sum of the "
                                               "receipts' rows."));
    QToolTip::hideText();
}
