#pragma once

#include "Components/StatusBadge.h"

class PurchaseOrder;

// The coloured status of a purchase order: its status text in bold on a tinted capsule. Keeps
// its natural size.
class PurchaseOrderStatusBadge : public StatusBadge {
    Q_OBJECT
public:
    explicit PurchaseOrderStatusBadge(const PurchaseOrder& order, QWidget* parent = nullptr);

    // Draft (and text naming no status) grey, sent blue, partly received orange, received green,
    // cancelled red.
    static QColor tint(const PurchaseOrder& order);
    using StatusBadge::tint;

    void setOrder(const PurchaseOrder& order);
};
