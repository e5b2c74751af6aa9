#pragma once

#include "Components/PaintedRowDelegate.h"

// Draws a product tile of the till grid: the type symbol on its category colour, the compact type
// badge and the low-stock sign at the top, the name on up to two lines, and the SKU and price at
// the bottom. Hovering the low-stock sign shows how much is left.
class ProductTileDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    static constexpr int minimumTileWidth = 160;
    static constexpr int maximumTileWidth = 220;
    static constexpr int tileHeight = 150;
    static constexpr int spacing = 14;

    using PaintedRowDelegate::PaintedRowDelegate;

    void setTileWidth(int width) { m_tileWidth = width; }
    // The row being pressed draws a little smaller and lighter; -1 for none.
    void setPressedRow(int row) { m_pressedRow = row; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override;

    // The tile drawn for an item's rectangle.
    QRect tileRect(const QRect& item) const;
    // Where the low-stock sign of a tile drawn in `tile` stands.
    static QRect lowStockSymbolRect(const QRect& tile);

private:
    int m_tileWidth = minimumTileWidth;
    int m_pressedRow = -1;
};
