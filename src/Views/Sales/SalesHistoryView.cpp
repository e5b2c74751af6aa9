/*
 * Builds the sales-history screen: a splitter with the list pane on the left (a search field, from
 * and to date edits, and rows painted by SaleRowDelegate) and a stack on the right. The stack
 * shows either a "Select a transaction" placeholder or a SaleDetailView of the selected sale. The
 * controls feed SalesHistoryViewModel, which holds the sales and the selection. Its signals move
 * the list highlight, the date edits and the detail. The detail's requests open a receipt or a
 * void sheet, at most one of each at a time; QPointer members clear themselves when those widgets
 * are deleted.
 */
#include "Views/Sales/SalesHistoryView.h"

#include "Components/EmptyStateView.h"
#include "Components/ListPane.h"
#include "Models/Sale.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/Clock.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Sales/SaleDetailView.h"
#include "Views/Sales/SaleRowDelegate.h"
#include "Views/Sales/VoidSaleSheet.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Today in local time from Clock; it seeds the view model's period.
QDate historyToday() { return Clock::now().toLocalTime().date(); }

} // namespace

// The view model is made in the initializer list because the body reads it (listModel, startDate,
// endDate).
SalesHistoryView::SalesHistoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session),
      m_viewModel(new SalesHistoryViewModel(historyToday(), session, environment, this))
{
    setObjectName(QStringLiteral("salesHistoryView"));
    setWindowTitle(QStringLiteral("Sales History"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    outer->addWidget(split);

    m_noSales = new EmptyStateView(QStringLiteral("receipt"), QStringLiteral("No transactions"),
                                   QStringLiteral("Adjust the date range or search to find a sale."));
    m_noSales->setObjectName(QStringLiteral("noTransactionsState"));
    m_listPane = new ListPane(m_viewModel->listModel(), m_noSales, QStringLiteral("salesHistoryList"), split);
    m_listPane->setMinimumWidth(440);
    // The delegate and the list settings below need the pane's view as a QListView.
    m_list = qobject_cast<QListView*>(m_listPane->view());
    m_list->setItemDelegate(new SaleRowDelegate(m_list));
    // Uniform sizes let the view take one size hint for all rows.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QBoxLayout* filters = m_listPane->addHeaderRow(10, 10, 10);
    m_search = m_listPane->addSearchField(filters, QStringLiteral("historySearchField"), QStringLiteral("Search invoice, customer, cashier"));
    m_from = new QDateEdit(m_viewModel->startDate(), m_listPane);
    m_from->setObjectName(QStringLiteral("historyFromDate"));
    m_from->setAccessibleName(QStringLiteral("From"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(m_viewModel->endDate(), m_listPane);
    m_to->setObjectName(QStringLiteral("historyToDate"));
    m_to->setAccessibleName(QStringLiteral("To"));
    m_to->setCalendarPopup(true);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("–"), m_listPane));
    filters->addWidget(m_to);

    m_detailStack = new QStackedWidget(split);
    m_detailStack->setObjectName(QStringLiteral("historyDetailStack"));
    m_detailStack->setMinimumWidth(360);
    m_noSelection = new EmptyStateView(QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Select a transaction"),
                                       QStringLiteral("Choose a sale to view its full receipt detail."), m_detailStack);
    m_noSelection->setObjectName(QStringLiteral("noSaleSelectedState"));
    m_detailStack->addWidget(m_noSelection);
    split->addWidget(m_listPane);
    split->addWidget(m_detailStack);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);

    connect(m_search, &QLineEdit::textChanged, m_viewModel, &SalesHistoryViewModel::setSearchText);
    connect(m_from, &QDateEdit::dateChanged, m_viewModel, &SalesHistoryViewModel::setStartDate);
    connect(m_to, &QDateEdit::dateChanged, m_viewModel, &SalesHistoryViewModel::setEndDate);
    // The view model reads the new period itself; its days may have moved with the clock.
    connect(m_viewModel, &SalesHistoryViewModel::periodChanged, this, [this] {
        if (m_from->date() != m_viewModel->startDate())
            m_from->setDate(m_viewModel->startDate());
        if (m_to->date() != m_viewModel->endDate())
            m_to->setDate(m_viewModel->endDate());
    });
    // A chosen row only tells the view model; its selectionChanged then moves the highlight and
    // rebuilds the detail, so the selection has a single source.
    connect(m_listPane, &ListPane::chosen, m_viewModel, qOverload<const QUuid&>(&SalesHistoryViewModel::select));
    connect(m_viewModel, &SalesHistoryViewModel::selectionChanged, this, [this] {
        m_listPane->select(m_viewModel->selectedSaleID());
        showDetail();
    });
    // The rows shown depend on the signed-in user, so a user change filters again.
    connect(&m_session, &SessionStore::currentUserChanged, m_viewModel, &SalesHistoryViewModel::refilter);
    // Whether the detail's void action is enabled depends on the open till, so a shift change
    // rebuilds the detail.
    connect(&m_session, &SessionStore::currentTillShiftChanged, this, &SalesHistoryView::showDetail);
    // This fills the detail pane for whatever the view model selects at the start.
    showDetail();
}

SaleDetailView* SalesHistoryView::detail() const { return m_detail; }

ReceiptView* SalesHistoryView::receiptSheet() const { return m_receipt; }

VoidSaleSheet* SalesHistoryView::voidSheet() const { return m_voidSheet; }

void SalesHistoryView::showDetail()
{
    // The detail is rebuilt rather than updated. The old one leaves the stack at once and is
    // deleted later, and the pointer is cleared so a new one takes its place.
    if (m_detail) {
        m_detailStack->removeWidget(m_detail);
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    Sale* sale = m_viewModel->selectedSale();
    // With no selection, the placeholder shows instead of a detail.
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
    // Nothing opens without an environment or a selection, or while a receipt is already open. The
    // callback clears m_receipt when the receipt closes, which allows another to open.
    if (!m_environment || !sale || m_receipt)
        return;
    // The selection's own read keeps the sale in memory while its receipt is open.
    m_receipt = ReceiptView::present(*m_environment, *sale, this, [this] { m_receipt = nullptr; });
}

void SalesHistoryView::voidSelected()
{
    Sale* sale = m_viewModel->selectedSale();
    // Only one void sheet at a time. finished deletes it, and the QPointer then turns null so a
    // later request can open a new one.
    if (!sale || m_voidSheet)
        return;
    m_voidSheet = new VoidSaleSheet(*sale, m_environment, m_session, this);
    connect(m_voidSheet, &QDialog::finished, m_voidSheet, &QObject::deleteLater);
    m_voidSheet->open();
}
