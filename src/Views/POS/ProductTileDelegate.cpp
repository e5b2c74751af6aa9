/*
 * Paints each product tile of the till grid inside the rectangle Qt gives an item, and answers
 * tooltip requests only over the tile's low-stock sign. paint and helpEvent both place the tile
 * through tileRect and find the sign through lowStockSymbolRect, so the hover area stays on the
 * drawn symbol. Every text, colour and flag comes from the item's data roles. The tile width and
 * the pressed row come from the class's setters and apply from the next repaint.
 */
#include "Views/POS/ProductTileDelegate.h"

#include "Components/ProductTypeBadge.h"
#include "Utilities/Palette.h"
#include "ViewModels/ProductTileText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolTip>

namespace {

// Layout in pixels: the padding inside a tile, the side of the rounded type square, and the drawn
// sizes of the type symbol and of the low-stock sign.
constexpr int kTilePadding = 14;
constexpr int kTypeIcon = 40;
constexpr int kTypeSymbol = 22;
constexpr int kWarningSymbol = 16;

// Up to `maxLines` lines of wrapped text, the last one elided when the text goes on.
void drawWrapped(QPainter* painter, const QRect& rect, const QString& text, const QFont& font, int maxLines)
{
    // Wraps at word breaks within the rect's width; a text that needs fewer than maxLines lines
    // stops early, when createLine gives an invalid line.
    const QFontMetrics fm(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    int y = rect.top();
    for (int line = 0; line < maxLines; ++line) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(rect.width());
        const QString part = text.mid(l.textStart(), l.textLength());
        // Only the last allowed line is elided, and only when text is left after it; e.g. a
        // three-line name with maxLines 2 ends its second line with an ellipsis over everything
        // from that line on.
        const bool last = line == maxLines - 1 && l.textStart() + l.textLength() < text.size();
        const QString shown = last ? fm.elidedText(text.mid(l.textStart()), Qt::ElideRight, rect.width()) : part.trimmed();
        painter->drawText(QRect(rect.left(), y, rect.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        y += fm.height();
    }
    layout.endLayout();
}

} // namespace

// Every item asks for the same size: the width set by setTileWidth and the fixed tile height.
QSize ProductTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {m_tileWidth, tileHeight}; }

QRect ProductTileDelegate::tileRect(const QRect& item) const
{
    // The item may be given its whole grid cell: the tile stands in its middle.
    QRect tile(0, 0, std::min(m_tileWidth, item.width()), std::min(int(tileHeight), item.height()));
    // E.g. a 240 by 170 cell at (0,0) with a tile width of 200 gives a 200 by 150 tile at (20,10);
    // a cell smaller than the tile clips the tile to the cell.
    tile.moveCenter(item.center());
    return tile;
}

QRect ProductTileDelegate::lowStockSymbolRect(const QRect& tile)
{
    // The sign is centred on the type square's middle height, and its right edge meets the padded
    // inner right edge; for a 200 wide tile at (0,0) that is a 16 by 16 square at (170,26).
    const int centerY = tile.top() + kTilePadding + kTypeIcon / 2;
    return {tile.right() - kTilePadding - kWarningSymbol + 1, centerY - kWarningSymbol / 2, kWarningSymbol, kWarningSymbol};
}

void ProductTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect tile = tileRect(option.rect);
    // The pressed tile is scaled to 96% about its own centre and drawn at 85% opacity; save and
    // restore keep this to the one tile.
    if (index.row() == m_pressedRow) {
        const QPointF c = QRectF(tile).center();
        painter->translate(c);
        painter->scale(0.96, 0.96);
        painter->translate(-c);
        painter->setOpacity(0.85);
    }
    const QColor primary = option.palette.color(QPalette::Text);
    const QColor secondary = secondaryText(primary);

    QPainterPath background;
    background.addRoundedRect(QRectF(tile), 14, 14);
    // The background colour is derived from the palette's text colour through shade, so it follows
    // the palette.
    painter->fillPath(background, shade(primary, 0.06));

