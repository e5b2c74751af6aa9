/*
 * Drives one purchase order's detail pane. Changes to supplier, lines and status go through run(),
 * which calls the purchase-order service, puts its message into m_errorMessage (or clears it) and
 * emits orderChanged; notes and the needed-by date are written straight into the order and saved
 * by saveOwnEdits(), which keeps the last saved values to put back on failure. Figures typed into
 * a line wait in m_typing by line id until commitLine() hands them on; refused ones are held in
 * m_refused with their text and message, and leave(), saveTyped() and dropRefused() are the hooks
 * EditsInPlace calls. Two filter models over the list screen's stock items feed the product search
 * and the supplier's low-stock list, while PDF export and printing build one PDFTableDocument from
 * the service's document.
 */
#include "ViewModels/PurchaseOrderDetailViewModel.h"

#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Quantity.h"
#include "Models/Supplier.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/StoreError.h"
#include "Services/AppEnvironment.h"
#include "Services/DeviceJob.h"
#include "Services/DeviceNotices.h"
#include "Services/EditsInPlace.h"
#include "Services/FileWriteError.h"
#include "Services/MarketRegistry.h"
#include "Services/MovementText.h"
#include "Services/PlatformServices.h"
#include "Services/BackupLeftovers.h"
#include "Services/WorkFolder.h"
#include "Services/PrintJobError.h"
#include "Services/PurchaseOrderError.h"
#include "Services/PurchaseOrderService.h"
#include "Services/ReportHeading.h"
#include "Services/SessionStore.h"
#include "Utilities/Brand.h"
#include "Utilities/Clock.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/LocalizedOrder.h"
#include "Utilities/TextCase.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QDir>
#include <QSizeF>
#include <algorithm>

namespace {

// Products on the order, by id (lines whose product was deleted have none).
QSet<QUuid> poDetailProductIDs(const PurchaseOrder& order)
{
    QSet<QUuid> ids;
    for (const PurchaseOrderLine* line : order.lines()) {
        // A line without a product adds no id, so it never hides a stock item from the add lists.
        if (line->product())
            ids.insert(line->product()->id());
    }
    return ids;
}

} // namespace

PurchaseOrderDetailViewModel::PurchaseOrderDetailViewModel(PurchaseOrder& order, RecordTableModel* stockItems,
                                                           std::vector<Supplier*> suppliers, AppEnvironment* environment,
                                                           SessionStore* session, QObject* parent)
    : QObject(parent), m_order(order), m_suppliers(std::move(suppliers)), m_environment(environment), m_session(session)
{
    // Without stockItems both filter models stay null, and addableProducts() and
    // supplierLowStock() then return empty lists.
    if (stockItems) {
        // Filtered as the search and the supplier change; a changed product is tested again by itself.
        m_found = new RecordFilterModel(stockItems, this);
        // Each row comes with its kept search text, which found() tests against the current
        // search.
        m_found->setAcceptsSearched([this](const Record& r, QStringView text) { return found(static_cast<const Product&>(r), text); });
        m_lowStock = new RecordFilterModel(stockItems, this);
        m_lowStock->setAccepts([this](const Record& r) {
            const auto& p = static_cast<const Product&>(r);
            // An empty m_lowStockOf lets nothing through; the supplier name is compared without
            // regard to case, so "Rice Co" on the order matches a product naming "rice co".
            return !m_lowStockOf.isEmpty() && PurchaseOrderService::isLowStockCandidate(p) && LocalizedOrder::sameIgnoringCase(p.supplier(), m_lowStockOf);
        });
        // The list screen may go first as the screen closes: nothing is then offered.
        connect(stockItems, &QObject::destroyed, this, [this] {
            delete m_found;
            delete m_lowStock;
            // Nulled so that every later use (refilter, rowCount, recordAt) is skipped through the
            // null checks.
            m_found = m_lowStock = nullptr;
        });
    }
    // The rollback point: a failed saveOwnEdits() restores exactly these, leaving other pending
    // edits in the context untouched.
    m_savedNotes = order.notes();
    m_savedExpectedDate = order.expectedDate();
    // Registers the three hooks (leaving, saving typed figures, dropping refused ones) keyed by
    // this; the destructor's release pairs with it.
    if (m_environment)
        m_environment->editsInPlace().hold(this, [this] { return leave(); }, [this] { return saveTyped(); }, [this] { return dropRefused(); });
}

