/*
 * A status drawn as a capsule with the text in the tint's colour, over a fill that blends the tint
 * into the palette's base colour. setStatus() stores the text and tint, then asks for a new layout
 * and a repaint, since the size hint depends on the text. sizeHint() measures the text in the
 * bold, smaller badge font and adds fixed padding; paintEvent() uses the same font and fill().
 */
#include "Components/StatusBadge.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kStatusBadgePadX = 7;
constexpr int kStatusBadgePadY = 2;
} // namespace

StatusBadge::StatusBadge(const QString& text, const QColor& tint, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(text, tint);
}

void StatusBadge::setStatus(const QString& text, const QColor& tint)
{
    m_text = text;
    m_tint = tint;
    setAccessibleName(m_text);
    // The size hint follows the text, so a layout with a fixed policy must be told to size it
    // again.
    updateGeometry();
    update();
}

QColor StatusBadge::fill(const QColor& tint, const QPalette& palette)
{
    // 15 % of the tint over the base, worked out here so nothing below shows through.
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    constexpr double kTintShare = 0.15;
    // A blend with rounding: base 255 and tint 0 give 255 − 255·0.15 + 0.5 = 217.25, so 217.
    const auto mix = [](int under, int over) { return int(under + (over - under) * kTintShare + 0.5); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
}

QFont StatusBadge::badgeFont() const
{
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics fm(badgeFont());
    return {fm.horizontalAdvance(m_text) + 2 * kStatusBadgePadX, fm.height() + 2 * kStatusBadgePadY};
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the antialiased edge inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    // A radius of half the height turns both ends into semicircles.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, fill(m_tint, palette()));
    p.setFont(badgeFont());
    p.setPen(m_tint);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
