/*
 * Holds the products screen's filters (search text, category, low stock, inactive, type) and tests
 * products against them; it also makes new draft products. Each setter ignores an unchanged value,
 * then emits its own signal followed by filtersChanged. passes() runs the cheap flag checks before
 * the text search. filtered() keeps the input order and skips null entries. createDraft() takes
 * its defaults from the settings when there are any, sets up taxes before inserting, and applies
 * the default taxes after.
 */
#include "ViewModels/ProductsViewModel.h"

#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/Product.h"
#include "Persistence/ModelContext.h"
#include "Services/TaxSetup.h"
#include "Utilities/TextCase.h"
#include "ViewModels/ProductSearchText.h"

ProductsViewModel::ProductsViewModel(QObject* parent) : QObject(parent) {}

void ProductsViewModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    // The new folded query narrows when it contains the old one: going from "ap" to "app" narrows;
    // going from "app" to "ap", or clearing the query, does not. Typing the first letter after an
    // empty query counts as narrowing.
    const QString folded = TextCase::folded(text);
    m_lastChangeNarrows = folded.contains(m_foldedSearch);
    m_searchText = text;
    m_foldedSearch = folded;
    m_searchMatcher.setPattern(folded);
    emit searchTextChanged();
    emit filtersChanged();
}

void ProductsViewModel::setSelectedCategoryID(const std::optional<QUuid>& id)
{
    if (id == m_selectedCategoryID)
        return;
    m_selectedCategoryID = id;
    // Any change of a non-text filter is treated as not narrowing.
    m_lastChangeNarrows = false;
    emit selectedCategoryIDChanged();
    emit filtersChanged();
}

void ProductsViewModel::setShowOnlyLowStock(bool on)
{
    if (on == m_showOnlyLowStock)
        return;
    m_showOnlyLowStock = on;
    m_lastChangeNarrows = false;
    emit showOnlyLowStockChanged();
    emit filtersChanged();
}

void ProductsViewModel::setShowOnlyInactive(bool on)
{
    if (on == m_showOnlyInactive)
        return;
    m_showOnlyInactive = on;
    m_lastChangeNarrows = false;
    emit showOnlyInactiveChanged();
    emit filtersChanged();
}

void ProductsViewModel::setTypeFilter(const std::optional<ProductType>& type)
{
    if (type == m_typeFilter)
        return;
    m_typeFilter = type;
    m_lastChangeNarrows = false;
    emit typeFilterChanged();
    emit filtersChanged();
}

bool ProductsViewModel::passes(const Product& p) const
{
    // The product's searchable text is built only when a search is set; the two-argument overload
    // lets a caller pass text it has already built.
    return passes(p, m_foldedSearch.isEmpty() ? QString() : ProductSearchText::of(p, ProductSearchText::Letters::Folded));
}

bool ProductsViewModel::passes(const Product& p, QStringView searchText) const
{
    if (m_showOnlyLowStock && !p.isLowStock())
        return false;
    if (m_showOnlyInactive && p.isActive())
        return false;
    if (m_typeFilter && p.productType() != *m_typeFilter)
        return false;
    // When a category is chosen, products without a category fail.
    if (m_selectedCategoryID && (!p.category() || p.category()->id() != *m_selectedCategoryID))
        return false;
    if (m_foldedSearch.isEmpty())
        return true;
    // Not trimmed: a query of one blank looks for a blank. Letters in a barcode are matched
    // whatever their case, as in the name and the SKU.
    return ProductSearchText::finds(
        p, searchText, ProductSearchText::Letters::Folded, m_foldedSearch.contains(ProductSearchText::gap),
        [this](QStringView barcode) { return TextCase::containsFolded(barcode, m_foldedSearch); },
        [this](QStringView nameOrSku) { return m_searchMatcher.indexIn(nameOrSku) >= 0; });
}

std::vector<Product*> ProductsViewModel::filtered(const std::vector<Product*>& products) const
{
    std::vector<Product*> out;
    out.reserve(products.size());
    for (Product* p : products)
        if (p && passes(*p))
            out.push_back(p);
    return out;
}

Product* ProductsViewModel::createDraft(ModelContext& context, Category* category, AppSettings* settings,
                                        std::optional<ProductType> type)
{
    // Without a type, the store's default; any text but the three type names means an inventory item.
    const ProductType t = type ? *type : Enums::fromRaw(settings ? settings->defaultProductTypeRaw() : QString(), ProductType::inventory);
    QString name;
    switch (t) {
    case ProductType::inventory: name = QStringLiteral("New Product"); break;
    case ProductType::nonInventory: name = QStringLiteral("New Non-Inventory Item"); break;
    case ProductType::service: name = QStringLiteral("New Service"); break;
    }
    // Without settings, the tax rate is 0.15 and an inventory item's reorder level is 5.
    // Non-inventory items and services always get a reorder level of 0.
    const double taxRate = settings ? settings->defaultTaxRate() : 0.15;
    const double reorder = t == ProductType::inventory ? (settings ? settings->lowStockDefaultThreshold() : 5.0) : 0.0;
    auto product = std::make_unique<Product>(QString(), QString(), name, category, 0.0, 0.0, taxRate, 0.0, reorder, QString(), true,
                                             t, SellingUnit::each);
    product->setAskForStaff(t == ProductType::service);
    // Seed the default taxes before the draft exists, so its provisional rate is not taken for
    // an older product's flat rate that needs a group of its own.
    TaxSetup::ensure(context, settings);
    Product* p = context.insert(std::move(product));
    // Default taxes are applied to the record once it is in the context.
    TaxSetup::applyDefault(*p, context, settings);
    return p;
}
