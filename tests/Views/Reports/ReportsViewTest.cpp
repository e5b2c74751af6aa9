/*
 * Widget tests of ReportsView, run through ReportScreenFixture. Each test builds the view on the
 * fixture's env and session and shows it. It switches reports with the reportPicker combo, then
 * checks labels, the ReportTable, date controls, export messages and tool tips, finding each
 * widget by object name. Data changed after the view exists goes through settle, so these tests
 * check that the view follows the store without being rebuilt. toolTipOver sends a ToolTip help
 * event to whatever widget is under a point.
 */
#include "Views/Reports/ReportScreenFixture.h"

#include "Components/EmptyStateView.h"
#include "Components/ReportTable.h"
#include "ViewModels/ReportsViewModel.h"
#include "Views/Reports/ReportsView.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using RF = ReportScreenFixture;

void pickReport(const ReportsView& view, const QString& title)
{
    // findText returns -1 for an unknown title, which clears the combo's selection instead of
    // failing here. processEvents then lets queued reactions to the change run.
    auto* picker = RF::find<QComboBox>(&view, "reportPicker");
    picker->setCurrentIndex(picker->findText(title));
    QCoreApplication::processEvents();
}

// Which of the date controls a person sees.
QString visibleDateControls(const ReportsView& view)
{
    // Checked in order: day, then period, then the two fixed labels. The period case needs both
    // pickers visible, so only one of them showing falls through to the label checks.
    if (RF::find<QDateEdit>(&view, "reportDayPicker")->isVisible())
        return QStringLiteral("day");
    if (RF::find<QDateEdit>(&view, "fromDatePicker")->isVisible() && RF::find<QDateEdit>(&view, "toDatePicker")->isVisible())
        return QStringLiteral("period");
    if (RF::find<QLabel>(&view, "currentStockLabel")->isVisible())
        return QStringLiteral("Current stock");
    if (RF::find<QLabel>(&view, "asOfTodayLabel")->isVisible())
        return QStringLiteral("As of today");
    return QStringLiteral("none");
}

// The tool tip a person sees resting the pointer on the middle of `area`; empty when none shows.
QString toolTipOver(QWidget* area)
{
    // Hidden first, so a tip left over from an earlier call cannot be read as this one.
    QToolTip::hideText();
    const QPoint centre = area->rect().center();
    // childAt gives the deepest child at the centre, such as the table's grid or placeholder; the
    // area itself gets the event only when nothing covers that point.
    QWidget* under = area->childAt(centre);
    if (under == nullptr)
        under = area;
    const QPoint at = under->mapFrom(area, centre);
    QHelpEvent hover(QEvent::ToolTip, at, under->mapToGlobal(at));
    QApplication::sendEvent(under, &hover);
    // A tip shown before only fades once the pointer rests where none is: the event is not taken.
    const QString shown = hover.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    // Hidden again, so the next call starts with no tip showing.
    QToolTip::hideText();
    return shown;
}

} // namespace

TEST(ReportsView, EachReportShowsItsDateControls)
{
    RF f;
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    auto* picker = RF::find<QComboBox>(&view, "reportPicker");
    // The loop classifies all 19 entries, and the period count at the end checks that every entry
    // was classified: 19 minus 1 day report, 2 stock reports and 2 as-of-today reports gives 14.
    ASSERT_EQ(picker->count(), 19);
    EXPECT_EQ(picker->currentText(), "End of Day Summary");
    EXPECT_EQ(visibleDateControls(view), "day");
    int periods = 0;
    for (int i = 0; i < picker->count(); ++i) {
        pickReport(view, picker->itemText(i));
        const QString shown = visibleDateControls(view);
        const QString title = picker->itemText(i);
        // Titles are matched exactly. Any title not named here, including a renamed one, is
        // expected to use the from/to pickers and is counted.
        if (title == "Stock Valuation" || title == "Low Stock")
            EXPECT_EQ(shown, "Current stock");
        else if (title == "Accounts Receivable" || title == "Open Purchase Orders")
            EXPECT_EQ(shown, "As of today");
        else if (title == "End of Day Summary")
            EXPECT_EQ(shown, "day");
        else {
            EXPECT_EQ(shown, "period") << title.toStdString();
            ++periods;
        }
        // The title line changes on every switch: a fixed prefix, an em dash, then the report
        // title.
        EXPECT_EQ(RF::text(&view, "reportTitleLine"), "Kofi's Corner — " + title);
    }
    EXPECT_EQ(periods, 14); // every kind but the day, the two stock reports and the two "as of today"
}