PurchaseOrderDetailViewModel::~PurchaseOrderDetailViewModel()
{
    // Without an environment nothing was held, so there is nothing to release.
    if (m_environment)
        m_environment->editsInPlace().release(this);
}

void PurchaseOrderDetailViewModel::storeChanged(std::vector<Supplier*> suppliers)
{
    // The list is replaced whole; supplierIndex() matches by id, so the linked supplier is still
    // found in the re-read list.
    m_suppliers = std::move(suppliers);
    emit orderChanged();
}

bool PurchaseOrderDetailViewModel::found(const Product& product, QStringView searchText) const
{
    // An empty search finds nothing, which keeps addableProducts() empty until something is typed.
    if (m_productSearch.isEmpty())
        return false;
    // The barcode whole, as typed; the name or SKU holding the search, letter case aside.
    return ProductSearchText::finds(
        product, searchText, ProductSearchText::Letters::Folded, m_foldedSearch.contains(ProductSearchText::gap),
        [this](QStringView barcode) { return barcode == m_productSearch; },
        [this](QStringView nameOrSku) { return nameOrSku.contains(m_foldedSearch); });
}

void PurchaseOrderDetailViewModel::setError(const QString& message)
{
    // Emits only on a real change, so repeated identical errors or clears do not re-notify; an
    // empty message means no error.
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorChanged();
}

template <class F> bool PurchaseOrderDetailViewModel::run(F&& call)
{
    // With no environment there is no service: the error is cleared and the call reports failure
    // without doing anything.
    if (!m_environment) {
        setError(QString());
        return false;
    }
    bool ok = true;
    try {
        call(m_environment->purchaseOrderService());
        // The service's save wrote any notes or date typed here as well.
        if (!m_environment->modelContext().hasChanges()) {
            m_savedNotes = m_order.notes();
            m_savedExpectedDate = m_order.expectedDate();
        }
        setError(QString());
    } catch (const DravikError& e) {
        setError(e.message());
        ok = false;
    }
    // Emitted on success and on refusal alike, so the screen always redraws with the order's state
    // and the message.
    emit orderChanged();
    return ok;
}

bool PurchaseOrderDetailViewModel::saveOwnEdits()
{
    if (!m_environment)
        return true;
    try {
        // Saves the whole context, not only this order; on StoreError just this detail's two
        // fields are restored.
        m_environment->modelContext().save();
    } catch (const StoreError& e) {
        // Only this detail's notes and date edits go; another screen's pending work stays.
        m_order.setNotes(m_savedNotes);
        m_order.setExpectedDate(m_savedExpectedDate);
        setError(e.message());
        emit orderChanged();
        return false;
    }
    // Saved: the values now in the order are the new point to roll back to.
    m_savedNotes = m_order.notes();
    m_savedExpectedDate = m_order.expectedDate();
    return true;
}

QString PurchaseOrderDetailViewModel::valueText() const
{
    return Currency::format(m_order.orderedValue(), QStringLiteral("₵"));
}

QStringList PurchaseOrderDetailViewModel::supplierChoices() const
{
    QStringList choices;
    // Entry 0 is either the unlinked supplier name with its note or the prompt, so supplier i is
    // always at i + 1.
    if (!m_order.supplier() && !m_order.supplierName().isEmpty())
        choices << m_order.supplierName() + QStringLiteral(" (not in Suppliers)");
    else
        choices << QStringLiteral("Choose…");
    for (const Supplier* s : m_suppliers)
        choices << s->name();
    return choices;
}

