/*
 * Maps each stored enumeration to and from its raw text, and gives display titles and lenient
 * parsers for text a person typed. The raw-text arrays are indexed by the enum's integer value,
 * and match turns a found index back into the enum, so each array's order must mirror its enum's
 * declaration order. rawValue and fromRaw are therefore inverse for every declared case. allCases
 * lists cases for five of the seven enums. Titles and parse are separate from the stored text:
 * titles are for display, and parse accepts more spellings than fromRaw.
 */
#include "Models/Enums.h"

#include <array>

namespace {

// Scans the names in order and returns the enum whose integer value is the position of the name
// equal to raw, matched case-sensitively. For example, "mobileMoney" at index 2 of kPaymentMethod
// gives PaymentMethodType::mobileMoney, while "MobileMoney" or " cash" gives nullopt.
template <class E, std::size_t N>
std::optional<E> match(const QString& raw, const std::array<const char*, N>& names)
{
    for (std::size_t i = 0; i < N; ++i)
        if (raw == QLatin1String(names[i]))
            return E(int(i));
    return std::nullopt;
}

// Each array lists its enum's cases in declaration order, so a new case needs its text at the same
// position and a matching array size. These texts are what records store, so renaming one would
// leave existing stored text unmatched by fromRaw.
constexpr std::array<const char*, 2> kCashMovementType{"payIn", "payOut"};
constexpr std::array<const char*, 2> kUserRole{"admin", "cashier"};
constexpr std::array<const char*, 5> kPaymentMethod{"cash", "card", "mobileMoney", "other", "onAccount"};
constexpr std::array<const char*, 3> kProductType{"inventory", "nonInventory", "service"};
constexpr std::array<const char*, 7> kSellingUnit{"each", "kg", "g", "litre", "ml", "metre", "hour"};
constexpr std::array<const char*, 4> kSaleStatus{"completed", "partiallyRefunded", "refunded", "voided"};
constexpr std::array<const char*, 8> kMovementType{"stockIn",       "stockOut",         "adjustment",  "saleDeduction",
                                                   "returnRestock", "supplierDelivery", "voidRestock", "costChange"};

} // namespace

namespace Enums {

// Indexes by the enum's integer value, which must be a declared case, because each array has
// exactly one entry per case.
QString rawValue(CashMovementType v) { return QString::fromLatin1(kCashMovementType[std::size_t(v)]); }
QString rawValue(UserRole v) { return QString::fromLatin1(kUserRole[std::size_t(v)]); }
QString rawValue(PaymentMethodType v) { return QString::fromLatin1(kPaymentMethod[std::size_t(v)]); }
QString rawValue(ProductType v) { return QString::fromLatin1(kProductType[std::size_t(v)]); }
QString rawValue(SellingUnit v) { return QString::fromLatin1(kSellingUnit[std::size_t(v)]); }
QString rawValue(SaleStatus v) { return QString::fromLatin1(kSaleStatus[std::size_t(v)]); }
QString rawValue(InventoryMovementType v) { return QString::fromLatin1(kMovementType[std::size_t(v)]); }

// Each specialisation pairs an enum with its array, and the fromRaw(raw, fallback) template in
// Enums.h resolves to one of these.
template <> std::optional<CashMovementType> fromRaw(const QString& raw) { return match<CashMovementType>(raw, kCashMovementType); }
template <> std::optional<UserRole> fromRaw(const QString& raw) { return match<UserRole>(raw, kUserRole); }
template <> std::optional<PaymentMethodType> fromRaw(const QString& raw) { return match<PaymentMethodType>(raw, kPaymentMethod); }
template <> std::optional<ProductType> fromRaw(const QString& raw) { return match<ProductType>(raw, kProductType); }
template <> std::optional<SellingUnit> fromRaw(const QString& raw) { return match<SellingUnit>(raw, kSellingUnit); }
template <> std::optional<SaleStatus> fromRaw(const QString& raw) { return match<SaleStatus>(raw, kSaleStatus); }
template <> std::optional<InventoryMovementType> fromRaw(const QString& raw) { return match<InventoryMovementType>(raw, kMovementType); }

// Each list is built once on first call. No list is defined here for SaleStatus or
// InventoryMovementType.
template <> const std::vector<CashMovementType>& allCases()
{
    static const std::vector<CashMovementType> v{CashMovementType::payIn, CashMovementType::payOut};
    return v;
}
template <> const std::vector<UserRole>& allCases()
{
    static const std::vector<UserRole> v{UserRole::admin, UserRole::cashier};
    return v;
}
template <> const std::vector<PaymentMethodType>& allCases()
{
    static const std::vector<PaymentMethodType> v{PaymentMethodType::cash, PaymentMethodType::card, PaymentMethodType::mobileMoney,
                                                  PaymentMethodType::other, PaymentMethodType::onAccount};
    return v;
}
template <> const std::vector<ProductType>& allCases()
{
    static const std::vector<ProductType> v{ProductType::inventory, ProductType::nonInventory, ProductType::service};
    return v;
}
template <> const std::vector<SellingUnit>& allCases()
{
    static const std::vector<SellingUnit> v{SellingUnit::each,  SellingUnit::kg,    SellingUnit::g,   SellingUnit::litre,
                                            SellingUnit::ml,    SellingUnit::metre, SellingUnit::hour};
    return v;
}

} // namespace Enums

