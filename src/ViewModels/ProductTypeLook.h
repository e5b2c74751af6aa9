#pragma once

#include "Models/Enums.h"

#include <QString>

// How a product type is shown wherever a type appears (the type badge, the products screen's type
// filter and its new-product chooser): its label, plural, symbol and colour text.
struct ProductTypeLook {
    QString label;  // "Inventory Item"
    QString plural; // "Inventory Items"
    QString symbol; // "shippingbox.fill"
    QString tint;   // "#1E6FD9"

    static const ProductTypeLook& of(ProductType type);
};
