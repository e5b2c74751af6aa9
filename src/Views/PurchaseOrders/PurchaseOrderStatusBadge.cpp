/*
 * Makes a StatusBadge show a purchase order's status text in a tint chosen from its status. Both
 * the constructor and setOrder take the text and tint from the order passed in, so the badge keeps
 * no reference to it.
 */
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"

#include "Models/PurchaseOrder.h"
#include "Utilities/Palette.h"

PurchaseOrderStatusBadge::PurchaseOrderStatusBadge(const PurchaseOrder& order, QWidget* parent)
    : StatusBadge(order.statusText(), tint(order), parent)
{
    setObjectName(QStringLiteral("purchaseOrderStatusBadge"));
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
    // Reached only for a status value outside the five cases, which is shown grey.
    return Palette::grey();
}

void PurchaseOrderStatusBadge::setOrder(const PurchaseOrder& order) { setStatus(order.statusText(), tint(order)); }
