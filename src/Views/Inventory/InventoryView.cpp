#include "Views/Inventory/InventoryView.h"

#include <algorithm>

#include "Components/EmptyStateView.h"
#include "Components/StatCard.h"
#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "ViewModels/InventoryViewModel.h"
#include "Views/Inventory/InventoryRowDelegate.h"
#include "Views/Inventory/ProductInventoryDetail.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Utilities/Palette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

InventoryView::InventoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new InventoryViewModel(this))
{
    setObjectName(QStringLiteral("inventoryView"));
    setWindowTitle(QStringLiteral("Inventory"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("inventorySplit"));
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    // List pane.
    auto* listPane = new QWidget(split);
    listPane->setObjectName(QStringLiteral("inventoryListPane"));
    listPane->setMinimumWidth(380);
    auto* listColumn = new QVBoxLayout(listPane);
    listColumn->setSpacing(10);

    m_summary = new QWidget(listPane);
    m_summary->setObjectName(QStringLiteral("inventorySummary"));
    auto* summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(14);
    listColumn->addWidget(m_summary);

    auto* divider = new QFrame(listPane);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    listColumn->addWidget(divider);

    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("inventorySearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search products"));
    m_search->setClearButtonEnabled(true);
    listColumn->addWidget(m_search);

    m_listStack = new QStackedWidget(listPane);
    m_listStack->setObjectName(QStringLiteral("inventoryListStack"));
    m_noItems = new EmptyStateView(QStringLiteral("archivebox"), QStringLiteral("No stock-tracked items"),
                                   QStringLiteral("Only Inventory Items have stock to count. Non-inventory items and services are sold "
                                                  "without stock — manage them in Products."),
                                   m_listStack);
    m_noItems->setObjectName(QStringLiteral("noStockTrackedItemsState"));
    m_list = new QListWidget(m_listStack);
    m_list->setObjectName(QStringLiteral("inventoryList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new InventoryRowDelegate(m_list));
    m_listStack->addWidget(m_noItems);
    m_listStack->addWidget(m_list);
    listColumn->addWidget(m_listStack, 1);

    // Detail pane.
    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("inventoryDetailStack"));
    m_detailStack->setMinimumWidth(420);
    m_noSelection = new EmptyStateView(QStringLiteral("archivebox"), QStringLiteral("Select a product"),
                                       QStringLiteral("Pick a product to see its stock history and make adjustments."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSelectionState"));
    m_detail = new ProductInventoryDetail(m_detailStack);
    m_detailStack->addWidget(m_noSelection);
    m_detailStack->addWidget(m_detail);

    split->addWidget(listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &InventoryViewModel::setSearchText);
    connect(m_viewModel, &InventoryViewModel::searchTextChanged, this, [this] { rebuildList(); });
    // Selection, not the current row: the list may move its current row by itself (on focus)
    // without the person choosing anything.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // A list rebuilt by a search leaves the selection alone.
        const auto chosen = m_list->selectedItems();
        if (m_syncingSelection || chosen.isEmpty())
            return;
        selectProduct(chosen.front()->data(InventoryRowDelegate::ProductIdRole).toUuid());
    });
    connect(m_detail, &ProductInventoryDetail::adjustRequested, this, &InventoryView::showAdjustSheet);
    connect(&m_session, &SessionStore::settingsChanged, this, [this] { rebuildSummary(); });
    if (m_environment) {
        const QStringList watched{Product::entityDescriptor().name, InventoryMovement::entityDescriptor().name,
                                  AppSettings::entityDescriptor().name};
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this, watched](const QStringList& types) {
            for (const QString& t : types) {
                if (watched.contains(t)) {
                    refresh();
                    return;
                }
            }
        });
    }
    refresh();
}

Product* InventoryView::selectedProduct() const
{
    if (m_selectedProductID.isNull())
        return nullptr;
    for (Product* p : m_products) {
        if (p->id() == m_selectedProductID)
            return p;
    }
    return nullptr;
}

