/*
 * Drives the purchase-order list. One table holds every order, and a filter model shows those that
 * pass the open-only flag and the search. A second table follows the active, stock-tracking
 * products of the catalogue, with a filter of low-stock candidates, and a supplier list is kept
 * for ordering from low stock. A StoreWatch rereads when orders, lines, products or suppliers
 * change. Selection is kept as an id. An order made by New is remembered so that leaving it while
 * still blank deletes it, through the leave callback held with the environment's editsInPlace
 * while this model lives.
 */
#include "ViewModels/PurchaseOrdersViewModel.h"

#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/EditsInPlace.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/TextCase.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"

#include <algorithm>

namespace {

// Compared with the other texts of a row, so a new value redraws it.
constexpr int kOrderValueRole = RecordTableModel::FirstScreenRole;

} // namespace

PurchaseOrdersViewModel::PurchaseOrdersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    // Every role is built from rowText, so the title, subtitle and value always agree with what
    // the row compares.
    m_rows = new RecordTableModel(RecordTableModel::cells<PurchaseOrder>([](const PurchaseOrder& order, int, int role) -> QVariant {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return rowText(order).title;
        case RecordTableModel::DetailRole: return rowText(order).subtitle;
        case RecordTableModel::BadgeRole: return order.statusText();
        case kOrderValueRole: return rowText(order).value;
        default: return {};
        }
    }),
                                  this);
    // The status badge is among the compared roles, so a change of status alone also redraws the
    // row.
    m_rows->setComparedRoles({Qt::DisplayRole, RecordTableModel::DetailRole, RecordTableModel::BadgeRole, kOrderValueRole});
    m_shown = new RecordFilterModel(m_rows, this);
    // The filter reads m_showOpenOnly and m_searchText when it runs, so each setter calls refilter
    // after changing them.
    m_shown->setAccepts([this](const Record& r) { return passes(static_cast<const PurchaseOrder&>(r)); });
    // What an order's product search looks through, and the low stock among it.
    m_stockItems = new RecordTableModel(RecordTableModel::cells<Product>([](const Product&, int, int) { return QVariant(); }), this);
    // Its cells are all empty, so nothing is compared; the table is only searched through and
    // filtered.
    m_stockItems->setComparedRoles({});
    m_stockItems->setSearchTexts(
        [](const Record& r) { return ProductSearchText::of(static_cast<const Product&>(r), ProductSearchText::Letters::Folded); });
    if (m_environment) {
        // Among every product by name, shared with the other lists over the catalogue: a save
        // places again only the products it changed.
        ModelContext& context = m_environment->modelContext();
        m_stockItems->followReading<Product>(CatalogueReading::byName(context), context,
                                             [](const Product& p) { return p.isActive() && p.tracksStock(); });
    }
    m_lowStock = new RecordFilterModel(m_stockItems, this);
    // Low stock is a filter over the followed products, and its row count is the number on the
    // button.
    m_lowStock->setAccepts([](const Record& r) { return PurchaseOrderService::isLowStockCandidate(static_cast<const Product&>(r)); });
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(),
                       {PurchaseOrder::entityDescriptor().name, PurchaseOrderLine::entityDescriptor().name, Product::entityDescriptor().name,
                        Supplier::entityDescriptor().name},
                       [this](const QStringList& changed) {
                           // A row shows its supplier's name, so the orders are read for any of them.
                           reread(changed.contains(Product::entityDescriptor().name), changed.contains(Supplier::entityDescriptor().name));
                       },
                       this);
    // Orders, products and suppliers are all read once at the start, before any change is
    // announced.
    refresh();
    if (m_environment)
        m_environment->editsInPlace().hold(this, [this] { return leave(); });
}

PurchaseOrdersViewModel::~PurchaseOrdersViewModel()
{
    if (m_environment)
        m_environment->editsInPlace().release(this);
}

void PurchaseOrdersViewModel::refresh() { reread(true, true); }