int PurchaseOrderDetailViewModel::supplierIndex() const
{
    const Supplier* linked = m_order.supplier();
    if (!linked)
        return 0;
    // Matched by id rather than pointer; e.g. the linked supplier at suppliers[2] gives 3, one not
    // in the list gives 0.
    auto it = std::find_if(m_suppliers.begin(), m_suppliers.end(), [linked](const Supplier* s) { return s->id() == linked->id(); });
    return it == m_suppliers.end() ? 0 : int(it - m_suppliers.begin()) + 1;
}

void PurchaseOrderDetailViewModel::chooseSupplier(int index)
{
    // Index 0 or one out of range gives null, and the service is handed null.
    Supplier* chosen = index > 0 && index <= int(m_suppliers.size()) ? m_suppliers[index - 1] : nullptr;
    run([&](PurchaseOrderService& service) { service.setSupplier(chosen, m_order); });
}

bool PurchaseOrderDetailViewModel::supplierEditable() const
{
    return m_order.isEditable();
}

QString PurchaseOrderDetailViewModel::contactLine() const
{
    const Supplier* s = m_order.supplier();
    if (!s)
        return QString();
    QStringList parts;
    // Only set fields are joined: both give "phone · email", one gives just that one, neither
    // gives an empty line.
    if (!s->phone().isEmpty())
        parts << s->phone();
    if (!s->email().isEmpty())
        parts << s->email();
    return parts.join(QStringLiteral(" · "));
}

bool PurchaseOrderDetailViewModel::hasNeededBy() const
{
    return m_order.expectedDate().has_value();
}

void PurchaseOrderDetailViewModel::setNeededBy(bool on)
{
    // An unchanged switch saves nothing and emits nothing.
    if (on == hasNeededBy())
        return;
    if (on)
        m_order.setExpectedDate(Clock::now().toLocalTime().addDays(3));
    else
        m_order.setExpectedDate(std::nullopt);
    // The result is not checked: a failed save has already put the old date back, shown the error
    // and emitted.
    saveOwnEdits();
    emit orderChanged();
}

void PurchaseOrderDetailViewModel::setNeededByDay(const QDate& day)
{
    // With no date set neededByDay() is today, so picking today while the switch is off changes
    // nothing.
    if (!day.isValid() || day == neededByDay())
        return;
    // Keeps the stored time of day (or the current one when none is stored); e.g. 09:30 on the old
    // day and a new day picked gives the new day at 09:30.
    const QTime time = m_order.expectedDate().value_or(Clock::now()).toLocalTime().time();
    m_order.setExpectedDate(QDateTime(day, time));
    saveOwnEdits();
    emit orderChanged();
}

QDate PurchaseOrderDetailViewModel::neededByDay() const
{
    return m_order.expectedDate().value_or(Clock::now()).toLocalTime().date();
}

void PurchaseOrderDetailViewModel::setNotes(const QString& notes)
{
    // Not saved and no signal: saveTyped() compares against m_savedNotes to see whether anything
    // is waiting.
    m_order.setNotes(notes);
}

void PurchaseOrderDetailViewModel::submitNotes()
{
    saveOwnEdits();
}

bool PurchaseOrderDetailViewModel::leave()
{
    // Leaving the order changes nothing more than saving what was typed.
    return saveTyped();
}

bool PurchaseOrderDetailViewModel::saveTyped()
{
    // A deleted order has nothing left to save, so leaving is let through.
    if (m_order.isDeleted())
        return true;
    if (!commitLines()) {
        // leaveRefused only when a field holds a refusal; a failed save without one returns false
        // with its error already shown.
        if (!m_refused.isEmpty())
            emit leaveRefused();
        return false;
    }
    // The needed-by date saves at once; only typed notes may wait.
    return m_order.notes() == m_savedNotes || saveOwnEdits();
}

