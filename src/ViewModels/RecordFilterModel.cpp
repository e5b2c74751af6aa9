/*
 * Shows the top-level rows of a RecordTableModel that pass a filter. m_shown holds the source rows
 * on view in ascending order, so a proxy row is an index into m_shown and the way back is a binary
 * search. Inserts, removals and moves in the table shift the kept row numbers and are passed on as
 * the matching proxy signals. A data change tests only the changed rows again, while a layout
 * change or a reset tests all of them. A new filter tests every row, and showIn reports the
 * difference either as row removals and inserts or, when there are too many runs, as one layout
 * change that carries the persistent indexes across.
 */
#include "ViewModels/RecordFilterModel.h"

#include "ViewModels/RecordTableModel.h"

#include <algorithm>

namespace {

// A refilter that shows or hides rows in more runs than this comes as one layout change: each
// row signal costs every view over the model time in proportion to all its rows.
constexpr int kMostFilterSignals = 8;

} // namespace

RecordFilterModel::RecordFilterModel(RecordTableModel* rows, QObject* parent) : QAbstractProxyModel(parent), m_rows(rows)
{
    // The base class only records the source; each signal below is handled here so that m_shown is
    // in step before views hear of the change.
    QAbstractProxyModel::setSourceModel(rows);
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        // Only top-level rows are mirrored; changes under a parent are ignored.
        if (!parent.isValid())
            rowsCame(first, last);
    });
    connect(rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            rowsGoing(first, last);
    });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int first, int last) {
        if (!parent.isValid())
            rowsWent(first, last);
    });
    // Parents are ignored for moves, so every move is taken as one within the top level.
    connect(rows, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) { rowsMoving(first, last, destination); });
    connect(rows, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) { rowsMoved(first, last, destination); });
    connect(rows, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { layoutChanging(); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { layoutChangedInTable(); });
    connect(rows, &QAbstractItemModel::dataChanged, this, &RecordFilterModel::cellsChanged);
    connect(rows, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // m_shown is rebuilt before endResetModel, so views that ask again after the reset see the new
    // list.
    connect(rows, &QAbstractItemModel::modelReset, this, [this] {
        m_shown.clear();
        for (int row = 0, count = m_rows->rowCount(); row < count; ++row)
            if (passes(row))
                m_shown.push_back(row);
        endResetModel();
    });
    connect(rows, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { beginInsertColumns(QModelIndex(), first, last); });
    connect(rows, &QAbstractItemModel::columnsInserted, this, [this] { endInsertColumns(); });
    connect(rows, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { beginRemoveColumns(QModelIndex(), first, last); });
    connect(rows, &QAbstractItemModel::columnsRemoved, this, [this] { endRemoveColumns(); });
    // Vertical headers are not passed on, because source row numbers are not proxy row numbers.
    connect(rows, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation, int first, int last) {
        if (orientation == Qt::Horizontal)
            emit headerDataChanged(orientation, first, last);
    });
    // The first fill tests every source row.
    for (int row = 0, count = m_rows->rowCount(); row < count; ++row)
        if (passes(row))
            m_shown.push_back(row);
}

RecordFilterModel::~RecordFilterModel() = default;

void RecordFilterModel::setAccepts(Accepts accepts)
{
    // Setting one kind of filter clears the other, so at most one is ever in force.
    m_accepts = std::move(accepts);
    m_acceptsSearched = nullptr;
    refilter();
}

void RecordFilterModel::setAcceptsSearched(AcceptsSearched accepts)
{
    m_acceptsSearched = std::move(accepts);
    m_accepts = nullptr;
    refilter();
}

bool RecordFilterModel::accepts(const Record& record) const
{
    // A searched filter also gets the table's search text for the record.
    if (m_acceptsSearched)
        return m_acceptsSearched(record, m_rows->searchTextOf(record));
    return !m_accepts || m_accepts(record);
}

bool RecordFilterModel::passes(int sourceRow) const
{
    const Record* record = m_rows->recordAt(sourceRow);
    if (!record)
        return false;
    // By row, the search text comes from searchTextAt for that row. With neither filter set every
    // record passes, and a row with no record never does.
    return m_acceptsSearched ? m_acceptsSearched(*record, m_rows->searchTextAt(sourceRow)) : accepts(*record);
}

