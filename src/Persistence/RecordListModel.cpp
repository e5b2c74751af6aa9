/*
 * Shows a live query's records as a flat Qt list model. The rows are a copy of query.records()
 * taken at construction and again on each resultsChanged, which resets the model. Display text
 * comes from the caller's function, and the record's id is offered under RecordIdRole. A selected
 * record is kept only while it is among the rows.
 */
#include "Persistence/RecordListModel.h"

#include <algorithm>

RecordListModel::RecordListModel(LiveQueryBase& query, DisplayText displayText, QObject* parent)
    : QAbstractListModel(parent), m_query(query), m_displayText(std::move(displayText)), m_rows(query.records())
{
    connect(&query, &LiveQueryBase::resultsChanged, this, &RecordListModel::reload);
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    Record* r = recordAt(index.row());
    // recordAt checks bounds, so an invalid index, whose row is -1, gives null before validity is
    // tested.
    if (!index.isValid() || !r)
        return {};
    if (role == Qt::DisplayRole)
        return m_displayText ? m_displayText(*r) : QString();
    if (role == RecordIdRole) {
        const Value id = r->valueOf(QStringLiteral("id"));
        // An id is returned only when it holds a QUuid; otherwise the role gives an empty
        // QVariant.
        if (auto p = std::get_if<QUuid>(&id))
            return QVariant::fromValue(*p);
    }
    return {};
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    auto names = QAbstractListModel::roleNames();
    names.insert(RecordIdRole, QByteArrayLiteral("recordId"));
    return names;
}

Record* RecordListModel::recordAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    return m_rows[std::size_t(row)];
}

int RecordListModel::indexOf(const Record* record) const
{
    if (!record)
        return -1;
    auto it = std::find(m_rows.begin(), m_rows.end(), record);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void RecordListModel::setSelectedRecord(Record* record)
{
    // A record that is not among the rows clears the selection.
    if (indexOf(record) < 0)
        record = nullptr;
    if (record == m_selected)
        return;
    m_selected = record;
    emit selectedRowChanged(selectedRow());
}

void RecordListModel::reload()
{
    beginResetModel();
    m_rows = m_query.records();
    endResetModel();
    // The selection is cleared when its record left the rows. The signal goes out every time,
    // since the selected row may have moved even if the record stayed.
    if (m_selected && indexOf(m_selected) < 0)
        m_selected = nullptr;
    emit selectedRowChanged(selectedRow());
}
