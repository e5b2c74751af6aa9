/*
 * Paints a products-list row by hand from the texts and flags held in the index's roles. The right
 * column is laid out first: the price over the stock, right-aligned and as wide as the wider of
 * the two, with the low-stock sign to its left when flagged. The left column then gets whatever
 * width is left: the name, the type capsule and an optional "Inactive" capsule on the first line,
 * and the detail text below it. sizeHint gives the height of one name line plus one caption line
 * and padding.
 */
#include "Views/Products/ProductListRowDelegate.h"

#include "Components/ProductTypeBadge.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Utilities/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 8;
constexpr int kIconSize = 16;

} // namespace

QSize ProductListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics name(option.font);
    const QFontMetrics cap(captionFont(option.font));
    // With a 16 px name line and a 13 px caption line, the height is 16 + 13 + 8 + 6 = 43; the 300
    // width is fixed.
    return {300, name.height() + cap.height() + kPadding + 6};
}

void ProductListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    drawBackground(painter, option, index);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = primaryText(option, selected);
    const QColor secondary = secondaryText(primary);

    // Inset 8 px left and right and 4 px top and bottom; every later position is measured from
    // this rectangle.
    const QRect r = option.rect.adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);
    // Fonts, pens and antialiasing set below are undone by the restore at the end, so the painter
    // goes back to the view unchanged.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Right column: price over stock.
    const QFont priceFont = monospacedDigits(option.font, 1.0);
    const QFont stockFont = scaledFont(option.font, 0.8);
    const QString price = index.data(ProductsScreenModel::PriceRole).toString();
    const QString stock = index.data(ProductsScreenModel::StockRole).toString();
    const QFontMetrics pm(priceFont);
    const QFontMetrics sm(stockFont);
    // The column takes the wider of the two texts, so a price of 60 px over a stock of 45 px gives
    // a 60 px column, flush with the rectangle's right edge.
    const int rightWidth = std::max(pm.horizontalAdvance(price), sm.horizontalAdvance(stock));
    const QRect right(r.right() - rightWidth, r.top(), rightWidth, r.height());
    painter->setFont(priceFont);
    painter->setPen(primary);
    painter->drawText(QRect(right.left(), right.top(), right.width(), pm.height()), Qt::AlignRight | Qt::AlignVCenter, price);
    painter->setFont(stockFont);
    painter->setPen(secondary);
    painter->drawText(QRect(right.left(), right.top() + pm.height(), right.width(), sm.height()), Qt::AlignRight | Qt::AlignVCenter, stock);
    // rightEdge is where the left column must stop: 8 px short of the price column, and pushed
    // further left by the warning sign when one is drawn.
    int rightEdge = right.left() - kPadding;

    if (index.data(ProductsScreenModel::LowStockRole).toBool()) {
        // The sign is centred vertically on the whole row, not on the price line.
        painter->drawPixmap(rightEdge - kIconSize, r.center().y() - kIconSize / 2,
                            tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), kIconSize, Palette::warning()));
        rightEdge -= kIconSize + kPadding;
    }

    // Left column: name, badge and "Inactive" over SKU · category.
    painter->setFont(option.font);
    const QFontMetrics nm = painter->fontMetrics();
    const QFont caption = captionFont(option.font);
    // Never negative, even when the right column takes up the whole row.
    const int width = std::max(0, rightEdge - r.left());
    const auto type = ProductType(index.data(ProductsScreenModel::TypeRole).toInt());
    const QString badge = ProductTypeBadge::title(type, true);
    const QFont badgeFont = scaledFont(option.font, 0.75, true);
    // A little slack so a name that fits is never elided by rounding.
    const int nameWidth = std::min(nm.horizontalAdvance(index.data().toString()) + 4, std::max(0, width - 160));
    painter->setFont(option.font);
    painter->setPen(primary);
    const QRect nameRect(r.left(), r.top(), nameWidth, nm.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(index.data().toString(), Qt::ElideRight, nameWidth));
    // The capsules start 6 px after the name's rectangle and are centred on the name line.
    int x = nameRect.right() + 6;
    const int lineCenter = nameRect.center().y();
    QColor badgeFill = ProductTypeBadge::color(type);
    badgeFill.setAlphaF(0.14f);
    const QColor badgeText = selected ? primary : ProductTypeBadge::color(type);
    // On a selected row the faint type tint is replaced by a translucent white fill and the text
    // takes the row's primary colour.
    if (selected)
        badgeFill = QColor(255, 255, 255, 50);
    // drawCapsule's result is added to x as the capsule's width, so the "Inactive" capsule starts
    // 6 px after the type capsule.
    x += drawCapsule(painter, x, lineCenter, badge, badgeFont, badgeText, badgeFill, ProductTypeBadge::icon(type)) + 6;
    if (index.data(ProductsScreenModel::InactiveRole).toBool()) {
        QColor grey(0x8E, 0x8E, 0x93);
        grey.setAlphaF(0.2f);
        drawCapsule(painter, x, lineCenter, QStringLiteral("Inactive"), scaledFont(option.font, 0.75), primary, grey);
    }
    // The detail line sits directly under the name line and shares the left column's width.
    drawLine(painter, r.left(), r.top() + nm.height(), width, index.data(RecordTableModel::DetailRole).toString(), caption, secondary);
    painter->restore();
}
