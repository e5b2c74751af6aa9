#include "Views/PurchaseOrders/PurchaseOrdersView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/SymbolIcons.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kOrderIdRole = Qt::UserRole + 1;

// One row of the list: number and supplier over the line count and date; status and value right.
QWidget* purchaseOrderRow(const PurchaseOrder& order, QWidget* parent)
{
    const PurchaseOrdersViewModel::RowText text = PurchaseOrdersViewModel::rowText(order);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("purchaseOrderRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 5, 6, 5);
    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    auto* title = new QLabel(text.title, row);
    title->setObjectName(QStringLiteral("orderRowTitle"));
    auto* subtitle = new CaptionLabel(text.subtitle, row);
    subtitle->setObjectName(QStringLiteral("orderRowSubtitle"));
    left->addWidget(title);
    left->addWidget(subtitle);
    auto* right = new QVBoxLayout;
    right->setSpacing(3);
    right->addWidget(new PurchaseOrderStatusBadge(order, row), 0, Qt::AlignRight);
    auto* value = new CaptionLabel(text.value, row);
    value->setObjectName(QStringLiteral("orderRowValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(false);
    right->addWidget(value, 0, Qt::AlignRight);
    layout->addLayout(left, 1);
    layout->addLayout(right);
    return row;
}

} // namespace

PurchaseOrdersView::PurchaseOrdersView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new PurchaseOrdersViewModel(environment, &session, this))
{
    setObjectName(QStringLiteral("purchaseOrdersView"));
    setWindowTitle(QStringLiteral("Purchase Orders"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* listPane = new QWidget(split);
    listPane->setObjectName(QStringLiteral("purchaseOrdersListPane"));
    listPane->setMinimumWidth(360);
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 0);
    m_newOrderButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Purchase Order"), listPane);
    m_newOrderButton->setObjectName(QStringLiteral("newPurchaseOrderButton"));
    m_lowStockButton = new QPushButton(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")), QString(), listPane);
    m_lowStockButton->setObjectName(QStringLiteral("newFromLowStockButton"));
    buttons->addWidget(m_newOrderButton);
    buttons->addWidget(m_lowStockButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 12, 12, 12);
    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("purchaseOrderSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search orders, suppliers or products"));
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search, 1);
    auto* segments = new QWidget(listPane);
    segments->setFixedWidth(120);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto makeSegment = [&](const QString& label, const char* name) {
        auto* b = new QToolButton(segments);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(label);
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        segmentRow->addWidget(b);
        return b;
    };
    m_allButton = makeSegment(QStringLiteral("All"), "allOrdersButton");
    m_openButton = makeSegment(QStringLiteral("Open"), "openOrdersButton");
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_allButton);
    group->addButton(m_openButton);
    m_allButton->setChecked(true);
    searchRow->addWidget(segments);
    column->addLayout(searchRow);

    m_message = new QLabel(listPane);
    m_message->setObjectName(QStringLiteral("lowStockResultLabel"));
    m_message->setWordWrap(true);
    m_message->setForegroundRole(QPalette::PlaceholderText);
    m_message->setContentsMargins(12, 0, 12, 8);
    m_message->hide();
    column->addWidget(m_message);

    auto* divider = new QFrame(listPane);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_listStack = new QStackedWidget(listPane);
    m_noOrders = new EmptyStateView(QStringLiteral("doc.text"), QStringLiteral("No purchase orders yet"),
                                    QStringLiteral("Use New from Low Stock to order everything that's running low, one order per supplier."),
                                    m_listStack);
    m_noOrders->setObjectName(QStringLiteral("noPurchaseOrdersState"));
    m_list = new QListWidget(m_listStack);
    m_list->setObjectName(QStringLiteral("purchaseOrderList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listStack->addWidget(m_noOrders);
    m_listStack->addWidget(m_list);
    column->addWidget(m_listStack, 1);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("purchaseOrderDetailStack"));
    m_detailStack->setMinimumWidth(520);
    m_noSelection = new EmptyStateView(QStringLiteral("doc.text"), QStringLiteral("Select a purchase order"),
                                       QStringLiteral("Choose an order to edit it, send it to the supplier, or receive a delivery."),
                                       m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noOrderSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    split->addWidget(listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_newOrderButton, &QPushButton::clicked, m_viewModel, &PurchaseOrdersViewModel::newOrder);
    connect(m_lowStockButton, &QPushButton::clicked, m_viewModel, &PurchaseOrdersViewModel::newFromLowStock);
    connect(m_search, &QLineEdit::textChanged, m_viewModel, &PurchaseOrdersViewModel::setSearchText);
    connect(m_openButton, &QAbstractButton::toggled, m_viewModel, &PurchaseOrdersViewModel::setShowOpenOnly);
    connect(m_viewModel, &PurchaseOrdersViewModel::listChanged, this, &PurchaseOrdersView::rebuildList);
    connect(m_viewModel, &PurchaseOrdersViewModel::selectionChanged, this, [this] {
        syncListSelection();
        rebuildDetail();
    });
    connect(m_viewModel, &PurchaseOrdersViewModel::messageChanged, this, [this] {
        m_message->setText(m_viewModel->message());
        m_message->setVisible(!m_viewModel->message().isEmpty());
    });
    // The alert is shown once the button's own click has ended.
    connect(m_viewModel, &PurchaseOrdersViewModel::errorChanged, this, [this] {
        if (!m_viewModel->errorMessage().isEmpty())
            QTimer::singleShot(0, this, &PurchaseOrdersView::showError);
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const auto chosen = m_list->selectedItems();
        if (m_syncingSelection || chosen.isEmpty())
            return;
        m_viewModel->select(chosen.front()->data(kOrderIdRole).toUuid());
    });
    if (m_environment) {
        const QStringList watched{PurchaseOrder::entityDescriptor().name, PurchaseOrderLine::entityDescriptor().name,
                                  Product::entityDescriptor().name, Supplier::entityDescriptor().name,
                                  InventoryMovement::entityDescriptor().name};
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this, watched](const QStringList& types) {
            for (const QString& t : types) {
                if (watched.contains(t)) {
                    refresh();
                    return;
                }
            }
        });
    }
    rebuildList();
    rebuildDetail();
}

