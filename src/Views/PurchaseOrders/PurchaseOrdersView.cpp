/*
 * Builds the purchase orders screen, with a list pane and a detail stack side by side in a
 * splitter, both driven by PurchaseOrdersViewModel. Header actions (new order, new from low stock,
 * search, All/Open) go straight to view-model slots. The view model's signals come back to update
 * the low-stock button, the result message, the list selection and the detail. A new
 * PurchaseOrderDetailView is made whenever another order is selected; when the same order stays
 * selected, the existing one is refreshed in place. Errors are shown through the environment's
 * message presenter once the current click has ended, then cleared.
 */
#include "Views/PurchaseOrders/PurchaseOrdersView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Components/SymbolIcons.h"
#include "Components/WidgetRowDelegate.h"
#include "Models/PurchaseOrder.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of the list: number and supplier over the line count and date; status and value right.
QWidget* purchaseOrderRow(const PurchaseOrder& order, QWidget* parent)
{
    // The row's text comes from the view model's static rowText, and this builder only lays it
    // out.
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
    // A stretch of 1 gives the left column the spare width, so the badge and value stay against
    // the right edge.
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

    m_noOrders = new EmptyStateView(QStringLiteral("doc.text"), QStringLiteral("No purchase orders yet"),
                                    QStringLiteral("Use New from Low Stock to order everything that's running low, one order per supplier."));
    m_noOrders->setObjectName(QStringLiteral("noPurchaseOrdersState"));
    m_listPane = new ListPane(m_viewModel->listModel(), m_noOrders, QStringLiteral("purchaseOrderList"), split);
    m_listPane->setObjectName(QStringLiteral("purchaseOrdersListPane"));
    m_listPane->setMinimumWidth(360);
    // Copied into a local so the delegate's lambda captures the view model pointer rather than the
    // view.
    PurchaseOrdersViewModel* vm = m_viewModel;
    // The delegate asks for a widget for each list row; a row with no order behind it gets none.
    new WidgetRowDelegate(m_listPane->view(), [vm](const QModelIndex& row) -> QWidget* {
        const PurchaseOrder* order = vm->orderAt(row.row());
        return order ? purchaseOrderRow(*order, nullptr) : nullptr;
    });

    QBoxLayout* buttons = m_listPane->addHeaderRow(0);
    m_newOrderButton = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Purchase Order"), m_listPane);
    m_newOrderButton->setObjectName(QStringLiteral("newPurchaseOrderButton"));
    // Created with no text, because showListState fills it in from the view model.
    m_lowStockButton = new QPushButton(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")), QString(), m_listPane);
    m_lowStockButton->setObjectName(QStringLiteral("newFromLowStockButton"));
    buttons->addWidget(m_newOrderButton);
    buttons->addWidget(m_lowStockButton);
    buttons->addStretch(1);

    m_search = m_listPane->addSearchField(m_listPane->addHeaderRow(), QStringLiteral("purchaseOrderSearchField"),
                                          QStringLiteral("Search orders, suppliers or products"));
    // All / Open sit on a row of their own, so the search keeps the pane's width for its hint.
    QBoxLayout* filterRow = m_listPane->addHeaderRow(12, 0);
    auto* segments = new QWidget(m_listPane);
    // The two segments expand to share this fixed width, about 60 pixels each.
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
    // Only Open's toggled signal is connected: checking All unchecks Open in the exclusive group,
    // which sends false.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_allButton);
    group->addButton(m_openButton);
    // This is set before the signals are connected, and Open stays unchecked, so the view model
    // gets no setShowOpenOnly call at start.
    m_allButton->setChecked(true);
    filterRow->addWidget(segments);
    filterRow->addStretch(1);

    // The result of New from Low Stock keeps its room, so the list stays where it was as it comes
    // and goes; a longer one is cut, whole in its tooltip.
    QBoxLayout* messageRow = m_listPane->addHeaderRow(8, 0);
    m_message = new MessageLabel(m_listPane);
    m_message->setObjectName(QStringLiteral("lowStockResultLabel"));
    // The placeholder colour makes the low-stock result read as a muted note.
    m_message->setColour(palette().color(QPalette::PlaceholderText));
    m_message->holdLines(2);
    messageRow->addWidget(m_message, 1);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("purchaseOrderDetailStack"));
    m_detailStack->setMinimumWidth(520);
    m_noSelection = new EmptyStateView(QStringLiteral("doc.text"), QStringLiteral("Select a purchase order"),
                                       QStringLiteral("Choose an order to edit it, send it to the supplier, or receive a delivery."),
                                       m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noOrderSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    // The splitter gives any extra width to the detail, while the list keeps its size.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_newOrderButton, &QPushButton::clicked, m_viewModel, &PurchaseOrdersViewModel::newOrder);
    connect(m_lowStockButton, &QPushButton::clicked, m_viewModel, &PurchaseOrdersViewModel::newFromLowStock);
    connect(m_search, &QLineEdit::textChanged, m_viewModel, &PurchaseOrdersViewModel::setSearchText);
    connect(m_openButton, &QAbstractButton::toggled, m_viewModel, &PurchaseOrdersViewModel::setShowOpenOnly);
    connect(m_viewModel, &PurchaseOrdersViewModel::listChanged, this, &PurchaseOrdersView::showListState);
    // A choice in the list only asks the view model to select. The list is then re-selected by ID,
    // and the detail rebuilt, when selectionChanged comes back.
    connect(m_listPane, &ListPane::chosen, m_viewModel, &PurchaseOrdersViewModel::select);
    connect(m_viewModel, &PurchaseOrdersViewModel::selectionChanged, this, [this] {
        m_listPane->select(m_viewModel->selectedOrderID());
        rebuildDetail();
    });
    connect(m_viewModel, &PurchaseOrdersViewModel::messageChanged, this, [this] { m_message->setMessage(m_viewModel->message()); });
    // The alert is shown once the button's own click has ended.
    connect(m_viewModel, &PurchaseOrdersViewModel::errorChanged, this, [this] {
        // An empty error message schedules nothing.
        if (!m_viewModel->errorMessage().isEmpty())
            QTimer::singleShot(0, this, &PurchaseOrdersView::showError);
    });
    // Sets the button, empty-state title and detail pane before any signal arrives.
    showListState();
    rebuildDetail();
}

PurchaseOrderDetailView* PurchaseOrdersView::detail() const
{
    return m_detail;
}

void PurchaseOrdersView::showListState()
{
    m_lowStockButton->setText(m_viewModel->lowStockButtonTitle());
    m_lowStockButton->setEnabled(m_viewModel->lowStockCount() > 0);
    m_noOrders->setTitle(m_viewModel->emptyTitle());
}

void PurchaseOrdersView::rebuildDetail()
{
    PurchaseOrder* order = m_viewModel->selected();
    // The old detail is removed when nothing or a different order is selected. deleteLater is used
    // because this can run while the detail's own done signal is still being handled.
    if (m_detail && (!order || &m_detail->order() != order)) {
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (!order) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    // The same order is still selected, so the existing detail keeps its state and re-reads with
    // the fresh supplier list.
    if (!m_detail) {
        // A fresh detail for each order: its search, message and sheets start anew.
        m_detail = new PurchaseOrderDetailView(*order, m_viewModel->stockItems(), m_viewModel->suppliers(), m_environment, &m_session,
                                               m_detailStack);
        connect(m_detail, &PurchaseOrderDetailView::done, m_viewModel, &PurchaseOrdersViewModel::clearSelection);
        m_detailStack->addWidget(m_detail);
    } else {
        m_detail->storeChanged(m_viewModel->suppliers());
    }
    m_detailStack->setCurrentWidget(m_detail);
}

void PurchaseOrdersView::showError()
{
    const QString message = m_viewModel->errorMessage();
    // Checked again, because the error may have been cleared between the queued call and now.
    if (message.isEmpty())
        return;
    // With no presenter the message is not shown, but it is still cleared.
    if (m_environment && m_environment->messagePresenter())
        m_environment->messagePresenter()->showMessage(QStringLiteral("Purchase Orders"), message);
    m_viewModel->clearError();
}
