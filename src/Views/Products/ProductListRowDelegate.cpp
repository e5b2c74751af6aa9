#include "Views/Products/ProductListRowDelegate.h"

#include "Components/ProductTypeBadge.h"
#include "Components/SymbolIcons.h"
#include "Views/Products/ProductListModel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPadding = 8;
constexpr int kIconSize = 16;
constexpr int kBadgeIcon = 12;

QFont scaled(const QFont& base, double factor, bool bold = false)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setBold(bold);
    return f;
}

QFont monospacedDigits(const QFont& base, double factor)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(base.pointSizeF() * factor);
    return f;
}

QPixmap tinted(const QString& symbol, int size, const QColor& color)
{
    QPixmap glyph = SymbolIcons::icon(symbol).pixmap(size, size);
    QPainter gp(&glyph);
    gp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    gp.fillRect(glyph.rect(), color);
    return glyph;
}

// A capsule with an optional icon and a text; returns its width.
int drawCapsule(QPainter* p, int x, int centerY, const QString& text, const QFont& font, const QColor& textColor, const QColor& fill,
                const QString& symbol = QString())
{
    const QFontMetrics fm(font);
    const int padX = 6;
    const int gap = symbol.isEmpty() ? 0 : 4;
    const int iconW = symbol.isEmpty() ? 0 : kBadgeIcon;
    const int w = padX + iconW + gap + fm.horizontalAdvance(text) + padX;
    const int h = std::max(kBadgeIcon, fm.height()) + 4;
    const QRectF r(x, centerY - h / 2.0, w, h);
    QPainterPath path;
    path.addRoundedRect(r, h / 2.0, h / 2.0);
    p->fillPath(path, fill);
    int cx = x + padX;
    if (!symbol.isEmpty()) {
        p->drawPixmap(cx, centerY - kBadgeIcon / 2, tinted(symbol, kBadgeIcon, textColor));
        cx += iconW + gap;
    }
    p->setFont(font);
    p->setPen(textColor);
    p->drawText(QRect(cx, int(r.top()), w, h), Qt::AlignLeft | Qt::AlignVCenter, text);
    return w;
}

} // namespace

QSize ProductListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics name(option.font);
    const QFontMetrics cap(scaled(option.font, 0.85));
    return {300, name.height() + cap.height() + kPadding + 6};
}

void ProductListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = primary;
    secondary.setAlphaF(0.6f);

    const QRect r = option.rect.adjusted(kPadding, kPadding / 2, -kPadding, -kPadding / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Right column: price over stock.
    const QFont priceFont = monospacedDigits(option.font, 1.0);
    const QFont stockFont = scaled(option.font, 0.8);
    const QString price = index.data(ProductListModel::PriceRole).toString();
    const QString stock = index.data(ProductListModel::StockRole).toString();
    const QFontMetrics pm(priceFont);
    const QFontMetrics sm(stockFont);
    const int rightWidth = std::max(pm.horizontalAdvance(price), sm.horizontalAdvance(stock));
    const QRect right(r.right() - rightWidth, r.top(), rightWidth, r.height());
    painter->setFont(priceFont);
    painter->setPen(primary);
    painter->drawText(QRect(right.left(), right.top(), right.width(), pm.height()), Qt::AlignRight | Qt::AlignVCenter, price);
    painter->setFont(stockFont);
    painter->setPen(secondary);
    painter->drawText(QRect(right.left(), right.top() + pm.height(), right.width(), sm.height()), Qt::AlignRight | Qt::AlignVCenter, stock);
    int rightEdge = right.left() - kPadding;

    if (index.data(ProductListModel::LowStockRole).toBool()) {
        painter->drawPixmap(rightEdge - kIconSize, r.center().y() - kIconSize / 2,
                            tinted(QStringLiteral("exclamationmark.triangle.fill"), kIconSize, QColor(0xFF, 0x95, 0x00)));
        rightEdge -= kIconSize + kPadding;
    }

    // Left column: name, badge and "Inactive" over SKU · category.
    painter->setFont(option.font);
    const QFontMetrics nm = painter->fontMetrics();
    const QFont caption = scaled(option.font, 0.85);
    const QFontMetrics cm(caption);
    const int width = std::max(0, rightEdge - r.left());
    const auto type = ProductType(index.data(ProductListModel::TypeRole).toInt());
    const QString badge = ProductTypeBadge::title(type, true);
    const QFont badgeFont = scaled(option.font, 0.75, true);
    // A little slack so a name that fits is never elided by rounding.
    const int nameWidth = std::min(nm.horizontalAdvance(index.data().toString()) + 4, std::max(0, width - 160));
    painter->setFont(option.font);
    painter->setPen(primary);
    const QRect nameRect(r.left(), r.top(), nameWidth, nm.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, nm.elidedText(index.data().toString(), Qt::ElideRight, nameWidth));
    int x = nameRect.right() + 6;
    const int lineCenter = nameRect.center().y();
    QColor badgeFill = ProductTypeBadge::color(type);
    badgeFill.setAlphaF(0.14f);
    const QColor badgeText = selected ? primary : ProductTypeBadge::color(type);
    if (selected)
        badgeFill = QColor(255, 255, 255, 50);
    x += drawCapsule(painter, x, lineCenter, badge, badgeFont, badgeText, badgeFill, ProductTypeBadge::icon(type)) + 6;
    if (index.data(ProductListModel::InactiveRole).toBool()) {
        QColor grey(0x8E, 0x8E, 0x93);
        grey.setAlphaF(0.2f);
        drawCapsule(painter, x, lineCenter, QStringLiteral("Inactive"), scaled(option.font, 0.75), primary, grey);
    }
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(QRect(r.left(), r.top() + nm.height(), width, cm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      cm.elidedText(index.data(ProductListModel::DetailRole).toString(), Qt::ElideRight, width));
    painter->restore();
}
