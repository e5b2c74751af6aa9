#include "ViewModels/RecordTableModel.h"

#include "Persistence/ModelContext.h"
#include "Persistence/Record.h"
#include "Persistence/SortedReading.h"

#include <QSet>
#include <algorithm>
#include <iterator>

namespace {

// A reading that takes more row signals than this comes as one layout change instead: each
// signal costs every view and filter over the model time in proportion to all its rows.
constexpr int kMostRowSignals = 8;

// Runs of rows that were next to each other and still are, in the wanted order: `from` is the
// first one's row before, `length` how many. Marks the chain of runs whose rows before rise that
// holds the most rows: they stay put, and only the other runs move.
struct RowRun {
    int first;  // in the wanted order
    int length;
    int from;
};

std::vector<bool> stayingRuns(const std::vector<RowRun>& runs)
{
    const int count = int(runs.size());
    std::vector<int> byFrom(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r)
        byFrom[std::size_t(r)] = r;
    std::sort(byFrom.begin(), byFrom.end(), [&](int a, int b) { return runs[std::size_t(a)].from < runs[std::size_t(b)].from; });
    std::vector<int> rank(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k)
        rank[std::size_t(byFrom[std::size_t(k)])] = k;
    // A tree of prefix maxima by rank: the heaviest chain ending below a rank, and its last run.
    std::vector<std::pair<qint64, int>> best(std::size_t(count) + 1, {0, -1});
    std::vector<int> before(static_cast<std::size_t>(count), -1);
    std::pair<qint64, int> heaviest{0, -1};
    for (int r = 0; r < count; ++r) {
        std::pair<qint64, int> below{0, -1};
        for (int k = rank[std::size_t(r)]; k > 0; k -= k & -k)
            if (best[std::size_t(k)].first > below.first)
                below = best[std::size_t(k)];
        before[std::size_t(r)] = below.second;
        const std::pair<qint64, int> chain{below.first + runs[std::size_t(r)].length, r};
        for (int k = rank[std::size_t(r)] + 1; k <= count; k += k & -k)
            if (chain.first > best[std::size_t(k)].first)
                best[std::size_t(k)] = chain;
        if (chain.first > heaviest.first)
            heaviest = chain;
    }
    std::vector<bool> stays(static_cast<std::size_t>(count), false);
    for (int r = heaviest.second; r >= 0; r = before[std::size_t(r)])
        stays[std::size_t(r)] = true;
    return stays;
}

} // namespace

RecordTableModel::RecordTableModel(Cells cells, QObject* parent)
    : QAbstractTableModel(parent), m_cells(std::move(cells)), m_compared{Qt::DisplayRole, DetailRole, BadgeRole, BadgeColorRole}
{
}

// The reading the rows follow, and how far they have followed it.
struct RecordTableModel::Following {
    std::shared_ptr<SortedReading> reading;
    ModelContext* context;
    IdOf idOf;
    Listed listed;
    bool read = false;
    quint64 clock = 0;       // the context's edit clock at the last reading
    quint64 wholeSorts = 0;  // the reading's count of whole sorts then
};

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

void RecordTableModel::setSearchTexts(SearchText text)
{
    m_searchText = std::move(text);
    m_searchTexts.clear();
    m_searchLive = 0;
    for (Slot& r : m_rows) {
        r.searchLength = 0;
        keepSearchText(r);
    }
}

QStringView RecordTableModel::searchTextAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const Slot& r = m_rows[std::size_t(row)];
    return QStringView(m_searchTexts).sliced(r.searchFrom, r.searchLength);
}

int RecordTableModel::addTotal(Figure figure)
{
    m_totals.push_back({std::move(figure), ExactSum()});
    return int(m_totals.size()) - 1;
}

double RecordTableModel::total(int number) const
{
    return number >= 0 && number < int(m_totals.size()) ? m_totals[std::size_t(number)].sum.value() : 0;
}

