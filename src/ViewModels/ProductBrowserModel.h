#pragma once

#include "ViewModels/CategoryChipText.h"

#include <QObject>
#include <memory>
#include <vector>

class Category;
class ModelContext;
class POSViewModel;
class Product;
template <class T> class LiveQuery;

// The till's product browser: every product by name and every category by sort order, read live
// from the store, and the products the point-of-sale view model lets through its filter. Actions
// go to the view model, which decides what a scan or a tile does.
class ProductBrowserModel : public QObject {
    Q_OBJECT
public:
    ProductBrowserModel(ModelContext& context, POSViewModel& viewModel, QObject* parent = nullptr);
    ~ProductBrowserModel() override;

    POSViewModel& viewModel() const { return m_viewModel; }
    // Inactive ones included: a scan of an inactive product says so.
    const std::vector<Product*>& products() const;
    // What the grid shows, in order.
    const std::vector<Product*>& shown() const { return m_shown; }
    std::vector<CategoryChipText> chips() const;
    // A selected category that no longer exists selects no chip.
    bool isSelected(const CategoryChipText& chip) const;

    void chooseCategory(const std::optional<QUuid>& id);
    // Return in the search field: matched against every product, not only the shown ones.
    void submitSearch();
    void addToCart(Product* product);
    void clearSearch();

signals:
    void shownChanged();
    void chipsChanged();

private:
    void refilter();

    POSViewModel& m_viewModel;
    std::unique_ptr<LiveQuery<Product>> m_products;
    std::unique_ptr<LiveQuery<Category>> m_categories;
    std::vector<Product*> m_shown;
};
