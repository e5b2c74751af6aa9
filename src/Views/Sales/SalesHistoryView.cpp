#include "Views/Sales/SalesHistoryView.h"

#include "Components/EmptyStateView.h"
#include "Components/PlaceholderWidth.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/Clock.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Sales/SaleDetailView.h"
#include "Views/Sales/SaleListModel.h"
#include "Views/Sales/SaleRowDelegate.h"
#include "Views/Sales/VoidSaleSheet.h"

#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QDate historyToday() { return Clock::now().toLocalTime().date(); }

} // namespace

SalesHistoryView::SalesHistoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session),
      m_viewModel(new SalesHistoryViewModel(historyToday(), session, this)), m_model(new SaleListModel(this))
{
    setObjectName(QStringLiteral("salesHistoryView"));
    setWindowTitle(QStringLiteral("Sales History"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    auto* listPane = new QWidget(split);
    listPane->setMinimumWidth(440);
    auto* column = new QVBoxLayout(listPane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(10, 10, 10, 10);
    m_search = new QLineEdit(listPane);
    m_search->setObjectName(QStringLiteral("historySearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search invoice, customer, cashier"));
    m_search->setClearButtonEnabled(true);
    PlaceholderWidth::keepWhole(m_search);
    m_from = new QDateEdit(m_viewModel->startDate(), listPane);
    m_from->setObjectName(QStringLiteral("historyFromDate"));
    m_from->setAccessibleName(QStringLiteral("From"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(m_viewModel->endDate(), listPane);
    m_to->setObjectName(QStringLiteral("historyToDate"));
    m_to->setAccessibleName(QStringLiteral("To"));
    m_to->setCalendarPopup(true);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("–"), listPane));
    filters->addWidget(m_to);
    column->addLayout(filters);
    auto* divider = new QFrame(listPane);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_listStack = new QStackedWidget(listPane);
    m_listStack->setObjectName(QStringLiteral("historyListStack"));
    m_noSales = new EmptyStateView(QStringLiteral("receipt"), QStringLiteral("No transactions"),
                                   QStringLiteral("Adjust the date range or search to find a sale."), m_listStack);
    m_noSales->setObjectName(QStringLiteral("noTransactionsState"));
    m_list = new QListView(m_listStack);
    m_list->setObjectName(QStringLiteral("salesHistoryList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SaleRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listStack->addWidget(m_noSales);
    m_listStack->addWidget(m_list);
    column->addWidget(m_listStack, 1);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("historyDetailStack"));
    m_detailStack->setMinimumWidth(360);
    m_noSelection = new EmptyStateView(QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Select a transaction"),
                                       QStringLiteral("Choose a sale to view its full receipt detail."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSaleSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    split->addWidget(listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &SalesHistoryViewModel::setSearchText);
    connect(m_from, &QDateEdit::dateChanged, m_viewModel, &SalesHistoryViewModel::setStartDate);
    connect(m_to, &QDateEdit::dateChanged, m_viewModel, &SalesHistoryViewModel::setEndDate);
    connect(m_viewModel, &SalesHistoryViewModel::periodChanged, this, [this] {
        // The To day may have moved with the clock.
        if (m_to->date() != m_viewModel->endDate())
            m_to->setDate(m_viewModel->endDate());
        reload();
    });
    connect(m_viewModel, &SalesHistoryViewModel::listChanged, this, &SalesHistoryView::showList);
    connect(m_viewModel, &SalesHistoryViewModel::selectionChanged, this, &SalesHistoryView::showDetail);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_syncing && current.isValid())
            m_viewModel->select(m_model->sale(current.row()));
    });
    connect(&m_session, &SessionStore::currentUserChanged, m_viewModel, &SalesHistoryViewModel::refilter);
    connect(&m_session, &SessionStore::currentTillShiftChanged, this, &SalesHistoryView::showDetail);
    if (m_environment) {
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this](const QStringList& types) {
            for (const char* watched : {"Sale", "SaleItem", "Payment", "User", "Customer", "TillShift"})
                if (types.contains(QLatin1String(watched))) {
                    reload();
                    return;
                }
        });
    }
    // A screen left open overnight lists the new day's sales.
    auto* dayTimer = new QTimer(this);
    dayTimer->setInterval(60 * 1000);
    connect(dayTimer, &QTimer::timeout, this, &SalesHistoryView::checkDay);
    dayTimer->start();
    reload();
}

SaleDetailView* SalesHistoryView::detail() const { return m_detail; }

ReceiptView* SalesHistoryView::receiptSheet() const { return m_receipt; }

VoidSaleSheet* SalesHistoryView::voidSheet() const { return m_voidSheet; }

void SalesHistoryView::reload()
{
    if (m_environment)
        m_viewModel->reload(m_environment->modelContext());
    else
        showList();
}

void SalesHistoryView::checkDay() { m_viewModel->dayChanged(historyToday()); }

void SalesHistoryView::showList()
{
    const auto& sales = m_viewModel->visibleSales();
    m_syncing = true;
    m_model->setSales(sales);
    m_syncing = false;
    m_listStack->setCurrentWidget(sales.empty() ? static_cast<QWidget*>(m_noSales) : m_list);
    syncSelection();
}

void SalesHistoryView::syncSelection()
{
    m_syncing = true;
    const auto& id = m_viewModel->selectedSaleID();
    const int row = id ? m_model->rowOf(*id) : -1;
    if (row >= 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clear();
    m_syncing = false;
}

void SalesHistoryView::showDetail()
{
    if (m_detail) {
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    Sale* sale = m_viewModel->selectedSale();
    if (!sale) {
        m_detailStack->setCurrentWidget(m_noSelection);
        return;
    }
    m_detail = new SaleDetailView(*sale, m_session, m_detailStack);
    connect(m_detail, &SaleDetailView::reprintRequested, this, &SalesHistoryView::reprintSelected);
    connect(m_detail, &SaleDetailView::voidRequested, this, &SalesHistoryView::voidSelected);
    m_detailStack->addWidget(m_detail);
    m_detailStack->setCurrentWidget(m_detail);
}

void SalesHistoryView::reprintSelected()
{
    Sale* sale = m_viewModel->selectedSale();
    if (!m_environment || !sale || m_receipt)
        return;
    // The selection's own read keeps the sale in memory while its receipt is open.
    m_receipt = ReceiptView::present(*m_environment, *sale, this, [this] { m_receipt = nullptr; });
}

void SalesHistoryView::voidSelected()
{
    Sale* sale = m_viewModel->selectedSale();
    if (!sale || m_voidSheet)
        return;
    m_voidSheet = new VoidSaleSheet(*sale, m_environment, m_session, this);
    connect(m_voidSheet, &QDialog::finished, m_voidSheet, &QObject::deleteLater);
    m_voidSheet->open();
}
