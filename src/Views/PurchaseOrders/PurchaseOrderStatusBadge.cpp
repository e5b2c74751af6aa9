#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"

#include "Models/PurchaseOrder.h"
#include "Utilities/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kBadgePadX = 7;
constexpr int kBadgePadY = 2;
} // namespace

PurchaseOrderStatusBadge::PurchaseOrderStatusBadge(const PurchaseOrder& order, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("purchaseOrderStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOrder(order);
}

QColor PurchaseOrderStatusBadge::tint(const PurchaseOrder& order)
{
    switch (order.status()) {
    case PurchaseOrderStatus::draft: return Palette::grey();
    case PurchaseOrderStatus::sent: return Palette::blue();
    case PurchaseOrderStatus::partlyReceived: return Palette::warning();
    case PurchaseOrderStatus::received: return Palette::success();
    case PurchaseOrderStatus::cancelled: return Palette::error();
    }
    return Palette::grey();
}

void PurchaseOrderStatusBadge::setOrder(const PurchaseOrder& order)
{
    m_text = order.statusText();
    m_tint = tint(order);
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QFont PurchaseOrderStatusBadge::badgeFont() const
{
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

QSize PurchaseOrderStatusBadge::sizeHint() const
{
    const QFontMetrics fm(badgeFont());
    return {fm.horizontalAdvance(m_text) + 2 * kBadgePadX, fm.height() + 2 * kBadgePadY};
}

void PurchaseOrderStatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_tint;
    fill.setAlphaF(0.15f);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, fill);
    p.setFont(badgeFont());
    p.setPen(m_tint);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
