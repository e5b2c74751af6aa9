/*
 * Paints one history row. From the right edge inwards come a fixed-width timestamp column, the
 * stock-after figure and the coloured change; each is measured, drawn, and then stepped past. Then
 * one to three lines are drawn on the left, centred vertically. lineCount decides the number of
 * lines from whether the reason and cost line are empty, and both paint and sizeHint use it, so a
 * row's height and its drawing agree.
 */
#include "Views/Inventory/MovementRowDelegate.h"
#include "Utilities/Palette.h"
#include "ViewModels/InventoryViewModel.h"

#include <QPainter>

namespace {

constexpr int lineGap = 2;
// A fixed width keeps the timestamps in one column whatever their length.
constexpr int timestampWidth = 140;

int lineCount(const QModelIndex& index)
{
    // The type line is always present; each non-empty optional text adds one caption line.
    int n = 1;
    if (!index.data(InventoryViewModel::ReasonRole).toString().isEmpty())
        ++n;
    if (!index.data(InventoryViewModel::CostLineRole).toString().isEmpty())
        ++n;
    return n;
}

} // namespace

void MovementRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBackground(painter, option, index, false); // the history has no selection
    const QColor primary = primaryText(option, false);
    const QColor secondary = secondaryText(primary);
    const QColor tertiary = tertiaryText(primary);
    const QFont caption = captionFont(option.font);
    const QFont digits = monospacedDigits(option.font);
    const QFontMetrics fm(option.font);
    const QFontMetrics cm(caption);

    const QRect r = option.rect.adjusted(rowPadding, rowPadding / 2, -rowPadding, -rowPadding / 2);
    painter->save();

    // Right side, from the edge inwards: time, stock after, change.
    int right = r.right();
    painter->setFont(caption);
    painter->setPen(tertiary);
    painter->drawText(QRect(right - timestampWidth, r.top(), timestampWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                      index.data(InventoryViewModel::TimestampTextRole).toString());
    right -= timestampWidth + rowPadding;

    painter->setFont(digits);
    const QString after = index.data(InventoryViewModel::StockAfterTextRole).toString();
    const int afterWidth = QFontMetrics(digits).horizontalAdvance(after);
    painter->setPen(secondary);
    painter->drawText(QRect(right - afterWidth, r.top(), afterWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, after);
    right -= afterWidth + rowPadding;

    const QString change = index.data(InventoryViewModel::ChangeTextRole).toString();
    const int changeWidth = QFontMetrics(digits).horizontalAdvance(change);
    // The success colour is used when IncreaseRole is true, and the error colour otherwise.
    painter->setPen(index.data(InventoryViewModel::IncreaseRole).toBool() ? Palette::success() : Palette::error());
    painter->drawText(QRect(right - changeWidth, r.top(), changeWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, change);
    right -= changeWidth + rowPadding;

    // Left column: type, reason, cost line.
    const int width = std::max(0, right - r.left());
    // The text block is the body line plus (lines − 1) × (caption height + gap). Example: row
    // height 60, body 16, two caption lines of 13 with a gap of 2 gives a block of 16 + 2 × 15 =
    // 46, so y starts (60 − 46) / 2 = 7 below r.top().
    int y = r.top() + (r.height() - (fm.height() + (lineCount(index) - 1) * (cm.height() + lineGap))) / 2;
    // drawLine returns the height it used; adding the gap moves y to the next line.
    y += drawLine(painter, r.left(), y, width, index.data(Qt::DisplayRole).toString(), option.font, primary) + lineGap;
    const QString reason = index.data(InventoryViewModel::ReasonRole).toString();
    if (!reason.isEmpty())
        y += drawLine(painter, r.left(), y, width, reason, caption, secondary) + lineGap;
    const QString costLine = index.data(InventoryViewModel::CostLineRole).toString();
    if (!costLine.isEmpty())
        drawLine(painter, r.left(), y, width, costLine, caption, Palette::accent());
    painter->restore();
}

QSize MovementRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int lines = lineCount(index);
    // The same block height that paint centres, plus a full padding at the top and the bottom.
    // paint insets only half a padding at each edge, so the block sits centred with half a padding
    // spare above and below.
    const int h = QFontMetrics(option.font).height() + (lines - 1) * (QFontMetrics(captionFont(option.font)).height() + lineGap);
    return QSize(300, h + 2 * rowPadding);
}
