#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <vector>

class InventoryMovement;
class Product;
class SessionStore;

// The inventory screen's search and its two list filters, and the texts its summary, list rows
// and stock detail show.
class InventoryViewModel : public QObject {
    Q_OBJECT
public:
    explicit InventoryViewModel(QObject* parent = nullptr);

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);

    // The inventory items among `products` (an unknown type text counts as one), narrowed by the
    // search text (lower-cased, not trimmed) on name or SKU; the input order is kept.
    std::vector<Product*> filteredProducts(const std::vector<Product*>& products) const;
    // The movements of one product, in the given order; all of them when no product is given.
    std::vector<InventoryMovement*> movements(const Product* product, const std::vector<InventoryMovement*>& movements) const;

    // Whether the list has anything to show before searching.
    static bool hasStockTrackedProducts(const std::vector<Product*>& products);

    // The summary: stock value of every inventory item (inactive ones too) and the number of
    // active ones at or below their reorder level.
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

private:
    QString m_searchText;
};
