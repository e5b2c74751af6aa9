#pragma once

#include "Models/Enums.h"

#include <QDateTime>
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

// One calendar day of selling: counted sales only, refunds netted in; sums rounded to cents.
struct DailySalesSummary {
    QDateTime date;           // the day as asked for (any moment of it)
    int transactionCount = 0; // counted sales that are not refunds
    double grossSales = 0;
    double discounts = 0;
    double tax = 0;
    double netTotal = 0;
    double averageBasket = 0; // net total per transaction; 0 without one
};

// Sales voided on a day, and their total.
struct VoidsSummary {
    int count = 0;
    double total = 0;
};
