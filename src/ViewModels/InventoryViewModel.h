#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <memory>
#include <vector>

class AppEnvironment;
class Product;
class ReadScope;
class RecordFilterModel;
class RecordTableModel;
class SessionStore;

// The inventory screen's search and its two list filters, and the texts its summary, list rows
// and stock detail show. The screen's own view model also reads the products, follows the store
// and keeps the selected product with its history.
class InventoryViewModel : public QObject {
    Q_OBJECT
public:
    // What the rows of the list and of the history hold beside the name or the movement's type
    // (Qt::DisplayRole) and the record's id (RecordTableModel::IdRole).
    enum Role : int {
        SkuRole = Qt::UserRole + 16,  // RecordTableModel::FirstScreenRole
        StockTextRole,
        LowStockRole,
        ReasonRole,
        CostLineRole,
        ChangeTextRole,
        IncreaseRole,
        StockAfterTextRole,
        TimestampTextRole,
    };

    // The screen's: reads the products and follows the store (products, stock movements, settings)
    // and the session's settings. Without an environment there is nothing to read.
    InventoryViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~InventoryViewModel() override;

    // Reads the products (by name) and the selected product's history again.
    void refresh();
    // The list: the inventory items among every product by name (an unknown type text counts as
    // one) that the search lets through (its text as typed, not trimmed, in the name or SKU,
    // ignoring case), one row each, changed in place by every refresh and search; a save places
    // again only the products it changed.
    RecordFilterModel* listModel() const { return m_listed; }
    // The inventory items before the search; the list's placeholder stands for none of them.
    RecordTableModel* stockTrackedModel() const { return m_rows; }

    const QUuid& selectedProductID() const { return m_selectedProductID; }
    void select(const QUuid& id);
    // Looked up among all inventory items, also those the search hides; none when it is gone.
    Product* selectedProduct() const;
    // The selected product's stock history, newest first: its own movements, read by their
    // product, never the store's whole history.
    RecordTableModel* historyModel() const { return m_history; }

    // The summary of the inventory items, kept as the rows change.
    QString stockValueText() const;
    QString lowStockText() const;

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The summary: stock value of every inventory item (inactive ones too), summed exactly, and
    // the number of active ones at or below their reorder level.
    static double totalValuation(const std::vector<Product*>& products);
    static int lowStockCount(const std::vector<Product*>& products);
    // The store's currency symbol; "₵" without a settings record.
    static QString currencySymbol(const SessionStore* session);
    static QString stockValueText(const std::vector<Product*>& products, const SessionStore* session);
    static QString lowStockText(const std::vector<Product*>& products);

    // A list row's stock on hand, with the product's unit.
    static QString stockText(const Product& product);

    // The stock detail of one product.
    static QString detailSubtitle(const Product& product);
    static QString onHandText(const Product& product);
    static QString reorderLevelText(const Product& product);
    // Always with the cedi sign.
    static QString productStockValueText(const Product& product);

    // A history row.
    static QString movementTypeLabel(const QString& typeRaw);
    static QString changeText(double quantityChange);
    // Green for no change or more, red for less.
    static bool isIncrease(double quantityChange) { return !(quantityChange < 0); }
    static QString stockAfterText(double stockAfter);
    static QString timestampText(const QDateTime& timestamp);

signals:
    void searchTextChanged(const QString& text);
    // The products were read again, or the settings changed: the summary and the selected
    // product's figures may show differently.
    void changed();
    void selectionChanged();

private:
    void readHistory();

    QString m_searchText;
    QString m_foldedSearch;  // TextCase::folded(m_searchText)
    AppEnvironment* m_environment = nullptr;
    SessionStore* m_session = nullptr;
    QUuid m_selectedProductID;
    RecordTableModel* m_rows = nullptr;
    RecordFilterModel* m_listed = nullptr;
    int m_valueTotal = -1;
    int m_lowTotal = -1;
    RecordTableModel* m_history = nullptr;
    // Holds the selected product's movements; they go back when another product is chosen.
    std::unique_ptr<ReadScope> m_historyScope;
    // The product whose movements m_historyScope holds.
    QUuid m_historyProductID;
};