int RecordFilterModel::shownBefore(int sourceRow) const
{
    // Counts the shown rows below sourceRow, which is also the proxy row that sourceRow has or
    // would have: with m_shown {2, 5, 9}, shownBefore(5) is 1 and shownBefore(6) is 2.
    return int(std::lower_bound(m_shown.begin(), m_shown.end(), sourceRow) - m_shown.begin());
}

void RecordFilterModel::refilter()
{
    std::vector<int> rows;
    for (int row = 0, count = m_rows->rowCount(); row < count; ++row)
        if (passes(row))
            rows.push_back(row);
    show(std::move(rows));
}

void RecordFilterModel::narrow()
{
    // Tests only the rows already shown, so it can hide rows but never bring one back; this suits
    // only a filter that has become stricter.
    std::vector<int> rows;
    for (int row : m_shown)
        if (passes(row))
            rows.push_back(row);
    show(std::move(rows));
}

// rows must be ascending source rows; the whole shown list is replaced.
void RecordFilterModel::show(std::vector<int> rows) { showIn(0, int(m_shown.size()), std::move(rows)); }

void RecordFilterModel::showIn(int from, int to, std::vector<int> rows)
{
    // Runs of our rows that go, numbered as now, and of the rows that come, numbered as then; the
    // rows outside [from, to) stay where they are, so a change in a few rows costs no pass over all.
    struct Run {
        int from;
        int to;  // past the last
    };
    std::vector<Run> going;
    std::vector<Run> coming;
    // Extends the last run when at follows it, and starts a new run otherwise: positions 3, 4 and
    // 7 give runs [3,5) and [7,8).
    const auto grow = [](std::vector<Run>& runs, int at) {
        if (!runs.empty() && runs.back().to == at)
            ++runs.back().to;
        else
            runs.push_back({at, at + 1});
    };
    const std::size_t end = std::size_t(to);
    // Walks both sorted lists together; rows must be ascending and lie between the shown rows just
    // outside [from, to). For example, the slice {2, 5, 9} at from 0 against rows {2, 6, 9} gives
    // going [1,2) for 5 and coming [1,2) for 6.
    for (std::size_t i = std::size_t(from), j = 0; i < end || j < rows.size();) {
        if (j == rows.size() || (i < end && m_shown[i] < rows[j]))
            grow(going, int(i++));
        else if (i == end || rows[j] < m_shown[i])
            grow(coming, from + int(j++));
        else
            ++i, ++j;
    }
    if (going.empty() && coming.empty())
        return;
    // Too many runs: the new list is built and shown at once, and each persistent index is moved
    // by its source row.
    if (int(going.size() + coming.size()) > kMostFilterSignals) {
        std::vector<int> all;
        // When the whole list is replaced, rows already is the complete new list.
        if (from == 0 && std::size_t(to) == m_shown.size()) {
            all = std::move(rows);
        } else {
            all.reserve(m_shown.size() - std::size_t(to - from) + rows.size());
            all.insert(all.end(), m_shown.begin(), m_shown.begin() + from);
            all.insert(all.end(), rows.begin(), rows.end());
            all.insert(all.end(), m_shown.begin() + to, m_shown.end());
        }
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before) {
            // A persistent index whose source row is no longer shown becomes invalid.
            const int row = m_shown[std::size_t(index.row())];
            const auto it = std::lower_bound(all.begin(), all.end(), row);
            after << (it != all.end() && *it == row ? createIndex(int(it - all.begin()), index.column()) : QModelIndex());
        }
        m_shown = std::move(all);
        changePersistentIndexList(before, after);
        emit layoutChanged();
        return;
    }
    // Runs are removed from the last one back, so the numbers of the earlier runs still hold when
    // their turn comes.
    for (auto run = going.rbegin(); run != going.rend(); ++run) {
        beginRemoveRows(QModelIndex(), run->from, run->to - 1);
        m_shown.erase(m_shown.begin() + run->from, m_shown.begin() + run->to);
        endRemoveRows();
    }
    // In order, each at the place it has in the end: everything before it is in place by then.
    for (const Run& run : coming) {
        beginInsertRows(QModelIndex(), run.from, run.to - 1);
        // The run's rows are taken from rows, offset by from, because coming numbers count from
        // the start of the whole list.
        m_shown.insert(m_shown.begin() + run.from, rows.begin() + (run.from - from), rows.begin() + (run.to - from));
        endInsertRows();
    }
}

