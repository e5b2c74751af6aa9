#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a row of the sales history: receipt number with its status badge over the cashier and
// time on the left; the total on the right (struck through when voided, red when negative).
class SaleRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