void PurchaseOrdersViewModel::reread(bool products, bool suppliers)
{
    if (m_environment) {
        ModelContext& context = m_environment->modelContext();
        try {
            // Newest first. Orders go into a local variable and reach m_orders only after the
            // other reads, so a failed read keeps the orders shown.
            auto orders = context.fetch<PurchaseOrder>(FetchDescriptor<PurchaseOrder>{}.sortedBy(SortField::desc(QStringLiteral("createdAt"))));
            if (products)
                m_stockItems->readFollowed();
            if (suppliers)
                m_suppliers = context.fetch<Supplier>(FetchDescriptor<Supplier>{}.sortedBy(SortField::asc(QStringLiteral("name"))));
            m_orders = std::move(orders);
        } catch (const StoreError& e) {
            // The list keeps what it showed; the next change tries again.
            setError(e.message());
            return;
        }
    }
    // Without an environment, the table is given the orders already held, which start empty.
    m_rows->setRecords(m_orders);
    emit listChanged();
    // selected() resolves through the rows just replaced, so the selection is announced again.
    emit selectionChanged();
}

PurchaseOrder* PurchaseOrdersViewModel::orderAt(int row) const { return static_cast<PurchaseOrder*>(m_shown->recordAt(row)); }

void PurchaseOrdersViewModel::setShowOpenOnly(bool openOnly)
{
    if (m_showOpenOnly == openOnly)
        return;
    m_showOpenOnly = openOnly;
    m_shown->refilter();
    emit listChanged();
}

void PurchaseOrdersViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_shown->refilter();
    emit listChanged();
}

bool PurchaseOrdersViewModel::passes(const PurchaseOrder& order) const
{
    // Open-only hides orders whose raw status is "received" or "cancelled"; every other status
    // stays.
    if (m_showOpenOnly && (order.statusRaw() == QStringLiteral("received") || order.statusRaw() == QStringLiteral("cancelled")))
        return false;
    if (m_searchText.isEmpty())
        return true;
    // The search ignores case and matches the order number, the supplier name or any line's
    // product name: "cem" finds an order with a "Cement" line.
    const auto hit = [this](const QString& text) { return TextCase::containsIgnoringCase(text, m_searchText); };
    return hit(order.number()) || hit(order.supplierName())
        || std::any_of(order.lines().begin(), order.lines().end(), [&](const PurchaseOrderLine* l) { return hit(l->productName()); });
}

QString PurchaseOrdersViewModel::emptyTitle() const
{
    // No orders at all gives a different title from orders that the filter hides.
    return m_orders.empty() ? QStringLiteral("No purchase orders yet") : QStringLiteral("No matching orders");
}

void PurchaseOrdersViewModel::select(const QUuid& id)
{
    // Choosing the order already chosen does nothing and does not leave it.
    if (m_selectedOrderID == id)
        return;
    // The order shown is left first (its typed notes saved); when that fails it stays chosen.
    if (m_environment && !m_environment->editsInPlace().leave()) {
        // The signal lets the view go back to the order that stays chosen.
        emit selectionChanged();
        return;
    }
    m_selectedOrderID = id;
    // Any other choice ends the just-created state, so that order is no longer deleted when left
    // blank.
    m_newID = QUuid();
    // The result of New from Low Stock is about the orders it made, not the one chosen now.
    if (!m_message.isEmpty()) {
        m_message.clear();
        emit messageChanged();
    }
    emit selectionChanged();
}

bool PurchaseOrdersViewModel::isBlank(const PurchaseOrder& order)
{
    // Blank means a draft with no lines, no linked supplier, an empty supplier name and notes, and
    // no expected date.
    return order.status() == PurchaseOrderStatus::draft && order.lines().empty() && !order.supplier()
        && order.supplierName().trimmed().isEmpty() && order.notes().trimmed().isEmpty() && !order.expectedDate();
}

bool PurchaseOrdersViewModel::leave()
{
    PurchaseOrder* order = selected();
    // Only the order made by New, still chosen, not deleted and still blank is deleted; leaving
    // any other order succeeds at once.
    if (!m_environment || !order || m_newID.isNull() || order->id() != m_newID || order->isDeleted() || !isBlank(*order))
        return true;
    try {
        // Its number stays given: the next order does not take it, as after any deleted draft.
        m_environment->purchaseOrderService().deleteOrder(*order);
    } catch (const DravikError& e) {
        // It stays as any order does, and leaving it again goes.
        m_newID = QUuid();
        setError(e.message());
        emit selectionChanged();
        return false;
    }
    m_newID = QUuid();
    // The chosen order no longer exists, so nothing stays chosen.
    m_selectedOrderID = QUuid();
    // The list no longer shows it, now rather than when the store's announcement comes.
    refresh();
    return true;
}