std::vector<EditsInPlace::Dropped> PurchaseOrderDetailViewModel::dropRefused()
{
    std::vector<EditsInPlace::Dropped> dropped;
    if (m_order.isDeleted())
        return dropped;
    // Each round puts back at least one typed figure, so the service may then refuse the line's
    // other one: that goes in the next round. A line refused for figures it shows as stored keeps
    // nothing typed.
    while (!commitLines() && !m_refused.isEmpty()) {
        const auto lines = m_order.lines();
        // Each held refusal becomes one Dropped entry titled by order number and the line's
        // product name, empty when the line is gone.
        for (const RefusedEntries::Held& held : m_refused.held()) {
            const QUuid id = held.field.record;
            const auto line = std::find_if(lines.begin(), lines.end(), [&id](const PurchaseOrderLine* l) { return l->id() == id; });
            const bool quantity = held.field.name == lineQuantityField;
            dropped.push_back({QStringLiteral("purchase order ") + m_order.number() + QStringLiteral(", ")
                                   + EditsInPlace::recordTitle(QStringLiteral("line"), line == lines.end() ? QString() : (*line)->productName()),
                               quantity ? lineQuantityTitle : lineCostTitle, held.text, held.message});
            // The refused field goes back to its stored figure; when putBack() returns false the
            // line's editor is removed from m_typing altogether.
            if (const auto typed = m_typing.find(id);
                typed != m_typing.end() && !typed->second.putBack(quantity ? PurchaseOrderLineEditor::Field::quantity : PurchaseOrderLineEditor::Field::cost))
                m_typing.erase(typed);
        }
        // Cleared so the next commitLines() round records only fresh refusals; the loop ends once
        // commitLines() succeeds or fails with no refusal held.
        m_refused.clear();
    }
    if (!dropped.empty())
        emit orderChanged();
    return dropped;
}

bool PurchaseOrderDetailViewModel::commitLines()
{
    bool ok = true;
    // A line whose save failed shows what is stored again: its failure stays told over the order,
    // whatever the lines after it come to.
    QString failure;
    // The ids are copied first because commitLine() erases entries from m_typing while the loop
    // runs.
    std::vector<QUuid> typed;
    for (const auto& [id, editor] : m_typing)
        typed.push_back(id);
    for (const QUuid& id : typed) {
        // The lines are read again for each id, as the previous commit went through the service.
        const auto lines = m_order.lines();
        const auto it = std::find_if(lines.begin(), lines.end(), [&id](const PurchaseOrderLine* l) { return l->id() == id; });
        if (it == lines.end()) {
            // Removed meanwhile: nothing is left to change.
            m_typing.erase(id);
            m_refused.takeRecord(id);
            continue;
        }
        if (!commitLine(**it)) {
            ok = false;
            // run() clears the error on a later line's success, so the first failure not already
            // told at a line is kept here and set again after the loop.
            if (failure.isEmpty() && !m_refused.tells(m_errorMessage))
                failure = m_errorMessage;
        }
    }
    if (!failure.isEmpty()) {
        setError(failure);
        emit orderChanged();
    } else if (!ok && !m_refused.isEmpty()) {
        // The first refusal is the one named, as its field gets the keyboard.
        setError(m_refused.firstMessage());
        emit orderChanged();
    }
    return ok;
}

PurchaseOrderLineEditor& PurchaseOrderDetailViewModel::typing(const PurchaseOrderLine& line)
{
    // try_emplace builds an editor from the line only when none exists, so text already typed into
    // the other field survives.
    return m_typing.try_emplace(line.id(), line).first->second;
}

QString PurchaseOrderDetailViewModel::lineQuantityText(const PurchaseOrderLine& line) const
{
    const auto it = m_typing.find(line.id());
    // Text typed and not yet taken wins over the stored figure.
    return it != m_typing.end() ? it->second.quantity() : PurchaseOrderLineEditor::quantityText(line.quantityOrdered());
}

QString PurchaseOrderDetailViewModel::lineCostText(const PurchaseOrderLine& line) const
{
    const auto it = m_typing.find(line.id());
    return it != m_typing.end() ? it->second.cost() : PurchaseOrderLineEditor::costText(line.unitCost());
}