    const QRect inner = tile.adjusted(kTilePadding, kTilePadding, -kTilePadding, -kTilePadding);
    const QColor categoryColor = index.data(ProductTileText::CategoryColorRole).value<QColor>();
    const QRectF iconRect(inner.left(), inner.top(), kTypeIcon, kTypeIcon);
    QPainterPath iconPath;
    iconPath.addRoundedRect(iconRect, 8, 8);
    painter->fillPath(iconPath, shade(categoryColor, 0.22));
    painter->drawPixmap(int(iconRect.center().x()) - kTypeSymbol / 2, int(iconRect.center().y()) - kTypeSymbol / 2,
                        tintedSymbol(index.data(ProductTileText::TypeSymbolRole).toString(), kTypeSymbol, categoryColor));

    // right is where the header's badge must end: the inner right edge, or 6 pixels left of the
    // low-stock sign when one is drawn.
    int right = inner.right() + 1;
    const int headerCenter = int(iconRect.center().y());
    if (index.data(ProductTileText::LowStockRole).toBool()) {
        const QRect warning = lowStockSymbolRect(tile);
        painter->drawPixmap(warning.topLeft(), tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), kWarningSymbol, Palette::warning()));
        right = warning.left() - 6;
    }
    if (index.data(ProductTileText::ShowsBadgeRole).toBool()) {
        const auto type = ProductType(index.data(ProductTileText::BadgeTypeRole).toInt());
        const QString title = ProductTypeBadge::title(type, true);
        const QFont badgeFont = scaledFont(option.font, 0.75, true);
        QColor fill = ProductTypeBadge::color(type);
        fill.setAlphaF(0.14f);
        // The badge starts at right minus its measured width, so it ends at right.
        const int width = capsuleWidth(title, badgeFont, true);
        drawCapsule(painter, right - width, headerCenter, title, badgeFont, ProductTypeBadge::color(type), fill, ProductTypeBadge::icon(type));
    }

    const QFont nameFont = scaledFont(option.font, 1.0, true);
    painter->setFont(nameFont);
    painter->setPen(primary);
    // The name starts 8 pixels under the type square and gets two lines of height; drawWrapped
    // elides what does not fit.
    const int nameTop = int(iconRect.bottom()) + 8;
    drawWrapped(painter, QRect(inner.left(), nameTop, inner.width(), QFontMetrics(nameFont).height() * 2), index.data().toString(), nameFont, 2);

    QFont boldPrice = monospacedDigits(option.font, 1.2);
    boldPrice.setBold(true);
    const QFont caption = captionFont(option.font);
    const QFontMetrics pm(boldPrice);
    const QFontMetrics cm(caption);
    // Price and SKU are laid out from the bottom: the price sits on the inner bottom edge and the
    // SKU 8 pixels above it, both elided to the inner width.
    const QRect priceRect(inner.left(), inner.bottom() + 1 - pm.height(), inner.width(), pm.height());
    const QRect skuRect(inner.left(), priceRect.top() - 8 - cm.height(), inner.width(), cm.height());
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(skuRect, Qt::AlignLeft | Qt::AlignVCenter,
                      cm.elidedText(index.data(ProductTileText::SkuRole).toString(), Qt::ElideRight, skuRect.width()));
    painter->setFont(boldPrice);
    painter->setPen(primary);
    painter->drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter,
                      pm.elidedText(index.data(ProductTileText::PriceRole).toString(), Qt::ElideRight, priceRect.width()));
    painter->restore();
}

bool ProductTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Help events other than tooltips, and invalid indexes, go to the base delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return PaintedRowDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // The tooltip appears only when the item has tooltip text and the pointer is within 3 pixels
    // of the low-stock sign.
    if (!tip.isEmpty() && lowStockSymbolRect(tileRect(option.rect)).adjusted(-3, -3, 3, 3).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), tip, view);
        return true;
    }
    // Anywhere else on a tile the event is still reported as handled, after any tooltip already
    // shown is hidden, so no tooltip appears there.
    QToolTip::hideText();
    event->ignore();
    return true;
}
