#include "ViewModels/InventoryViewModel.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Services/ReportCalculator.h"
#include "Services/SessionStore.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Models/Quantity.h"
#include "Utilities/TextCase.h"
#include "Utilities/DotSeparated.h"

#include <algorithm>

namespace {

bool isInventoryItem(const Product& product) { return product.productType() == ProductType::inventory; }

} // namespace

InventoryViewModel::InventoryViewModel(QObject* parent) : QObject(parent) {}

void InventoryViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged(m_searchText);
}

std::vector<Product*> InventoryViewModel::filteredProducts(const std::vector<Product*>& products) const
{
    std::vector<Product*> out;
    for (Product* p : products) {
        if (!p || !isInventoryItem(*p))
            continue;
        if (!m_searchText.isEmpty() && !TextCase::containsIgnoringCase(p->name(), m_searchText)
            && !TextCase::containsIgnoringCase(p->sku(), m_searchText))
            continue;
        out.push_back(p);
    }
    return out;
}

std::vector<InventoryMovement*> InventoryViewModel::movements(const Product* product, const std::vector<InventoryMovement*>& movements) const
{
    if (!product)
        return movements;
    std::vector<InventoryMovement*> out;
    for (InventoryMovement* m : movements) {
        if (m && m->product() && m->product()->id() == product->id())
            out.push_back(m);
    }
    return out;
}

bool InventoryViewModel::hasStockTrackedProducts(const std::vector<Product*>& products)
{
    return std::any_of(products.begin(), products.end(), [](const Product* p) { return p && isInventoryItem(*p); });
}

double InventoryViewModel::totalValuation(const std::vector<Product*>& products)
{
    double total = 0;
    for (const auto& row : ReportCalculator::stockValuation(products))
        total += row.value;
    return total;
}

int InventoryViewModel::lowStockCount(const std::vector<Product*>& products)
{
    return int(ReportCalculator::lowStock(products).size());
}

QString InventoryViewModel::currencySymbol(const SessionStore* session)
{
    if (session && session->settings())
        return session->settings()->currencySymbol();
    return QStringLiteral("₵");
}

QString InventoryViewModel::stockValueText(const std::vector<Product*>& products, const SessionStore* session)
{
    return Currency::format(totalValuation(products), currencySymbol(session));
}

QString InventoryViewModel::lowStockText(const std::vector<Product*>& products)
{
    return QString::number(lowStockCount(products));
}

QString InventoryViewModel::stockText(const Product& product)
{
    return Quantity::format(product.stockQuantity(), product.sellingUnit());
}

QString InventoryViewModel::detailSubtitle(const Product& product)
{
    return DotSeparated::join({product.sku(), product.supplier()});
}

QString InventoryViewModel::onHandText(const Product& product) { return stockText(product); }

QString InventoryViewModel::reorderLevelText(const Product& product)
{
    return Quantity::format(product.reorderLevel(), product.sellingUnit());
}

QString InventoryViewModel::productStockValueText(const Product& product)
{
    return Currency::format(product.stockValue(), QStringLiteral("₵"));
}

QString InventoryViewModel::movementTypeLabel(const QString& typeRaw)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"stockIn", "Stock In"},
        {"stockOut", "Stock Out"},
        {"adjustment", "Adjustment"},
        {"saleDeduction", "Sale"},
        {"returnRestock", "Return Restock"},
        {"supplierDelivery", "Supplier Delivery"},
        {"voidRestock", "Void"},
        {"costChange", "Cost Change"},
    };
    for (const auto& [raw, label] : labels) {
        if (typeRaw == QLatin1String(raw))
            return QString::fromLatin1(label);
    }
    return QStringLiteral("Adjustment");
}

QString InventoryViewModel::changeText(double quantityChange)
{
    if (quantityChange > 0)
        return QStringLiteral("+") + Quantity::format(quantityChange);
    return Quantity::format(quantityChange);
}

QString InventoryViewModel::stockAfterText(double stockAfter)
{
    return QStringLiteral("→ ") + Quantity::format(stockAfter);
}

QString InventoryViewModel::timestampText(const QDateTime& timestamp)
{
    return DateHelpers::abbreviatedDateTime(timestamp);
}
