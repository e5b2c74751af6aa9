#pragma once

#include <QString>

class Product;

namespace ProductFormatting {

// The selling price with " / unit" for a measured unit: "₵12.00 / kg", "₵45.00" for pieces or
// for a unit text that names no unit.
QString priceLabel(const Product& product, const QString& symbol);

} // namespace ProductFormatting
