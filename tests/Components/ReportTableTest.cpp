#include "Components/ReportTable.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

std::vector<QStringList> reportTableDays(int count, const QString& firstTotal = QStringLiteral("₵0.00"))
{
    std::vector<QStringList> rows;
    for (int day = 0; day < count; ++day)
        rows.push_back({QStringLiteral("Day %1").arg(day + 1), day == 0 ? firstTotal : QStringLiteral("₵0.00")});
    return rows;
}

} // namespace

// The same report read again changes its rows in place, so the reader keeps their place; another
// report replaces the table.
TEST(ReportTable, TheSameReportReadAgainChangesRowsInPlace)
{
    ReportTable table;
    table.resize(400, 300);
    table.show();
    const QStringList headers{QStringLiteral("Date"), QStringLiteral("Total")};
    table.setTable(headers, reportTableDays(60));
    QApplication::processEvents();
    QScrollBar* bar = table.grid()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    QAbstractItemModel* model = table.grid()->model();
    QSignalSpy resets(model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

    // Read again unchanged (the store changed elsewhere): nothing happens.
    table.setTable(headers, reportTableDays(60));
    EXPECT_EQ(changed.count(), 0);

    // A sale on the first day and a day more.
    table.setTable(headers, reportTableDays(61, QStringLiteral("₵12.50")));
    QApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(table.rowCount(), 61);
    EXPECT_EQ(table.cellText(0, 1), QStringLiteral("₵12.50"));
    EXPECT_EQ(table.cellText(60, 0), QStringLiteral("Day 61"));
    EXPECT_EQ(bar->value(), place);

    // Fewer days: the rows at the end go.
    table.setTable(headers, reportTableDays(10));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(table.rowCount(), 10);

    // Another report replaces the whole table.
    table.setTable({QStringLiteral("Method"), QStringLiteral("Count"), QStringLiteral("Total")}, {{QStringLiteral("Cash"), QStringLiteral("1")}});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.headerText(2), QStringLiteral("Total"));
    EXPECT_EQ(table.cellText(0, 0), QStringLiteral("Cash"));
    EXPECT_TRUE(table.cellText(0, 2).isEmpty());
}
