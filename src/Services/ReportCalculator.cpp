#include "Services/ReportCalculator.h"

#include "Models/Product.h"

#include <algorithm>

std::vector<StockValuationRow> ReportCalculator::stockValuation(const std::vector<Product*>& products)
{
    std::vector<StockValuationRow> rows;
    for (const Product* p : products) {
        if (!p->tracksStock())
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->costPrice(),
                        p->costPrice() * p->stockQuantity()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const StockValuationRow& a, const StockValuationRow& b) { return a.value > b.value; });
    return rows;
}

std::vector<LowStockRow> ReportCalculator::lowStock(const std::vector<Product*>& products)
{
    std::vector<LowStockRow> rows;
    for (const Product* p : products) {
        if (!p->isActive() || !p->tracksStock() || !(p->stockQuantity() <= p->reorderLevel()))
            continue;
        rows.push_back({p->id(), p->name(), p->sku(), p->sellingUnit(), p->stockQuantity(), p->reorderLevel()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const LowStockRow& a, const LowStockRow& b) { return a.quantity < b.quantity; });
    return rows;
}
