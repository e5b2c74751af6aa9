#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a row of a product's stock history: type, reason and cost line on the left; the
// change, the stock after it and the time on the right.
class MovementRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    // Item data read by the delegate; Qt::DisplayRole holds the type label. Empty texts are
    // left out.
    enum Role { ReasonRole = Qt::UserRole + 1, CostLineRole, ChangeTextRole, IncreaseRole, StockAfterTextRole, TimestampTextRole };

    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
