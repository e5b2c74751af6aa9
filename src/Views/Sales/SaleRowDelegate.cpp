/*
 * Paints one sales-history row from the item's role data. It draws the background, then the total
 * right-aligned in monospaced digits, then the receipt number (elided to the width left over) with
 * an optional badge pill after it, and the subtitle beneath. sizeHint adds up the same two line
 * heights and gap, so a painted row fits its hint.
 */
#include "Views/Sales/SaleRowDelegate.h"

#include "Utilities/Palette.h"

#include <QPainter>

namespace {

// Pixels between the number line and the subtitle line; paint and sizeHint must use the same
// value.
constexpr int kSaleRowLineGap = 2;

} // namespace

void SaleRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    drawBackground(painter, option, index);
    const QColor primary = primaryText(option, selected);
    const QColor secondary = secondaryText(primary);
    const QFont bold = scaledFont(option.font, 1.0, true);
    const QFont caption = captionFont(option.font);
    const QFont badgeFont = scaledFont(option.font, 0.75, true);
    const QFont digits = monospacedDigits(option.font);
    const QFontMetrics bm(bold);
    const QFontMetrics cm(caption);
    // Full padding left and right, half padding at the top and bottom.
    const QRect r = option.rect.adjusted(rowPadding, rowPadding / 2, -rowPadding, -rowPadding / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The total, right.
    const QString amount = index.data(SaleRowDelegate::AmountRole).toString();
    const bool struck = index.data(SaleRowDelegate::StruckRole).toBool();
    QFont amountFont = digits;
    amountFont.setStrikeOut(struck);
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
    painter->setFont(amountFont);
    // The pen is chosen in this order: struck gets the secondary colour; negative and not selected
    // gets the error colour; anything else gets primary, so a selected negative total keeps the
    // selection's text colour.
    painter->setPen(struck ? secondary : index.data(SaleRowDelegate::NegativeRole).toBool() && !selected ? Palette::error() : primary);
    painter->drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, amount);
    // The width left of the total for the number, minus a gap. It is clamped at 0 so a total wider
    // than the row cannot give a negative width.
    const int width = std::max(0, r.width() - amountWidth - rowPadding);

    // Receipt number and badge, over cashier and time.
    const int height = bm.height() + kSaleRowLineGap + cm.height();
    // Centres the two-line block in r; for example, with r 40 px high and a block 32 px high, y
    // starts 4 px below r's top.
    int y = r.top() + (r.height() - height) / 2;
    const QString number = index.data(Qt::DisplayRole).toString();
    painter->setFont(bold);
    painter->setPen(primary);
    const QString shownNumber = bm.elidedText(number, Qt::ElideRight, width);
    painter->drawText(QRect(r.left(), y, width, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, shownNumber);
    const QString badge = index.data(SaleRowDelegate::BadgeRole).toString();
    if (!badge.isEmpty()) {
        const QColor tint = index.data(SaleRowDelegate::BadgeColorRole).value<QColor>();
        const QFontMetrics fm(badgeFont);
        // The badge follows the number as drawn, after eliding, with a 6 px gap.
        const int x = r.left() + bm.horizontalAdvance(shownNumber) + 6;
        // The pill is the badge text's width plus 12 and its height plus 4, centred on the number
        // line.
        const QRect pill(x, y + (bm.height() - fm.height() - 4) / 2, fm.horizontalAdvance(badge) + 12, fm.height() + 4);
        drawBadge(painter, pill, badge, badgeFont, tint, option.palette);
    }
    y += bm.height() + kSaleRowLineGap;
    drawLine(painter, r.left(), y, width, index.data(SaleRowDelegate::SubtitleRole).toString(), caption, secondary);
    painter->restore();
}

QSize SaleRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int h = QFontMetrics(scaledFont(option.font, 1.0, true)).height() + kSaleRowLineGap + QFontMetrics(captionFont(option.font)).height();
    // The width is nominal. The height is both lines, the gap, the vertical padding (half at the
    // top and half at the bottom) and 4 px more. The index is not used, which fits the list's
    // uniform item sizes.
    return QSize(400, h + rowPadding + 4);
}
