/*
 * Paints a record row from its model roles: the badge first, at the trailing edge, then the two
 * lines in the width the badge leaves.
 */
#include "Components/RecordRowDelegate.h"

#include "ViewModels/RecordTableModel.h"

#include <QPainter>

namespace {

constexpr int kRecordRowLineGap = 2;

} // namespace

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBackground(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = primaryText(option, selected);
    const QFont caption = captionFont(option.font);
    const QFontMetrics fm(option.font);
    const QFontMetrics cm(caption);
    const QRect r = option.rect.adjusted(rowPadding, rowPadding / 2, -rowPadding, -rowPadding / 2);
    painter->save();

    int right = r.right();
    const QString badge = index.data(RecordTableModel::BadgeRole).toString();
    if (!badge.isEmpty()) {
        const QVariant tint = index.data(RecordTableModel::BadgeColorRole);
        // A coloured badge is bold at 0.85 of the row font; without a colour it is plain caption
        // text in the secondary shade.
        const QFont badgeFont = tint.isValid() ? scaledFont(option.font, 0.85, true) : caption;
        const int width = QFontMetrics(badgeFont).horizontalAdvance(badge);
        painter->setFont(badgeFont);
        painter->setPen(tint.isValid() ? tintedText(option, selected, tint.value<QColor>()) : secondaryText(primary));
        painter->drawText(QRect(right - width, r.top(), width, r.height()), Qt::AlignVCenter | Qt::AlignRight, badge);
        // The lines stop a row's padding short of the badge; a badge wider than the row drives the
        // width to zero through the clamp below.
        right -= width + rowPadding;
    }

    const int width = std::max(0, right - r.left());
    // Centres the two-line block in the padded rect, so the spare height sizeHint() leaves is
    // split evenly above and below.
    int y = r.top() + (r.height() - (fm.height() + kRecordRowLineGap + cm.height())) / 2;
    y += drawLine(painter, r.left(), y, width, index.data(Qt::DisplayRole).toString(), option.font, primary) + kRecordRowLineGap;
    drawLine(painter, r.left(), y, width, index.data(RecordTableModel::DetailRole).toString(), caption, secondaryText(primary));
    painter->restore();
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // With a 16-pixel row font and a 14-pixel caption, 16 + 2 + 14 plus 16 of padding gives rows
    // 48 high.
    const int h = QFontMetrics(option.font).height() + kRecordRowLineGap + QFontMetrics(captionFont(option.font)).height();
    return QSize(300, h + 2 * rowPadding);
}
