/*
 * Builds the receiving sheet from the order's sorted lines that still have something outstanding,
 * keeping the typed quantity and cost of each line as text. cost, preview and total read those
 * texts again at each call, so every edit shows as soon as changed is emitted. receive checks the
 * entries in order and stops at the first one that does not read, setting an error. It hands the
 * rest to the purchase-order service with the current user, and a DravikError from the service
 * becomes the error message.
 */
#include "ViewModels/ReceivePurchaseOrderViewModel.h"

#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Quantity.h"
#include "Services/AppEnvironment.h"
#include "Services/InventoryService.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DecimalInput.h"
#include "ViewModels/PurchaseOrderLineEditor.h"

#include <cmath>

namespace {

// A raw value that maps to no SellingUnit gives each.
SellingUnit receiveUnit(const PurchaseOrderLine& line) { return Enums::fromRaw(line.sellingUnitRaw(), SellingUnit::each); }

// Whole quantities print without decimals; a figure too large for that reads as typed would.
QString receivePreviewQuantity(double quantity)
{
    // Infinite values, NaN and magnitudes of 9.2e18 or more show as a dash instead of going to
    // Quantity::format.
    if (!std::isfinite(quantity) || std::abs(quantity) >= 9.2e18)
        return QStringLiteral("—");
    return Quantity::format(quantity);
}

} // namespace

ReceivePurchaseOrderViewModel::ReceivePurchaseOrderViewModel(PurchaseOrder& order, AppEnvironment* environment, SessionStore* session,
                                                             QObject* parent)
    : QObject(parent), m_order(order), m_environment(environment), m_session(session)
{
    for (PurchaseOrderLine* line : order.sortedLines()) {
        // Written as !(x > 0) so that lines with zero, negative or NaN outstanding are all left
        // off the sheet.
        if (!(line->outstanding() > 0))
            continue;
        Entry entry;
        entry.line = line;
        // A line without a product starts at "0", so nothing is received for it unless a quantity
        // is typed.
        entry.quantityText = line->product() ? PurchaseOrderLineEditor::quantityText(line->outstanding()) : QStringLiteral("0");
        // shownCostText keeps the text exactly as filled in, so cost() can tell a field the user
        // never touched.
        entry.costText = entry.shownCostText = PurchaseOrderLineEditor::costText(line->unitCost());
        m_entries.push_back(entry);
    }
}

QString ReceivePurchaseOrderViewModel::title() const
{
    return QStringLiteral("Receive Delivery — ") + m_order.number();
}

QString ReceivePurchaseOrderViewModel::instruction() const
{
    QString from = m_order.supplierName().isEmpty() ? QStringLiteral("(no supplier)") : m_order.supplierName();
    // A name that already ends in "." gets no second full stop.
    if (!from.endsWith(QLatin1Char('.')))
        from += QLatin1Char('.');
    return QStringLiteral("From ") + from
        + QStringLiteral(" Enter what actually arrived and what each unit cost; set 0 for anything that didn't come. The rest stays on order.");
}

void ReceivePurchaseOrderViewModel::setQuantityText(int entry, const QString& text)
{
    // An index out of range, or text that has not changed, is ignored and emits nothing.
    if (entry < 0 || entry >= int(m_entries.size()) || m_entries[entry].quantityText == text)
        return;
    m_entries[entry].quantityText = text;
    emit changed();
}

void ReceivePurchaseOrderViewModel::setCostText(int entry, const QString& text)
{
    if (entry < 0 || entry >= int(m_entries.size()) || m_entries[entry].costText == text)
        return;
    m_entries[entry].costText = text;
    emit changed();
}

void ReceivePurchaseOrderViewModel::clearQuantities()
{
    for (Entry& e : m_entries)
        e.quantityText = QStringLiteral("0");
    // Emits changed even when every quantity was already 0.
    emit changed();
}

std::optional<double> ReceivePurchaseOrderViewModel::cost(const Entry& entry) const
{
    // Left as filled in, the line's own cost goes through whole (4.3333 stays 4.3333).
    if (entry.costText == entry.shownCostText)
        return entry.line->unitCost();
    // A typed cost that does not read gives none, which receive reports as an invalid cost.
    return PurchaseOrderLineEditor::readCost(entry.costText).value;
}

