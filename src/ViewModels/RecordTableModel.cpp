#include "ViewModels/RecordTableModel.h"

#include <QSet>
#include <algorithm>
#include <iterator>

namespace {

// A reading that takes more row signals than this comes as one layout change instead: each
// signal costs every view and filter over the model time in proportion to all its rows.
constexpr int kMostRowSignals = 8;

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

// A record of the reading between the rows that kept their place at either end.
struct RecordTableModel::Placed {
    const Entry* entry;
    Row* row;  // none for a record not listed before
    int from;  // the row it had; -1 for none
};

void RecordTableModel::setEntries(std::vector<Entry> entries)
{
    const int oldCount = int(m_rows.size());
    const int count = int(entries.size());
    // The rows that keep their place at the start and at the end cost a comparison each.
    const int both = std::min(oldCount, count);
    int head = 0;
    while (head < both && entries[std::size_t(head)].record && entries[std::size_t(head)].id == m_rows[std::size_t(head)]->id)
        ++head;
    int tail = 0;
    while (tail < both - head && entries[std::size_t(count - 1 - tail)].record
           && entries[std::size_t(count - 1 - tail)].id == m_rows[std::size_t(oldCount - 1 - tail)]->id)
        ++tail;

    // Between them, each record is looked up once: where it was, or new. A record listed twice
    // counts where it is first listed; one listed here and again at the end is not kept at the
    // end, so the end is taken in too.
    std::vector<Placed> middle;
    std::vector<char> kept;  // by old row from `head`: listed again
    for (bool again = true; again;) {
        again = false;
        kept.assign(std::size_t(oldCount - tail - head), 0);
        middle.clear();
        middle.reserve(std::size_t(count - tail - head));
        QSet<QUuid> added;
        for (int k = head; k < count - tail; ++k) {
            const Entry& e = entries[std::size_t(k)];
            if (!e.record)
                continue;
            Row* row = m_rowOf.value(e.id);
            if (!row) {
                if (!added.contains(e.id)) {
                    added.insert(e.id);
                    middle.push_back({&e, nullptr, -1});
                }
                continue;
            }
            const int from = rowNumber(*row);
            if (from < head)
                continue;
            if (from >= oldCount - tail) {
                tail = 0;
                again = true;
                break;
            }
            char& seen = kept[std::size_t(from - head)];
            if (seen)
                continue;
            seen = 1;
            middle.push_back({&e, row, from});
        }
    }
    const int oldEnd = oldCount - tail;
    for (int k = 0; k < head; ++k)
        m_rows[std::size_t(k)]->record = entries[std::size_t(k)].record;
    for (int k = 1; k <= tail; ++k)
        m_rows[std::size_t(oldCount - k)]->record = entries[std::size_t(count - k)].record;
    for (const Placed& p : middle)
        if (p.row)
            p.row->record = p.entry->record;

    // The longest run of kept rows already in the wanted order stays put; the others move.
    std::vector<int> wantedAt(kept.size(), -1);
    for (int i = 0; i < int(middle.size()); ++i)
        if (middle[std::size_t(i)].row)
            wantedAt[std::size_t(middle[std::size_t(i)].from - head)] = i;
    std::vector<int> order;
    for (int at : wantedAt)
        if (at >= 0)
            order.push_back(at);
    const std::vector<bool> risen = risingRows(order);
    std::vector<bool> keeps(middle.size(), false);
    for (std::size_t k = 0; k < order.size(); ++k)
        keeps[std::size_t(order[k])] = risen[k];

    // The signals the change takes: a run of rows removed or inserted, a run of rows moving
    // together, each one.
    int signalsNeeded = 0;
    for (std::size_t j = 0; j < kept.size(); ++j)
        signalsNeeded += !kept[j] && (j == 0 || kept[j - 1]);
    for (std::size_t i = 0; i < middle.size(); ++i) {
        const Placed& p = middle[i];
        const bool moves = p.row && !keeps[i];
        if (!p.row)
            signalsNeeded += i == 0 || middle[i - 1].row;
        else if (moves)
            signalsNeeded += !(i > 0 && middle[i - 1].row && !keeps[i - 1] && middle[i - 1].from + 1 == p.from);
    }
    if (signalsNeeded <= kMostRowSignals) {
        removeRows(head, kept);
        placeRows(head, middle, keeps);
    } else {
        relayOut(head, oldEnd, middle, kept);
    }
    announceChanges();
}

int RecordTableModel::rowNumber(const Row& row) const
{
    if (row.row >= 0 && row.row < m_numberedTo && m_rows[std::size_t(row.row)].get() == &row)
        return row.row;
    const int count = int(m_rows.size());
    while (m_numberedTo < count) {
        Row& next = *m_rows[std::size_t(m_numberedTo)];
        next.row = m_numberedTo++;
        if (&next == &row)
            return row.row;
    }
    return -1;
}

std::unique_ptr<RecordTableModel::Row> RecordTableModel::newRow(const Entry& entry)
{
    auto row = std::make_unique<Row>(Row{entry.id, entry.record, {}, -1, true});
    m_rowOf.insert(entry.id, row.get());
    return row;
}

void RecordTableModel::removeRows(int head, const std::vector<char>& kept)
{
    for (int last = int(kept.size()) - 1; last >= 0; --last) {
        if (kept[std::size_t(last)])
            continue;
        int first = last;
        while (first > 0 && !kept[std::size_t(first - 1)])
            --first;
        const auto from = m_rows.begin() + head + first;
        const auto to = m_rows.begin() + head + last + 1;
        beginRemoveRows(QModelIndex(), head + first, head + last);
        for (auto it = from; it != to; ++it)
            m_rowOf.remove((*it)->id);
        m_rows.erase(from, to);
        shifted(head + first);
        endRemoveRows();
        last = first;
    }
}

void RecordTableModel::placeRows(int head, const std::vector<Placed>& middle, const std::vector<bool>& keeps)
{
    // Taking the wanted records in order, each row that does not stay moves, with the rows that
    // follow it both here and there, and each run of new records is inserted, right after the
    // record wanted before it.
    const int count = int(middle.size());
    int previous = head - 1;  // the row now holding the record wanted before this one
    for (int i = 0; i < count;) {
        const Placed& p = middle[std::size_t(i)];
        const int target = previous + 1;
        if (!p.row) {
            int end = i;
            while (end < count && !middle[std::size_t(end)].row)
                ++end;
            std::vector<std::unique_ptr<Row>> added;
            added.reserve(std::size_t(end - i));
            for (int k = i; k < end; ++k)
                added.push_back(newRow(*middle[std::size_t(k)].entry));
            beginInsertRows(QModelIndex(), target, target + (end - i) - 1);
            m_rows.insert(m_rows.begin() + target, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            shifted(target);
            endInsertRows();
            previous = target + (end - i) - 1;
            i = end;
            continue;
        }
        const int current = rowNumber(*p.row);
        if (keeps[std::size_t(i)] || current == target) {
            previous = current;
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && middle[std::size_t(end)].row && !keeps[std::size_t(end)]
               && current + (end - i) < int(m_rows.size()) && m_rows[std::size_t(current + (end - i))].get() == middle[std::size_t(end)].row)
            ++end;
        const int length = end - i;
        beginMoveRows(QModelIndex(), current, current + length - 1, QModelIndex(), target);
        const auto rows = m_rows.begin();
        if (target < current)
            std::rotate(rows + target, rows + current, rows + current + length);
        else
            std::rotate(rows + current, rows + current + length, rows + target);
        shifted(std::min(current, target));
        endMoveRows();
        previous = target < current ? target + length - 1 : target - 1;
        i = end;
    }
}

void RecordTableModel::relayOut(int head, int oldEnd, const std::vector<Placed>& middle, const std::vector<char>& kept)
{
    emit layoutAboutToBeChanged();
    // Each persistent index follows its record's row; a removed record's index goes.
    const QModelIndexList before = persistentIndexList();
    std::vector<Row*> held;
    held.reserve(std::size_t(before.size()));
    for (const QModelIndex& index : before) {
        const int row = index.row();
        const bool removed = row >= head && row < oldEnd && !kept[std::size_t(row - head)];
        held.push_back(removed || row >= int(m_rows.size()) ? nullptr : m_rows[std::size_t(row)].get());
    }

    std::vector<std::unique_ptr<Row>> rows;
    rows.reserve(m_rows.size() - kept.size() + middle.size());
    std::move(m_rows.begin(), m_rows.begin() + head, std::back_inserter(rows));
    for (const Placed& p : middle)
        rows.push_back(p.row ? std::move(m_rows[std::size_t(p.from)]) : newRow(*p.entry));
    for (int k = head; k < oldEnd; ++k)
        if (const auto& removed = m_rows[std::size_t(k)])
            m_rowOf.remove(removed->id);
    std::move(m_rows.begin() + oldEnd, m_rows.end(), std::back_inserter(rows));
    m_rows = std::move(rows);
    shifted(head);

    QModelIndexList after;
    after.reserve(before.size());
    for (std::size_t k = 0; k < held.size(); ++k)
        after << (held[k] ? index(rowNumber(*held[k]), before[qsizetype(k)].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void RecordTableModel::announceChanges()
{
    const int last = int(m_rows.size()) - 1;
    const int lastColumn = columnCount() - 1;
    int runStart = -1;
    for (int row = 0; row <= last + 1; ++row) {
        bool changed = false;
        if (row <= last) {
            Row& r = *m_rows[std::size_t(row)];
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

int RecordTableModel::rowOf(const QUuid& id) const
{
    const Row* row = m_rowOf.value(id);
    return row ? rowNumber(*row) : -1;
}

QModelIndex RecordTableModel::indexOf(const QUuid& id, int column) const
{
    const int row = rowOf(id);
    return row < 0 ? QModelIndex() : index(row, column);
}

QUuid RecordTableModel::idAt(int row) const { return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)]->id : QUuid(); }

Record* RecordTableModel::recordAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[std::size_t(row)]->record : nullptr;
}

int RecordTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int RecordTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : std::max<int>(1, int(m_headers.size())); }

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    const Record* record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!record)
        return {};
    if (role == IdRole)
        return m_rows[std::size_t(index.row())]->id;
    return m_cells(*record, index.column(), role);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
