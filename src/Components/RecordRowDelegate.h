#pragma once

#include "Components/PaintedRowDelegate.h"

// A record's row in a list: its text (Qt::DisplayRole) over a second line in the caption's shade
// (RecordTableModel::DetailRole), and a badge at the trailing edge (BadgeRole, drawn bold in
// BadgeColorRole when the row gives a colour, else as a caption; on a selected row a coloured
// badge takes the selection's text colour, so it reads there too). Every row has room for both
// lines, so rows are of one height. For the customers, suppliers and staff lists; a screen whose
// rows show more paints its own PaintedRowDelegate.
class RecordRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
