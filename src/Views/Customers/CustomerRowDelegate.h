#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a customer row: the name with the phone or e-mail under it, and the owes badge at the
// trailing edge when the customer owes money.
class CustomerRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
