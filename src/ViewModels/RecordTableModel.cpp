#include "ViewModels/RecordTableModel.h"

#include <algorithm>

namespace {

// Marks the longest run of positions whose values rise (not necessarily next to each other): the
// rows that keep their order, so that only the others move.
std::vector<bool> risingRows(const std::vector<int>& order)
{
    std::vector<int> tails;  // by length - 1: the position ending the best run of that length
    std::vector<int> before(order.size(), -1);
    for (int k = 0; k < int(order.size()); ++k) {
        auto it = std::lower_bound(tails.begin(), tails.end(), order[std::size_t(k)],
                                   [&](int position, int value) { return order[std::size_t(position)] < value; });
        if (it != tails.begin())
            before[std::size_t(k)] = *(it - 1);
        if (it == tails.end())
            tails.push_back(k);
        else
            *it = k;
    }
    std::vector<bool> keeps(order.size(), false);
    for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = before[std::size_t(k)])
        keeps[std::size_t(k)] = true;
    return keeps;
}

} // namespace

RecordTableModel::RecordTableModel(Cells cells, QObject* parent)
    : QAbstractTableModel(parent), m_cells(std::move(cells)), m_compared{Qt::DisplayRole, DetailRole, BadgeRole, BadgeColorRole}
{
}

RecordTableModel::~RecordTableModel() = default;

void RecordTableModel::setHeaders(const QStringList& headers)
{
    const int before = columnCount();
    const int after = std::max<int>(1, int(headers.size()));
    if (after > before) {
        beginInsertColumns(QModelIndex(), before, after - 1);
        m_headers = headers;
        endInsertColumns();
    } else if (after < before) {
        beginRemoveColumns(QModelIndex(), after, before - 1);
        m_headers = headers;
        endRemoveColumns();
    } else {
        m_headers = headers;
    }
    emit headerDataChanged(Qt::Horizontal, 0, after - 1);
}

void RecordTableModel::setComparedRoles(QList<int> roles) { m_compared = std::move(roles); }

void RecordTableModel::setLiveRoles(QList<int> roles) { m_live = std::move(roles); }

void RecordTableModel::setEntries(std::vector<Entry> entries)
{
    QHash<QUuid, int> wantedRow;
    wantedRow.reserve(qsizetype(entries.size()));
    std::vector<Entry> wanted;
    wanted.reserve(entries.size());
    for (Entry& e : entries) {
        if (!e.record || wantedRow.contains(e.id))
            continue;
        wantedRow.insert(e.id, int(wanted.size()));
        wanted.push_back(e);
    }
    removeRowsNotIn(wantedRow);
    placeRows(wanted, wantedRow);
    announceChanges();
}

void RecordTableModel::removeRowsNotIn(const QHash<QUuid, int>& wanted)
{
    bool removed = false;
    for (int last = int(m_rows.size()) - 1; last >= 0; --last) {
        if (wanted.contains(m_rows[std::size_t(last)].id))
            continue;
        int first = last;
        while (first > 0 && !wanted.contains(m_rows[std::size_t(first - 1)].id))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        removed = true;
        last = first;
    }
    if (removed) {
        m_rowOf.clear();
        reindex(0, int(m_rows.size()) - 1);
    }
}

void RecordTableModel::placeRows(const std::vector<Entry>& wanted, const QHash<QUuid, int>& wantedRow)
{
    // Every row left is wanted. The longest run of rows already in the wanted order stays put;
    // taking the wanted records in order, each other row moves, and each new run is inserted,
    // right after the record wanted before it.
    enum Place : quint8 { New, Stays, Moves };
    std::vector<int> order(m_rows.size());
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        order[k] = wantedRow.value(m_rows[k].id);
    const std::vector<bool> keeps = risingRows(order);
    std::vector<Place> place(wanted.size(), New);
    for (std::size_t k = 0; k < m_rows.size(); ++k)
        place[std::size_t(order[k])] = keeps[k] ? Stays : Moves;

    const int count = int(wanted.size());
    int previous = -1;  // the row now holding the record wanted before this one
    for (int i = 0; i < count;) {
        if (place[std::size_t(i)] == New) {
            int end = i;
            while (end < count && place[std::size_t(end)] == New)
                ++end;
            const int at = previous + 1;
            beginInsertRows(QModelIndex(), at, at + (end - i) - 1);
            std::vector<Row> added;
            added.reserve(std::size_t(end - i));
            for (int k = i; k < end; ++k)
                added.push_back({wanted[std::size_t(k)].id, wanted[std::size_t(k)].record, {}, true});
            m_rows.insert(m_rows.begin() + at, added.begin(), added.end());
            reindex(at, int(m_rows.size()) - 1);
            endInsertRows();
            previous = at + (end - i) - 1;
            i = end;
            continue;
        }
        int current = m_rowOf.value(wanted[std::size_t(i)].id);
        m_rows[std::size_t(current)].record = wanted[std::size_t(i)].record;
        const int target = previous + 1;
        if (place[std::size_t(i)] == Moves && current != target) {
            beginMoveRows(QModelIndex(), current, current, QModelIndex(), target);
            Row row = std::move(m_rows[std::size_t(current)]);
            m_rows.erase(m_rows.begin() + current);
            const int landed = current < target ? target - 1 : target;
            m_rows.insert(m_rows.begin() + landed, std::move(row));
            reindex(std::min(current, landed), std::max(current, landed));
            endMoveRows();
            current = landed;
        }
        previous = current;
        ++i;
    }
}

void RecordTableModel::announceChanges()
{
    const int last = int(m_rows.size()) - 1;
    const int lastColumn = columnCount() - 1;
    int runStart = -1;
    for (int row = 0; row <= last + 1; ++row) {
        bool changed = false;
        if (row <= last) {
            Row& r = m_rows[std::size_t(row)];
            QList<QVariant> shown = shownOf(*r.record);
            changed = !r.fresh && shown != r.shown;
            r.shown = std::move(shown);
            r.fresh = false;
        }
        if (changed && runStart < 0)
            runStart = row;
        if (!changed && runStart >= 0) {
            emit dataChanged(index(runStart, 0), index(row - 1, lastColumn));
            runStart = -1;
        }
    }
    if (!m_live.isEmpty() && last >= 0)
        emit dataChanged(index(0, 0), index(last, lastColumn), m_live);
}

QList<QVariant> RecordTableModel::shownOf(const Record& record) const
{
    QList<QVariant> shown;
    const int columns = columnCount();
    shown.reserve(columns * m_compared.size());
    for (int column = 0; column < columns; ++column)
        for (int role : m_compared)
            shown << m_cells(record, column, role);
    return shown;
}

void RecordTableModel::reindex(int from, int to)
{
    for (int row = from; row <= to; ++row)
        m_rowOf.insert(m_rows[std::size_t(row)].id, row);
}

int RecordTableModel::rowOf(const QUuid& id) const { return m_rowOf.value(id, -1); }

QModelIndex RecordTableModel::indexOf(const QUuid& id, int column) const
{
    const int row = rowOf(id);
    return row < 0 ? QModelIndex() : index(row, column);
}

QUuid RecordTableModel::idAt(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].id : QUuid(); }

Record* RecordTableModel::recordAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)].record : nullptr;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RecordTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max<int>(1, int(m_headers.size())); }

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    const Record* record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!record)
        return {};
    if (role == IdRole)
        return m_rows[std::size_t(index.row())].id;
    return m_cells(*record, index.column(), role);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
