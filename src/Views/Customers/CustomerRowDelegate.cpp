/*
 * Paints each customer row: the owes badge, if any, right-aligned in the warning tint, then the
 * name and a caption-sized detail line stacked, centred vertically as a pair and elided to the
 * width the badge leaves. sizeHint asks for exactly those two lines plus the gap and padding, so
 * paint and size agree.
 */
#include "Views/Customers/CustomerRowDelegate.h"

#include "Utilities/Palette.h"
#include "Views/Customers/CustomerListModel.h"

#include <QPainter>

namespace {

// Pixels between the name line and the detail line, used by both paint and sizeHint.
constexpr int kCustomerRowLineGap = 2;

} // namespace

void CustomerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBackground(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = primaryText(option, selected);
    const QFont caption = captionFont(option.font);
    const QFont badgeFont = scaledFont(option.font, 0.85, true);
    const QFontMetrics fm(option.font);
    const QFontMetrics cm(caption);
    const QRect r = option.rect.adjusted(rowPadding, rowPadding / 2, -rowPadding, -rowPadding / 2);
    painter->save();

    int right = r.right();
    const QString badge = index.data(CustomerListModel::BadgeRole).toString();
    if (!badge.isEmpty()) {
        const int width = QFontMetrics(badgeFont).horizontalAdvance(badge);
        painter->setFont(badgeFont);
        painter->setPen(tintedText(option, selected, Palette::warning()));
        painter->drawText(QRect(right - width, r.top(), width, r.height()), Qt::AlignVCenter | Qt::AlignRight, badge);
        // The text lines lose the badge's width plus one padding.
        right -= width + rowPadding;
    }

    const int width = std::max(0, right - r.left());
    // The two lines are centred as a block, e.g. a 50 px high area, a 16 px name, a 2 px gap and a
    // 13 px caption start (50 − 31) / 2 = 9 px below the top.
    int y = r.top() + (r.height() - (fm.height() + kCustomerRowLineGap + cm.height())) / 2;
    painter->setFont(option.font);
    painter->setPen(primary);
    painter->drawText(QRect(r.left(), y, width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    y += fm.height() + kCustomerRowLineGap;
    painter->setFont(caption);
    painter->setPen(secondaryText(primary));
    painter->drawText(QRect(r.left(), y, width, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      cm.elidedText(index.data(CustomerListModel::DetailRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int h = QFontMetrics(option.font).height() + kCustomerRowLineGap + QFontMetrics(captionFont(option.font)).height();
    // 300 is the preferred width; the height is the two lines and gap plus padding above and
    // below.
    return QSize(300, h + 2 * rowPadding);
}
