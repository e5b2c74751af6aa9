#pragma once

#include "Components/ScanBurstDetector.h"
#include "Services/PaymentInput.h"
#include "Utilities/FollowedText.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class AppEnvironment;
class CartPanelView;
class DeviceNoticeView;
class EmptyStateView;
class HeldSale;
class HeldSalesView;
class POSActionBus;
class POSViewModel;
class POSWorkspaceModel;
class PaymentSheetHost;
class ProductBrowserView;
class QuantityEntrySheet;
class QSplitter;
class QStackedWidget;
class ReceiptView;
class SessionStore;

// The point-of-sale section: a notice while the till is closed; otherwise the products beside
// the cart panel. It hosts what comes up over them (payment, the receipt of the sale just made,
// held sales, the replace-cart question and the "Heads up" alert) and, while it is on screen,
// serves the Sale menu's commands through the action bus. A print or drawer failure of a sale
// comes in a notice over the foot of the products, which takes no keyboard and moves nothing. A
// scan while the receipt shows closes it and goes into the new sale, one while the payment sheet
// shows, or any other sheet, pop-over or prompt of the till's, goes into the sale as from the scan
// field and leaves that window as it was; a tap anywhere in the window that is not on a text field
// gives the keyboard back to the scan field. The sale itself lives in the navigation's view
// model, so it outlives this screen.
class POSWorkspaceView : public QWidget {
    Q_OBJECT
public:
    POSWorkspaceView(AppEnvironment& environment, SessionStore& session, POSActionBus& actionBus, POSViewModel& viewModel,
                     QWidget* parent = nullptr);
    ~POSWorkspaceView() override;

    POSWorkspaceModel& model() const { return *m_model; }
    CartPanelView* cartPanel() const { return m_cartPanel; }
    // The open sheets, if any.
    HeldSalesView* heldSalesSheet() const;
    PaymentSheetHost* paymentSheet() const;
    QuantityEntrySheet* quantitySheet() const;
    ReceiptView* receiptSheet() const;
    DeviceNoticeView* deviceNotice() const { return m_notice; }

    // Pay and Complete Sale: the staff check, then the payment sheet.
    void startCheckout();
    // The payments the payment sheet hands back: records the sale, shows its receipt, opens the
    // drawer and prints as the settings say. A refused sale leaves the payment sheet open.
    void completeSale(const std::vector<PaymentInput>& payments);

    // What the keys of a scanner over the till's windows are timed by; the machine's clock unless a
    // test gives its own.
    void setKeyClock(ScanBurstDetector::Clock clock);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCommands();
    void newSale();
    // Holds the sale on the till; the keyboard goes back to the scan field.
    void holdSale();
    void findProduct();
    // The quantity sheet for a product sold by measure, or for the line being changed.
    void askAmount();
    void askLineQuantity();
    QString currencySymbol() const;
    void showHeldSales();
    void recallFromSheet(HeldSale* heldSale);
    void askReplaceCart();
    // A question's message read again as the cart changes while it is open.
    FollowedText followingCart(std::function<QString()> read);
    void showReceipt();
    void scheduleAlert();
    void showAlert();
    void updateTillState();
    void updateHeldSaleCount();
    void placeNotice();
    // A mouse click released on `target`: unless it was on a text field, the scan field takes
    // the keyboard once the click has done what it does.
    void noticeTap(QWidget* target);
    // A window of the till's has come up: a scan over it goes into the sale.
    void forwardScansOver(QWidget* window);
    // A scan that came over a sheet or pop-over, into the sale through the scan field; gives what
    // the scan field says of it (empty when it went in), for the window it came through to say.
    QString scanFromSheet(const QString& code);

    AppEnvironment& m_environment;
    SessionStore& m_session;
    QPointer<POSActionBus> m_actionBus;
    POSViewModel& m_viewModel;
    std::unique_ptr<POSWorkspaceModel> m_model;

    QStackedWidget* m_stack;
    EmptyStateView* m_tillClosed;
    QSplitter* m_splitter;
    ProductBrowserView* m_browser;
    QPointer<QuantityEntrySheet> m_quantitySheet;
    CartPanelView* m_cartPanel;
    QPointer<HeldSalesView> m_heldSalesSheet;
    QPointer<PaymentSheetHost> m_paymentSheet;
    QPointer<ReceiptView> m_receiptSheet;
    DeviceNoticeView* m_notice;
    bool m_alertScheduled = false;
    bool m_tapPending = false;
    ScanBurstDetector::Clock m_keyClock;
};
