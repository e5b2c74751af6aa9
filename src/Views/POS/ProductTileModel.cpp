#include "Views/POS/ProductTileModel.h"

#include "Models/Product.h"
#include "ViewModels/ProductTileText.h"

ProductTileModel::ProductTileModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductTileModel::setProducts(const std::vector<Product*>& products)
{
    beginResetModel();
    m_products = products;
    endResetModel();
}

Product* ProductTileModel::productAt(int row) const
{
    return row >= 0 && std::size_t(row) < m_products.size() ? m_products[std::size_t(row)] : nullptr;
}

int ProductTileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_products.size()); }

QVariant ProductTileModel::data(const QModelIndex& index, int role) const
{
    const Product* p = index.isValid() ? productAt(index.row()) : nullptr;
    if (!p)
        return {};
    const ProductTileText t = ProductTileText::of(*p);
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
