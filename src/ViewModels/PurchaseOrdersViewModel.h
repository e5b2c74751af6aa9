#pragma once

#include <QObject>
#include <QString>
#include <QUuid>
#include <vector>

class AppEnvironment;
class Product;
class PurchaseOrder;
class RecordFilterModel;
class RecordTableModel;
class SessionStore;
class Supplier;

// The purchase-orders screen: the store's orders newest first with an All/Open switch and a
// search, the selection, and the two ways of starting orders (an empty draft, or one draft per
// supplier from low stock). It follows the store: a change of orders, their lines or suppliers
// reads them again; a change of products or stock places again the stock items it changed. An order New Purchase Order made and left blank is removed
// as the person leaves it (leave()), as the list screens do with their records.
class PurchaseOrdersViewModel : public QObject {
    Q_OBJECT
public:
    // The texts of one row of the list.
    struct RowText {
        QString title;    // "PO-0001 · Acme Ltd"
        QString subtitle; // "3 line(s) · Mar 2, 2026"
        QString value;    // "₵1,234.50"
    };

    // Without an environment there is no store: the lists stay empty and the buttons do nothing.
    PurchaseOrdersViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~PurchaseOrdersViewModel() override;

    // Reads the orders (newest first), the products and the suppliers (by name) again.
    void refresh();
    // The rows of the list: the orders the switch and the search let through, in the order of
    // orders(), each keyed by its order's id and changed in place by a refresh or a change of the
    // switch or the search.
    RecordFilterModel* listModel() const { return m_shown; }
    // The order a row of listModel() shows; none outside it.
    PurchaseOrder* orderAt(int row) const;
    const std::vector<PurchaseOrder*>& orders() const { return m_orders; }
    // The active stock items among every product by name, each row with the text an order's
    // product search looks through (ProductSearchText::of(), folded); a save places again only
    // the products it changed.
    RecordTableModel* stockItems() const { return m_stockItems; }
    const std::vector<Supplier*>& suppliers() const { return m_suppliers; }

    bool showOpenOnly() const { return m_showOpenOnly; }
    void setShowOpenOnly(bool openOnly);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    // "No purchase orders yet" for a store without orders, else "No matching orders".
    QString emptyTitle() const;

    const QUuid& selectedOrderID() const { return m_selectedOrderID; }
    // Leaves the order shown first (see PurchaseOrderDetailViewModel::leave()); stays on it when
    // that fails.
    void select(const QUuid& id);
    void clearSelection() { select(QUuid()); }
    // Looked up among all orders, so an order the filter hides stays shown; none when gone.
    PurchaseOrder* selected() const;

    // Active stock items at or under their reorder level, kept as the products change.
    int lowStockCount() const;
    std::vector<Product*> lowStockItems() const;
    QString lowStockButtonTitle() const;

    // The result line of the last New from Low Stock, until another order is chosen; empty when
    // there is none.
    const QString& message() const { return m_message; }
    // What went wrong with the last New Purchase Order or New from Low Stock; empty otherwise.
    const QString& errorMessage() const { return m_errorMessage; }
    void clearError();

    // A saved draft with the next number, selected, once the order shown is left. A failed save is
    // shown and leaves no order.
    void newOrder();
    // Before the person leaves the order shown (another order, New, another section, signing out,
    // switching store, quitting: held in the environment's EditsInPlace while this lives): an
    // order newOrder() made that is still blank (a draft with no line, supplier, notes or
    // needed-by date) is removed and none is chosen. Its number is not given again. False when the
    // removal failed: shown, and the order stays chosen and is kept from then on.
    bool leave();
    // One draft per supplier from low stock; the first is selected and the result described.
    void newFromLowStock();

    static RowText rowText(const PurchaseOrder& order);

signals:
    void listChanged();
    void selectionChanged();
    void messageChanged();
    void errorChanged();

private:
    // Reads the orders again, and the products or the suppliers when asked.
    void reread(bool products, bool suppliers);
    void setError(const QString& message);
    // Whether the switch and the search let the order through.
    bool passes(const PurchaseOrder& order) const;
    static bool isBlank(const PurchaseOrder& order);

    AppEnvironment* m_environment;
    SessionStore* m_session;
    std::vector<PurchaseOrder*> m_orders;
    std::vector<Supplier*> m_suppliers;
    bool m_showOpenOnly = false;
    QString m_searchText;
    QUuid m_selectedOrderID;
    // The order newOrder() made, while it is chosen: removed when it is left blank.
    QUuid m_newID;
    QString m_message;
    QString m_errorMessage;
    RecordTableModel* m_rows;
    RecordFilterModel* m_shown;
    RecordTableModel* m_stockItems;
    RecordFilterModel* m_lowStock;
};
