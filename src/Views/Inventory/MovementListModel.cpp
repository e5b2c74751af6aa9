/*
 * Keeps a flat copy of each movement's fields, taken in setMovements with a full model reset.
 * data() turns those fields into display texts through InventoryViewModel's formatters each time a
 * row is read.
 */
#include "Views/Inventory/MovementListModel.h"

#include "Models/InventoryMovement.h"
#include "Services/MovementText.h"
#include "ViewModels/InventoryViewModel.h"
#include "Views/Inventory/MovementRowDelegate.h"

MovementListModel::MovementListModel(QObject* parent) : QAbstractListModel(parent) {}

void MovementListModel::setMovements(const std::vector<InventoryMovement*>& movements)
{
    // The whole list is replaced, so a reset makes views drop every cached row and size.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(movements.size());
    for (const InventoryMovement* m : movements)
        m_rows.push_back(Row{m->typeRaw(), m->reason(), MovementText::costLine(*m).value_or(QString()), m->quantityChange(),
                             m->stockAfter(), m->timestamp()});
    endResetModel();
}

int MovementListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MovementListModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows return an empty QVariant rather than indexing past the vector.
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // The accessible text is the same type label that is displayed.
    case Qt::AccessibleTextRole: return InventoryViewModel::movementTypeLabel(r.typeRaw);
    case MovementRowDelegate::ReasonRole: return r.reason;
    case MovementRowDelegate::CostLineRole: return r.costLine;
    case MovementRowDelegate::ChangeTextRole: return InventoryViewModel::changeText(r.quantityChange);
    case MovementRowDelegate::IncreaseRole: return InventoryViewModel::isIncrease(r.quantityChange);
    case MovementRowDelegate::StockAfterTextRole: return InventoryViewModel::stockAfterText(r.stockAfter);
    case MovementRowDelegate::TimestampTextRole: return InventoryViewModel::timestampText(r.timestamp);
    default: return {};
    }
}

Qt::ItemFlags MovementListModel::flags(const QModelIndex& index) const
{
    // Rows are enabled but not selectable, so the view never highlights one.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}
