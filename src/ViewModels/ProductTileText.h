#pragma once

#include "Models/Enums.h"
#include "ViewModels/RecordTableModel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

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

    // A tile as an item of the product grid: the name is its display and accessible text, the
    // low-stock tooltip its tooltip (for the warning symbol only), and the rest these roles.
    enum Role {
        SkuRole = RecordTableModel::FirstScreenRole,
        PriceRole,
        TypeSymbolRole,
        CategoryColorRole,
        ShowsBadgeRole,
        BadgeTypeRole,
        LowStockRole,
    };
    QVariant data(int role) const;
    // Every role a tile draws.
    static QList<int> drawnRoles();

    // The symbol of a type's raw text; an unknown text draws as a stocked item.
    static QString typeSymbolOf(const QString& productTypeRaw);
};