void RecordFilterModel::rowsCame(int first, int last)
{
    const int count = last - first + 1;
    // The shown position is found while the kept numbers still refer to the rows as they were
    // before the insert.
    const int at = shownBefore(first);
    // The rows after them moved down before anyone asks for them.
    for (auto it = m_shown.begin() + at; it != m_shown.end(); ++it)
        *it += count;
    // The source already holds the new rows, so passes reads them at their new numbers.
    std::vector<int> came;
    for (int row = first; row <= last; ++row)
        if (passes(row))
            came.push_back(row);
    if (came.empty())
        return;
    beginInsertRows(QModelIndex(), at, at + int(came.size()) - 1);
    m_shown.insert(m_shown.begin() + at, came.begin(), came.end());
    endInsertRows();
}

void RecordFilterModel::rowsGoing(int first, int last)
{
    // The source still has the rows, so the shown range among them is found now and kept for
    // rowsWent.
    m_goingFrom = shownBefore(first);
    m_goingTo = shownBefore(last + 1);
    if (m_goingFrom < m_goingTo)
        beginRemoveRows(QModelIndex(), m_goingFrom, m_goingTo - 1);
}

void RecordFilterModel::rowsWent(int first, int last)
{
    // Shown rows are removed only when rowsGoing recorded a range that is not empty.
    const bool removing = m_goingFrom >= 0 && m_goingFrom < m_goingTo;
    if (removing)
        m_shown.erase(m_shown.begin() + m_goingFrom, m_shown.begin() + m_goingTo);
    const int count = last - first + 1;
    // Rows past the removed block move up by the count: removing rows 3 to 4 turns a kept 7 into
    // 5.
    for (auto it = std::upper_bound(m_shown.begin(), m_shown.end(), last); it != m_shown.end(); ++it)
        *it -= count;
    m_goingFrom = m_goingTo = -1;
    // endRemoveRows comes after m_shown matches the source again.
    if (removing)
        endRemoveRows();
}

void RecordFilterModel::rowsMoving(int first, int last, int destination)
{
    // Our rows among the moved ones move too, unless no row of ours lies between them and where
    // they go.
    m_goingFrom = shownBefore(first);
    m_goingTo = shownBefore(last + 1);
    const int to = shownBefore(destination);
    // When to equals either end of the moved shown block, no shown row lies between it and its
    // destination, so the order on view stays the same and no move is signalled; the rows are
    // still renumbered in rowsMoved.
    m_moving = m_goingFrom < m_goingTo && (to < m_goingFrom || to > m_goingTo);
    if (m_moving)
        beginMoveRows(QModelIndex(), m_goingFrom, m_goingTo - 1, QModelIndex(), to);
    m_movingTo = to;
}

void RecordFilterModel::rowsMoved(int first, int last, int destination)
{
    if (m_moving) {
        const auto rows = m_shown.begin();
        // Rotates the shown block to its new place in m_shown, before or after the rows it passes.
        if (m_movingTo < m_goingFrom)
            std::rotate(rows + m_movingTo, rows + m_goingFrom, rows + m_goingTo);
        else
            std::rotate(rows + m_goingFrom, rows + m_goingTo, rows + m_movingTo);
    }
    const int count = last - first + 1;
    for (int& row : m_shown) {
        // A move down counts destination before the rows are taken out: moving rows 2 to 3 to
        // destination 6 makes them 4 and 5, and rows 4 and 5 become 2 and 3. A move up to
        // destination 1 puts them at 1 and 2.
        if (row >= first && row <= last)
            row += (destination > last ? destination - count : destination) - first;
        else if (destination > last && row > last && row < destination)
            row -= count;
        else if (destination < first && row >= destination && row < first)
            row += count;
    }
    m_goingFrom = m_goingTo = -1;
    if (m_moving) {
        m_moving = false;
        endMoveRows();
    }
}

