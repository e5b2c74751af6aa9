#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a row of the inventory list: name over SKU on the left; the low-stock warning and the
// stock on hand on the right. Reads InventoryViewModel's row roles (Qt::DisplayRole holds the
// name).
class InventoryRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
