#include "Views/Inventory/InventoryRowDelegate.h"

#include "Components/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

namespace {

constexpr int padding = 8;
constexpr int iconSize = 16;

QFont captionFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * 0.85);
    return f;
}

// Digits of equal width, so that figures line up from row to row.
QFont monospacedDigits(const QFont& base)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(base.pointSizeF());
    return f;
}

} // namespace

void InventoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    const QColor primary = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = primary;
    secondary.setAlphaF(0.6f);

    const QRect r = option.rect.adjusted(padding, padding / 2, -padding, -padding / 2);
    painter->save();

    // Right side: stock on hand, and the warning before it.
    const QFont stockFont = monospacedDigits(option.font);
    const QString stock = index.data(StockTextRole).toString();
    const int stockWidth = QFontMetrics(stockFont).horizontalAdvance(stock);
    painter->setFont(stockFont);
    painter->setPen(primary);
    painter->drawText(QRect(r.right() - stockWidth, r.top(), stockWidth, r.height()), Qt::AlignVCenter | Qt::AlignRight, stock);
    int right = r.right() - stockWidth - padding;
    if (index.data(LowStockRole).toBool()) {
        QPixmap glyph = SymbolIcons::icon(QStringLiteral("exclamationmark.triangle.fill")).pixmap(iconSize, iconSize);
        QPainter gp(&glyph);
        gp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        gp.fillRect(glyph.rect(), QColor(0xFF, 0x95, 0x00));
        gp.end();
        painter->drawPixmap(right - iconSize, r.center().y() - iconSize / 2, glyph);
        right -= iconSize + padding;
    }

    // Left side: name over SKU.
    const QFontMetrics nameMetrics(option.font);
    const QFont caption = captionFont(option.font);
    const QRect textRect(r.left(), r.top(), std::max(0, right - r.left()), r.height());
    painter->setFont(option.font);
    painter->setPen(primary);
    painter->drawText(QRect(textRect.left(), textRect.top(), textRect.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width()));
    painter->setFont(caption);
    painter->setPen(secondary);
    const QFontMetrics captionMetrics(caption);
    painter->drawText(QRect(textRect.left(), textRect.top() + nameMetrics.height(), textRect.width(), captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(SkuRole).toString(), Qt::ElideRight, textRect.width()));
    painter->restore();
}

QSize InventoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int h = QFontMetrics(option.font).height() + QFontMetrics(captionFont(option.font)).height() + padding;
    return QSize(200, h + padding / 2);
}
