/*
 * Builds the inventory screen as a splitter, with the list pane on the left and a stacked detail
 * pane on the right, and wires both to InventoryViewModel. Search text and a person's chosen row
 * go to the view model. Its selectionChanged signal moves the list's highlight and redraws the
 * detail, and its changed signal rebuilds the summary cards and the detail. The adjustment sheet
 * opens from the detail's button, only one at a time, and m_sheet is cleared when it finishes.
 */
#include "Views/Inventory/InventoryView.h"

#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/StatCard.h"
#include "Models/Product.h"
#include "Services/SessionStore.h"
#include "ViewModels/InventoryViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Inventory/InventoryRowDelegate.h"
#include "Views/Inventory/ProductInventoryDetail.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Utilities/Palette.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

InventoryView::InventoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new InventoryViewModel(environment, &session, this))
{
    setObjectName(QStringLiteral("inventoryView"));
    setWindowTitle(QStringLiteral("Inventory"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("inventorySplit"));
    // The panes cannot be collapsed. Together with the minimum widths of 380 and 420, both panes
    // stay usable however the splitter is dragged.
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    // List pane: the summary and the search above the list.
    m_noItems = new EmptyStateView(QStringLiteral("archivebox"), QStringLiteral("No stock-tracked items"),
                                   QStringLiteral("Only Inventory Items have stock to count. Non-inventory items and services are sold "
                                                  "without stock — manage them in Products."));
    m_noItems->setObjectName(QStringLiteral("noStockTrackedItemsState"));
    m_listPane = new ListPane(m_viewModel->listModel(), m_noItems, QStringLiteral("inventoryList"), split);
    m_listPane->setObjectName(QStringLiteral("inventoryListPane"));
    m_listPane->setMinimumWidth(380);
    // A search that finds nothing leaves an empty list; the placeholder is for a store without
    // stock-tracked items.
    m_listPane->setPlaceholderFor(m_viewModel->stockTrackedModel());
    m_listPane->view()->setItemDelegate(new InventoryRowDelegate(m_listPane->view()));

    m_summary = new QWidget(m_listPane);
    m_summary->setObjectName(QStringLiteral("inventorySummary"));
    auto* summaryRow = new QHBoxLayout(m_summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(14);
    // The summary gets a header row of its own, and the search field gets a second header row.
    m_listPane->addHeaderRow(0)->addWidget(m_summary);

    m_search = m_listPane->addSearchField(m_listPane->addHeaderRow(), QStringLiteral("inventorySearchField"), QStringLiteral("Search products"));

    // Detail pane.
    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("inventoryDetailStack"));
    m_detailStack->setMinimumWidth(420);
    m_noSelection = new EmptyStateView(QStringLiteral("archivebox"), QStringLiteral("Select a product"),
                                       QStringLiteral("Pick a product to see its stock history and make adjustments."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSelectionState"));
    m_detail = new ProductInventoryDetail(m_viewModel->historyModel(), m_detailStack);
    m_detailStack->addWidget(m_noSelection);
    m_detailStack->addWidget(m_detail);

    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    // Only the detail pane takes extra width, so the list keeps its width as the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &InventoryViewModel::setSearchText);
    // Only a person's choice selects: the list may move its current row by itself (on focus).
    connect(m_listPane, &ListPane::chosen, m_viewModel, &InventoryViewModel::select);
    // A selection made by the view model is mirrored in the list's highlight before the detail is
    // redrawn for it.
    connect(m_viewModel, &InventoryViewModel::selectionChanged, this, [this] {
        m_listPane->select(m_viewModel->selectedProductID());
        rebuildDetail();
    });
    // Any store change can alter the totals and the selected product's figures, so both are
    // rebuilt.
    connect(m_viewModel, &InventoryViewModel::changed, this, [this] {
        rebuildSummary();
        rebuildDetail();
    });
    connect(m_detail, &ProductInventoryDetail::adjustRequested, this, &InventoryView::showAdjustSheet);
    // The first fill, because the signals fire only on later changes.
    rebuildSummary();
    rebuildDetail();
}

Product* InventoryView::selectedProduct() const { return m_viewModel->selectedProduct(); }

void InventoryView::rebuildSummary()
{
    // The cards hold fixed figures, so new ones replace the old.
    for (QWidget* old : m_summary->findChildren<StatCard*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    auto* layout = static_cast<QHBoxLayout*>(m_summary->layout());
    auto* value = new StatCard(QStringLiteral("Stock Value"), m_viewModel->stockValueText(), std::nullopt,
                               QStringLiteral("archivebox.fill"), palette().color(QPalette::Highlight), m_summary);
    value->setObjectName(QStringLiteral("stockValueCard"));
    auto* low = new StatCard(QStringLiteral("Low Stock"), m_viewModel->lowStockText(), std::nullopt,
                             QStringLiteral("exclamationmark.triangle.fill"), Palette::warning(), m_summary);
    low->setObjectName(QStringLiteral("lowStockCard"));
    // An equal stretch of 1 splits the row evenly between the two cards.
    layout->addWidget(value, 1);
    layout->addWidget(low, 1);
}

void InventoryView::rebuildDetail()
{
    Product* product = selectedProduct();
    // Null when nothing is selected or when the selected product no longer exists.
    if (!product) {
        // A sheet left open for a product deleted elsewhere has nothing to change any more.
        if (m_sheet)
            m_sheet->reject();
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    m_detail->setContent(*product);
    m_detailStack->setCurrentWidget(m_detail);
}

void InventoryView::showAdjustSheet()
{
    Product* product = selectedProduct();
    // Does nothing without a product, or while a sheet is already open, so repeated presses never
    // stack sheets.
    if (!product || m_sheet)
        return;
    m_sheet = new StockAdjustmentSheet(*product, m_environment, &m_session, this);
    // The sheet frees itself when it closes. m_sheet is a QPointer, so it also turns null if the
    // sheet is destroyed some other way.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Closing leaves the selection as it was; the store's change notice redraws the rest.
    connect(m_sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
    // open() shows the sheet and returns at once; the result arrives through finished.
    m_sheet->open();
}