TEST(ReportsView, ATableWithoutRowsShowsThePlaceholderAndTheButtonsStayEnabled)
{
    RF f;
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    pickReport(view, "Sales by Product");
    auto* table = RF::find<ReportTable>(&view, "reportTable");
    // With no sales added, the report has no rows, so the placeholder replaces the grid.
    EXPECT_TRUE(table->showsPlaceholder());
    EXPECT_TRUE(table->placeholder()->isVisible());
    EXPECT_EQ(table->placeholder()->title(), "No data");
    EXPECT_EQ(table->placeholder()->message(), "No records fall in the selected date range.");
    // The export buttons stay usable on an empty report.
    for (const char* name : {"exportCSVButton", "exportPDFButton", "accountingExportButton"})
        EXPECT_TRUE(RF::find<QPushButton>(&view, name)->isEnabled()) << name;
}

TEST(ReportsView, ASaleRecordedElsewhereShowsWithoutAnyAction)
{
    RF f;
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    pickReport(view, "Payment Totals");
    auto* table = RF::find<ReportTable>(&view, "reportTable");
    EXPECT_TRUE(table->showsPlaceholder());
    // Added after the view was built, with no report switch. settle saves the sale and delivers
    // the notification that the view must react to.
    f.addSale(reportMarch(5, 9), 12.5, nullptr, QStringLiteral("mobileMoney"));
    f.settle();
    ASSERT_FALSE(table->showsPlaceholder());
    EXPECT_TRUE(table->grid()->isVisible());
    EXPECT_EQ(table->headerText(0), "Method");
    // The stored key mobileMoney is shown by its title; column 2 holds the amount in cedis with
    // two decimals.
    EXPECT_EQ(table->cellText(0, 0), "Mobile Money");
    EXPECT_EQ(table->cellText(0, 2), "₵12.50");
}