void RecordTableModel::countFigures(Slot& slot)
{
    std::vector<double>& figures = slot.row->figures;
    const bool counted = figures.size() == m_totals.size();
    figures.resize(m_totals.size());
    for (std::size_t k = 0; k < m_totals.size(); ++k) {
        Total& t = m_totals[k];
        if (counted)
            t.sum.subtract(figures[k]);
        figures[k] = t.figure(*slot.record);
        t.sum.add(figures[k]);
    }
}

void RecordTableModel::forgetRow(const Slot& slot)
{
    m_rowOf.remove(slot.id);
    forgetSearchText(slot);
    const std::vector<double>& figures = slot.row->figures;
    if (figures.size() == m_totals.size())
        for (std::size_t k = 0; k < m_totals.size(); ++k)
            m_totals[k].sum.subtract(figures[k]);
}

void RecordTableModel::keepSearchText(Slot& slot)
{
    const QString text = m_searchText(*slot.record);
    m_searchLive += text.size() - slot.searchLength;
    slot.searchFrom = m_searchTexts.size();
    slot.searchLength = text.size();
    m_searchTexts += text;
}

void RecordTableModel::packSearchTexts()
{
    QString packed;
    packed.reserve(m_searchLive);
    for (Slot& r : m_rows) {
        const qsizetype from = packed.size();
        packed += QStringView(m_searchTexts).sliced(r.searchFrom, r.searchLength);
        r.searchFrom = from;
    }
    m_searchTexts = std::move(packed);
}

// A record of the reading between the rows that kept their place at either end.
struct RecordTableModel::Placed {
    const Entry* entry;
    Row* row;  // none for a record not listed before
    int from;  // the row it had; -1 for none
};

void RecordTableModel::setEntries(std::vector<Entry> entries)
{
    // Rows given by hand: the next reading of a reading followed is read whole.
    if (m_following)
        m_following->read = false;
    apply(std::move(entries), Reread::AllRows);
}

void RecordTableModel::setEntries(std::vector<Entry> entries, const std::vector<Entry>& drawnFrom)
{
    if (m_following)
        m_following->read = false;
    const bool same = takeDrawnFrom(drawnFrom);
    apply(std::move(entries), same ? Reread::EditedRows : Reread::AllRows);
}

bool RecordTableModel::takeDrawnFrom(const std::vector<Entry>& drawnFrom)
{
    bool same = drawnFrom.size() == m_drawnFrom.size();
    for (std::size_t k = 0; same && k < drawnFrom.size(); ++k) {
        const DrawnFrom& before = m_drawnFrom[k];
        same = before.record == drawnFrom[k].record && before.id == drawnFrom[k].id && before.stamp == drawnFrom[k].stamp;
    }
    m_othersChanged.clear();
    if (!same && m_drawnOf) {
        // Those edited or come since: a row drawn from one of them is read again. A row drawn
        // from one that went was edited itself (its link let go).
        for (const Entry& other : drawnFrom) {
            const auto before = std::find_if(m_drawnFrom.begin(), m_drawnFrom.end(), [&](const DrawnFrom& d) { return d.record == other.record; });
            if (before == m_drawnFrom.end() || before->id != other.id || before->stamp != other.stamp)
                m_othersChanged.push_back(other.record);
        }
    }
    m_drawnFrom.clear();
    for (const Entry& other : drawnFrom)
        m_drawnFrom.push_back({other.id, other.record, other.stamp});
    return same;
}

void RecordTableModel::follow(std::shared_ptr<SortedReading> reading, ModelContext& context, IdOf idOf, Listed listed)
{
    m_following = std::make_unique<Following>(Following{std::move(reading), &context, std::move(idOf), std::move(listed)});
}

