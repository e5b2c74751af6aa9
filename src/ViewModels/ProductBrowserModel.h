#pragma once

#include "ViewModels/CategoryChipText.h"
#include "ViewModels/ProductTileText.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class Category;
class ModelContext;
class POSViewModel;
class Product;
class RecordFilterModel;
class RecordTableModel;
class SortedReading;
class StoreWatch;

// The till's product browser: every product by name and every category by sort order, read from
// the store as it changes, and the products the point-of-sale view model lets through its filter.
// The grid's tiles are one row per product, keyed by its id and changed in place (a sale that
// changes stock redraws and tests again only those tiles), and a search or a category hides and
// shows rows without rereading anything. Actions go to the view model, which decides what a scan or a tile
// does.
class ProductBrowserModel : public QObject {
    Q_OBJECT
public:
    ProductBrowserModel(ModelContext& context, POSViewModel& viewModel, QObject* parent = nullptr);
    ~ProductBrowserModel() override;

    POSViewModel& viewModel() const { return m_viewModel; }
    // Every product by name, inactive ones included (a scan of an inactive product says so).
    std::vector<Product*> products() const;
    // The grid's tiles: the products that pass the filter, in name order, each drawn from its
    // ProductTileText roles.
    RecordFilterModel* tiles() const { return m_shown; }
    // The product of a tile; none outside the tiles.
    Product* productAt(int tileRow) const;
    // What the grid shows, in order.
    std::vector<Product*> shown() const;
    bool showsNone() const;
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
    void readProducts();
    void readCategories();
    void refilter();
    void searchChanged();
    QVariant tileData(const Product& product, int role) const;

    ModelContext& m_context;
    POSViewModel& m_viewModel;
    // Every product by name, shared with the other lists over the catalogue.
    std::shared_ptr<SortedReading> m_byName;
    std::vector<Category*> m_categories;
    RecordTableModel* m_rows;
    RecordFilterModel* m_shown;
    StoreWatch* m_watch;
    // The search the tiles were last filtered with.
    QString m_filteredSearch;
    // A tile asks for each of its texts in turn: they are worked out once per tile.
    mutable const Product* m_cachedProduct = nullptr;
    mutable ProductTileText m_cachedText;
};
