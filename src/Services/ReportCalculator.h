#pragma once

#include "Services/ReportTypes.h"

#include <vector>

class Product;

// The report calculations. Pure functions over the records they are given; they write nothing.
namespace ReportCalculator {

// Products that keep stock, active or not, most valuable first (stable).
std::vector<StockValuationRow> stockValuation(const std::vector<Product*>& products);
// Active products that keep stock at or below their reorder level, emptiest first (stable).
std::vector<LowStockRow> lowStock(const std::vector<Product*>& products);

} // namespace ReportCalculator
