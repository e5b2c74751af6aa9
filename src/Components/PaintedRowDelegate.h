#pragma once

#include <QStyledItemDelegate>

// The common ground of the list rows that paint their own lines (products, inventory, stock
// history): the style's row background, caption and monospaced-digit fonts, the text colours of
// a row and symbols drawn in one colour.
class PaintedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The space around a row's content.
    static constexpr int rowPadding = 8;

    // The row's background as the style draws it, without the item's own text; a list without
    // selection passes false so a row never looks chosen.
    void drawBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index, bool showSelection = true) const;

    static QFont scaledFont(const QFont& base, double factor, bool bold = false);
    // Caption size: a little smaller than the row's text.
    static QFont captionFont(const QFont& base) { return scaledFont(base, 0.85); }
    // Digits of equal width, so that figures line up from row to row.
    static QFont monospacedDigits(const QFont& base, double factor = 1.0);

    // The row's text colour (the highlighted text on a selected row) and its secondary and
    // tertiary shades.
    static QColor primaryText(const QStyleOptionViewItem& option, bool selected);
    static QColor shade(const QColor& color, double opacity);
    static QColor secondaryText(const QColor& primary) { return shade(primary, 0.6); }
    static QColor tertiaryText(const QColor& primary) { return shade(primary, 0.4); }

    // A text drawn in its own colour on an unselected row (an orange "Owes ₵21.60"): on a
    // selected row it takes the selection's text colour, which always reads on the selection.
    static QColor tintedText(const QStyleOptionViewItem& option, bool selected, const QColor& tint)
    {
        return selected ? primaryText(option, true) : tint;
    }

    // A status badge ("Partially Refunded"): the text in its colour on a capsule tinted with it.
    // The capsule is opaque, so on a selected row the badge keeps its own background and reads
    // as it does anywhere else.
    static void drawBadge(QPainter* p, const QRect& pill, const QString& text, const QFont& font, const QColor& tint,
                          const QPalette& palette);

    // One line of text from (x, y), `width` wide, in the font and colour, cut with "…" when it
    // does not fit; gives the line's height.
    static int drawLine(QPainter* p, int x, int y, int width, const QString& text, const QFont& font, const QColor& color);

    // A system symbol drawn in one colour.
    static QPixmap tintedSymbol(const QString& symbol, int size, const QColor& color);

    // A capsule (a type badge, "Inactive") with an optional symbol and a text, its left edge at x;
    // returns its width.
    static constexpr int kCapsuleIcon = 12;
    static int drawCapsule(QPainter* p, int x, int centerY, const QString& text, const QFont& font, const QColor& textColor,
                           const QColor& fill, const QString& symbol = QString());
    static int capsuleWidth(const QString& text, const QFont& font, bool withSymbol);

private:
    // The capsule `shape` filled, with the text placed in `textRect` as `alignment` says.
    static void paintCapsule(QPainter* p, const QRectF& shape, const QColor& fill, const QRect& textRect, int alignment, const QString& text,
                             const QFont& font, const QColor& textColor);
};
