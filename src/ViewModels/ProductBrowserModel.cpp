#include "ViewModels/ProductBrowserModel.h"

#include "Models/Category.h"
#include "Models/Product.h"
#include "Persistence/LiveQuery.h"
#include "ViewModels/POSViewModel.h"

ProductBrowserModel::ProductBrowserModel(ModelContext& context, POSViewModel& viewModel, QObject* parent)
    : QObject(parent), m_viewModel(viewModel),
      m_products(std::make_unique<LiveQuery<Product>>(
          context, FetchDescriptor<Product>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)))),
      m_categories(std::make_unique<LiveQuery<Category>>(context, FetchDescriptor<Category>{}.sortedBy(SortField::asc(QStringLiteral("sortOrder")))))
{
    // A category's deletion or new colour changes which products it narrows to and how tiles look.
    m_products->watch(Category::entityDescriptor().name);
    connect(m_products.get(), &LiveQueryBase::resultsChanged, this, &ProductBrowserModel::refilter);
    connect(m_categories.get(), &LiveQueryBase::resultsChanged, this, &ProductBrowserModel::chipsChanged);
    connect(&m_viewModel, &POSViewModel::searchTextChanged, this, &ProductBrowserModel::refilter);
    connect(&m_viewModel, &POSViewModel::selectedCategoryIDChanged, this, [this] {
        refilter();
        emit chipsChanged();
    });
    m_shown = m_viewModel.filteredProducts(m_products->results());
}

ProductBrowserModel::~ProductBrowserModel() = default;

const std::vector<Product*>& ProductBrowserModel::products() const { return m_products->results(); }

std::vector<CategoryChipText> ProductBrowserModel::chips() const { return CategoryChipText::chips(m_categories->results()); }

bool ProductBrowserModel::isSelected(const CategoryChipText& chip) const { return chip.id == m_viewModel.selectedCategoryID(); }

void ProductBrowserModel::chooseCategory(const std::optional<QUuid>& id) { m_viewModel.setSelectedCategoryID(id); }

void ProductBrowserModel::submitSearch() { m_viewModel.submitSearch(m_products->results()); }

void ProductBrowserModel::addToCart(Product* product) { m_viewModel.addToCart(product); }

void ProductBrowserModel::clearSearch() { m_viewModel.setSearchText(QString()); }

void ProductBrowserModel::refilter()
{
    m_shown = m_viewModel.filteredProducts(m_products->results());
    emit shownChanged();
}
