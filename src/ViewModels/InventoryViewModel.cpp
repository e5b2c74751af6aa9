/*
 * Backs the inventory screen: a table of the inventory products with a search filter over it, the
 * selected product's stock history, and the summary and row texts. The product rows follow a
 * shared catalogue reading, and two totals ride on those rows: stock value and the low-stock
 * count. A second table holds the selected product's movements, read inside a ReadScope that is
 * kept until another product's history replaces it. A StoreWatch and the session's settings signal
 * lead to refresh(), readHistory() or just changed(), depending on what changed. The static
 * helpers format the same figures for callers that hold a plain product vector.
 */
#include "ViewModels/InventoryViewModel.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AppEnvironment.h"
#include "Services/MovementText.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Models/Quantity.h"
#include "Utilities/TextCase.h"
#include "Utilities/DotSeparated.h"
#include "Utilities/ExactSum.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <algorithm>

namespace {

// The screen roles below must start at the first role the table model leaves to screens, so they
// never collide with its own roles such as IdRole.
static_assert(int(InventoryViewModel::SkuRole) == int(RecordTableModel::FirstScreenRole));

bool isInventoryItem(const Product& product) { return product.productType() == ProductType::inventory; }

// The search folded, not trimmed, in the name or SKU: read in the row's search text.
bool inventorySearchFinds(const Product& product, QStringView searchText, const QString& foldedSearch)
{
    if (foldedSearch.isEmpty())
        return true;
    return ProductSearchText::finds(
        product, searchText, ProductSearchText::Letters::Folded, foldedSearch.contains(ProductSearchText::gap),
        [](QStringView) { return false; }, [&foldedSearch](QStringView nameOrSku) { return nameOrSku.contains(foldedSearch); });
}

// DisplayRole and AccessibleTextRole both give the name, so the text read aloud matches what is
// shown.
QVariant inventoryRowCell(const Product& product, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return product.name();
    case InventoryViewModel::SkuRole: return product.sku();
    case InventoryViewModel::StockTextRole: return InventoryViewModel::stockText(product);
    case InventoryViewModel::LowStockRole: return product.isLowStock();
    default: return {};
    }
}

QVariant movementRowCell(const InventoryMovement& movement, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return InventoryViewModel::movementTypeLabel(movement.typeRaw());
    case InventoryViewModel::ReasonRole: return movement.reason();
    // A movement without a cost line still yields an empty string rather than an invalid QVariant.
    case InventoryViewModel::CostLineRole: return MovementText::costLine(movement).value_or(QString());
    case InventoryViewModel::ChangeTextRole: return InventoryViewModel::changeText(movement.quantityChange());
    case InventoryViewModel::IncreaseRole: return InventoryViewModel::isIncrease(movement.quantityChange());
    case InventoryViewModel::StockAfterTextRole: return InventoryViewModel::stockAfterText(movement.stockAfter());
    case InventoryViewModel::TimestampTextRole: return InventoryViewModel::timestampText(movement.timestamp());
    default: return {};
    }
}

} // namespace

