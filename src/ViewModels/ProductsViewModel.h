#pragma once

#include "Models/Enums.h"

#include <QObject>
#include <QString>
#include <QStringMatcher>
#include <QUuid>
#include <optional>
#include <vector>

class AppSettings;
class Category;
class ModelContext;
class Product;

// The products screen's filters and its new-product drafts. Each setter announces a change only
// when the value differs from the one held.
class ProductsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showOnlyLowStock READ showOnlyLowStock WRITE setShowOnlyLowStock NOTIFY showOnlyLowStockChanged)
    Q_PROPERTY(bool showOnlyInactive READ showOnlyInactive WRITE setShowOnlyInactive NOTIFY showOnlyInactiveChanged)

public:
    explicit ProductsViewModel(QObject* parent = nullptr);

    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const std::optional<QUuid>& selectedCategoryID() const { return m_selectedCategoryID; }
    void setSelectedCategoryID(const std::optional<QUuid>& id);
    bool showOnlyLowStock() const { return m_showOnlyLowStock; }
    void setShowOnlyLowStock(bool on);
    bool showOnlyInactive() const { return m_showOnlyInactive; }
    void setShowOnlyInactive(bool on);
    const std::optional<ProductType>& typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const std::optional<ProductType>& type);

    // Whether the last change lets through only products it let through before (a search that
    // grew by a letter), so a list need test again only those it shows.
    bool lastChangeNarrows() const { return m_lastChangeNarrows; }

    // The products that pass every filter, in the order given.
    std::vector<Product*> filtered(const std::vector<Product*>& products) const;
    bool passes(const Product& product) const;
    // The same for a product whose search text (ProductSearchText::of(), folded) is at hand: a
    // list keeps it with each row.
    bool passes(const Product& product, QStringView searchText) const;

    // A new product with the store's defaults for its type, inserted into the context and put
    // into the default tax group; saved only by the next save (or the tax set-up's own).
    static Product* createDraft(ModelContext& context, Category* category, AppSettings* settings,
                                std::optional<ProductType> type = std::nullopt);

signals:
    void searchTextChanged();
    void selectedCategoryIDChanged();
    void showOnlyLowStockChanged();
    void showOnlyInactiveChanged();
    void typeFilterChanged();
    // After any of the above.
    void filtersChanged();

private:
    QString m_searchText;
    // The search as the products are matched against it, and the matcher that finds it in each.
    QString m_foldedSearch;
    QStringMatcher m_searchMatcher;
    bool m_lastChangeNarrows = false;
    std::optional<QUuid> m_selectedCategoryID;
    bool m_showOnlyLowStock = false;
    bool m_showOnlyInactive = false;
    std::optional<ProductType> m_typeFilter;
};