TEST(ReportsView, ChangingTheDayChangesTheEndOfDayTable)
{
    RF f;
    f.addSale(reportMarch(3, 9), 8);
    f.settle();
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    auto* table = RF::find<ReportTable>(&view, "reportTable");
    // Before the day is changed, the shown day is not the sale's day, so row 0, column 2 reads 0.
    // After moving to 3 March 2025 it reads 1.
    EXPECT_EQ(table->cellText(0, 2), "0");
    RF::find<QDateEdit>(&view, "reportDayPicker")->setDate(QDate(2025, 3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(table->cellText(0, 2), "1");
    EXPECT_TRUE(RF::text(&view, "reportDetailLine").startsWith("Date: "));
}

TEST(ReportsView, ExportsProposeTheTitleAndSayWhatHappened)
{
    RF f;
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    pickReport(view, "Profit / Margin");
    // savePath is still empty, so the dialog proposes a name and is then cancelled.
    QTest::mouseClick(RF::find<QPushButton>(&view, "exportCSVButton"), Qt::LeftButton);
    // The slash in "Profit / Margin" becomes a hyphen in the proposed file name.
    EXPECT_EQ(f.desktop.proposedNames, QStringList{"Profit - Margin.csv"});
    EXPECT_TRUE(f.desktop.messages.isEmpty()); // cancelled: nothing written, nothing said

    // A path inside the fixture's folder makes the save succeed; the message gives only the file
    // name.
    f.desktop.savePath = f.dir.path(QStringLiteral("margin.pdf"));
    QTest::mouseClick(RF::find<QPushButton>(&view, "exportPDFButton"), Qt::LeftButton);
    EXPECT_EQ(f.desktop.proposedNames.last(), "Profit - Margin.pdf");
    EXPECT_EQ(f.desktop.messages, QStringList{"Export PDF: Saved margin.pdf."});
    EXPECT_TRUE(QFile::exists(*f.desktop.savePath));

    // Folders that do not exist make the save fail. Only the "Export CSV: " prefix and the absence
    // of the success text are required, not the wording of the error.
    f.desktop.savePath = f.dir.path(QStringLiteral("no/such/folder/margin.csv"));
    QTest::mouseClick(RF::find<QPushButton>(&view, "exportCSVButton"), Qt::LeftButton);
    ASSERT_EQ(f.desktop.messages.size(), 2);
    EXPECT_TRUE(f.desktop.messages.last().startsWith("Export CSV: ")) << f.desktop.messages.last().toStdString();
    EXPECT_NE(f.desktop.messages.last(), "Export CSV: Saved margin.csv.");
}

// The End of Day CSV over an earlier one, on a disk that fills up part-way through it: the screen
// says it was not saved and why, and the earlier file is whole.
TEST(ReportsView, AnEndOfDayCSVThatDoesNotFitIsNotCalledSaved)
{
    RF f;
    f.addSale(reportMarch(5, 9), 8);
    f.settle();
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    pickReport(view, "End of Day Summary");
    f.desktop.savePath = f.dir.path(QStringLiteral("End of Day.csv"));
    {
        QFile earlier(*f.desktop.savePath);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("the earlier day\n");
    }
    {
        // While limit lives, the CSV write is cut off part-way, as the heading above describes.
        // Leaving the block ends the limit before the checks and before the second export.
        FileSizeLimit limit(64);
        QTest::mouseClick(RF::find<QPushButton>(&view, "exportCSVButton"), Qt::LeftButton);
    }
    EXPECT_EQ(f.desktop.messages,
              QStringList{QStringLiteral("Export CSV: The file “End of Day.csv” couldn’t be saved: ") + FileSizeLimit::reason() + QLatin1Char('.')});
    // The 16 bytes written before must still be there unchanged.
    EXPECT_EQ(fileBytes(*f.desktop.savePath), QByteArray("the earlier day\n"));
    // With the limit gone, the same path saves, so the failed attempt left nothing in the way.
    QTest::mouseClick(RF::find<QPushButton>(&view, "exportCSVButton"), Qt::LeftButton);
    EXPECT_EQ(f.desktop.messages.last(), QStringLiteral("Export CSV: Saved End of Day.csv."));
}

TEST(ReportsView, ACashierSeesNoReport)
{
    RF f;
    f.addSale(reportMarch(5, 9), 8);
    // The user made current before the view is built is expected to be refused reports, so the
    // view opens on the not-allowed state.
    f.session.setCurrentUser(f.addUser(QStringLiteral("Esi")));
    f.settle();
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    EXPECT_TRUE(RF::find<EmptyStateView>(&view, "reportsNotAllowedState")->isVisible());
    EXPECT_FALSE(RF::find<ReportTable>(&view, "reportTable")->isVisible());
}

// A sale recorded elsewhere changes its day's row where the reader is: the table is not read in
// afresh, so its scroll position stays; a change the report does not show changes nothing.
TEST(ReportsView, ASaleRecordedElsewhereKeepsTheReadersPlace)
{
    RF f;
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    pickReport(view, "Daily Sales");
    // From 1 January 2025 the table gets one row per day. The last row, index 63, is 5 March (31 +
    // 28 + 4 days on), which gives 64 rows, enough to need a scroll bar.
    RF::find<QDateEdit>(&view, "fromDatePicker")->setDate(QDate(2025, 1, 1));
    QCoreApplication::processEvents();
    auto* table = RF::find<ReportTable>(&view, "reportTable");
    ASSERT_EQ(table->rowCount(), 64);
    QScrollBar* bar = table->grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    // The two spies tell a full model reset apart from an in-place update of rows.
    QSignalSpy resets(table->grid()->model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changed(table->grid()->model(), &QAbstractItemModel::dataChanged);

    // Adding a user touches no sale, so no row may be reported changed.
    f.addUser(QStringLiteral("Esi"));
    f.settle();
    EXPECT_EQ(changed.count(), 0);

    // The sale's day is the last row, 63. One dataChanged and no reset mean the scroll bar must
    // stay where it was.
    f.addSale(reportMarch(5, 9), 12.5);
    f.settle();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(table->cellText(63, 0), QStringLiteral("2025-03-05"));
    EXPECT_EQ(table->cellText(63, 1), QStringLiteral("1"));
    EXPECT_EQ(bar->value(), place);
}

// The Tax / VAT report and End of Day say, over their table, how a period's row for one tax is
// made; the other reports say nothing there.
TEST(ReportsView, TheTaxReportsSayHowTheirRowsByTaxAreMade)
{
    RF f;
    f.addSale(reportMarch(5, 9), 8);
    f.settle();
    ReportsView view(&f.env, &f.session);
    RF::show(view);
    auto* table = RF::find<ReportTable>(&view, "reportTable");
    const QString note = QStringLiteral("Each tax's row adds up the days of the period; each day's row is that day's tax shared by what each "
                                        "tax comes to on the day's taxable sales, so it may differ from the sum of the receipts' rows.");
    const struct {
        const char* report;
        QString tip;
    } cases[]{{"Tax / VAT", note}, {"Sales by Product", QString()}, {"End of Day Summary", note}, {"Daily Sales", QString()}};
    for (const auto& c : cases) {
        pickReport(view, QString::fromLatin1(c.report));
        // Each report is picked in turn on the same view, so this also checks that a tip goes away
        // when the next report shows none.
        EXPECT_EQ(toolTipOver(table), c.tip) << c.report;
    }
}