InventoryViewModel::InventoryViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    // Cells are built per role only, so every column of a row shows the same texts.
    m_rows = new RecordTableModel(RecordTableModel::cells<Product>([](const Product& p, int, int role) { return inventoryRowCell(p, role); }), this);
    m_rows->setComparedRoles({Qt::DisplayRole, SkuRole, StockTextRole, LowStockRole});
    // The summary follows the rows: every inventory item's stock value, and 1 for each active one
    // at or below its reorder level.
    m_valueTotal = m_rows->addTotal([](const Record& r) { return static_cast<const Product&>(r).stockValue(); });
    // Each candidate adds 1.0 to this total, so it is a count kept as a double. lowStockText()
    // turns it back into an integer.
    m_lowTotal = m_rows->addTotal([](const Record& r) { return PurchaseOrderService::isLowStockCandidate(static_cast<const Product&>(r)) ? 1.0 : 0.0; });
    if (m_environment) {
        // The inventory items among every product by name, shared with the other lists over the
        // catalogue: a save places again only the products it changed.
        ModelContext& context = m_environment->modelContext();
        // Only products that pass isInventoryItem become rows. Without an environment the table is
        // never filled and stays empty.
        m_rows->followReading<Product>(CatalogueReading::byName(context), context, isInventoryItem);
    }
    m_rows->setSearchTexts(
        [](const Record& r) { return ProductSearchText::of(static_cast<const Product&>(r), ProductSearchText::Letters::Folded); });
    // The filter's lambda reads m_foldedSearch at filter time, so setSearchText() must store the
    // new folded text before it asks for a refilter.
    m_listed = new RecordFilterModel(m_rows, this);
    m_listed->setAcceptsSearched(
        [this](const Record& r, QStringView text) { return inventorySearchFinds(static_cast<const Product&>(r), text, m_foldedSearch); });
    m_history = new RecordTableModel(
        RecordTableModel::cells<InventoryMovement>([](const InventoryMovement& m, int, int role) { return movementRowCell(m, role); }), this);
    // A movement is never changed once recorded; a best seller's long history is not read through
    // on every change.
    m_history->setComparedRoles({});
    if (m_session)
        connect(m_session, &SessionStore::settingsChanged, this, &InventoryViewModel::changed);
    if (m_environment)
        new StoreWatch(&m_environment->modelContext(),
                       {Product::entityDescriptor().name, InventoryMovement::entityDescriptor().name, AppSettings::entityDescriptor().name},
                       [this](const QStringList& types) {
                           // A product change is checked first because refresh() also rereads the
                           // history and emits changed(). A movement-only change rereads just the
                           // history and emits no changed(). Anything else is the settings.
                           if (types.contains(Product::entityDescriptor().name))
                               refresh();  // the list, and the history of the selected product
                           else if (types.contains(InventoryMovement::entityDescriptor().name))
                               readHistory();
                           else
                               emit changed();  // the settings: the summary's currency
                       },
                       this);
    // This also runs without an environment: readHistory() returns at once and changed() is still
    // emitted.
    refresh();
}

InventoryViewModel::~InventoryViewModel() = default;

void InventoryViewModel::refresh()
{
    if (m_environment) {
        try {
            m_rows->readFollowed();
        } catch (const StoreError& e) {
            // The list stays as it was; the next change tries again.
            qCWarning(lcViewModels).noquote() << "The inventory could not be read:" << e.message();
            // Returning here skips readHistory() and changed(), so the history and summary stay as
            // they were too.
            return;
        }
    }
    readHistory();
    emit changed();
}

void InventoryViewModel::select(const QUuid& id)
{
    // Choosing the same id again does nothing, so no reread and no selectionChanged().
    if (m_selectedProductID == id)
        return;
    m_selectedProductID = id;
    readHistory();
    emit selectionChanged();
}

Product* InventoryViewModel::selectedProduct() const
{
    if (m_selectedProductID.isNull())
        return nullptr;
    // The lookup goes through m_rows, not m_listed, so a product hidden by the search is still
    // found.
    return m_rows->at<Product>(m_rows->rowOf(m_selectedProductID));
}

void InventoryViewModel::readHistory()
{
    if (!m_environment)
        return;
    // Another product's history goes into a fresh scope: the rows take it before the old scope
    // gives back the movements of the product no longer shown. The same product's history is read
    // again in its own scope, which holds the movements the rows show (already in memory, a
    // reading in a fresh scope would not take them, and giving back the old one would free them).
    Product* product = selectedProduct();
    const QUuid shown = product ? product->id() : QUuid();
    // Example: after product A's history is held, choosing B gives sameProduct false, so a fresh
    // scope is made. Choosing A again reuses the held scope. With nothing selected, shown is a
    // null QUuid, and it matches only if the held scope also belongs to a null id.
    const bool sameProduct = m_historyScope && shown == m_historyProductID;
    auto fresh = sameProduct ? nullptr : std::make_unique<ReadScope>(m_environment->modelContext());
    ReadScope& scope = sameProduct ? *m_historyScope : *fresh;
    std::vector<InventoryMovement*> history;
    if (product) {
        try {
            const ReadScope::Active reading(scope);
            history = product->movements().toVector();
        } catch (const StoreError& e) {
            qCWarning(lcViewModels).noquote() << "The stock history could not be read:" << e.message();
            // On failure the history rows are left unchanged and the fresh scope is dropped, so
            // m_historyScope still matches m_historyProductID.
            return;
        }
        // The sort is stable, so movements with equal timestamps keep the order in which the
        // product's movements were given.
        std::stable_sort(history.begin(), history.end(),
                         [](const InventoryMovement* a, const InventoryMovement* b) { return a->timestamp() > b->timestamp(); });
    }
    m_history->setRecords(history);
    if (fresh) {
        // The id is updated only together with the scope, so m_historyProductID always names the
        // product whose movements the held scope holds.
        m_historyScope = std::move(fresh);
        m_historyProductID = shown;
    }
}

