/*
 * Builds the texts and flags of one products-list row from a Product. of() fills every field in
 * one pass and takes its detail, price and stock from detailOf(), priceOf() and stockOf(), which
 * can also be called on their own for a single text.
 */
#include "ViewModels/ProductListRowText.h"

#include "Models/Category.h"
#include "Models/Product.h"
#include "Services/ProductFormatting.h"
#include "Models/Quantity.h"
#include "Utilities/DotSeparated.h"

ProductListRowText ProductListRowText::of(const Product& product)
{
    ProductListRowText row;
    row.name = product.name();
    row.type = product.productType();
    row.showsInactive = !product.isActive();
    row.detail = detailOf(product);
    row.showsLowStock = product.isLowStock();
    row.price = priceOf(product);
    row.stock = stockOf(product);
    return row;
}

QString ProductListRowText::detailOf(const Product& product)
{
    const Category* category = product.category();
    // The SKU and the category's name are joined by DotSeparated::join; a product with no category
    // gets a fixed fallback name instead.
    return DotSeparated::join({product.sku(), category ? category->name() : QStringLiteral("Uncategorized")});
}

QString ProductListRowText::priceOf(const Product& product)
{
    // The list always shows the cedi sign, whatever the store's currency symbol.
    return ProductFormatting::priceLabel(product, QStringLiteral("₵"));
}

QString ProductListRowText::stockOf(const Product& product)
{
    // Only a product that tracks stock shows a quantity, formatted in its selling unit; any other
    // product shows the fixed text, and its stock quantity is not read.
    return product.tracksStock() ? Quantity::format(product.stockQuantity(), product.sellingUnit()) + QStringLiteral(" in stock")
                                 : QStringLiteral("Not stocked");
}
