#pragma once

#include "Services/Cart.h"
#include "Services/PaymentInput.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class AppEnvironment;
class AppSettings;
class Appointment;
class HeldSale;
class Product;
class Sale;
class SessionStore;

// The point-of-sale workspace's state: the cart being rung up, the scan field, the category
// filter, the prompts waiting for an answer, the last completed sale and the workspace's message.
// One lives with the main navigation, so the cart survives switching sections. Every property
// tells its listeners only when it really changes.
// While the session has no open till shift the workspace shows no cart, so nothing is put into
// it: a scan, a search, a tile, an amount or a held sale recalled adds nothing and the message
// says why. A booked appointment is still rung up, and a cart left from before the shift closed
// stays, both to be sold once a shift is open.
class POSViewModel : public QObject {
    Q_OBJECT
public:
    explicit POSViewModel(const SessionStore& session, QObject* parent = nullptr);

    const Cart& cart() const { return m_cart; }
    // A cart left with no lines while it came from a held sale ends the recall instead: the till
    // forgets the held sale, which is offered again as it was held, and the cart is a fresh empty one.
    void setCart(const Cart& cart);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const std::optional<QUuid>& selectedCategoryID() const { return m_selectedCategoryID; }
    void setSelectedCategoryID(const std::optional<QUuid>& id);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& message);
    Sale* lastCompletedSale() const { return m_lastCompletedSale; }
    HeldSale* pendingRecall() const { return m_pendingRecall; }
    void setPendingRecall(HeldSale* heldSale);
    Product* pendingMeasuredProduct() const { return m_pendingMeasuredProduct; }
    void setPendingMeasuredProduct(Product* product);
    const std::optional<QUuid>& editingQuantityLineID() const { return m_editingQuantityLineID; }
    void setEditingQuantityLineID(const std::optional<QUuid>& id);
    // The held sale the cart on the till was taken back from, none for a cart rung up afresh. It
    // stays active in the store until the save that ends the cart (the sale, a new hold, a
    // discard), which marks it "recalled"; meanwhile the held list does not offer it. Once the
    // cart has no lines left it is forgotten (see setCart).
    const std::optional<QUuid>& recalledHeldSaleID() const { return m_recalledHeldSaleID; }

    // Active products of the chosen category whose name or SKU (any case) or barcode (as stored)
    // holds the search text as typed; the order given.
    std::vector<Product*> filteredProducts(const std::vector<Product*>& products) const;
    // Whether filteredProducts lets the product through.
    bool passesFilter(const Product& product) const;
    // The same but for being active, for a list of active products alone, and for a product whose
    // search text (ProductSearchText::of(), lower-cased) is at hand: the grid keeps it with each
    // tile, and reads the product itself only for a chosen category.
    bool passesCategoryAndSearch(const Product& product, QStringView searchText) const;
    // Whether the search text only narrows what passed with the one before (a letter typed at
    // its end): every product refused then is refused now.
    bool searchNarrows(const QString& before) const;
    // True while a till shift is open; otherwise the message says there is none, and false.
    bool checkTillOpen();
    // An inactive product gives its message instead.
    void addIfSellable(Product* product);
    // A product sold by measure waits for its amount; anything else adds one.
    void addToCart(Product* product);
    // The trimmed text matched against barcodes exactly, then SKUs ignoring case, in list order.
    void submitSearch(const std::vector<Product*>& products);
    void addMeasured(Product* product, double quantity);
    void setQuantity(const QUuid& lineID, double quantity);
    // Why the cart refused a quantity a line of the product would hold: a fraction of a product counted in whole
    // units is "Enter a whole number.", anything else "Quantity must be greater than zero.".
    static QString refusedQuantityMessage(const Product& product, double quantity);
    // What the product's line would hold with `quantity` more.
    static double quantityAfterAdding(const Cart& cart, const Product& product, double quantity);

    // Runs the staff check and the sale service (which records the sale with its audit
    // entries, and marks the held sale the cart came from "recalled" in the same save), then
    // empties the cart. Throws the services' errors with nothing changed, and TillError when the
    // session has no open till shift.
    Sale* checkout(const std::vector<PaymentInput>& payments, AppEnvironment& environment);
    // Puts a booked appointment's service into an empty cart. A booking already in the cart stays
    // as it is, and one parked in a held sale brings that sale back, so no booking is sold twice;
    // a cart holding another sale is left alone with a message.
    void ringUp(const Appointment& appointment, AppEnvironment& environment);
    // Throws the sale service's error with the cart unchanged. A cart taken from a held sale ends
    // that one in the same save.
    void holdCurrentSale(AppEnvironment& environment);
    // Takes a held sale back into the cart; when it cannot be taken the message says why and the
    // cart stays. Nothing is written: a held sale whose cart this replaces goes back to the list.
    void recall(HeldSale* heldSale, AppEnvironment& environment);
    // Throws the cart away on purpose (New Sale, the cart's bin): a cart taken from a held sale
    // marks it "recalled" first. A failed save throws the store's error with the cart kept.
    void discardCart(AppEnvironment& environment);
    void clearError();

    static bool shouldOpenDrawer(const AppSettings* settings, const std::vector<PaymentInput>& payments);

signals:
    void cartChanged();
    void searchTextChanged();
    void selectedCategoryIDChanged();
    void errorMessageChanged();
    void lastCompletedSaleChanged();
    void pendingRecallChanged();
    void pendingMeasuredProductChanged();
    void editingQuantityLineIDChanged();
    void recalledHeldSaleChanged();

private:
    void setLastCompletedSale(Sale* sale);
    void setRecalledHeldSaleID(const std::optional<QUuid>& id);
    // The held sale the cart was taken from, as the store has it; none for a cart rung up afresh.
    HeldSale* recalledHeldSale(AppEnvironment& environment) const;

    const SessionStore& m_session;
    Cart m_cart;
    QString m_searchText;
    QString m_loweredSearchText;
    std::optional<QUuid> m_selectedCategoryID;
    std::optional<QString> m_errorMessage;
    Sale* m_lastCompletedSale = nullptr;
    HeldSale* m_pendingRecall = nullptr;
    Product* m_pendingMeasuredProduct = nullptr;
    std::optional<QUuid> m_editingQuantityLineID;
    std::optional<QUuid> m_recalledHeldSaleID;
};