QString InventoryViewModel::stockValueText() const
{
    return Currency::format(m_rows->total(m_valueTotal), currencySymbol(m_session));
}

QString InventoryViewModel::lowStockText() const { return QString::number(qint64(m_rows->total(m_lowTotal))); }

void InventoryViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    // Example: typing "ab" after "a" narrows, since "ab" contains "a". Deleting back to "a"
    // refilters everything. With an empty previous search any new text narrows, while clearing the
    // search always refilters.
    const QString folded = TextCase::folded(text);
    // A search that holds the one before finds only among what that found.
    const bool narrows = folded.contains(m_foldedSearch);
    m_searchText = text;
    m_foldedSearch = folded;
    if (narrows)
        m_listed->narrow();
    else
        m_listed->refilter();
    // The signal carries the raw text, even when only its folded form was unchanged.
    emit searchTextChanged(m_searchText);
}

double InventoryViewModel::totalValuation(const std::vector<Product*>& products)
{
    // Summed exactly, as the screen's list keeps it.
    ExactSum total;
    // Only inventory items count here, matching the rows that feed m_valueTotal.
    for (const Product* p : products)
        if (isInventoryItem(*p))
            total.add(p->stockValue());
    return total.value();
}

int InventoryViewModel::lowStockCount(const std::vector<Product*>& products)
{
    // No inventory-type filter is applied here: each product that PurchaseOrderService accepts is
    // counted.
    return int(std::count_if(products.begin(), products.end(), [](const Product* p) { return PurchaseOrderService::isLowStockCandidate(*p); }));
}

QString InventoryViewModel::currencySymbol(const SessionStore* session)
{
    if (session && session->settings())
        return session->settings()->currencySymbol();
    // Used when there is no session or no settings record.
    return QStringLiteral("₵");
}

QString InventoryViewModel::stockValueText(const std::vector<Product*>& products, const SessionStore* session)
{
    return Currency::format(totalValuation(products), currencySymbol(session));
}

QString InventoryViewModel::lowStockText(const std::vector<Product*>& products)
{
    return QString::number(lowStockCount(products));
}

QString InventoryViewModel::stockText(const Product& product)
{
    return Quantity::format(product.stockQuantity(), product.sellingUnit());
}

QString InventoryViewModel::detailSubtitle(const Product& product)
{
    return DotSeparated::join({product.sku(), product.supplier()});
}

QString InventoryViewModel::onHandText(const Product& product) { return stockText(product); }

QString InventoryViewModel::reorderLevelText(const Product& product)
{
    return Quantity::format(product.reorderLevel(), product.sellingUnit());
}

QString InventoryViewModel::productStockValueText(const Product& product)
{
    return Currency::format(product.stockValue(), QStringLiteral("₵"));
}

// The comparison is exact and case-sensitive across the eight raw types. Any other text, an empty
// one included, falls back to "Adjustment".
QString InventoryViewModel::movementTypeLabel(const QString& typeRaw)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"stockIn", "Stock In"},
        {"stockOut", "Stock Out"},
        {"adjustment", "Adjustment"},
        {"saleDeduction", "Sale"},
        {"returnRestock", "Return Restock"},
        {"supplierDelivery", "Supplier Delivery"},
        {"voidRestock", "Void"},
        {"costChange", "Cost Change"},
    };
    for (const auto& [raw, label] : labels) {
        if (typeRaw == QLatin1String(raw))
            return QString::fromLatin1(label);
    }
    return QStringLiteral("Adjustment");
}

QString InventoryViewModel::changeText(double quantityChange)
{
    // Example: 3 gets a leading "+", while 0 and negative values go to Quantity::format unchanged.
    if (quantityChange > 0)
        return QStringLiteral("+") + Quantity::format(quantityChange);
    return Quantity::format(quantityChange);
}

QString InventoryViewModel::stockAfterText(double stockAfter)
{
    return QStringLiteral("→ ") + Quantity::format(stockAfter);
}

QString InventoryViewModel::timestampText(const QDateTime& timestamp)
{
    return DateHelpers::abbreviatedDateTime(timestamp);
}