QString PurchaseOrderDetailViewModel::lineMessage(const PurchaseOrderLine& line) const
{
    const QString quantity = m_refused.message({lineQuantityField, line.id()});
    // The quantity's message first; the cost's only when the quantity holds none.
    return quantity.isEmpty() ? m_refused.message({lineCostField, line.id()}) : quantity;
}

QString PurchaseOrderDetailViewModel::bandMessage() const
{
    // The band shows the error unless a line already tells that same message under its figures.
    return m_refused.untold(m_errorMessage);
}

void PurchaseOrderDetailViewModel::typeLineQuantity(const PurchaseOrderLine& line, const QString& text) { typing(line).setQuantity(text); }

void PurchaseOrderDetailViewModel::typeLineCost(const PurchaseOrderLine& line, const QString& text) { typing(line).setCost(text); }

bool PurchaseOrderDetailViewModel::commitLine(PurchaseOrderLine& line)
{
    const auto it = m_typing.find(line.id());
    if (it == m_typing.end())
        return true;
    const QUuid id = line.id();
    // The old refusal is taken away up front and added again only if this commit is refused again;
    // wasRefused remembers it for the no-change case.
    const bool wasRefused = m_refused.takeRecord(id);
    // A line removed a moment ago, or one whose order can no longer change, has nothing left to change.
    if (line.isDeleted() || !m_order.isEditable()) {
        m_typing.erase(it);
        return true;
    }
    const PurchaseOrderLineEditor& typed = it->second;
    // Text that does not read as a figure is refused here without calling the service.
    if (const auto refusal = typed.refusal()) {
        refuseLine(line, refusal->field, refusal->message);
        return false;
    }
    const auto change = typed.change(line);
    // No change when the typed figures equal the stored ones; the editor stays, so the field keeps
    // its text.
    if (!change) {
        // Nothing changed: the fields keep what was typed ("3.0" stays); put back, a refusal goes
        // with its message.
        if (wasRefused) {
            setError(m_refused.firstMessage());
            emit orderChanged();
        }
        return true;
    }
    std::optional<PurchaseOrderError::Kind> refusedKind;
    // The kind is noted before rethrowing so run() still records the message and the kind picks
    // the field that holds the refusal.
    const bool stored = run([&](PurchaseOrderService& service) {
        try {
            service.updateLine(line, change->first, change->second);
        } catch (const PurchaseOrderError& e) {
            refusedKind = e.kind();
            throw;
        }
    });
    // run() cleared the error on success, so a refusal still held on another line puts its message
    // back.
    if (stored) {
        m_typing.erase(id);
        // Another line still refused keeps its message.
        if (!m_refused.isEmpty())
            setError(m_refused.firstMessage());
        return true;
    }
    using Kind = PurchaseOrderError::Kind;
    // Quantity kinds hold the Ordered field, cost kinds the Unit Cost field; any other failure
    // drops the typing.
    if (refusedKind == Kind::invalidQuantity || refusedKind == Kind::quantityTooLarge)
        refuseLine(line, PurchaseOrderLineEditor::Field::quantity, m_errorMessage);
    else if (refusedKind == Kind::invalidCost || refusedKind == Kind::costTooLarge)
        refuseLine(line, PurchaseOrderLineEditor::Field::cost, m_errorMessage);
    else
        // A save that failed, or an order that changed meanwhile: the fields show what is stored.
        m_typing.erase(id);
    return false;
}

void PurchaseOrderDetailViewModel::refuseLine(const PurchaseOrderLine& line, PurchaseOrderLineEditor::Field field, const QString& message)
{
    // Ensures an editor exists, since its typed text is what the refusal keeps for the field.
    const PurchaseOrderLineEditor& typed = typing(line);
    const bool quantity = field == PurchaseOrderLineEditor::Field::quantity;
    m_refused.refuse({quantity ? lineQuantityField : lineCostField, line.id()}, quantity ? typed.quantity() : typed.cost(), message);
    // A refusal the service gave is the error already: told at its line now, it leaves the band.
    if (m_errorMessage == message)
        emit errorChanged();
    setError(message);
    emit orderChanged();
}