// Display names, separate from the raw text: mobileMoney is stored as "mobileMoney" but titled
// "Mobile Money".
QString PaymentMethodTypes::title(PaymentMethodType v)
{
    switch (v) {
    case PaymentMethodType::cash: return QStringLiteral("Cash");
    case PaymentMethodType::card: return QStringLiteral("Card");
    case PaymentMethodType::mobileMoney: return QStringLiteral("Mobile Money");
    case PaymentMethodType::other: return QStringLiteral("Other");
    case PaymentMethodType::onAccount: return QStringLiteral("On Account");
    }
    // Reached only for an integer value outside the declared cases, which gives an empty title.
    return QString();
}

QString ProductTypes::title(ProductType v)
{
    switch (v) {
    case ProductType::inventory: return QStringLiteral("Inventory");
    case ProductType::nonInventory: return QStringLiteral("Non-Inventory");
    case ProductType::service: return QStringLiteral("Service");
    }
    return QString();
}

// Lower-cases the text, then keeps only letters, so spaces, hyphens, digits and punctuation all
// drop out. "Non-Inventory" and "non inventory" both become "noninventory", and "Inventory Item"
// becomes "inventoryitem".
std::optional<ProductType> ProductTypes::parse(const QString& text)
{
    QString letters;
    for (QChar c : text.toLower())
        if (c.isLetter())
            letters.append(c);
    // Each list is compared with the whole letter string, so "stock items" (letters "stockitems")
    // matches none of them.
    static const QStringList inventory{"inventory", "inventoryitem", "stock", "stocked"};
    static const QStringList nonInventory{"noninventory", "noninventoryitem", "nonstock", "nonstocked"};
    static const QStringList service{"service", "services"};
    if (inventory.contains(letters))
        return ProductType::inventory;
    if (nonInventory.contains(letters))
        return ProductType::nonInventory;
    if (service.contains(letters))
        return ProductType::service;
    // Empty or letter-free input leaves an empty string, which no list holds, so it also ends
    // here.
    return std::nullopt;
}

// each gives an empty string, and the other units give a short suffix such as "kg", "L" or "hr".
QString SellingUnits::shortName(SellingUnit v)
{
    switch (v) {
    case SellingUnit::each: return QString();
    case SellingUnit::kg: return QStringLiteral("kg");
    case SellingUnit::g: return QStringLiteral("g");
    case SellingUnit::litre: return QStringLiteral("L");
    case SellingUnit::ml: return QStringLiteral("ml");
    case SellingUnit::metre: return QStringLiteral("m");
    case SellingUnit::hour: return QStringLiteral("hr");
    }
    return QString();
}

// True for every unit but each, including g and ml, which allowsFractions excludes.
bool SellingUnits::isMeasured(SellingUnit v) { return v != SellingUnit::each; }

// Only kg, litre, metre and hour take fractional quantities. g, ml and each do not, so a measured
// unit need not allow fractions.
bool SellingUnits::allowsFractions(SellingUnit v)
{
    return v == SellingUnit::kg || v == SellingUnit::litre || v == SellingUnit::metre || v == SellingUnit::hour;
}

std::optional<SellingUnit> SellingUnits::parse(const QString& text)
{
    // Trim horizontal white space only; line breaks and inner blanks stay.
    QString t = text.toLower();
    // A tab or any Unicode space separator counts, such as an ordinary or no-break space. A line
    // break does not, so "kg\n" keeps its break and matches nothing.
    auto horizontal = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    // start and end move inward over the lower-cased text and stop when they meet, so all-blank
    // text leaves an empty range.
    int start = 0, end = int(t.size());
    while (start < end && horizontal(t.at(start)))
        ++start;
    while (end > start && horizontal(t.at(end - 1)))
        --end;
    t = t.mid(start, end - start);
    // Blank input gives none before the table is searched.
    if (t.isEmpty())
        return std::nullopt;
    struct Entry { const char* text; SellingUnit unit; };
    // The entries must match the whole trimmed, lower-cased text. " KG\t" becomes "kg" and gives
    // kg, "L" gives litre and "H" gives hour, while "2 kg" or "kgs" gives none.
    static const Entry table[] = {
        {"each", SellingUnit::each}, {"ea", SellingUnit::each}, {"unit", SellingUnit::each}, {"units", SellingUnit::each},
        {"pc", SellingUnit::each}, {"pcs", SellingUnit::each}, {"piece", SellingUnit::each},
        {"kg", SellingUnit::kg}, {"kilo", SellingUnit::kg}, {"kilogram", SellingUnit::kg}, {"kilograms", SellingUnit::kg},
        {"g", SellingUnit::g}, {"gram", SellingUnit::g}, {"grams", SellingUnit::g},
        {"l", SellingUnit::litre}, {"litre", SellingUnit::litre}, {"ltr", SellingUnit::litre},
        {"ml", SellingUnit::ml}, {"millilitre", SellingUnit::ml},
        {"m", SellingUnit::metre}, {"metre", SellingUnit::metre}, {"meter", SellingUnit::metre}, {"metres", SellingUnit::metre},
        {"meters", SellingUnit::metre},
        {"hr", SellingUnit::hour}, {"hour", SellingUnit::hour}, {"hours", SellingUnit::hour}, {"h", SellingUnit::hour},
    };
    // The first exact match wins, and every text in the table is distinct, so the order of entries
    // does not change the result.
    for (const Entry& e : table)
        if (t == QLatin1String(e.text))
            return e.unit;
    return std::nullopt;
}
