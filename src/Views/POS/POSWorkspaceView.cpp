#include "Views/POS/POSWorkspaceView.h"

#include "Components/EmptyStateView.h"
#include "Components/ScanForwarding.h"
#include "Models/AppSettings.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Services/AppEnvironment.h"
#include "Services/POSActionBus.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/CartPanelModel.h"
#include "ViewModels/PaymentSheetHostModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "ViewModels/ReceiptViewModel.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/DeviceNoticeView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/ProductBrowserView.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

POSWorkspaceView::POSWorkspaceView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, POSViewModel& viewModel,
                                   QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_actionBus(&actionBus), m_viewModel(viewModel),
      m_model(std::make_unique<POSWorkspaceModel>(viewModel, session, &environment))
{
    setObjectName(QStringLiteral("posWorkspace"));
    setWindowTitle(QStringLiteral("POS Workspace"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    m_tillClosed = new EmptyStateView(QStringLiteral("lock.fill"), QStringLiteral("Till is closed"),
                                      QStringLiteral("Open a till shift from Till & Shifts before ringing up sales."), m_stack);
    m_tillClosed->setObjectName(QStringLiteral("tillClosedState"));
    // While it shows, it has the keyboard instead of the hidden scan field: a scan's Return there
    // says why nothing is sold.
    m_tillClosed->setFocusPolicy(Qt::StrongFocus);
    m_tillClosed->installEventFilter(this);
    m_stack->addWidget(m_tillClosed);

    m_splitter = new QSplitter(Qt::Horizontal, m_stack);
    m_splitter->setObjectName(QStringLiteral("posSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_browser = new ProductBrowserView(environment, session, viewModel, m_splitter);
    m_browser->setMinimumWidth(480);
    m_cartPanel = new CartPanelView(viewModel, session, &environment, m_splitter);
    m_cartPanel->setMinimumWidth(360);
    m_cartPanel->setMaximumWidth(460);
    m_splitter->addWidget(m_browser);
    m_splitter->addWidget(m_cartPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({800, 400});
    m_stack->addWidget(m_splitter);

    // Over the foot of the product grid, out of any layout: when it comes or goes nothing moves,
    // and it covers neither the scan field nor the cart.
    m_notice = new DeviceNoticeView(environment.deviceNotices(), this);
    connect(m_notice, &DeviceNoticeView::contentChanged, this, &POSWorkspaceView::placeNotice);
    connect(m_notice, &DeviceNoticeView::dismissed, this, &POSWorkspaceView::findProduct);
    m_browser->installEventFilter(this);

    // Every action ends with the keyboard in the scan field: the panel's at once or when what
    // they opened has closed, the Sale menu's below.
    connect(m_cartPanel, &CartPanelView::holdRequested, this, [this] { m_model->holdSale(); });
    connect(m_cartPanel, &CartPanelView::checkoutRequested, this, &POSWorkspaceView::startCheckout);
    connect(m_cartPanel, &CartPanelView::clearRequested, this, [this] { m_model->newSale(); });
    connect(m_cartPanel, &CartPanelView::heldSalesRequested, this, &POSWorkspaceView::showHeldSales);
    connect(m_cartPanel, &CartPanelView::findProductRequested, this, &POSWorkspaceView::findProduct);
    connect(m_model.get(), &POSWorkspaceModel::heldSalesChanged, this, &POSWorkspaceView::updateHeldSaleCount);
    connect(&m_session, &SessionStore::currentTillShiftChanged, this, &POSWorkspaceView::updateTillState);
    connect(&m_viewModel, &POSViewModel::errorMessageChanged, this, &POSWorkspaceView::scheduleAlert);
    connect(&m_viewModel, &POSViewModel::pendingMeasuredProductChanged, this, &POSWorkspaceView::askAmount);
    connect(&m_viewModel, &POSViewModel::editingQuantityLineIDChanged, this, &POSWorkspaceView::askLineQuantity);

    // A tap anywhere on the till's window that is not a text field gives the keyboard back to the
    // scan field: the taps its parts take without an action of their own (a line's name, the
    // empty cart, the totals, the grid's empty space, a scroll bar, the till's own entry in the
    // sidebar) would otherwise leave it elsewhere or leave the search unselected, and the next
    // scan would be lost.
    qApp->installEventFilter(this);

    updateTillState();
    updateHeldSaleCount();
}

POSWorkspaceView::~POSWorkspaceView()
{
    if (m_actionBus)
        m_actionBus->setIsPOSWorkspaceActive(false);
}

HeldSalesView* POSWorkspaceView::heldSalesSheet() const { return m_heldSalesSheet; }

PaymentSheetHost* POSWorkspaceView::paymentSheet() const { return m_paymentSheet; }

ReceiptView* POSWorkspaceView::receiptSheet() const { return m_receiptSheet; }

QuantityEntrySheet* POSWorkspaceView::quantitySheet() const { return m_quantitySheet; }

void POSWorkspaceView::updateTillState()
{
    m_stack->setCurrentWidget(m_model->isTillOpen() ? static_cast<QWidget*>(m_splitter) : m_tillClosed);
    if (isAncestorOf(QApplication::focusWidget()))
        findProduct();
    placeNotice();
}

void POSWorkspaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotice();
}

bool POSWorkspaceView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
        noticeTap(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        forwardScansOver(static_cast<QWidget*>(watched));
    if (watched == m_browser && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeNotice();
    if (watched == m_tillClosed && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_viewModel.checkTillOpen();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

bool takesText(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w)
            || qobject_cast<const QPlainTextEdit*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

void POSWorkspaceView::noticeTap(QWidget* target)
{
    // Anywhere in the window while the till shows (the sidebar too), not in a sheet or a popover.
    if (m_tapPending || !isVisible() || target->window() != window() || takesText(target))
        return;
    m_tapPending = true;
    // Once the tap has done what it does: what it opened (a sheet, a menu, a popover) keeps the
    // keyboard until it closes.
    QTimer::singleShot(0, this, [this] {
        m_tapPending = false;
        if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget() && isVisible())
            findProduct();
    });
}

void POSWorkspaceView::setKeyClock(ScanBurstDetector::Clock clock)
{
    m_keyClock = std::move(clock);
    if (m_paymentSheet)
        m_paymentSheet->setKeyClock(m_keyClock);
    for (ScanForwarding* forwarding : findChildren<ScanForwarding*>())
        forwarding->setKeyClock(m_keyClock);
}

void POSWorkspaceView::forwardScansOver(QWidget* window)
{
    const Qt::WindowType kind = window->windowType();
    if (kind != Qt::Dialog && kind != Qt::Sheet && kind != Qt::Popup)
        return;
    // Only what the till opened: its sheets, pop-overs and menus, what opens over them, and the
    // questions and alerts over its window while it shows.
    QWidget* owner = window->parentWidget();
    while (owner && owner != this)
        owner = owner->parentWidget();
    if (!owner && !(isVisible() && window->parentWidget() && window->parentWidget() == this->window()))
        return;
    // The payment sheet's is set when it opens; the receipt's first scan closes it instead.
    if (ScanForwarding::of(window) || qobject_cast<ReceiptView*>(window))
        return;
    const QPointer<POSWorkspaceView> self(this);
    auto* forwarding = new ScanForwarding(window, [self](const QString& code) { return self ? self->scanFromSheet(code) : QString(); });
    if (m_keyClock)
        forwarding->setKeyClock(m_keyClock);
}

QString POSWorkspaceView::scanFromSheet(const QString& code)
{
    const QString words = m_browser->enterScan(code);
    // Said on the window the scan came through instead of in an alert, which would wait for a
    // click before the next scan.
    if (!words.isEmpty() && m_viewModel.errorMessage() == words)
        m_viewModel.clearError();
    return words;
}

void POSWorkspaceView::placeNotice()
{
    if (m_notice->isHidden())
        return;
    // The foot of the products while the till is open (the cart keeps all its controls), else of
    // the whole workspace.
    const bool selling = m_stack->currentWidget() == m_splitter;
    const QRect area = selling ? QRect(m_browser->mapTo(this, QPoint(0, 0)), m_browser->size()) : rect();
    constexpr int margin = 12;
    const int width = std::max(0, area.width() - 2 * margin);
    const int height = m_notice->hasHeightForWidth() ? m_notice->heightForWidth(width) : m_notice->sizeHint().height();
    m_notice->setGeometry(area.left() + margin, area.bottom() + 1 - margin - height, width, height);
    m_notice->raise();
}

void POSWorkspaceView::updateHeldSaleCount() { m_cartPanel->setHeldSaleCount(m_model->heldSaleCount()); }

void POSWorkspaceView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    registerCommands();
    if (m_viewModel.errorMessage())
        scheduleAlert();
    findProduct();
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
    // New Sale, Complete Sale and Hold Sale do what the cart's bin, Pay and Hold do, and like them
    // nothing while those are disabled: the keyboard goes back to the scan field.
    const auto whileCartActs = [self](void (POSWorkspaceView::*act)()) {
        return [self, act] {
            if (!self)
                return;
            if (self->m_cartPanel->model().saleActionsEnabled())
                (self->*act)();
            else
                self->findProduct();
        };
    };
    bus.setNewSale(whileCartActs(&POSWorkspaceView::newSale));
    // The commands that open nothing hand the keyboard back to the scan field.
    bus.setFindProduct([self] {
        if (self)
            self->findProduct();
    });
    bus.setSaleDiscount([self] {
        if (self && self->m_model->isTillOpen())
            self->m_cartPanel->focusSaleDiscount();
    });
    bus.setCompleteSale(whileCartActs(&POSWorkspaceView::startCheckout));
    bus.setHoldSale(whileCartActs(&POSWorkspaceView::holdSale));
    bus.setRecallSale([self] {
        if (self)
            self->showHeldSales();
    });
    bus.setPrintReceipt([self] {
        if (!self)
            return;
        if (self->m_viewModel.lastCompletedSale())
            self->showReceipt();
        else
            self->findProduct();
    });
}

void POSWorkspaceView::holdSale()
{
    m_model->holdSale();
    findProduct();
}

void POSWorkspaceView::newSale()
{
    MessagePresenter* presenter = m_environment.messagePresenter();
    if (!m_model->newSaleNeedsConfirmation()
        || (presenter
            && presenter->confirmFollowing(POSWorkspaceModel::newSaleTitle(), followingCart([this] { return m_model->newSaleMessage(); }),
                                           POSWorkspaceModel::newSaleConfirmLabel(), true)))
        m_model->newSale();
    findProduct();
}

FollowedText POSWorkspaceView::followingCart(std::function<QString()> read)
{
    // A scan while the question is open goes into the sale: the count it gives follows.
    return {std::move(read), [this](QObject* context, std::function<void()> changed) {
                connect(&m_viewModel, &POSViewModel::cartChanged, context, std::move(changed));
            }};
}

void POSWorkspaceView::findProduct()
{
    // The scan field is not on show while the till is closed: the notice takes the keyboard.
    if (m_model->isTillOpen())
        m_browser->focusSearch();
    else
        m_tillClosed->setFocus(Qt::ShortcutFocusReason);
}

QString POSWorkspaceView::currencySymbol() const
{
    return m_session.settings() ? m_session.settings()->currencySymbol() : QStringLiteral("₵");
}

void POSWorkspaceView::askAmount()
{
    Product* product = m_viewModel.pendingMeasuredProduct();
    if (!product || m_quantitySheet)
        return;
    auto* sheet = new QuantityEntrySheet(*product, std::nullopt, currencySymbol(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_quantitySheet = sheet;
    connect(sheet, &QuantityEntrySheet::confirmed, this, [this, product](double quantity) { m_viewModel.addMeasured(product, quantity); });
    // Cancelled or closed otherwise: the product no longer waits.
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_viewModel.pendingMeasuredProduct())
            m_viewModel.setPendingMeasuredProduct(nullptr);
        findProduct();
    });
    sheet->open();
}

void POSWorkspaceView::askLineQuantity()
{
    const std::optional<QUuid> lineID = m_viewModel.editingQuantityLineID();
    if (!lineID || m_quantitySheet)
        return;
    const CartLine* line = m_viewModel.cart().line(*lineID);
    if (!line || !line->product) {
        m_viewModel.setEditingQuantityLineID(std::nullopt);
        return;
    }
    auto* sheet = new QuantityEntrySheet(*line->product, line->quantity, currencySymbol(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_quantitySheet = sheet;
    const QUuid id = *lineID;
    connect(sheet, &QuantityEntrySheet::confirmed, this, [this, id](double quantity) { m_viewModel.setQuantity(id, quantity); });
    connect(sheet, &QDialog::finished, this, [this] {
        if (m_viewModel.editingQuantityLineID())
            m_viewModel.setEditingQuantityLineID(std::nullopt);
        findProduct();
    });
    sheet->open();
}

void POSWorkspaceView::startCheckout()
{
    if (m_paymentSheet && m_paymentSheet->isVisible())
        return;
    // Refused: its message comes in the alert, and the cashier goes on scanning.
    if (!m_model->startCheckout()) {
        findProduct();
        return;
    }
    auto* host = new PaymentSheetHost(m_environment, m_session, m_viewModel, this);
    host->setAttribute(Qt::WA_DeleteOnClose);
    m_paymentSheet = host;
    if (m_keyClock)
        host->setKeyClock(m_keyClock);
    connect(host, &PaymentSheetHost::paymentsEntered, this, &POSWorkspaceView::completeSale);
    // An item scanned while it shows goes into the sale, as from the scan field; the sheet follows
    // the new total.
    const QPointer<POSWorkspaceView> self(this);
    host->forwardScans([self](const QString& code) { return self ? self->scanFromSheet(code) : QString(); });
    // However the sheet closes, points applied on it do not stay on the cart.
    connect(host, &QDialog::finished, this, [this, host] {
        host->host().dropRedemption();
        findProduct();
    });
    host->open();
}

void POSWorkspaceView::completeSale(const std::vector<PaymentInput>& payments)
{
    // A refused sale keeps the payment sheet open; its message comes in the alert.
    if (!m_model->completeSale(payments))
        return;
    if (m_paymentSheet)
        m_paymentSheet->accept();
    showReceipt();
}

void POSWorkspaceView::showReceipt()
{
    Sale* sale = m_viewModel.lastCompletedSale();
    if (!sale || (m_receiptSheet && m_receiptSheet->isVisible()))
        return;
    const QPointer<POSWorkspaceView> self(this);
    m_receiptSheet = ReceiptView::present(m_environment, *sale, this, [self] {
        if (!self)
            return;
        self->m_receiptSheet = nullptr;
        self->findProduct();
    });
    if (!m_receiptSheet)
        return;
    // The next customer's first scan while it shows goes into the new sale and closes it; one the
    // scan field refuses leaves it up, saying why.
    m_receiptSheet->forwardScans([self](const QString& code) {
        if (!self)
            return QString();
        const QString words = self->scanFromSheet(code);
        if (words.isEmpty() && self->m_receiptSheet)
            self->m_receiptSheet->reject();
        return words;
    });
    // The sale's automatic print shows on its receipt: "Printing…", then what came of it.
    ReceiptViewModel* receipt = &m_receiptSheet->viewModel();
    const QString invoice = sale->invoiceNumber();
    const auto follow = [this, receipt, invoice] {
        const POSWorkspaceModel::AutomaticPrint& print = m_model->automaticPrint();
        if (print.invoiceNumber == invoice)
            receipt->followPrint(print.outcome);
    };
    follow();
    connect(m_model.get(), &POSWorkspaceModel::automaticPrintChanged, receipt, follow);
}

void POSWorkspaceView::showHeldSales()
{
    if (m_heldSalesSheet)
        return;
    // A sale held in this very turn is listed too.
    m_model->refreshHeldSales();
    auto* sheet = new HeldSalesView(*m_model, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_heldSalesSheet = sheet;
    connect(sheet, &HeldSalesView::recallRequested, this, &POSWorkspaceView::recallFromSheet);
    connect(sheet, &HeldSalesView::cancelRequested, this, [this](HeldSale* held) { m_model->cancelHeldSale(held); });
    connect(sheet, &HeldSalesView::closeRequested, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    // When idle, the keyboard is in the scan field, so a scanner can go on at once.
    connect(sheet, &QDialog::finished, this, &POSWorkspaceView::findProduct);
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
                         && presenter->confirmFollowing(POSWorkspaceModel::replaceCartTitle(),
                                                        followingCart([this] { return m_model->replaceCartMessage(); }),
                                                        QStringLiteral("Replace Cart"), true);
    if (replace)
        m_model->confirmRecall();
    else
        m_model->cancelRecall();
    findProduct();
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