void RecordTableModel::readFollowedWith(const std::vector<Entry>* drawnFrom)
{
    Following& f = *m_following;
    ModelContext& context = *f.context;
    const std::vector<Record*>& all = f.reading->readRecords(context);
    const Reread reread = !drawnFrom || takeDrawnFrom(*drawnFrom) ? Reread::EditedRows : Reread::AllRows;
    std::vector<Record*> edited;
    const bool known = f.read && f.wholeSorts == f.reading->wholeSorts() && context.editedSince(f.reading->entity(), f.clock, edited);
    f.read = true;
    f.clock = context.editClock();
    f.wholeSorts = f.reading->wholeSorts();
    std::sort(edited.begin(), edited.end());
    edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
    if (known && placeEdited(edited, reread))
        return;
    std::vector<Entry> entries;
    entries.reserve(all.size());
    for (Record* r : all)
        if (!f.listed || f.listed(*r))
            entries.push_back({f.idOf(*r), r, r->editStamp()});
    apply(std::move(entries), reread);
}

bool RecordTableModel::placeEdited(const std::vector<Record*>& edited, Reread reread)
{
    // Past a few, one layout change costs the views less than a signal per row.
    if (edited.size() > std::size_t(kMostRowSignals))
        return false;
    const Following& f = *m_following;
    struct Edit {
        Record* record;
        Row* row;  // none for a record not listed before
        bool listed;
    };
    std::vector<Edit> edits;
    std::vector<const Row*> unplaced;
    for (Record* r : edited) {
        Row* row = m_rowOf.value(f.idOf(*r));
        // A row of another record with its id: the whole reading tells which one is listed.
        if (row && m_rows[std::size_t(rowNumber(*row))].record != r)
            return false;
        const bool listed = r->modelContext() == f.context && !r->isDeleted() && (!f.listed || f.listed(*r));
        if (row || listed)
            edits.push_back({r, row, listed});
        if (row)
            unplaced.push_back(row);
    }
    const auto placed = [&unplaced](const Row* row) { unplaced.erase(std::find(unplaced.begin(), unplaced.end(), row)); };

    // The rows that go, from the last up, so that each one's row is still where it was numbered.
    std::vector<std::pair<int, const Edit*>> going;
    for (const Edit& e : edits)
        if (e.row && !e.listed)
            going.push_back({rowNumber(*e.row), &e});
    std::sort(going.begin(), going.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [row, e] : going) {
        placed(e->row);
        beginRemoveRows(QModelIndex(), row, row);
        const auto it = m_rows.begin() + row;
        forgetRow(*it);
        m_rows.erase(it);
        shifted(row);
        endRemoveRows();
    }
    // Each row that stays goes where it sorts now among the rows placed; then each new one.
    for (const Edit& e : edits) {
        if (!e.row || !e.listed)
            continue;
        const int from = rowNumber(*e.row);
        const auto skips = [&](int row) { return std::find(unplaced.begin(), unplaced.end(), m_rows[std::size_t(row)].row.get()) != unplaced.end(); };
        int to = placeOf(*e.record, unplaced);
        while (to > from + 1 && skips(to - 1))
            --to;
        while (to < from && skips(to))
            ++to;
        placed(e.row);
        m_rows[std::size_t(from)].stamp = e.record->editStamp();
        if (to == from || to == from + 1)
            continue;
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
        const auto rows = m_rows.begin();
        if (to < from)
            std::rotate(rows + to, rows + from, rows + from + 1);
        else
            std::rotate(rows + from, rows + from + 1, rows + to);
        shifted(std::min(from, to));
        endMoveRows();
    }
    for (const Edit& e : edits) {
        if (e.row || !e.listed)
            continue;
        const int to = placeOf(*e.record, unplaced);
        Slot slot = newSlot({f.idOf(*e.record), e.record, e.record->editStamp()});
        beginInsertRows(QModelIndex(), to, to);
        m_rows.insert(m_rows.begin() + to, std::move(slot));
        shifted(to);
        endInsertRows();
    }

    if (reread == Reread::AllRows) {
        announceChanges(reread);
        return true;
    }
    // Only the edited rows are read again, each told by itself.
    std::vector<int> rows;
    for (const Edit& e : edits)
        if (e.listed)
            rows.push_back(rowOf(f.idOf(*e.record)));
    std::sort(rows.begin(), rows.end());
    const int lastColumn = columnCount() - 1;
    for (int row : rows) {
        const Change change = this->reread(m_rows[std::size_t(row)], reread);
        if (change == Change::Shown)
            emit dataChanged(index(row, 0), index(row, lastColumn));
        else if (change == Change::Edited)
            emit dataChanged(index(row, 0), index(row, lastColumn), {EditedRole});
    }
    if (!m_live.isEmpty() && !m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, lastColumn), m_live);
    if (m_searchText && m_searchTexts.size() > 2 * m_searchLive + 4096)
        packSearchTexts();
    return true;
}

