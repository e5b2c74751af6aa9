/*
 * Checks that priceLabel shows the price with the given symbol, two decimals and a thousands
 * separator, for example 1234.5 becomes "₵1,234.50". It adds " / " and a short unit name only when
 * the raw unit text names a measured unit. "each", unknown text, wrongly cased text such as "Kg",
 * and empty text all give the bare price.
 */
#include "Services/ProductFormatting.h"

#include "Models/Product.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ProductPriceLabel, AddsTheUnitForMeasuredUnitsOnly)
{
    const struct {
        double price;
        QString unitRaw;
        QString symbol;
        QString label;
    } cases[] = {
        {12.0, QStringLiteral("kg"), QStringLiteral("₵"), QStringLiteral("₵12.00 / kg")},
        {150.0, QStringLiteral("hour"), QStringLiteral("₵"), QStringLiteral("₵150.00 / hr")},
        {45.0, QStringLiteral("each"), QStringLiteral("₵"), QStringLiteral("₵45.00")},
        {2.5, QStringLiteral("litre"), QStringLiteral("$"), QStringLiteral("$2.50 / L")},
        {0.05, QStringLiteral("g"), QStringLiteral("₵"), QStringLiteral("₵0.05 / g")},
        {0.01, QStringLiteral("ml"), QStringLiteral("₵"), QStringLiteral("₵0.01 / ml")},
        {1234.5, QStringLiteral("metre"), QStringLiteral("₵"), QStringLiteral("₵1,234.50 / m")},
        // Unit texts that name no unit: the price stands alone.
        {9.0, QStringLiteral("Kg"), QStringLiteral("₵"), QStringLiteral("₵9.00")},
        {9.0, QStringLiteral("bushel"), QStringLiteral("₵"), QStringLiteral("₵9.00")},
        {9.0, QString(), QStringLiteral("₵"), QStringLiteral("₵9.00")},
    };
    for (const auto& c : cases) {
        // Every product is built with SellingUnit::each, and only c.price differs between cases.
        auto p = std::make_unique<Product>(QStringLiteral("SKU-1"), QString(), QStringLiteral("Rice"), nullptr, 1.0, c.price, 0.0, 0.0,
                                           5.0, QString(), true, ProductType::inventory, SellingUnit::each);
        // The raw unit text is set after construction, so the label follows it rather than the
        // constructor's unit. "hour" gives "/ hr" and "litre" gives "/ L".
        p->setSellingUnitRaw(c.unitRaw);
        EXPECT_EQ(ProductFormatting::priceLabel(*p, c.symbol), c.label) << c.unitRaw.toStdString();
    }
}

} // namespace
