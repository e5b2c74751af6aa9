/*
 * Paints a product type as a tinted capsule with its symbol and title. sizeHint() and paintEvent()
 * share the paddings, icon size and bold caption font, so the content fills the size the widget
 * asks for, and is centred when a layout gives it more.
 */
#include "Components/ProductTypeBadge.h"

#include "Utilities/ColorText.h"
#include "Components/SymbolIcons.h"
#include "ViewModels/ProductTypeLook.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kIconSize = 12;
constexpr int kPadX = 8;
constexpr int kPadY = 3;
constexpr int kGap = 4;
} // namespace

ProductTypeBadge::ProductTypeBadge(ProductType type, bool compact, QWidget* parent)
    : QWidget(parent), m_type(type), m_compact(compact)
{
    setObjectName(QStringLiteral("productTypeBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
    // The tooltip always carries the full label, even on a compact badge that shows the shorter
    // title.
    setToolTip(title(type, false));
}

QString ProductTypeBadge::title(ProductType type, bool compact)
{
    return compact ? ProductTypes::title(type) : ProductTypeLook::of(type).label;
}

QString ProductTypeBadge::icon(ProductType type)
{
    return ProductTypeLook::of(type).symbol;
}

QColor ProductTypeBadge::color(ProductType type)
{
    return ColorText::fromHex(ProductTypeLook::of(type).tint);
}

QFont ProductTypeBadge::badgeFont() const
{
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

QSize ProductTypeBadge::sizeHint() const
{
    const QFontMetrics fm(badgeFont());
    // Padding, icon, gap, text, padding: a title 40 pixels wide gives 8 + 12 + 4 + 40 + 8 = 72.
    const int w = kPadX + kIconSize + kGap + fm.horizontalAdvance(text()) + kPadX;
    const int h = qMax(kIconSize, fm.height()) + 2 * kPadY;
    return {w, h};
}

void ProductTypeBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = color(m_type);
    QColor fill = tint;
    fill.setAlphaF(0.14f);
    // Inset by half a pixel so the antialiased edge of the capsule stays inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, fill);

    const QSize hint = sizeHint();
    // Centres the hinted content when the widget is wider than its hint.
    const int x0 = (width() - hint.width()) / 2 + kPadX;
    const QRect iconRect(x0, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // Tint the icon with the type's colour.
    p.drawPixmap(iconRect, SymbolIcons::pixmap(icon(m_type), kIconSize, tint, devicePixelRatioF()));

    p.setFont(badgeFont());
    p.setPen(tint);
    const QRect textRect(iconRect.right() + 1 + kGap, 0, width() - iconRect.right() - kGap, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}
