#include "ViewModels/RecordFilterModel.h"

#include "ViewModels/RecordTableModel.h"

RecordFilterModel::RecordFilterModel(RecordTableModel* rows, QObject* parent) : QSortFilterProxyModel(parent), m_rows(rows)
{
    setSourceModel(rows);
}

void RecordFilterModel::setAccepts(Accepts accepts)
{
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
    if (m_acceptsSearched)
        return m_acceptsSearched(record, m_rows->searchTextOf(record));
    return !m_accepts || m_accepts(record);
}

void RecordFilterModel::refilter() { invalidateFilter(); }

void RecordFilterModel::narrow()
{
    m_shownBefore.assign(std::size_t(m_rows->rowCount()), 0);
    const int shown = rowCount();
    for (int row = 0; row < shown; ++row)
        m_shownBefore[std::size_t(mapToSource(index(row, 0)).row())] = 1;
    m_narrowing = true;
    invalidateFilter();
    m_narrowing = false;
    m_shownBefore.clear();
}

int RecordFilterModel::rowOf(const QUuid& id) const
{
    const QModelIndex shown = mapFromSource(m_rows->indexOf(id));
    return shown.isValid() ? shown.row() : -1;
}

QUuid RecordFilterModel::idAt(int row) const { return m_rows->idAt(mapToSource(index(row, 0)).row()); }

Record* RecordFilterModel::recordAt(int row) const { return m_rows->recordAt(mapToSource(index(row, 0)).row()); }

bool RecordFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceParent.isValid())
        return false;
    if (m_narrowing && (sourceRow >= int(m_shownBefore.size()) || !m_shownBefore[std::size_t(sourceRow)]))
        return false;
    const Record* record = m_rows->recordAt(sourceRow);
    if (!record)
        return false;
    return m_acceptsSearched ? m_acceptsSearched(*record, m_rows->searchTextAt(sourceRow)) : accepts(*record);
}
