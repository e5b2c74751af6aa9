#include "ViewModels/RecordFilterModel.h"

#include "ViewModels/RecordTableModel.h"

RecordFilterModel::RecordFilterModel(RecordTableModel* rows, QObject* parent) : QSortFilterProxyModel(parent), m_rows(rows)
{
    setSourceModel(rows);
}

void RecordFilterModel::setAccepts(Accepts accepts)
{
    m_accepts = std::move(accepts);
    refilter();
}

void RecordFilterModel::refilter() { invalidateFilter(); }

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
    const Record* record = m_rows->recordAt(sourceRow);
    return record && accepts(*record);
}
