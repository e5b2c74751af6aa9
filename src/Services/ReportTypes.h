#pragma once

#include "Models/Enums.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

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

// One product's selling over a set of sales; sums unrounded (the tables round when they show).
struct ProductSalesRow {
    QUuid id; // the product's id
    QString productName;
    QString sku;
    ProductType productType = ProductType::inventory;
    SellingUnit sellingUnit = SellingUnit::each;
    double quantitySold = 0;
    double revenue = 0; // takings before tax, after line discounts
    double cost = 0;
    double profit = 0;
};

struct CategorySalesRow {
    QString categoryName; // or "Uncategorized"
    double quantitySold = 0; // whatever the units
    double revenue = 0;
};

struct TypeSalesRow {
    ProductType productType = ProductType::inventory; // as recorded on the lines
    double quantitySold = 0;
    double revenue = 0;
    double cost = 0;
    double profit = 0;
};

struct CashierSalesRow {
    QUuid id; // the cashier's user id
    QString cashierName;
    int transactionCount = 0;
    double total = 0;
};

struct TaxSummary {
    double taxCollected = 0; // counted sales' tax, rounded once
};

// One tax label: the amount before tax of every line that carried it, and its share of their tax.
struct TaxByTaxRow {
    QString label; // or "Not taxable"
    double taxable = 0;
    double tax = 0;
};

struct PaymentMethodRow {
    QString method; // "Cash", "Card", "Mobile Money", "Other" or "On Account"
    int count = 0;
    double total = 0; // unrounded
};

// A till shift as stored when it was closed; the closing figures are absent while it is open.
struct ShiftReportRow {
    QUuid id;
    QString cashierName; // "—" without a cashier
    QDateTime openedAt;
    std::optional<QDateTime> closedAt;
    double openingFloat = 0;
    std::optional<double> expectedCash;
    std::optional<double> countedCash;
    std::optional<double> variance;
};
