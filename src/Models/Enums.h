#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Stored enumerations. Each case is stored as its raw text, the case name; reading text that
// names no case gives none (the record decides what that reads as).

enum class CashMovementType { payIn, payOut };
enum class UserRole { admin, cashier };
enum class PaymentMethodType { cash, card, mobileMoney, other, onAccount };
enum class ProductType { inventory, nonInventory, service };
enum class SellingUnit { each, kg, g, litre, ml, metre, hour };
enum class SaleStatus { completed, partiallyRefunded, refunded, voided };
enum class InventoryMovementType { stockIn, stockOut, adjustment, saleDeduction, returnRestock, supplierDelivery, voidRestock, costChange };

namespace Enums {

QString rawValue(CashMovementType v);
QString rawValue(UserRole v);
QString rawValue(PaymentMethodType v);
QString rawValue(ProductType v);
QString rawValue(SellingUnit v);
QString rawValue(SaleStatus v);
QString rawValue(InventoryMovementType v);

// Exact, case-sensitive match of the stored text.
template <class E> std::optional<E> fromRaw(const QString& raw);
template <> std::optional<CashMovementType> fromRaw(const QString& raw);
template <> std::optional<UserRole> fromRaw(const QString& raw);
template <> std::optional<PaymentMethodType> fromRaw(const QString& raw);
template <> std::optional<ProductType> fromRaw(const QString& raw);
template <> std::optional<SellingUnit> fromRaw(const QString& raw);
template <> std::optional<SaleStatus> fromRaw(const QString& raw);
template <> std::optional<InventoryMovementType> fromRaw(const QString& raw);

template <class E> E fromRaw(const QString& raw, E fallback)
{
    auto v = fromRaw<E>(raw);
    return v ? *v : fallback;
}

template <class E> const std::vector<E>& allCases();
template <> const std::vector<CashMovementType>& allCases();
template <> const std::vector<UserRole>& allCases();
template <> const std::vector<PaymentMethodType>& allCases();
template <> const std::vector<ProductType>& allCases();
template <> const std::vector<SellingUnit>& allCases();

} // namespace Enums

namespace PaymentMethodTypes {
QString title(PaymentMethodType v);
} // namespace PaymentMethodTypes

namespace ProductTypes {
QString title(ProductType v);
// Lenient reading of a type typed by a person (the product import).
std::optional<ProductType> parse(const QString& text);
} // namespace ProductTypes

namespace SellingUnits {
QString shortName(SellingUnit v);
bool isMeasured(SellingUnit v);
bool allowsFractions(SellingUnit v);
// Lenient reading of a unit typed by a person (the product import).
std::optional<SellingUnit> parse(const QString& text);
} // namespace SellingUnits
