#pragma once

#include "ViewModels/ApprovalRequest.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class AppEnvironment;
class Cart;
class CustomerPickerModel;
class POSViewModel;
class SessionStore;
class StaffMember;
class StoreWatch;
struct CartLine;
namespace DecimalInput {
struct Typed;
}

// What one cart line's row shows.
struct CartLineRowText {
    QString name;
    // "₵12.00 / kg": the changed price when there is one.
    QString unitPrice;
    bool priceChanged = false;
    // "-₵2.00 disc.", empty without a discount.
    QString discountNote;
    // Measured lines show their amount on a button instead of minus and plus.
    bool measured = false;
    QString quantity;
    QString lineTotal;
    QString quantityMenuTitle;
    QString staffLabel;
    bool staffAssigned = false;

    bool operator==(const CartLineRowText&) const = default;
};

// One summary row under the cart ("Subtotal", "₵10.00").
struct CartTotalsRow {
    QString label;
    QString value;

    bool operator==(const CartTotalsRow&) const = default;
};

// The cart panel's rules: the texts of its header, lines and totals, and what its line actions,
// discounts, price changes and No Sale do to the point-of-sale view model's cart. An action that
// needs an administrator stores an approval request and leaves the cart alone; the request's
// perform makes the change once the PIN is accepted. It follows the store for what the panel shows
// of it: prices, names, the currency and the customer may be edited on other screens while a sale
// is open, and the staff a line may name.
class CartPanelModel : public QObject {
    Q_OBJECT
public:
    // Without an environment, No Sale does nothing when approved and no store is followed.
    CartPanelModel(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QObject* parent = nullptr);
    ~CartPanelModel() override;

    POSViewModel& viewModel() const { return m_viewModel; }
    bool taxInclusive() const;
    QString currencySymbol() const;

    // The bin, Hold and Pay act only on a cart with lines; so do the menu commands that do what
    // they do (New Sale, Hold Sale, Complete Sale), whose shortcuts reach the cart without them.
    bool saleActionsEnabled() const;

    static QString customerLabel(const Cart& cart);
    static QString heldSalesLabel(int heldSaleCount);
    // The customer button's picker.
    CustomerPickerModel& customerPicker() const { return *m_customerPicker; }
    // Active staff by name, for the lines of services that ask who did them.
    const std::vector<StaffMember*>& activeStaff() const { return m_activeStaff; }
    static CartLineRowText lineRow(const CartLine& line, double lineTotal, const QString& currencySymbol);
    // The rows of the cart's lines in order, their totals from one calculation of the cart.
    std::vector<CartLineRowText> lineRows() const;
    static std::vector<CartTotalsRow> totalsRows(const Cart& cart, bool taxInclusive, const QString& currencySymbol);
    std::vector<CartTotalsRow> totalsRows() const;
    QString totalText() const;

    // Line actions; a line that is no longer in the cart changes nothing.
    void increment(const QUuid& lineID);
    void decrement(const QUuid& lineID);
    // What + (up) or − (down) makes of a line's quantity: one more or one less, and for a product
    // counted in whole units the next whole number that way, so a step never keeps a fraction
    // of a piece (1.5 steps to 2 or 1).
    static double stepped(const CartLine& line, bool up);
    void remove(const QUuid& lineID);
    void chooseStaff(const QUuid& lineID, const StaffMember* staff);

    // The popovers' first texts: the line's discount, its price (the changed one when set).
    QString discountTextFor(const QUuid& lineID) const;
    QString priceTextFor(const QUuid& lineID) const;
    // "Usual price ₵12.00 / kg"; empty when the line is gone.
    QString usualPriceText(const QUuid& lineID) const;

    // The typed amounts go through the one reader of typed amounts: digits grouped in thousands
    // ("1,000") change nothing and put the thousands message in the view model's errorMessage.
    // The discount popover's Apply: text that is not a number is 0; beyond any sale changes nothing.
    void applyLineDiscount(const QUuid& lineID, const QString& text);
    // The sale discount field: not a number or below zero is 0; beyond any sale, the field shows
    // the cart's discount again; a change of 0.004 or less does nothing.
    const QString& saleDiscountText() const { return m_saleDiscountText; }
    void setSaleDiscountText(const QString& text);
    // The field shows the cart's sale discount again ("5.00", or empty for none).
    void refillSaleDiscountText();
    void applySaleDiscount();
    // The price popover's Apply: text that is not a number keeps the line's current price.
    void applyPriceText(const QUuid& lineID, const QString& text);
    void changePrice(const QUuid& lineID, double price);
    // Asks for approval, then opens the drawer off the window's thread and records the No Sale;
    // what goes wrong after the sheet has closed is posted to the environment's device notices.
    void requestNoSale();

    const std::optional<ApprovalRequest>& approvalRequest() const { return m_approvalRequest; }
    // The approval sheet has closed.
    void clearApprovalRequest();

    static QString noSaleSummary();

signals:
    // Settings, products, customers or staff changed in the store: the panel shows its texts again.
    void storeChanged();
    void saleDiscountTextChanged();
    // A request waits for the approval sheet.
    void approvalRequested();

private:
    // The discount `change` makes to the cart, approved first when the rules ask; the approval
    // applies it to the sale as it is then.
    void applyDiscount(const std::function<bool(Cart&)>& change, std::function<void()> revert);
    // True, with the field's message shown (the thousands message for grouped digits), when the
    // typed text is something but no amount of money ("abc", "1,000", "1e400").
    bool refusedTyped(const DecimalInput::Typed& typed, const QString& fieldMessage);
    void ask(ApprovalRequest request);
    void updateCart(const std::function<bool(Cart&)>& change);
    void readStaff();

    POSViewModel& m_viewModel;
    SessionStore& m_session;
    AppEnvironment* m_environment;
    QString m_saleDiscountText;
    std::optional<ApprovalRequest> m_approvalRequest;
    CustomerPickerModel* m_customerPicker;
    std::vector<StaffMember*> m_activeStaff;
    StoreWatch* m_watch = nullptr;
};