void InventoryView::selectProduct(const QUuid& id)
{
    if (m_selectedProductID == id)
        return;
    m_selectedProductID = id;
    syncListSelection();
    rebuildDetail();
}

void InventoryView::syncListSelection()
{
    m_syncingSelection = true;
    QListWidgetItem* current = nullptr;
    for (int i = 0; i < m_list->count() && !m_selectedProductID.isNull(); ++i) {
        if (m_list->item(i)->data(InventoryRowDelegate::ProductIdRole).toUuid() == m_selectedProductID) {
            current = m_list->item(i);
            break;
        }
    }
    if (current)
        m_list->setCurrentItem(current);
    else
        m_list->clearSelection();
    m_syncingSelection = false;
}

void InventoryView::refresh()
{
    m_products.clear();
    if (m_environment) {
        m_products = m_environment->modelContext().fetch<Product>(
            FetchDescriptor<Product>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
    }
    rebuildSummary();
    rebuildList();
    rebuildDetail();
}

void InventoryView::rebuildSummary()
{
    // The cards hold fixed figures, so new ones replace the old.
    for (QWidget* old : m_summary->findChildren<StatCard*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto* layout = static_cast<QHBoxLayout*>(m_summary->layout());
    auto* value = new StatCard(QStringLiteral("Stock Value"), InventoryViewModel::stockValueText(m_products, &m_session), std::nullopt,
                               QStringLiteral("archivebox.fill"), palette().color(QPalette::Highlight), m_summary);
    value->setObjectName(QStringLiteral("stockValueCard"));
    auto* low = new StatCard(QStringLiteral("Low Stock"), InventoryViewModel::lowStockText(m_products), std::nullopt,
                             QStringLiteral("exclamationmark.triangle.fill"), Palette::warning(), m_summary);
    low->setObjectName(QStringLiteral("lowStockCard"));
    layout->addWidget(value, 1);
    layout->addWidget(low, 1);
}

void InventoryView::rebuildList()
{
    m_listStack->setCurrentWidget(InventoryViewModel::hasStockTrackedProducts(m_products) ? static_cast<QWidget*>(m_list) : m_noItems);
    m_syncingSelection = true;
    m_list->clear();
    for (Product* p : m_viewModel->filteredProducts(m_products)) {
        // Filled before it joins the list: each change of a listed item is announced to the view.
        auto* item = new QListWidgetItem(p->name());
        item->setData(InventoryRowDelegate::SkuRole, p->sku());
        item->setData(InventoryRowDelegate::StockTextRole, InventoryViewModel::stockText(*p));
        item->setData(InventoryRowDelegate::LowStockRole, p->isLowStock());
        item->setData(InventoryRowDelegate::ProductIdRole, p->id());
        m_list->addItem(item);
    }
    m_syncingSelection = false;
    syncListSelection();
}

void InventoryView::rebuildDetail()
{
    Product* product = selectedProduct();
    if (!product) {
        // A sheet left open for a product deleted elsewhere has nothing to change any more.
        if (m_sheet)
            m_sheet->reject();
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    // The product's own ledger, newest first; no scan of every movement in the store.
    std::vector<InventoryMovement*> history = product->movements().toVector();
    std::stable_sort(history.begin(), history.end(),
                     [](const InventoryMovement* a, const InventoryMovement* b) { return a->timestamp() > b->timestamp(); });
    m_detail->setContent(*product, m_viewModel->movements(product, history));
    m_detailStack->setCurrentWidget(m_detail);
}

void InventoryView::showAdjustSheet()
{
    Product* product = selectedProduct();
    if (!product || m_sheet)
        return;
    m_sheet = new StockAdjustmentSheet(*product, m_environment, &m_session, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closing leaves the selection as it was; the store's change notice redraws the rest.
    connect(m_sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
    m_sheet->open();
}
