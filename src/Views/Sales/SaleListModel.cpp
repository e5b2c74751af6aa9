/*
 * Holds a list of Sale pointers and serves each row's texts to the sales-history list through
 * custom roles. setSales resets the model and empties a per-row cache of texts. text() fills a
 * row's cache slot from SalesHistoryViewModel::rowText the first time data() asks for that row, so
 * each row's strings are built at most once per reset.
 */
#include "Views/Sales/SaleListModel.h"

#include "Models/Sale.h"

SaleListModel::SaleListModel(QObject* parent) : QAbstractListModel(parent) {}

void SaleListModel::setSales(const std::vector<Sale*>& sales)
{
    beginResetModel();
    m_sales = sales;
    // One empty slot per sale, so text(row) can index the cache by row; this also drops the texts
    // of the previous list.
    m_texts.assign(sales.size(), std::nullopt);
    endResetModel();
}

Sale* SaleListModel::sale(int row) const
{
    // Out-of-range rows, including the -1 that rowOf gives for an unknown id, return nullptr
    // instead of indexing.
    return row >= 0 && row < int(m_sales.size()) ? m_sales[std::size_t(row)] : nullptr;
}

int SaleListModel::rowOf(const QUuid& id) const
{
    for (std::size_t i = 0; i < m_sales.size(); ++i)
        if (m_sales[i]->id() == id)
            return int(i);
    return -1;
}

int SaleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_sales.size()); }

const SalesHistoryViewModel::RowText& SaleListModel::text(int row) const
{
    // There is no bounds check here; data() checks the row before calling.
    auto& cached = m_texts[std::size_t(row)];
    if (!cached)
        cached = SalesHistoryViewModel::rowText(*m_sales[std::size_t(row)]);
    return *cached;
}

QVariant SaleListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_sales.size()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return text(row).invoiceNumber;
    case Qt::AccessibleTextRole:
        // Screen readers get both texts, as "<receipt number>, <amount>".
        return text(row).invoiceNumber + QStringLiteral(", ") + text(row).amount;
    case SaleIdRole:
        return m_sales[std::size_t(row)]->id();
    case BadgeRole:
        return text(row).badge;
    case BadgeColorRole:
        return text(row).badgeColor;
    case SubtitleRole:
        return text(row).subtitle;
    case AmountRole:
        return text(row).amount;
    case StruckRole:
        return text(row).struckThrough;
    case NegativeRole:
        return text(row).negative;
    default:
        return {};
    }
}
