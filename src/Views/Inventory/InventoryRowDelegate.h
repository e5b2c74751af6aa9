#pragma once

#include "Components/PaintedRowDelegate.h"
#include "ViewModels/InventoryViewModel.h"

// Draws a row of the inventory list: name over SKU on the left; the low-stock warning and the
// stock on hand on the right.
class InventoryRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    // Item data read by the delegate (the view model's rows); Qt::DisplayRole holds the name.
    enum Role {
        SkuRole = InventoryViewModel::SkuRole,
        StockTextRole = InventoryViewModel::StockTextRole,
        LowStockRole = InventoryViewModel::LowStockRole,
    };

    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