void PurchaseOrderDetailViewModel::setProductSearch(const QString& text)
{
    if (m_productSearch == text)
        return;
    m_productSearch = text;
    // The folded copy is what names and SKUs are matched against; barcodes use the text as typed.
    m_foldedSearch = TextCase::folded(text);
    // Every row is tested again: a letter more can make a barcode whole.
    if (m_found)
        m_found->refilter();
    emit searchChanged();
}

std::vector<Product*> PurchaseOrderDetailViewModel::addableProducts() const
{
    std::vector<Product*> out;
    if (!m_found)
        return out;
    // Products already on the order are skipped, and at most eight are taken, in the filter
    // model's order.
    const QSet<QUuid> onOrder = poDetailProductIDs(m_order);
    for (int row = 0, count = m_found->rowCount(); row < count && out.size() < 8; ++row) {
        auto* p = static_cast<Product*>(m_found->recordAt(row));
        if (!onOrder.contains(p->id()))
            out.push_back(p);
    }
    return out;
}

QString PurchaseOrderDetailViewModel::addableProductDetail(const Product& product)
{
    return product.sku() + QStringLiteral(" · on hand ") + Quantity::format(product.stockQuantity(), product.sellingUnit())
        + QStringLiteral(" · reorder at ") + Quantity::format(product.reorderLevel(), product.sellingUnit());
}

std::vector<Product*> PurchaseOrderDetailViewModel::supplierLowStock() const
{
    std::vector<Product*> out;
    if (!m_lowStock)
        return out;
    // Filtered again only when the order names another supplier.
    if (m_lowStockOf != m_order.supplierName()) {
        m_lowStockOf = m_order.supplierName();
        m_lowStock->refilter();
    }
    const QSet<QUuid> onOrder = poDetailProductIDs(m_order);
    for (int row = 0, count = m_lowStock->rowCount(); row < count; ++row) {
        auto* p = static_cast<Product*>(m_lowStock->recordAt(row));
        // Also skipped when PurchaseOrderService::onOrder() reports a nonzero amount for the
        // product.
        if (!onOrder.contains(p->id()) && PurchaseOrderService::onOrder(*p) == 0)
            out.push_back(p);
    }
    return out;
}

QString PurchaseOrderDetailViewModel::lowStockButtonTitle() const
{
    // The count comes from supplierLowStock(), which may refilter first.
    return QStringLiteral("Add %1 Low-Stock Item(s) from ").arg(supplierLowStock().size()) + m_order.supplierName();
}

void PurchaseOrderDetailViewModel::addProduct(Product& product)
{
    run([&](PurchaseOrderService& service) {
        service.addLine(m_order, product, PurchaseOrderService::suggestedQuantity(product), std::nullopt, true);
    });
    // The search is cleared whether or not the service accepted the line.
    setProductSearch(QString());
}

bool PurchaseOrderDetailViewModel::addSoleProduct()
{
    const std::vector<Product*> found = addableProducts();
    // Zero or several matches add nothing and return false.
    if (found.size() != 1)
        return false;
    addProduct(*found.front());
    return true;
}

void PurchaseOrderDetailViewModel::addLowStock()
{
    // Inside one run(): a refusal from addLine ends the loop, and lines added before it stay.
    run([&](PurchaseOrderService& service) {
        // Each one is saved as it is added; the first refusal stops the rest.
        for (Product* p : supplierLowStock())
            service.addLine(m_order, *p, PurchaseOrderService::suggestedQuantity(*p), std::nullopt, true);
    });
}