void RecordFilterModel::layoutChanging()
{
    emit layoutAboutToBeChanged();
    // Each persistent index is also kept as a persistent index into the table, which the table
    // updates across its own layout change.
    m_layoutBefore = persistentIndexList();
    m_layoutInTable.clear();
    m_layoutInTable.reserve(m_layoutBefore.size());
    for (const QModelIndex& index : m_layoutBefore)
        m_layoutInTable << QPersistentModelIndex(mapToSource(index));
}

void RecordFilterModel::layoutChangedInTable()
{
    // Rows came and went with the layout: every row is tested again.
    m_shown.clear();
    // Rows may have come or gone along with the layout, so every row is tested again.
    for (int row = 0, count = m_rows->rowCount(); row < count; ++row)
        if (passes(row))
            m_shown.push_back(row);
    QModelIndexList after;
    after.reserve(m_layoutBefore.size());
    for (const QPersistentModelIndex& inTable : m_layoutInTable)
        after << (inTable.isValid() ? mapFromSource(inTable) : QModelIndex());
    changePersistentIndexList(m_layoutBefore, after);
    m_layoutBefore.clear();
    m_layoutInTable.clear();
    emit layoutChanged();
}

void RecordFilterModel::cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Invalid ranges and ranges under a parent are ignored.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent().isValid())
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    // The changed rows are tested again; those still shown are told.
    const int from = shownBefore(first);
    const int to = shownBefore(last + 1);
    std::vector<int> passing;
    for (int row = first; row <= last; ++row)
        if (passes(row))
            passing.push_back(row);
    // Rows that stopped passing are removed and rows that now pass are inserted, while the rest of
    // m_shown is left as it is.
    showIn(from, to, std::move(passing));
    // Worked out again because showIn may have changed m_shown; dataChanged spans every changed
    // row that is still shown, including any just inserted.
    const int shownFrom = shownBefore(first);
    const int shownTo = shownBefore(last + 1);
    if (shownFrom < shownTo)
        emit dataChanged(index(shownFrom, topLeft.column()), index(shownTo - 1, bottomRight.column()), roles);
}

int RecordFilterModel::rowOf(const QUuid& id) const
{
    // A hidden row, or an id that gives an invalid table index, maps to -1.
    const QModelIndex shown = mapFromSource(m_rows->indexOf(id));
    return shown.isValid() ? shown.row() : -1;
}

QUuid RecordFilterModel::idAt(int row) const
{
    // A row out of range gives a null QUuid.
    return row >= 0 && row < int(m_shown.size()) ? m_rows->idAt(m_shown[std::size_t(row)]) : QUuid();
}

Record* RecordFilterModel::recordAt(int row) const
{
    return row >= 0 && row < int(m_shown.size()) ? m_rows->recordAt(m_shown[std::size_t(row)]) : nullptr;
}

QModelIndex RecordFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    // The model is flat: a parent has no children, and the columns are those of the table.
    if (parent.isValid() || row < 0 || row >= int(m_shown.size()) || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex RecordFilterModel::parent(const QModelIndex&) const { return QModelIndex(); }

QModelIndex RecordFilterModel::sibling(int row, int column, const QModelIndex& index) const
{
    // Goes through index(), so a row or column out of range gives an invalid index.
    return index.isValid() ? this->index(row, column) : QModelIndex();
}

int RecordFilterModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

int RecordFilterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows->columnCount(); }

bool RecordFilterModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0 && columnCount(parent) > 0; }

QVariant RecordFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return m_rows->headerData(section, orientation, role);
    // Vertical headers come from the base class, numbered by proxy row.
    return QAbstractItemModel::headerData(section, orientation, role);
}

QModelIndex RecordFilterModel::mapToSource(const QModelIndex& proxyIndex) const
{
    // An index from another model, or one whose row is past the shown list, maps to nothing.
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= int(m_shown.size()))
        return QModelIndex();
    return m_rows->index(m_shown[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex RecordFilterModel::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != m_rows)
        return QModelIndex();
    const int row = shownBefore(sourceIndex.row());
    // The source row is shown only if the entry that lower_bound finds is that row itself;
    // otherwise the row is filtered out.
    if (row >= int(m_shown.size()) || m_shown[std::size_t(row)] != sourceIndex.row())
        return QModelIndex();
    return createIndex(row, sourceIndex.column());
}
