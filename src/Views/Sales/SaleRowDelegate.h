#pragma once

#include "Components/PaintedRowDelegate.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/SalesHistoryViewModel.h"

// Draws a row of the sales history: receipt number with its status badge over the cashier and
// time on the left; the total on the right (struck through when voided, red when negative).
class SaleRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    // Item data read by the delegate (the view model's rows); Qt::DisplayRole holds the receipt
    // number.
    enum Role {
        SubtitleRole = RecordTableModel::DetailRole,
        BadgeRole = RecordTableModel::BadgeRole,
        BadgeColorRole = RecordTableModel::BadgeColorRole,
        AmountRole = SalesHistoryViewModel::AmountRole,
        StruckRole = SalesHistoryViewModel::StruckRole,
        NegativeRole = SalesHistoryViewModel::NegativeRole,
    };

    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