void PurchaseOrderDetailViewModel::removeLine(PurchaseOrderLine& line)
{
    const QUuid id = line.id();
    // A refused removal keeps the line's typed figures and refusal as they were.
    if (!run([&](PurchaseOrderService& service) { service.removeLine(line); }))
        return;
    // What was typed into the line, refused or not, goes with it.
    m_typing.erase(id);
    // run() cleared the error on success, so when other lines still hold refusals the first one's
    // message is shown again.
    if (m_refused.takeRecord(id) && !m_refused.isEmpty())
        setError(m_refused.firstMessage());
}

double PurchaseOrderDetailViewModel::receivedValue() const
{
    return m_order.receivedValue();
}

PurchaseOrderDetailViewModel::Actions PurchaseOrderDetailViewModel::actions() const
{
    const PurchaseOrderStatus status = m_order.status();
    Actions a;
    a.markSent = status == PurchaseOrderStatus::draft;
    a.receive = m_order.canReceive();
    a.closeShort = status == PurchaseOrderStatus::partlyReceived;
    a.cancel = status == PurchaseOrderStatus::draft || status == PurchaseOrderStatus::sent;
    // A cancelled order may be deleted only while its received value is exactly zero.
    a.deleteOrder = status == PurchaseOrderStatus::draft || (status == PurchaseOrderStatus::cancelled && m_order.receivedValue() == 0);
    a.needsLines = m_order.lines().empty();
    return a;
}

void PurchaseOrderDetailViewModel::markSent()
{
    run([&](PurchaseOrderService& service) { service.markSent(m_order); });
}

void PurchaseOrderDetailViewModel::closeShort()
{
    run([&](PurchaseOrderService& service) { service.closeShort(m_order); });
}

void PurchaseOrderDetailViewModel::cancel()
{
    run([&](PurchaseOrderService& service) { service.cancel(m_order); });
}

bool PurchaseOrderDetailViewModel::deleteOrder()
{
    // Without an environment it reports the order as deleted, so the detail closes.
    if (!m_environment)
        return true;
    return run([&](PurchaseOrderService& service) { service.deleteOrder(m_order); });
}

bool PurchaseOrderDetailViewModel::save()
{
    // A line's refused figure keeps the order open, as leaving it does.
    if (!commitLines()) {
        if (!m_refused.isEmpty())
            emit leaveRefused();
        return false;
    }
    if (!saveOwnEdits())
        return false;
    // Cleared even when nothing failed, so a stale message does not outlive a good save.
    setError(QString());
    return true;
}

QString PurchaseOrderDetailViewModel::cancelTitle() const
{
    return QStringLiteral("Cancel ") + m_order.number() + QLatin1Char('?');
}

QString PurchaseOrderDetailViewModel::closeTitle() const
{
    return QStringLiteral("Close ") + m_order.number() + QLatin1Char('?');
}

QString PurchaseOrderDetailViewModel::deleteTitle() const
{
    return QStringLiteral("Delete ") + m_order.number() + QLatin1Char('?');
}

std::vector<PurchaseOrderDetailViewModel::DeliveryRow> PurchaseOrderDetailViewModel::deliveries() const
{
    std::vector<DeliveryRow> rows;
    for (const InventoryMovement* m : PurchaseOrderService::deliveries(m_order)) {
        const Product* p = m->product();
        // A movement without a product is formatted in each and titled with a dash.
        const SellingUnit unit = p ? p->sellingUnit() : SellingUnit::each;
        DeliveryRow row;
        row.title = Quantity::format(m->quantityChange(), unit) + QStringLiteral(" × ") + (p ? p->name() : QStringLiteral("—"));
        row.costLine = MovementText::costLine(*m);
        row.detail = DateHelpers::abbreviatedDateTime(m->timestamp()) + QStringLiteral(" · ")
            + (m->performedBy() ? m->performedBy()->name() : QStringLiteral("—"));
        rows.push_back(row);
    }
    return rows;
}

PDFTableDocument PurchaseOrderDetailViewModel::pdfDocument() const
{
    const PurchaseOrderDocument doc = PurchaseOrderService::document(m_order);
    std::optional<MarketInfo> market;
    // Without an environment the heading gets no market.
    if (m_environment)
        market = m_environment->marketRegistry().activeMarket();
    return PDFTableDocument{doc.title, doc.headers, doc.rows,
                            ReportHeading::current(m_session ? m_session->settings() : nullptr, doc.period, market)};
}

