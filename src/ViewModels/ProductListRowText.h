#pragma once

#include "Models/Enums.h"

#include <QString>

class Product;

// The texts of one row of the products list.
struct ProductListRowText {
    QString name;
    ProductType type = ProductType::inventory;
    bool showsInactive = false;
    QString detail;     // "SKU · Category", "Uncategorized" without a category
    bool showsLowStock = false;
    QString price;      // "₵12.00 / kg"
    QString stock;      // "1.5 kg in stock" or "Not stocked"

    static ProductListRowText of(const Product& product);
    // Its texts one at a time, for a list that reads only what it draws.
    static QString detailOf(const Product& product);
    static QString priceOf(const Product& product);
    static QString stockOf(const Product& product);
};
