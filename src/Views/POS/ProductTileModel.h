#pragma once

#include "ViewModels/ProductTileText.h"

#include <QAbstractListModel>
#include <vector>

class Product;

// The till grid's products as items. Texts are worked out when an item is drawn, so filtering
// thousands of products costs only the filter.
class ProductTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SkuRole = Qt::UserRole + 1,
        PriceRole,
        TypeSymbolRole,
        CategoryColorRole,
        ShowsBadgeRole,
        BadgeTypeRole,
        LowStockRole,
    };

    explicit ProductTileModel(QObject* parent = nullptr);

    void setProducts(const std::vector<Product*>& products);
    Product* productAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Qt::ToolTipRole is the low-stock tooltip, for the warning symbol only.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Product*> m_products;
    mutable int m_cachedRow = -1;
    mutable ProductTileText m_cached;
};
