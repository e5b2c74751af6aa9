/*
 * Builds a price label: the selling price formatted with the given symbol, then " / " and the
 * unit's short name unless the raw unit is unreadable or is each.
 */
#include "Services/ProductFormatting.h"

#include "Models/Enums.h"
#include "Models/Product.h"
#include "Utilities/Currency.h"

QString ProductFormatting::priceLabel(const Product& product, const QString& symbol)
{
    const QString money = Currency::format(product.sellingPrice(), symbol);
    const auto unit = Enums::fromRaw<SellingUnit>(product.sellingUnitRaw());
    if (!unit || *unit == SellingUnit::each)
        return money;
    return money + QStringLiteral(" / ") + SellingUnits::shortName(*unit);
}
