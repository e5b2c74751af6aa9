/*
 * Holds the purchase order status codes and the money and status logic of an order and its lines.
 * Status lives only as raw text, and status() reads it back with draft as the fallback.
 * isEditable, canReceive, outstandingValue and statusText all branch on that result. Order totals
 * are sums over the lines: ordered value from each line's quantity and cost, received value from
 * each line's stored figure, and outstanding value from each line's remaining quantity.
 */
#include "Models/PurchaseOrder.h"

#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Models/User.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"
#include "Utilities/PesewaShares.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <array>

namespace {
// Positions follow PurchaseOrderStatus's enumerator order, which both rawValue and fromRaw rely
// on.
constexpr std::array<const char*, 5> kStatuses{"draft", "sent", "partlyReceived", "received", "cancelled"};
}

QString PurchaseOrderStatuses::rawValue(PurchaseOrderStatus s) { return QString::fromLatin1(kStatuses[std::size_t(s)]); }

std::optional<PurchaseOrderStatus> PurchaseOrderStatuses::fromRaw(const QString& raw)
{
    for (std::size_t i = 0; i < kStatuses.size(); ++i)
        if (raw == QLatin1String(kStatuses[i]))
            return PurchaseOrderStatus(int(i));
    return std::nullopt;
}

QString PurchaseOrderStatuses::displayText(PurchaseOrderStatus s)
{
    switch (s) {
    case PurchaseOrderStatus::draft: return QStringLiteral("Draft");
    case PurchaseOrderStatus::sent: return QStringLiteral("Sent");
    case PurchaseOrderStatus::partlyReceived: return QStringLiteral("Partly Received");
    case PurchaseOrderStatus::received: return QStringLiteral("Received");
    case PurchaseOrderStatus::cancelled: return QStringLiteral("Cancelled");
    }
    // Reached only for a value outside the enumerators, and gives empty text.
    return QString();
}

// Open means goods may still arrive: draft, sent or partly received. Received and cancelled orders
// are closed.
bool PurchaseOrderStatuses::isOpen(PurchaseOrderStatus s)
{
    return s == PurchaseOrderStatus::draft || s == PurchaseOrderStatus::sent || s == PurchaseOrderStatus::partlyReceived;
}

// The supplier's name is stored as text beside the link. Status starts as draft from the field's
// default.
PurchaseOrder::PurchaseOrder(QString number, Supplier* supplier, QString supplierName, User* createdBy)
    : m_id(newId()), m_number(std::move(number)), m_supplierName(std::move(supplierName)), m_createdAt(Clock::now())
{
    m_supplier = supplier;
    m_createdBy = createdBy;
}

const EntityDescriptor& PurchaseOrder::entityDescriptor()
{
    // Lines cascade, so deleting an order deletes its lines.
    static const EntityDescriptor e = EntityBuilder<PurchaseOrder>("PurchaseOrder")
        .fields()
        .toOne<Supplier>("supplier", &PurchaseOrder::m_supplier, "purchaseOrders")
        .toOne<User>("createdBy", &PurchaseOrder::m_createdBy)
        .toMany<PurchaseOrderLine>("lines", &PurchaseOrder::m_lines, "order", DeleteRule::Cascade)
        .build();
    return e;
}

PurchaseOrderStatus PurchaseOrder::status() const
{
    return PurchaseOrderStatuses::fromRaw(m_statusRaw).value_or(PurchaseOrderStatus::draft);
}

// stable_sort keeps lines with equal sortIndex in the order lines() gives them.
std::vector<PurchaseOrderLine*> PurchaseOrder::sortedLines() const
{
    std::vector<PurchaseOrderLine*> v = lines().toVector();
    std::stable_sort(v.begin(), v.end(), [](const PurchaseOrderLine* a, const PurchaseOrderLine* b) { return a->sortIndex() < b->sortIndex(); });
    return v;
}

// Stricter than isOpen: a partly received order is still open but no longer editable.
bool PurchaseOrder::isEditable() const
{
    const auto s = status();
    return s == PurchaseOrderStatus::draft || s == PurchaseOrderStatus::sent;
}

// An order with no lines can't be received, even while it is open.
bool PurchaseOrder::canReceive() const { return PurchaseOrderStatuses::isOpen(status()) && !lines().empty(); }

// Counts every line whatever the status, so a cancelled order still reports what it was for.
double PurchaseOrder::orderedValue() const
{
    double sum = 0;
    for (const PurchaseOrderLine* l : lines())
        sum += l->orderedValue();
    return sum;
}

double PurchaseOrder::receivedValue() const
{
    double sum = 0;
    for (const PurchaseOrderLine* l : lines())
        sum += l->receivedValue();
    return sum;
}

// Closed orders owe nothing. For example, a line with 10 ordered, 4 received and a unit cost of
// 2.50 adds productMoney(6, 2.50) while the order is open, and nothing once it is received or
// cancelled.
double PurchaseOrder::outstandingValue() const
{
    if (!PurchaseOrderStatuses::isOpen(status()))
        return 0;
    double sum = 0;
    for (const PurchaseOrderLine* l : lines())
        sum += PesewaShares::productMoney(l->outstanding(), l->unitCost());
    return sum;
}

QString PurchaseOrder::statusText() const
{
    const auto s = status();
    if (s == PurchaseOrderStatus::received && m_closedShort)
        return QStringLiteral("Received (closed short)");
    return PurchaseOrderStatuses::displayText(s);
}

// Copies the product's name, SKU and selling unit at creation. With a null product these keep
// their defaults, including the unit "each".
PurchaseOrderLine::PurchaseOrderLine(Product* product, double quantity, double unitCost, qint64 sortIndex)
    : m_id(newId()), m_quantityOrdered(quantity), m_unitCost(unitCost), m_sortIndex(sortIndex)
{
    m_product = product;
    if (product) {
        m_productName = product->name();
        m_sku = product->sku();
        m_sellingUnitRaw = product->sellingUnitRaw();
    }
}

const EntityDescriptor& PurchaseOrderLine::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<PurchaseOrderLine>("PurchaseOrderLine")
        .fields()
        .toOne<PurchaseOrder>("order", &PurchaseOrderLine::m_order, "lines")
        .toOne<Product>("product", &PurchaseOrderLine::m_product, "purchaseOrderLines")
        .build();
    return e;
}

double PurchaseOrderLine::orderedValue() const { return PesewaShares::productMoney(m_quantityOrdered, m_unitCost); }

double PurchaseOrderLine::outstanding() const
{
    // The record's own rule: round(d × 1000) / 1000, halves away from zero.
    const double r = Rounding::quantity(m_quantityOrdered - m_quantityReceived);
    // An over-delivery leaves nothing outstanding: 5 ordered and 7 received gives −2, which is
    // returned as 0.
    return r >= 0 ? r : 0;
}