QString ReceivePurchaseOrderViewModel::orderedText(const Entry& entry) const
{
    return Quantity::format(entry.line->quantityOrdered(), receiveUnit(*entry.line));
}

QString ReceivePurchaseOrderViewModel::outstandingText(const Entry& entry) const
{
    return Quantity::format(entry.line->outstanding(), receiveUnit(*entry.line));
}

std::optional<QString> ReceivePurchaseOrderViewModel::preview(const Entry& entry) const
{
    const Product* product = entry.line->product();
    const std::optional<double> q = PurchaseOrderLineEditor::readQuantity(entry.quantityText).value;
    const std::optional<double> c = cost(entry);
    // A cost of 0 still gets a preview, but a negative cost or a quantity of 0 or less gets none.
    if (!product || !q || !(*q > 0) || !c || *c < 0)
        return std::nullopt;
    const double stock = product->stockQuantity();
    const double before = product->costPrice();
    // The new cost price comes from the inventory service, worked out from the stock on hand, the
    // current cost, the quantity and the unit cost.
    const double after = InventoryService::costAfterDelivery(stock, before, *q, *c);
    const QString cedi = QStringLiteral("₵");
    QString text = QStringLiteral("Stock ") + receivePreviewQuantity(stock) + QStringLiteral(" → ") + receivePreviewQuantity(stock + *q)
        + QStringLiteral(" · cost ") + Currency::format(before, cedi) + QStringLiteral(" → ") + Currency::format(after, cedi);
    // The 0.0005 margin keeps small rounding from being flagged: 5.0004 against 5 outstanding
    // passes, while 5.001 is marked as more than ordered.
    if (entry.line->outstanding() + 0.0005 < *q)
        text += QStringLiteral(" · more than ordered");
    return text;
}

double ReceivePurchaseOrderViewModel::total() const
{
    double sum = 0;
    for (const Entry& e : m_entries) {
        const std::optional<double> q = PurchaseOrderLineEditor::readQuantity(e.quantityText).value;
        const std::optional<double> c = cost(e);
        // Entries whose quantity or cost does not read, or is 0 or less, add nothing to the total.
        if (q && *q > 0 && c && *c > 0)
            sum += *q * *c;
    }
    return sum;
}

QString ReceivePurchaseOrderViewModel::totalText() const
{
    return Currency::format(total(), QStringLiteral("₵"));
}

void ReceivePurchaseOrderViewModel::setError(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

bool ReceivePurchaseOrderViewModel::receive()
{
    if (!m_environment)
        return false;
    std::vector<ReceiveLineInput> inputs;
    for (const Entry& e : m_entries) {
        const DecimalInput::Typed q = PurchaseOrderLineEditor::readQuantity(e.quantityText);
        // A blank quantity is skipped like a 0: the line is not sent and stays on order.
        if (q.isBlank())
            continue;
        // A quantity that does not read stops the whole delivery, and the product's
        // invalid-quantity message is the fallback wording.
        if (!q.value) {
            setError(q.message(PurchaseOrderError::invalidQuantity(e.line->productName()).message()));
            return false;
        }
        // A 0 is skipped before its cost is read, so a bad cost on a line that didn't arrive is no
        // obstacle.
        if (*q.value == 0)
            continue;
        const std::optional<double> c = cost(e);
        if (!c) {
            const DecimalInput::Typed typedCost = PurchaseOrderLineEditor::readCost(e.costText);
            setError(typedCost.message(PurchaseOrderError::invalidCost(e.line->productName()).message()));
            return false;
        }
        inputs.push_back({e.line, *q.value, *c});
    }
    try {
        // inputs is empty when every quantity is blank or 0; what that leads to is up to the
        // service.
        m_environment->purchaseOrderService().receive(m_order, inputs, m_session ? m_session->currentUser() : nullptr);
    } catch (const DravikError& e) {
        setError(e.message());
        return false;
    }
    return true;
}
