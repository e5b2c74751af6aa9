#pragma once

#include <QString>

class AppSettings;
class Cart;
class Product;

// What an approval of a discount or a price change says is about to happen, wherever it is asked
// for (the cart panel, or the payment sheet when an approval is missing at payment).
namespace ApprovalSummaries {

// "₵30.00 off a ₵220.00 sale (13.64%). The limit without approval is 10% of the sale (₵22.00)."
// Without settings there is no limit to name.
QString discount(const Cart& cart, const AppSettings* settings, const QString& symbol);
// "Rice: ₵10.00 → ₵8.00 each."
QString priceChange(const Product* product, double newPrice, const QString& symbol);

} // namespace ApprovalSummaries