PurchaseOrderDetailView* PurchaseOrdersView::detail() const
{
    return m_detail;
}

void PurchaseOrdersView::refresh()
{
    // The view model announces the list and the selection; the detail follows the same records.
    m_viewModel->refresh();
}

void PurchaseOrdersView::rebuildList()
{
    m_lowStockButton->setText(m_viewModel->lowStockButtonTitle());
    m_lowStockButton->setEnabled(m_viewModel->lowStockCount() > 0);
    const std::vector<PurchaseOrder*> orders = m_viewModel->filtered();
    m_noOrders->setTitle(m_viewModel->emptyTitle());
    m_listStack->setCurrentWidget(orders.empty() ? static_cast<QWidget*>(m_noOrders) : m_list);
    m_syncingSelection = true;
    m_list->clear();
    for (PurchaseOrder* order : orders) {
        auto* item = new QListWidgetItem;
        item->setData(kOrderIdRole, order->id());
        item->setData(Qt::AccessibleTextRole, PurchaseOrdersViewModel::rowText(*order).title);
        QWidget* row = purchaseOrderRow(*order, m_list);
        item->setSizeHint(row->sizeHint());
        m_list->addItem(item);
        m_list->setItemWidget(item, row);
    }
    m_syncingSelection = false;
    syncListSelection();
}

void PurchaseOrdersView::syncListSelection()
{
    m_syncingSelection = true;
    QListWidgetItem* current = nullptr;
    for (int i = 0; i < m_list->count(); ++i) {
        if (!m_viewModel->selectedOrderID().isNull() && m_list->item(i)->data(kOrderIdRole).toUuid() == m_viewModel->selectedOrderID()) {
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

void PurchaseOrdersView::rebuildDetail()
{
    PurchaseOrder* order = m_viewModel->selected();
    if (m_detail && (!order || &m_detail->order() != order)) {
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!order) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    if (!m_detail) {
        // A fresh detail for each order: its search, message and sheets start anew.
        m_detail = new PurchaseOrderDetailView(*order, m_viewModel->products(), m_viewModel->suppliers(), m_environment, &m_session,
                                               m_detailStack);
        connect(m_detail, &PurchaseOrderDetailView::done, m_viewModel, &PurchaseOrdersViewModel::clearSelection);
        m_detailStack->addWidget(m_detail);
    } else {
        m_detail->setCatalogue(m_viewModel->products(), m_viewModel->suppliers());
    }
    m_detailStack->setCurrentWidget(m_detail);
}

void PurchaseOrdersView::showError()
{
    const QString message = m_viewModel->errorMessage();
    if (message.isEmpty())
        return;
    if (m_environment && m_environment->messagePresenter())
        m_environment->messagePresenter()->showMessage(QStringLiteral("Purchase Orders"), message);
    m_viewModel->clearError();
}
