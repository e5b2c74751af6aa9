#pragma once

#include "ViewModels/SalesHistoryViewModel.h"

#include <QAbstractListModel>
#include <optional>
#include <vector>

class Sale;

// The sales history's rows for SaleRowDelegate. Texts are written when a row is first drawn, so
// a month of sales opens quickly. The sales must stay in memory while they are shown (the view
// model's read holds them).
class SaleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { SaleIdRole = Qt::UserRole + 1, BadgeRole, BadgeColorRole, SubtitleRole, AmountRole, StruckRole, NegativeRole };

    explicit SaleListModel(QObject* parent = nullptr);

    void setSales(const std::vector<Sale*>& sales);
    Sale* sale(int row) const;
    // The row of the sale with this id, or -1.
    int rowOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const SalesHistoryViewModel::RowText& text(int row) const;

    std::vector<Sale*> m_sales;
    mutable std::vector<std::optional<SalesHistoryViewModel::RowText>> m_texts;
};