QString PurchaseOrderDetailViewModel::documentName() const
{
    return QStringLiteral("Purchase Order ") + m_order.number();
}

bool PurchaseOrderDetailViewModel::exportPDF(const QString& path)
{
    try {
        // Only DravikError is shown; any other exception passes to the caller.
        pdfDocument().writeTo(path);
    } catch (const DravikError& e) {
        setError(e.message());
        return false;
    }
    return true;
}

QString PurchaseOrderDetailViewModel::writePrintFile()
{
    // Store data never goes to a fixed name in a shared folder.
    if (!m_printFolder || !m_printFolder->isValid())
        m_printFolder = std::make_shared<WorkFolder>(BackupLeftovers::kPrintPrefix);
    if (!m_printFolder->isValid()) {
        setError(WorkFolder::notSavedText(QStringLiteral("The print job"), m_printFolder->errorString()));
        return QString();
    }
    QString name = documentName() + QStringLiteral(".pdf");
    // A slash in the order number would otherwise make a subfolder; e.g. "PO/7" becomes "PO-7".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path = m_printFolder->filePath(name);
    try {
        pdfDocument().writeTo(path);
    } catch (const FileWriteError& e) {
        // The person chose to print, not a file: the temporary folder is what they need to hear of.
        // Handed on: the screen's message, with the error's reason.
        setError(WorkFolder::notSavedText(QStringLiteral("The print job"), e.why()));
        return QString();
    } catch (const DravikError& e) {
        setError(e.message());
        return QString();
    }
    return path;
}

void PurchaseOrderDetailViewModel::printOrder()
{
    // m_printing allows one print at a time; a second call while one runs does nothing.
    if (!m_environment || !m_environment->documentPrinter() || m_printing)
        return;
    const QString path = writePrintFile();
    if (path.isEmpty())
        return;
    DocumentPrinting* printing = m_environment->documentPrinter();
    const QString title = Brand::productName() + QStringLiteral(" — ") + documentName();
    std::optional<PreparedPrint> prepared;
    try {
        // The dialog here; the print client off the window's thread.
        prepared = printing->preparePrint(path, title, QString(), QSizeF(), QString());
    } catch (const DravikError& e) {
        setError(e.message());
        return;
    }
    if (!prepared)
        return;  // the dialog was cancelled
    m_printing = true;
    setPrintStatus(QStringLiteral("Printing…"));
    // Clears the busy flag; on success the status becomes the prepared done text, on a problem the
    // status empties and the problem becomes the error.
    const auto finished = [this, done = prepared->doneText()](const std::optional<QString>& problem) {
        m_printing = false;
        setPrintStatus(problem ? QString() : done);
        if (problem)
            setError(*problem);
    };
    // A failure known once the order's screen has gone is told in the workspace's notice.
    DeviceNotices& notices = m_environment->deviceNotices();
    DeviceJobs::run(
        m_environment->deviceJobRunner(), &notices,
        [folder = m_printFolder, job = std::move(prepared->job)] {
            try {
                job();
            } catch (const PrintJobError& e) {
                // Rethrown with what was being printed attached, for the notice or the error.
                throw e.about(QStringLiteral("purchase order"));
            }
        },
        notices.toOwnerOrPosted(this, documentName(), QString(), finished));
}

void PurchaseOrderDetailViewModel::setPrintStatus(const QString& status)
{
    // Emits only when the status actually changes.
    if (m_printStatus == status)
        return;
    m_printStatus = status;
    emit printStatusChanged();
}

QString PurchaseOrderDetailViewModel::emailText() const
{
    // Without a session both settings and user are passed as null.
    return PurchaseOrderService::emailText(m_order, m_session ? m_session->settings() : nullptr, m_session ? m_session->currentUser() : nullptr);
}
