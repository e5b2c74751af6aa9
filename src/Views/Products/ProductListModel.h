#pragma once

#include "ViewModels/ProductListRowText.h"

#include <QAbstractListModel>
#include <QUuid>
#include <vector>

class Product;

// The listed products as rows; each row carries the texts the row shows and the product's id.
class ProductListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DetailRole,
        PriceRole,
        StockRole,
        TypeRole,
        InactiveRole,
        LowStockRole,
    };

    explicit ProductListModel(QObject* parent = nullptr);

    void setProducts(const std::vector<Product*>& products);
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        QUuid id;
        ProductListRowText text;
    };
    std::vector<Row> m_rows;
};
