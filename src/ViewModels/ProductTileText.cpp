/*
 * Turns a product into the fields of one till tile and serves them by item role. of() reads the
 * product once and stores every field. data() maps each role to a stored field. drawnRoles() lists
 * the roles that data() answers, except AccessibleTextRole.
 */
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
    // The symbol comes from the raw stored type text, passed through typeSymbolOf()'s fallback,
    // rather than from productType().
    t.typeSymbol = typeSymbolOf(product.productTypeRaw());
    // A product with no category takes the fixed hex colour text.
    t.categoryColor = ColorText::fromHex(product.category() ? product.category()->colorHex() : QStringLiteral("#8E8E93"));
    // badgeType below is set whether or not the badge shows.
    t.showsBadge = !product.tracksStock();
    t.badgeType = product.productType();
    t.showsLowStock = product.isLowStock();
    // Without the warning the tooltip stays empty, so ToolTipRole returns an empty string.
    if (t.showsLowStock)
        t.lowStockTooltip =
            QStringLiteral("Low stock: ") + Quantity::format(product.stockQuantity(), product.sellingUnit()) + QStringLiteral(" left");
    return t;
}

QVariant ProductTileText::data(int role) const
{
    switch (role) {
    case Qt::DisplayRole:
    // The accessible text and the display text are both the name.
    case Qt::AccessibleTextRole: return name;
    case Qt::ToolTipRole: return lowStockTooltip;
    case SkuRole: return sku;
    case PriceRole: return price;
    case TypeSymbolRole: return typeSymbol;
    case CategoryColorRole: return categoryColor;
    case ShowsBadgeRole: return showsBadge;
    // The enum is returned as an int.
    case BadgeTypeRole: return int(badgeType);
    case LowStockRole: return showsLowStock;
    default: return {};
    }
}

QList<int> ProductTileText::drawnRoles()
{
    return {Qt::DisplayRole, Qt::ToolTipRole, SkuRole, PriceRole, TypeSymbolRole, CategoryColorRole, ShowsBadgeRole, BadgeTypeRole, LowStockRole};
}

QString ProductTileText::typeSymbolOf(const QString& productTypeRaw)
{
    return ProductTypeLook::of(Enums::fromRaw(productTypeRaw, ProductType::inventory)).symbol;
}
