#include "ViewModels/ProductTileText.h"

#include "Models/Category.h"
#include "Models/Product.h"
#include "Models/Quantity.h"
#include "Services/ProductFormatting.h"
#include "Utilities/ColorText.h"
#include "ViewModels/ProductTypeLook.h"

ProductTileText ProductTileText::of(const Product& product)
{
    ProductTileText t;
    t.name = product.name();
    t.sku = product.sku();
    t.price = ProductFormatting::priceLabel(product, QStringLiteral("₵"));
    t.typeSymbol = typeSymbolOf(product.productTypeRaw());
    t.categoryColor = ColorText::fromHex(product.category() ? product.category()->colorHex() : QStringLiteral("#8E8E93"));
    t.showsBadge = !product.tracksStock();
    t.badgeType = product.productType();
    t.showsLowStock = product.isLowStock();
    if (t.showsLowStock)
        t.lowStockTooltip =
            QStringLiteral("Low stock: ") + Quantity::format(product.stockQuantity(), product.sellingUnit()) + QStringLiteral(" left");
    return t;
}

QString ProductTileText::typeSymbolOf(const QString& productTypeRaw)
{
    return ProductTypeLook::of(Enums::fromRaw(productTypeRaw, ProductType::inventory)).symbol;
}