PurchaseOrder* PurchaseOrdersViewModel::selected() const
{
    // The rows hold every order, also those the filter hides.
    return m_selectedOrderID.isNull() ? nullptr : m_rows->at<PurchaseOrder>(m_rows->rowOf(m_selectedOrderID));
}

int PurchaseOrdersViewModel::lowStockCount() const { return m_lowStock->rowCount(); }

std::vector<Product*> PurchaseOrdersViewModel::lowStockItems() const
{
    std::vector<Product*> out;
    // The items come in the filter's order, which is the catalogue's order by name.
    for (int row = 0, count = m_lowStock->rowCount(); row < count; ++row)
        out.push_back(static_cast<Product*>(m_lowStock->recordAt(row)));
    return out;
}

QString PurchaseOrdersViewModel::lowStockButtonTitle() const
{
    return QStringLiteral("New from Low Stock (%1)").arg(lowStockCount());
}

void PurchaseOrdersViewModel::setError(const QString& message)
{
    // An unchanged message sends no signal; clearError passes an empty text, which hides the
    // error.
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

void PurchaseOrdersViewModel::clearError()
{
    setError(QString());
}

void PurchaseOrdersViewModel::newOrder()
{
    // The order shown is left first, so the new order's save writes nothing typed there.
    if (!m_environment || !m_environment->editsInPlace().leave())
        return;
    PurchaseOrder* order = nullptr;
    try {
        // Without a session, the order is created with no user.
        order = m_environment->purchaseOrderService().createOrder(m_session ? m_session->currentUser() : nullptr);
    } catch (const DravikError& e) {
        // The service rolled its own changes back; the store stays as it was.
        setError(e.message());
        return;
    }
    refresh();
    // The order is marked new only if choosing it took effect, so only the order shown can be
    // deleted for being blank.
    select(order->id());
    if (m_selectedOrderID == order->id())
        m_newID = order->id();
}

void PurchaseOrdersViewModel::newFromLowStock()
{
    if (!m_environment || !m_environment->editsInPlace().leave())
        return;
    LowStockOrderResult result;
    try {
        // The suppliers passed are those from the last reread that included suppliers.
        result = m_environment->purchaseOrderService().createFromLowStock(lowStockItems(), m_suppliers,
                                                                         m_session ? m_session->currentUser() : nullptr);
    } catch (const DravikError& e) {
        setError(e.message());
        return;
    }
    QString text;
    if (!result.orders.empty()) {
        QStringList numbers;
        for (const PurchaseOrder* o : result.orders)
            numbers << o->number();
        // For two orders this reads "Created 2 draft order(s): PO-0008, PO-0009. Check the
        // quantities, then Mark as Sent."
        text = QStringLiteral("Created %1 draft order(s): %2. Check the quantities, then Mark as Sent.")
                   .arg(QString::number(result.orders.size()), numbers.join(QStringLiteral(", ")));
    } else {
        text = QStringLiteral("Nothing new to order.");
    }
    if (!result.alreadyOnOrder.isEmpty())
        text += QStringLiteral(" Already on an open order: ") + result.alreadyOnOrder.join(QStringLiteral(", ")) + QLatin1Char('.');
    refresh();
    // select clears m_message, so the result text is set only after choosing the first new order.
    if (!result.orders.empty())
        select(result.orders.front()->id());
    m_message = text;
    emit messageChanged();
}

PurchaseOrdersViewModel::RowText PurchaseOrdersViewModel::rowText(const PurchaseOrder& order)
{
    const QString supplier = order.supplierName().isEmpty() ? QStringLiteral("No supplier") : order.supplierName();
    // For an order with no supplier and three lines this gives "PO-0007 · No supplier" and "3
    // line(s) · " followed by the abbreviated creation date, with the ordered value formatted as
    // currency.
    return {order.number() + QStringLiteral(" · ") + supplier,
            QString::number(order.lines().size()) + QStringLiteral(" line(s) · ") + DateHelpers::abbreviatedDate(order.createdAt()),
            Currency::format(order.orderedValue(), QStringLiteral("₵"))};
}
