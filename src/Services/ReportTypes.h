#pragma once

#include "Models/Enums.h"

#include <QString>
#include <QUuid>

// Result rows of the report calculations; copies taken when the report ran.

struct StockValuationRow {
    QUuid id; // the product's id
    QString productName;
    QString sku;
    SellingUnit sellingUnit = SellingUnit::each;
    double quantity = 0;
    double costPrice = 0;
    double value = 0; // costPrice × quantity, unrounded
};

struct LowStockRow {
    QUuid id; // the product's id
    QString productName;
    QString sku;
    SellingUnit sellingUnit = SellingUnit::each;
    double quantity = 0;
    double reorderLevel = 0;
};
