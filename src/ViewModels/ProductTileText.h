#pragma once

#include "Models/Enums.h"

#include <QColor>
#include <QString>

class Product;

// What a product's tile at the till shows: the texts, the type symbol on the category colour, the
// compact type badge for products that keep no stock and the low-stock warning with its tooltip.
struct ProductTileText {
    QString name;
    QString sku;
    // With "₵" whatever the store's symbol: "₵12.00 / kg".
    QString price;
    QString typeSymbol;
    QColor categoryColor;
    bool showsBadge = false;
    ProductType badgeType = ProductType::inventory;
    bool showsLowStock = false;
    // "Low stock: 1.5 kg left"; empty without the warning.
    QString lowStockTooltip;

    static ProductTileText of(const Product& product);
    // The symbol of a type's raw text; an unknown text draws as a stocked item.
    static QString typeSymbolOf(const QString& productTypeRaw);
};
