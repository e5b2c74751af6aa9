#include "Components/PaintedRowDelegate.h"

#include "Components/SymbolIcons.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

void PaintedRowDelegate::drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                        bool showSelection) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    if (!showSelection)
        opt.state &= ~QStyle::State_Selected;
    const QWidget* widget = option.widget;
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
    c.setAlphaF(float(opacity));
    return c;
}

QPixmap PaintedRowDelegate::tintedSymbol(const QString& symbol, int size, const QColor& color)
{
    return SymbolIcons::pixmap(symbol, size, color);
}
