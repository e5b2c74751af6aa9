#pragma once

#include "Components/PaintedRowDelegate.h"
#include "ViewModels/InventoryViewModel.h"

// Draws a row of a product's stock history: type, reason and cost line on the left; the
// change, the stock after it and the time on the right.
class MovementRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    // Item data read by the delegate (the view model's history rows); Qt::DisplayRole holds the
    // type label. Empty texts are left out.
    enum Role {
        ReasonRole = InventoryViewModel::ReasonRole,
        CostLineRole = InventoryViewModel::CostLineRole,
        ChangeTextRole = InventoryViewModel::ChangeTextRole,
        IncreaseRole = InventoryViewModel::IncreaseRole,
        StockAfterTextRole = InventoryViewModel::StockAfterTextRole,
        TimestampTextRole = InventoryViewModel::TimestampTextRole,
    };

    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
