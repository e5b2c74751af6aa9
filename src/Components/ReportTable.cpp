/*
 * Shows report rows through ReportTableModel in a QTableView, with a QStackedWidget switching to
 * an EmptyStateView whenever a table has no rows. ReportTable::setTable() hands the rows to the
 * model, which either resets or updates only what differs, then sizes the columns. The accessors
 * read the model's stored cells, not the view.
 */
#include "Components/ReportTable.h"

#include "Components/EmptyStateView.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QPalette>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The column count is the widest of the header row and every data row, so no cell of a long row is
// dropped.
int reportTableColumns(const QStringList& headers, const std::vector<QStringList>& rows)
{
    int columns = static_cast<int>(headers.size());
    for (const QStringList& r : rows)
        columns = std::max(columns, static_cast<int>(r.size()));
    return columns;
}

} // namespace

// The rows as they are; a cell beyond a row's end reads empty.
class ReportTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Another report (other columns) replaces the whole table. The same report read again
    // changes only the rows that differ, adds or takes rows at the end, and keeps the rest, so a
    // reader keeps their place. True when the table was replaced.
    bool setTable(const QStringList& headers, const std::vector<QStringList>& rows)
    {
        const int columns = reportTableColumns(headers, rows);
        // A change of headers or of the widest row counts as another report and resets the model,
        // which views treat as a wholly new table.
        if (headers != m_headers || columns != m_columns) {
            beginResetModel();
            m_headers = headers;
            m_rows = rows;
            m_columns = columns;
            endResetModel();
            return true;
        }
        const int before = static_cast<int>(m_rows.size());
        const int after = static_cast<int>(rows.size());
        // Surplus rows are removed first, so the comparison below only runs over rows both tables
        // share.
        if (after < before) {
            beginRemoveRows(QModelIndex(), after, before - 1);
            m_rows.resize(static_cast<std::size_t>(after));
            endRemoveRows();
        }
        int changedFrom = -1;
        const int kept = std::min(before, after);
        // The loop runs one step past the last shared row so a run of changed rows reaching the
        // end is still reported. With 5 rows before and 3 after, rows 3 and 4 are removed; if rows
        // 1 and 2 differ, the extra pass at row 3 emits one dataChanged for rows 1 to 2.
        for (int row = 0; row <= kept; ++row) {
            const bool changed = row < kept && m_rows[static_cast<std::size_t>(row)] != rows[static_cast<std::size_t>(row)];
            if (changed) {
                m_rows[static_cast<std::size_t>(row)] = rows[static_cast<std::size_t>(row)];
                if (changedFrom < 0)
                    changedFrom = row;
            } else if (changedFrom >= 0) {
                // One signal per consecutive run of changed rows, spanning every column.
                emit dataChanged(index(changedFrom, 0), index(row - 1, m_columns - 1), {Qt::DisplayRole});
                changedFrom = -1;
            }
        }
        // New rows are appended after the compared ones, from the incoming list's tail.
        if (after > before) {
            beginInsertRows(QModelIndex(), before, after - 1);
            m_rows.insert(m_rows.end(), rows.begin() + before, rows.end());
            endInsertRows();
        }
        return false;
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        return cell(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // Columns beyond the header row get an empty heading.
        return section < m_headers.size() ? m_headers[section] : QString();
    }

    QString cell(int row, int column) const
    {
        if (row < 0 || row >= static_cast<int>(m_rows.size()))
            return {};
        const QStringList& r = m_rows[static_cast<std::size_t>(row)];
        return column >= 0 && column < r.size() ? r[column] : QString();
    }

    QString header(int column) const { return column >= 0 && column < m_headers.size() ? m_headers[column] : QString(); }

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
    int m_columns = 0;
};

ReportTable::ReportTable(QWidget* parent) : QWidget(parent), m_model(new ReportTableModel(this))
{
    setObjectName(QStringLiteral("reportTable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_placeholder = new EmptyStateView(QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("No data"),
                                       QStringLiteral("No records fall in the selected date range."), m_stack);
    m_placeholder->setObjectName(QStringLiteral("reportTableEmptyState"));
    m_grid = new QTableView(m_stack);
    m_grid->setObjectName(QStringLiteral("reportTableGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setShowGrid(false);
    m_grid->setWordWrap(false);
    m_grid->setSortingEnabled(false);
    m_grid->verticalHeader()->hide();
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView* header = m_grid->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 0.9);
    header->setFont(headerFont);
    QPalette headerPalette = header->palette();
    // Headings are drawn bold, at 0.9 of the header font, in the palette's placeholder colour.
    headerPalette.setColor(QPalette::ButtonText, headerPalette.color(QPalette::PlaceholderText));
    header->setPalette(headerPalette);
    // The placeholder is added first, so it is the stack's current page until a table with rows
    // arrives.
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_grid);
}

void ReportTable::setTable(const QStringList& headers, const std::vector<QStringList>& rows)
{
    // Read before the model changes: a table that had no rows gets its columns sized afresh.
    const bool wasEmpty = m_model->rowCount() == 0;
    const bool replaced = m_model->setTable(headers, rows);
    // An empty table still reaches the model, so its headers are kept; the column widths are left
    // as they were.
    m_stack->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(m_placeholder) : m_grid);
    if (rows.empty())
        return;
    // Each column as wide as its widest text, measured on a sample of rows so a long table stays
    // quick. The same report read again only widens a column that no longer fits: the columns
    // stay where the reader had them.
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Interactive lets the reader drag the columns; the precision limits how many rows the content
    // measure looks at.
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    const bool fresh = replaced || wasEmpty;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The wider of the heading and the sampled cells, plus 20 pixels; on a report read again a
        // column is only widened, never narrowed.
        const int fits = std::max(m_grid->horizontalHeader()->sectionSizeHint(c), static_cast<QAbstractItemView*>(m_grid)->sizeHintForColumn(c)) + 20;
        if (fresh || fits > m_grid->columnWidth(c))
            m_grid->setColumnWidth(c, fits);
    }
}

// True when the stack shows the placeholder, that is, after the last setTable() had no rows, or
// before any.
bool ReportTable::showsPlaceholder() const { return m_stack->currentWidget() == m_placeholder; }
int ReportTable::columnCount() const { return m_model->columnCount(); }
int ReportTable::rowCount() const { return m_model->rowCount(); }
QString ReportTable::headerText(int column) const { return m_model->header(column); }
QString ReportTable::cellText(int row, int column) const { return m_model->cell(row, column); }