int RecordTableModel::placeOf(const Record& record, const std::vector<const Row*>& skipped) const
{
    const SortedReading& order = *m_following->reading;
    const auto skips = [&](int row) { return std::find(skipped.begin(), skipped.end(), m_rows[std::size_t(row)].row.get()) != skipped.end(); };
    // The first placed row the record goes before; the rows skipped may lie anywhere.
    int low = 0;
    int high = int(m_rows.size());
    while (low < high) {
        int at = low + (high - low) / 2;
        while (at < high && skips(at))
            ++at;
        if (at == high) {
            at = low + (high - low) / 2 - 1;
            while (at >= low && skips(at))
                --at;
            if (at < low)
                return low;
        }
        if (order.before(*m_rows[std::size_t(at)].record, record))
            low = at + 1;
        else
            high = at;
    }
    return low;
}

void RecordTableModel::apply(std::vector<Entry> entries, Reread reread)
{
    const int oldCount = int(m_rows.size());
    const int count = int(entries.size());
    // The rows that keep their place at the start and at the end cost a comparison each.
    const int both = std::min(oldCount, count);
    int head = 0;
    while (head < both && entries[std::size_t(head)].record && entries[std::size_t(head)].id == m_rows[std::size_t(head)].id)
        ++head;
    int tail = 0;
    while (tail < both - head && entries[std::size_t(count - 1 - tail)].record
           && entries[std::size_t(count - 1 - tail)].id == m_rows[std::size_t(oldCount - 1 - tail)].id)
        ++tail;

    // Between them, each record is found where the one before it ended, or else looked up once:
    // where it was, or new. A record listed twice counts where it is first listed; one listed
    // here and again at the end is not kept at the end, so the end is taken in too.
    std::vector<Placed> middle;
    std::vector<char> kept;  // by old row from `head`: listed again
    for (bool again = true; again;) {
        again = false;
        kept.assign(std::size_t(oldCount - tail - head), 0);
        middle.clear();
        middle.reserve(std::size_t(count - tail - head));
        QSet<QUuid> added;
        int next = -1;  // the row after the last one found
        for (int k = head; k < count - tail; ++k) {
            const Entry& e = entries[std::size_t(k)];
            if (!e.record)
                continue;
            Row* row = nullptr;
            int from = -1;
            if (next >= 0 && next < oldCount && m_rows[std::size_t(next)].id == e.id) {
                row = m_rows[std::size_t(next)].row.get();
                from = next;
            } else if ((row = m_rowOf.value(e.id))) {
                from = rowNumber(*row);
            } else {
                if (!added.contains(e.id)) {
                    added.insert(e.id);
                    middle.push_back({&e, nullptr, -1});
                }
                continue;
            }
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
            next = from + 1;
        }
    }
    const int oldEnd = oldCount - tail;
    const auto take = [](Slot& slot, const Entry& entry) {
        slot.record = entry.record;
        slot.stamp = entry.stamp;
    };
    for (int k = 0; k < head; ++k)
        take(m_rows[std::size_t(k)], entries[std::size_t(k)]);
    for (int k = 1; k <= tail; ++k)
        take(m_rows[std::size_t(oldCount - k)], entries[std::size_t(count - k)]);
    for (const Placed& p : middle)
        if (p.row)
            take(m_rows[std::size_t(p.from)], *p.entry);

    // The kept rows in runs that stay together; the heaviest rising chain of runs stays put.
    std::vector<RowRun> runs;
    for (int i = 0; i < int(middle.size()); ++i) {
        const Placed& p = middle[std::size_t(i)];
        if (!p.row)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().length == i && runs.back().from + runs.back().length == p.from)
            ++runs.back().length;
        else
            runs.push_back({i, 1, p.from});
    }
    const std::vector<bool> stays = stayingRuns(runs);
    std::vector<bool> keeps(middle.size(), false);

    // The signals the change takes: a run of rows removed, inserted or moved, each one.
    int signalsNeeded = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (stays[r])
            std::fill_n(keeps.begin() + runs[r].first, runs[r].length, true);
        else
            ++signalsNeeded;
    }
    for (std::size_t j = 0; j < kept.size(); ++j)
        signalsNeeded += !kept[j] && (j == 0 || kept[j - 1]);
    for (std::size_t i = 0; i < middle.size(); ++i)
        signalsNeeded += !middle[i].row && (i == 0 || middle[i - 1].row);
    if (signalsNeeded <= kMostRowSignals) {
        removeRowsNotKept(head, kept);
        placeRows(head, middle, keeps);
    } else {
        relayOut(head, oldEnd, middle, kept);
    }
    announceChanges(reread);
}

