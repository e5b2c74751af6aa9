#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a row of a product's stock history: type, reason and cost line on the left; the
// change, the stock after it and the time on the right. Reads InventoryViewModel's history roles
// (Qt::DisplayRole holds the type label); empty texts are left out.
class MovementRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
