/*
 * Keeps a snapshot of the listed products as rows, each holding the product's id and the row texts
 * worked out when setProducts ran, so a later change to a product shows only once the list is set
 * again. Views read the texts through the custom roles, and rowOf and idAt convert between ids and
 * row numbers.
 */
#include "Views/Products/ProductListModel.h"

#include "Models/Product.h"

ProductListModel::ProductListModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductListModel::setProducts(const std::vector<Product*>& products)
{
    // A full reset rather than row inserts, so any attached view drops its rows and reads them all
    // again.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(products.size());
    for (const Product* p : products)
        m_rows.push_back(Row{p->id(), ProductListRowText::of(*p)});
    endResetModel();
}

// A linear scan over the rows, giving -1 when no row has the id.
int ProductListModel::rowOf(const QUuid& id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

QUuid ProductListModel::idAt(int row) const
{
    // Any row out of range, including the -1 that rowOf gives, yields a null QUuid.
    return row >= 0 && std::size_t(row) < m_rows.size() ? m_rows[std::size_t(row)].id : QUuid();
}

int ProductListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so any valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_rows.size())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return r.text.name;
    case IdRole: return r.id;
    case DetailRole: return r.text.detail;
    case PriceRole: return r.text.price;
    case StockRole: return r.text.stock;
    case TypeRole: return int(r.text.type);
    case InactiveRole: return r.text.showsInactive;
    case LowStockRole: return r.text.showsLowStock;
    default: return {};
    }
}
