#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

class EmptyStateView;
class QStackedWidget;
class QTableView;
class ReportTableModel;

// A table of finished cell texts: the header row, then the rows, in a grid that scrolls both ways;
// no sorting, selection or editing. Without rows it shows "No data" instead. Rows may be shorter
// or longer than the header row.
class ReportTable : public QWidget {
    Q_OBJECT
public:
    explicit ReportTable(QWidget* parent = nullptr);

    void setTable(const QStringList& headers, const std::vector<QStringList>& rows);

    bool showsPlaceholder() const;
    int columnCount() const;
    int rowCount() const;
    QString headerText(int column) const;
    // The text shown in a cell; empty beyond the row's last cell.
    QString cellText(int row, int column) const;
    QTableView* grid() const { return m_grid; }
    EmptyStateView* placeholder() const { return m_placeholder; }

private:
    QStackedWidget* m_stack;
    EmptyStateView* m_placeholder;
    QTableView* m_grid;
    ReportTableModel* m_model;
};
