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
    const Category* category = product.category();
    row.detail = DotSeparated::join({product.sku(), category ? category->name() : QStringLiteral("Uncategorized")});
    row.showsLowStock = product.isLowStock();
    // The list always shows the cedi sign, whatever the store's currency symbol.
    row.price = ProductFormatting::priceLabel(product, QStringLiteral("₵"));
    row.stock = product.tracksStock() ? Quantity::format(product.stockQuantity(), product.sellingUnit()) + QStringLiteral(" in stock")
                                      : QStringLiteral("Not stocked");
    return row;
}
