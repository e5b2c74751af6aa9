#pragma once

#include <QUuid>
#include <functional>
#include <QWidget>
#include <optional>
#include <vector>

class AppEnvironment;
class CartLineRow;
class CartPanelModel;
class CustomerPickerPopover;
class EmptyStateView;
class POSViewModel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SessionStore;
class StaffMember;
struct CartLineRowText;

// The cart side of the workspace: the sale's header with Held Sales, Cancel and the customer,
// one row per cart line, and the totals with the sale discount, Hold, No Sale and Pay. Every
// figure comes from the view model's cart and every change goes back into it through the panel's
// model; actions that need an administrator open the approval sheet. Hold, Pay, Cancel and Held
// Sales are the workspace's to carry out.
class CartPanelView : public QWidget {
    Q_OBJECT
public:
    CartPanelView(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QWidget* parent = nullptr);
    ~CartPanelView() override;

    CartPanelModel& model() const { return *m_model; }
    void setHeldSaleCount(int count);
    std::vector<CartLineRow*> rows() const { return m_rows; }

    // The line's popovers, as its menu opens them.
    void openDiscountPopover(const QUuid& lineID);
    void openPricePopover(const QUuid& lineID);
    // The Sale Discount command: the keyboard in the sale discount field, its text selected.
    void focusSaleDiscount();

signals:
    void holdRequested();
    void checkoutRequested();
    void clearRequested();
    void heldSalesRequested();
    // The panel is done with the keyboard: after each of its actions, and once a sheet, popover
    // or menu it opened has closed, however it closed. The scan field takes it.
    void findProductRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Emits the action's signal, then hands the keyboard back.
    void done(void (CartPanelView::*action)());
    void refresh();
    // The customer's name and points on their button, the name cut short when the panel is too
    // narrow for both.
    void showCustomer();
    void updateRows();
    CartLineRow* makeRow(const QUuid& lineID, const CartLineRowText& text, const std::vector<StaffMember*>& staff);
    void refreshTotals();
    void showApprovalSheet();
    QFrame* makePopover(const QString& name, const QString& title, QLabel** caption, QLineEdit** field, const QString& placeholder,
                        const std::function<void()>& apply);

    CartPanelModel* m_model;
    AppEnvironment* m_environment;
    int m_heldSaleCount = 0;

    QPushButton* m_heldSales;
    QToolButton* m_cancelSale;
    QPushButton* m_customer;
    QHBoxLayout* m_customerRow = nullptr;
    CustomerPickerPopover* m_customerPicker;
    QStackedWidget* m_linesStack;
    EmptyStateView* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_rowsHost;
    QVBoxLayout* m_rowsLayout;
    std::vector<CartLineRow*> m_rows;

    QLabel* m_subtotal;
    QWidget* m_lineDiscountsRow;
    QLabel* m_lineDiscounts;
    QLineEdit* m_saleDiscount;
    QWidget* m_pointsRow;
    QLabel* m_pointsLabel;
    QLabel* m_points;
    QLabel* m_taxLabel;
    QLabel* m_tax;
    QLabel* m_total;
    QPushButton* m_hold;
    QPushButton* m_noSale;
    QPushButton* m_pay;

    QFrame* m_discountPopover;
    QLineEdit* m_discountField = nullptr;
    std::optional<QUuid> m_editingDiscountLineID;
    QFrame* m_pricePopover;
    QLabel* m_usualPrice = nullptr;
    QLineEdit* m_priceField = nullptr;
    std::optional<QUuid> m_editingPriceLineID;
};
