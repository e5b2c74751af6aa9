/*
 * Paints each inventory list row in two passes. The stock text is measured and drawn flush right
 * first, with an optional warning triangle placed before it. Whatever width is left on the left
 * holds the name, with the SKU below it in caption type. sizeHint reserves exactly those two lines
 * plus padding, so the row height does not depend on the row's data.
 */
#include "Views/Inventory/InventoryRowDelegate.h"
#include "Utilities/Palette.h"
#include "ViewModels/InventoryViewModel.h"

#include <QPainter>

namespace {

constexpr int iconSize = 16;

} // namespace

void InventoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBackground(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = primaryText(option, selected);
    const QColor secondary = secondaryText(primary);

    // The content box is inset by the full padding at the sides and by half of it at the top and
    // bottom.
    const QRect r = option.rect.adjusted(rowPadding, rowPadding / 2, -rowPadding, -rowPadding / 2);
    painter->save();

    // Right side: stock on hand, and the warning before it.
    const QFont stockFont = monospacedDigits(option.font);
    const QString stock = index.data(InventoryViewModel::StockTextRole).toString();
    const int stockWidth = QFontMetrics(stockFont).horizontalAdvance(stock);
    painter->setFont(stockFont);
    painter->setPen(primary);
    painter->drawText(QRect(r.right() - stockWidth, r.top(), stockWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, stock);
    // right marks the left edge of what is already drawn on the right side, and the text on the
    // left must stop before it. Example: r.right() 400, stock width 30, padding 8 gives right =
    // 362; with the warning it becomes 362 − 16 − 8 = 338.
    int right = r.right() - stockWidth - rowPadding;
    if (index.data(InventoryViewModel::LowStockRole).toBool()) {
        painter->drawPixmap(right - iconSize, r.center().y() - iconSize / 2,
                            tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), iconSize, Palette::warning()));
        right -= iconSize + rowPadding;
    }

    // Left side: name over SKU.
    const QFont caption = captionFont(option.font);
    // Clamped at zero, so a narrow row with a wide stock text never gets a negative text width.
    const QRect textRect(r.left(), r.top(), std::max(0, right - r.left()), r.height());
    const int nameHeight = drawLine(painter, textRect.left(), textRect.top(), textRect.width(), index.data(Qt::DisplayRole).toString(),
                                    option.font, primary);
    drawLine(painter, textRect.left(), textRect.top() + nameHeight, textRect.width(), index.data(InventoryViewModel::SkuRole).toString(), caption, secondary);
    painter->restore();
}

QSize InventoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The name line, the caption line and one padding, plus another half padding below: font
    // height + caption height + 1.5 × padding in all. The width 200 is only a hint.
    const int h = QFontMetrics(option.font).height() + QFontMetrics(captionFont(option.font)).height() + rowPadding;
    return QSize(200, h + rowPadding / 2);
}
