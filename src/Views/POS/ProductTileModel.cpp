/*
 * Serves the till grid's product list to Qt views, one row for each product pointer it is given.
 * data builds a ProductTileText for the row it is asked about and keeps it until another row is
 * asked for. The several roles a tile reads while painting therefore cost one build.
 */
#include "Views/POS/ProductTileModel.h"

#include "Models/Product.h"

ProductTileModel::ProductTileModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductTileModel::setProducts(const std::vector<Product*>& products)
{
    beginResetModel();
    m_products = products;
    // Rows now stand for different products, so the cached texts must not be reused.
    m_cachedRow = -1;
    endResetModel();
}

Product* ProductTileModel::productAt(int row) const
{
    // Negative and past-the-end rows give nullptr.
    return row >= 0 && std::size_t(row) < m_products.size() ? m_products[std::size_t(row)] : nullptr;
}

int ProductTileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_products.size()); }

QVariant ProductTileModel::data(const QModelIndex& index, int role) const
{
    const Product* p = index.isValid() ? productAt(index.row()) : nullptr;
    if (!p)
        return {};
    // A tile asks for each of its texts in turn: work them out once per tile.
    if (m_cachedRow != index.row()) {
        m_cached = ProductTileText::of(*p);
        m_cachedRow = index.row();
    }
    const ProductTileText& t = m_cached;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return t.name;
    case Qt::ToolTipRole: return t.lowStockTooltip;
    case SkuRole: return t.sku;
    case PriceRole: return t.price;
    case TypeSymbolRole: return t.typeSymbol;
    case CategoryColorRole: return t.categoryColor;
    case ShowsBadgeRole: return t.showsBadge;
    case BadgeTypeRole: return int(t.badgeType);
    case LowStockRole: return t.showsLowStock;
    default: return {};
    }
}
