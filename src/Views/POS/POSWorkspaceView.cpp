#include "Views/POS/POSWorkspaceView.h"

#include "Components/EmptyStateView.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Persistence/LiveQuery.h"
#include "Services/AppEnvironment.h"
#include "Services/POSActionBus.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/ReceiptView.h"

#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

POSWorkspaceView::POSWorkspaceView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, POSViewModel& viewModel,
                                   QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_actionBus(&actionBus), m_viewModel(viewModel),
      m_model(std::make_unique<POSWorkspaceModel>(viewModel, session, &environment)),
      m_activeHeldSales(new LiveQuery<HeldSale>(environment.modelContext(), POSWorkspaceModel::activeHeldSales(), this))
{
    setObjectName(QStringLiteral("posWorkspace"));
    setWindowTitle(QStringLiteral("POS Workspace"));
    FetchDescriptor<Product> products;
    products.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized));
    m_products = new LiveQuery<Product>(environment.modelContext(), products, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_tillClosed = new EmptyStateView(QStringLiteral("lock.fill"), QStringLiteral("Till is closed"),
                                      QStringLiteral("Open a till shift from Till & Shifts before ringing up sales."), m_stack);
    m_tillClosed->setObjectName(QStringLiteral("tillClosedState"));
    m_stack->addWidget(m_tillClosed);

    m_splitter = new QSplitter(Qt::Horizontal, m_stack);
    m_splitter->setObjectName(QStringLiteral("posSplitter"));
    m_splitter->setChildrenCollapsible(false);
    // Where the product browser stands: the scan field until the browser is there.
    m_browser = new QWidget(m_splitter);
    m_browser->setObjectName(QStringLiteral("productBrowserPlaceholder"));
    m_browser->setMinimumWidth(480);
    auto* browserColumn = new QVBoxLayout(m_browser);
    browserColumn->setContentsMargins(16, 16, 16, 16);
    m_searchField = new QLineEdit(m_browser);
    m_searchField->setObjectName(QStringLiteral("posSearchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Scan a barcode or type a SKU, then Return"));
    m_searchField->setClearButtonEnabled(true);
    browserColumn->addWidget(m_searchField);
    browserColumn->addStretch(1);
    m_cartPanel = new CartPanelView(viewModel, session, &environment, m_splitter);
    m_cartPanel->setMinimumWidth(360);
    m_cartPanel->setMaximumWidth(460);
    m_splitter->addWidget(m_browser);
    m_splitter->addWidget(m_cartPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({800, 400});
    m_stack->addWidget(m_splitter);

    connect(m_searchField, &QLineEdit::textEdited, &m_viewModel, &POSViewModel::setSearchText);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        m_viewModel.setSearchText(m_searchField->text());
        m_viewModel.submitSearch(m_products->results());
    });
    connect(&m_viewModel, &POSViewModel::searchTextChanged, this, [this] {
        if (m_searchField->text() != m_viewModel.searchText())
            m_searchField->setText(m_viewModel.searchText());
    });

    connect(m_cartPanel, &CartPanelView::holdRequested, this, [this] { m_model->holdSale(); });
    connect(m_cartPanel, &CartPanelView::checkoutRequested, this, &POSWorkspaceView::startCheckout);
    connect(m_cartPanel, &CartPanelView::clearRequested, this, [this] { m_model->newSale(); });
    connect(m_cartPanel, &CartPanelView::heldSalesRequested, this, &POSWorkspaceView::showHeldSales);
    connect(m_activeHeldSales, &LiveQueryBase::resultsChanged, this, &POSWorkspaceView::updateHeldSaleCount);
    connect(&m_session, &SessionStore::currentTillShiftChanged, this, &POSWorkspaceView::updateTillState);
    connect(&m_viewModel, &POSViewModel::errorMessageChanged, this, &POSWorkspaceView::scheduleAlert);

    updateTillState();
    updateHeldSaleCount();
}

POSWorkspaceView::~POSWorkspaceView()
{
    if (m_actionBus)
        m_actionBus->setIsPOSWorkspaceActive(false);
}

HeldSalesView* POSWorkspaceView::heldSalesSheet() const { return m_heldSalesSheet; }

ReceiptView* POSWorkspaceView::receiptSheet() const { return m_receiptSheet; }

void POSWorkspaceView::updateTillState()
{
    m_stack->setCurrentWidget(m_model->isTillOpen() ? static_cast<QWidget*>(m_splitter) : m_tillClosed);
}

void POSWorkspaceView::updateHeldSaleCount() { m_cartPanel->setHeldSaleCount(m_activeHeldSales->size()); }

void POSWorkspaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    registerCommands();
    if (m_viewModel.errorMessage())
        scheduleAlert();
    if (m_model->isTillOpen())
        m_searchField->setFocus();
}

void POSWorkspaceView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The callbacks stay; the menu disables them while the flag is off.
    if (m_actionBus)
        m_actionBus->setIsPOSWorkspaceActive(false);
}

void POSWorkspaceView::registerCommands()
{
    if (!m_actionBus)
        return;
    POSActionBus& bus = *m_actionBus;
    bus.setIsPOSWorkspaceActive(true);
    // The bus outlives this screen (sign-out deletes it), so every callback checks it is still here.
    const QPointer<POSWorkspaceView> self(this);
    bus.setNewSale([self] {
        if (self)
            self->newSale();
    });
    bus.setFindProduct([self] {
        if (self)
            self->findProduct();
    });
    bus.setCompleteSale([self] {
        if (self && self->m_model->cartHasLines())
            self->startCheckout();
    });
    bus.setHoldSale([self] {
        if (self)
            self->m_model->holdSale();
    });
    bus.setRecallSale([self] {
        if (self)
            self->showHeldSales();
    });
    bus.setPrintReceipt([self] {
        if (self && self->m_viewModel.lastCompletedSale())
            self->showReceipt();
    });
}

void POSWorkspaceView::newSale()
{
    if (m_model->newSaleNeedsConfirmation()) {
        MessagePresenter* presenter = m_environment.messagePresenter();
        if (!presenter
            || !presenter->confirm(POSWorkspaceModel::newSaleTitle(), m_model->newSaleMessage(), POSWorkspaceModel::newSaleConfirmLabel(), true))
            return;
    }
    m_model->newSale();
}

void POSWorkspaceView::findProduct()
{
    m_searchField->setFocus();
    m_searchField->selectAll();
}

void POSWorkspaceView::startCheckout()
{
    if (m_model->startCheckout())
        emit paymentSheetRequested();
}

void POSWorkspaceView::completeSale(const std::vector<PaymentInput>& payments)
{
    if (!m_model->completeSale(payments))
        return;
    showReceipt();
}

void POSWorkspaceView::showReceipt()
{
    Sale* sale = m_viewModel.lastCompletedSale();
    if (!sale || (m_receiptSheet && m_receiptSheet->isVisible()))
        return;
    const QPointer<POSWorkspaceView> self(this);
    m_receiptSheet = ReceiptView::present(m_environment, *sale, this, [self] {
        if (self)
            self->m_receiptSheet = nullptr;
    });
}

void POSWorkspaceView::showHeldSales()
{
    if (m_heldSalesSheet)
        return;
    auto* sheet = new HeldSalesView(m_environment.modelContext(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_heldSalesSheet = sheet;
    connect(sheet, &HeldSalesView::recallRequested, this, &POSWorkspaceView::recallFromSheet);
    connect(sheet, &HeldSalesView::cancelRequested, this, [this](HeldSale* held) { m_model->cancelHeldSale(held); });
    connect(sheet, &HeldSalesView::closeRequested, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    sheet->open();
}

void POSWorkspaceView::recallFromSheet(HeldSale* heldSale)
{
    if (m_heldSalesSheet)
        m_heldSalesSheet->done(QDialog::Accepted);
    if (m_model->requestRecall(heldSale))
        askReplaceCart();
}

void POSWorkspaceView::askReplaceCart()
{
    if (!m_viewModel.pendingRecall())
        return;
    MessagePresenter* presenter = m_environment.messagePresenter();
    const bool replace = presenter
                         && presenter->confirm(POSWorkspaceModel::replaceCartTitle(), m_model->replaceCartMessage(),
                                               QStringLiteral("Replace Cart"), true);
    if (replace)
        m_model->confirmRecall();
    else
        m_model->cancelRecall();
}

void POSWorkspaceView::scheduleAlert()
{
    if (m_alertScheduled || !m_viewModel.errorMessage())
        return;
    m_alertScheduled = true;
    // After the action that set the message has finished (the receipt is up before its problems).
    QTimer::singleShot(0, this, &POSWorkspaceView::showAlert);
}

void POSWorkspaceView::showAlert()
{
    m_alertScheduled = false;
    MessagePresenter* presenter = m_environment.messagePresenter();
    if (!presenter || !isVisible())
        return;
    // A message that replaced the one on show is shown in its turn; OK clears only what was seen.
    while (const std::optional<QString> message = m_viewModel.errorMessage()) {
        presenter->showMessage(POSWorkspaceModel::headsUpTitle(), *message);
        if (m_viewModel.errorMessage() == message)
            m_viewModel.clearError();
    }
}
