#include "ViewModels/ProductBrowserModel.h"

#include "Models/Category.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SortedReading.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

ProductBrowserModel::ProductBrowserModel(ModelContext& context, POSViewModel& viewModel, QObject* parent)
    : QObject(parent), m_context(context), m_viewModel(viewModel), m_byName(CatalogueReading::byName(context)),
      m_rows(new RecordTableModel([this](const Record& r, int, int role) { return tileData(static_cast<const Product&>(r), role); }, this)),
      m_shown(new RecordFilterModel(m_rows, this)),
      m_watch(new StoreWatch(&context, {Product::entityDescriptor().name, Category::entityDescriptor().name},
                             [this](const QStringList& changed) {
                                 // A category's deletion or new colour changes which products it
                                 // narrows to and how tiles look.
                                 if (changed.contains(Category::entityDescriptor().name))
                                     readCategories();
                                 readProducts();
                             },
                             this))
{
    m_rows->setComparedRoles(ProductTileText::drawnRoles());
    // A tile takes its category's colour.
    m_rows->setDrawnFrom<Product>([](const Product& p) { return p.category(); });
    // The active products among every product by name, shared with the other lists over the
    // catalogue: a sale or an edit places again only the products it changed.
    m_rows->followReading<Product>(m_byName, context, [](const Product& p) { return p.isActive(); });
    // A search reads each tile's text, kept by the rows in one block, and only the products found.
    m_rows->setSearchTexts(
        [](const Record& r) { return ProductSearchText::of(static_cast<const Product&>(r), ProductSearchText::Letters::Lowered); });
    m_shown->setAcceptsSearched(
        [this](const Record& r, QStringView text) { return m_viewModel.passesCategoryAndSearch(static_cast<const Product&>(r), text); });
    connect(&m_viewModel, &POSViewModel::searchTextChanged, this, &ProductBrowserModel::searchChanged);
    connect(&m_viewModel, &POSViewModel::selectedCategoryIDChanged, this, [this] {
        refilter();
        emit chipsChanged();
    });
    readCategories();
    readProducts();
}

ProductBrowserModel::~ProductBrowserModel() = default;

void ProductBrowserModel::readProducts()
{
    // The records may have changed since their tiles were last read.
    m_cachedProduct = nullptr;
    try {
        // A tile shows its product's fields and its category's colour. A tile whose product was
        // edited is told changed even when it looks the same, so the filter tests it again (what
        // it reads, the category, is not drawn); the other tiles are not tested.
        m_rows->readFollowed(m_categories);
    } catch (const StoreError& e) {
        // The grid stays as it was; the next change tries again.
        qCWarning(lcViewModels) << "The products could not be read for the till:" << e.message();
        return;
    }
    emit shownChanged();
}

std::vector<Product*> ProductBrowserModel::products() const
{
    try {
        return m_byName->read<Product>(m_context);
    } catch (const StoreError& e) {
        qCWarning(lcViewModels) << "The products could not be read for the till:" << e.message();
        return {};
    }
}

void ProductBrowserModel::readCategories()
{
    try {
        m_categories = m_context.fetch<Category>(FetchDescriptor<Category>{}.sortedBy(SortField::asc(QStringLiteral("sortOrder"))));
    } catch (const StoreError& e) {
        qCWarning(lcViewModels) << "The categories could not be read for the till:" << e.message();
        return;
    }
    emit chipsChanged();
}

QVariant ProductBrowserModel::tileData(const Product& product, int role) const
{
    if (m_cachedProduct != &product) {
        m_cachedText = ProductTileText::of(product);
        m_cachedProduct = &product;
    }
    return m_cachedText.data(role);
}

Product* ProductBrowserModel::productAt(int tileRow) const { return static_cast<Product*>(m_shown->recordAt(tileRow)); }

std::vector<Product*> ProductBrowserModel::shown() const
{
    std::vector<Product*> out;
    const int count = m_shown->rowCount();
    out.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row)
        out.push_back(productAt(row));
    return out;
}

bool ProductBrowserModel::showsNone() const { return m_shown->rowCount() == 0; }

std::vector<CategoryChipText> ProductBrowserModel::chips() const { return CategoryChipText::chips(m_categories); }

bool ProductBrowserModel::isSelected(const CategoryChipText& chip) const { return chip.id == m_viewModel.selectedCategoryID(); }

void ProductBrowserModel::chooseCategory(const std::optional<QUuid>& id) { m_viewModel.setSelectedCategoryID(id); }

void ProductBrowserModel::submitSearch() { m_viewModel.submitSearch(products()); }

void ProductBrowserModel::addToCart(Product* product) { m_viewModel.addToCart(product); }

void ProductBrowserModel::clearSearch() { m_viewModel.setSearchText(QString()); }

void ProductBrowserModel::refilter()
{
    m_filteredSearch = m_viewModel.searchText();
    m_shown->refilter();
    emit shownChanged();
}

void ProductBrowserModel::searchChanged()
{
    // Each letter of a scanned or typed code narrows the tiles: only those shown are tested again.
    if (!m_viewModel.searchNarrows(m_filteredSearch)) {
        refilter();
        return;
    }
    m_filteredSearch = m_viewModel.searchText();
    m_shown->narrow();
    emit shownChanged();
}