int RecordTableModel::rowNumber(const Row& row) const
{
    if (row.row >= 0 && row.row < m_numberedTo && m_rows[std::size_t(row.row)].row.get() == &row)
        return row.row;
    const int count = int(m_rows.size());
    while (m_numberedTo < count) {
        Row& next = *m_rows[std::size_t(m_numberedTo)].row;
        next.row = m_numberedTo++;
        if (&next == &row)
            return row.row;
    }
    return -1;
}

RecordTableModel::Slot RecordTableModel::newSlot(const Entry& entry)
{
    Slot slot{entry.id, entry.record, std::make_unique<Row>(), entry.stamp, nullptr, 0, 0, 0};
    m_rowOf.insert(entry.id, slot.row.get());
    // A filter tests the row as it comes.
    if (m_searchText)
        keepSearchText(slot);
    return slot;
}

void RecordTableModel::removeRowsNotKept(int head, const std::vector<char>& kept)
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
        for (auto it = from; it != to; ++it) {
            forgetRow(*it);
        }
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
    const Row* stayed = nullptr;  // or the row that stayed there, when where it is was not needed yet
    const auto placeAfter = [&] {
        if (stayed)
            previous = rowNumber(*stayed);
        stayed = nullptr;
        return previous + 1;
    };
    for (int i = 0; i < count;) {
        const Placed& p = middle[std::size_t(i)];
        if (!p.row) {
            const int target = placeAfter();
            int end = i;
            while (end < count && !middle[std::size_t(end)].row)
                ++end;
            std::vector<Slot> added;
            added.reserve(std::size_t(end - i));
            for (int k = i; k < end; ++k)
                added.push_back(newSlot(*middle[std::size_t(k)].entry));
            beginInsertRows(QModelIndex(), target, target + (end - i) - 1);
            m_rows.insert(m_rows.begin() + target, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
            shifted(target);
            endInsertRows();
            previous = target + (end - i) - 1;
            i = end;
            continue;
        }
        if (keeps[std::size_t(i)]) {
            stayed = p.row;
            ++i;
            continue;
        }
        const int current = rowNumber(*p.row);
        const int target = placeAfter();
        if (current == target) {
            previous = current;
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && middle[std::size_t(end)].row && !keeps[std::size_t(end)]
               && current + (end - i) < int(m_rows.size()) && m_rows[std::size_t(current + (end - i))].row.get() == middle[std::size_t(end)].row)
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
        held.push_back(removed || row >= int(m_rows.size()) ? nullptr : m_rows[std::size_t(row)].row.get());
    }

    std::vector<Slot> rows;
    rows.reserve(m_rows.size() - kept.size() + middle.size());
    std::move(m_rows.begin(), m_rows.begin() + head, std::back_inserter(rows));
    for (const Placed& p : middle)
        rows.push_back(p.row ? std::move(m_rows[std::size_t(p.from)]) : newSlot(*p.entry));
    for (int k = head; k < oldEnd; ++k)
        if (!kept[std::size_t(k - head)]) {
            forgetRow(m_rows[std::size_t(k)]);
        }
    std::move(m_rows.begin() + oldEnd, m_rows.end(), std::back_inserter(rows));
    m_rows = std::move(rows);
    shifted(head);
    // Many rows moved at once: a search would no longer read their texts in order.
    m_searchScattered = true;

    QModelIndexList after;
    after.reserve(before.size());
    for (std::size_t k = 0; k < held.size(); ++k)
        after << (held[k] ? index(rowNumber(*held[k]), before[qsizetype(k)].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

RecordTableModel::Change RecordTableModel::reread(Slot& r, Reread which)
{
    // How a row changed: not at all, only in its record (EditedRole), or in what it shows. The
    // stamp was read with the reading: no second visit to every record.
    const bool edited = !r.shownRecord || r.record != r.shownRecord || r.stamp != r.shownStamp;
    if (which != Reread::AllRows && !edited)
        return Change::None;
    if (!edited && m_drawnOf) {
        const Record* other = m_drawnOf(*r.record);
        if (!other || std::find(m_othersChanged.begin(), m_othersChanged.end(), other) == m_othersChanged.end())
            return Change::None;
    }
    if (edited && !m_totals.empty())
        countFigures(r);
    // A row coming into a list that follows a reading is read where it is drawn, not here: a list
    // of 100,000 rows opens without reading each. Its roles are kept once its record is edited.
    const bool coming = !r.shownRecord;
    r.shownRecord = r.record;
    r.shownStamp = r.stamp;
    if (coming && m_following)
        return Change::None;
    QList<QVariant> shown = shownOf(*r.record);
    Change change = Change::None;
    if (!coming) {
        // Roles never kept (a row that came unread) count as changed.
        const bool unread = r.row->shown.isEmpty() && !shown.isEmpty();
        change = unread || shown != r.row->shown ? Change::Shown : (edited ? Change::Edited : Change::None);
        // A new row's text was made with it.
        if (edited && m_searchText)
            keepSearchText(r);
    }
    r.row->shown = std::move(shown);
    return change;
}

void RecordTableModel::announceChanges(Reread reread)
{
    const int last = int(m_rows.size()) - 1;
    const int lastColumn = columnCount() - 1;
    int runStart = -1;
    Change run = Change::None;
    for (int row = 0; row <= last + 1; ++row) {
        const Change change = row <= last ? this->reread(m_rows[std::size_t(row)], reread) : Change::None;
        if (change == run)
            continue;
        if (run == Change::Shown)
            emit dataChanged(index(runStart, 0), index(row - 1, lastColumn));
        else if (run == Change::Edited)
            emit dataChanged(index(runStart, 0), index(row - 1, lastColumn), {EditedRole});
        run = change;
        runStart = row;
    }
    if (!m_live.isEmpty() && last >= 0)
        emit dataChanged(index(0, 0), index(last, lastColumn), m_live);
    if (m_searchText && (m_searchTexts.size() > 2 * m_searchLive + 4096 || m_searchScattered))
        packSearchTexts();
    m_searchScattered = false;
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
