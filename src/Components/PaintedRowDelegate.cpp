/*
 * Drawing helpers for list rows painted by hand: a row's styled background without text, fonts
 * scaled from the row's font, text colours, and pill-shaped capsules with an optional symbol.
 * drawCapsule() measures through capsuleWidth(), so layout code can reserve the same width before
 * painting. Badges and capsules both go through paintCapsule(), whose corner radius is half the
 * height, so the ends are fully round.
 */
#include "Components/PaintedRowDelegate.h"

#include "Components/StatusBadge.h"
#include "Components/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

void PaintedRowDelegate::drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                        bool showSelection) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text cleared, the style draws only the background, focus and selection, and the
    // caller paints the text.
    opt.text.clear();
    // With showSelection off the row is drawn unselected, leaving any highlight to the caller.
    if (!showSelection)
        opt.state &= ~QStyle::State_Selected;
    const QWidget* widget = option.widget;
    // Falls back to the application style when the option carries no widget.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QFont PaintedRowDelegate::scaledFont(const QFont& base, double factor, bool bold)
{
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setBold(bold);
    return f;
}

QFont PaintedRowDelegate::monospacedDigits(const QFont& base, double factor)
{
    // Uses the system fixed-width font, sized from the row's font, so figures line up in columns;
    // the base font's family and weight are not kept.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(base.pointSizeF() * factor);
    return f;
}

QColor PaintedRowDelegate::primaryText(const QStyleOptionViewItem& option, bool selected)
{
    return option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
}

QColor PaintedRowDelegate::shade(const QColor& color, double opacity)
{
    QColor c = color;
    // Replaces any alpha the colour had rather than scaling it: opacity 0.5 gives half opacity
    // even for a colour that was already translucent.
    c.setAlphaF(float(opacity));
    return c;
}

QPixmap PaintedRowDelegate::tintedSymbol(const QString& symbol, int size, const QColor& color)
{
    return SymbolIcons::pixmap(symbol, size, color);
}

void PaintedRowDelegate::drawBadge(QPainter* p, const QRect& pill, const QString& text, const QFont& font, const QColor& tint,
                                   const QPalette& palette)
{
    // The whole pill is the text rectangle, with the text centred; the fill comes from
    // StatusBadge::fill for the tint and palette.
    paintCapsule(p, QRectF(pill), StatusBadge::fill(tint, palette), pill, Qt::AlignCenter, text, font, tint);
}

void PaintedRowDelegate::paintCapsule(QPainter* p, const QRectF& shape, const QColor& fill, const QRect& textRect, int alignment,
                                      const QString& text, const QFont& font, const QColor& textColor)
{
    QPainterPath path;
    // A radius of half the height rounds the ends fully: a rectangle 20 high gets radius 10.
    path.addRoundedRect(shape, shape.height() / 2.0, shape.height() / 2.0);
    p->fillPath(path, fill);
    p->setFont(font);
    p->setPen(textColor);
    p->drawText(textRect, alignment, text);
}

int PaintedRowDelegate::drawLine(QPainter* p, int x, int y, int width, const QString& text, const QFont& font, const QColor& color)
{
    const QFontMetrics metrics(font);
    p->setFont(font);
    p->setPen(color);
    // Text too wide ends in an ellipsis. The returned line height lets callers stack lines by
    // adding it to y.
    p->drawText(QRect(x, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, width));
    return metrics.height();
}

int PaintedRowDelegate::capsuleWidth(const QString& text, const QFont& font, bool withSymbol)
{
    // Padding of 6 on each side, plus the icon and a 4-pixel gap when there is a symbol: text 30
    // wide with a symbol gives 6 + kCapsuleIcon + 4 + 30 + 6.
    return 6 + (withSymbol ? kCapsuleIcon + 4 : 0) + QFontMetrics(font).horizontalAdvance(text) + 6;
}

int PaintedRowDelegate::drawCapsule(QPainter* p, int x, int centerY, const QString& text, const QFont& font, const QColor& textColor,
                                    const QColor& fill, const QString& symbol)
{
    const QFontMetrics fm(font);
    const int padX = 6;
    const int gap = symbol.isEmpty() ? 0 : 4;
    const int iconW = symbol.isEmpty() ? 0 : kCapsuleIcon;
    const int w = capsuleWidth(text, font, !symbol.isEmpty());
    // The height is the taller of the icon and the text, plus 4, and is centred on centerY.
    const int h = std::max(kCapsuleIcon, fm.height()) + 4;
    const QRectF r(x, centerY - h / 2.0, w, h);
    // The text starts after the left padding and, when there is a symbol, after the icon and its
    // gap.
    const int textLeft = x + padX + (symbol.isEmpty() ? 0 : iconW + gap);
    paintCapsule(p, r, fill, QRect(textLeft, int(r.top()), w, h), Qt::AlignLeft | Qt::AlignVCenter, text, font, textColor);
    if (!symbol.isEmpty())
        p->drawPixmap(x + padX, centerY - kCapsuleIcon / 2, tintedSymbol(symbol, kCapsuleIcon, textColor));
    // The returned width lets callers place the next capsule to the right of this one.
    return w;
}
