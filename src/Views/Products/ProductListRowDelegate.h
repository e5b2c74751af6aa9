#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws one products-list row: name, type badge and "Inactive" over SKU and category at the
// left; the low-stock sign, the price and the stock at the right.
class ProductListRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
