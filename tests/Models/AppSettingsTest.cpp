/*
 * Pins the settings record's defaults and its derived values. One table lists every stored field
 * in declaration order with its default. That table is compared against the entity descriptor's
 * attribute list, against a freshly built record, and against a record saved and reopened through
 * ModelTestStore; the descriptor's own defaults are also checked against a fresh record. The
 * derived tests set their inputs through setters on a fresh record and compare discountLimitText,
 * loyaltyValuePerPoint and hasLogo over worked cases, including negative, zero and empty inputs.
 * Adding a field to AppSettings means adding its row to the table at the same position, or the
 * order test fails.
 */
#include "Models/AppSettings.h"
#include "Models/ModelTestStore.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A row of the defaults table: the field's name as the descriptor spells it and the value a new
// record should hold. An empty Value means none.
struct SettingsDefault {
    const char* field;
    Value value;
};

// Every stored field of the settings record, in declaration order, with its default.
const std::vector<SettingsDefault>& settingsDefaults()
{
    // The table is built once in the static and shared by every test. Its row order must follow
    // the descriptor's attribute order.
    static const std::vector<SettingsDefault> table{
        {"id", Value()}, // a new identity, checked separately
        {"businessName", QStringLiteral("My Retail Store")},
        {"addressLine", QString()},
        {"phoneNumber", QString()},
        {"currencyCode", QStringLiteral("GHS")},
        {"currencySymbol", QStringLiteral("₵")},
        {"defaultTaxRate", 0.15},
        {"defaultTaxGroupID", Value()},
        {"taxInclusivePricing", false},
        {"receiptFooter", QStringLiteral("Thank you for your business!")},
        {"receiptPrinterName", QStringLiteral("Default Thermal Printer (80mm)")},
        {"receiptPrinterQueue", QString()},
        {"printReceiptAutomatically", false},
        {"useThermalReceiptWidth", true},
        {"logoPNG", Value()},
        {"autoBackupOnTillClose", true},
        {"backupFolderPath", QString()},
        {"lastBackupAt", Value()},
        {"backupReminderDays", qint64(3)},
        {"keepOnlyNewestBackups", false},
        {"keepBackupCount", qint64(10)},
        {"cashDrawerEnabled", true},
        {"cashDrawerOpenOnCashSale", true},
        {"cashDrawerConnectionRaw", QStringLiteral("simulated")},
        {"cashDrawerPinRaw", QStringLiteral("pin2")},
        {"allowNegativeStock", false},
        {"lowStockDefaultThreshold", 5.0},
        {"defaultProductTypeRaw", QStringLiteral("inventory")},
        {"loyaltyEnabled", true},
        {"loyaltySpendPerPoint", 10.0},
        {"loyaltyRedeemPoints", qint64(100)},
        {"loyaltyRedeemValue", 5.0},
        {"loyaltyMinimumRedeem", qint64(100)},
        {"loyaltyRemindAtPayment", true},
        {"loyaltyOpeningBalancesRecorded", false},
        {"countryCallingCode", QStringLiteral("233")},
        {"accountingAccountsJSON", QString()},
        {"xeroTaxRate", QStringLiteral("Tax Exempt")},
        {"appointmentsEnabled", true},
        {"staffDefaultsApplied", false},
        {"approveDiscounts", true},
        {"discountLimitIsPercent", true},
        {"discountLimit", 10.0},
        {"approvePriceChanges", true},
        {"approveRefunds", false},
        {"approveVoids", true},
        {"approveRedeemPoints", false},
        {"approveNoSale", true},
        {"lastReceiptSequence", qint64(0)},
        {"highestPurchaseOrderNumber", qint64(0)},
        {"saleItemTaxModeBackfilled", false},
        {"pinSalt", QString()},
        {"defaultTaxesSeeded", false},
    };
    return table;
}

// Renders a Value for failure messages. Doubles are printed with 17 significant digits so that
// values differing only in the last bits print differently; for example, 0.15 prints as
// 0.14999999999999999.
QString describe(const Value& v)
{
    if (auto p = std::get_if<QString>(&v))
        return QLatin1Char('"') + *p + QLatin1Char('"');
    if (auto p = std::get_if<double>(&v))
        return QString::number(*p, 'g', 17);
    if (auto p = std::get_if<qint64>(&v))
        return QString::number(*p);
    if (auto p = std::get_if<bool>(&v))
        return *p ? QStringLiteral("true") : QStringLiteral("false");
    if (std::holds_alternative<std::monostate>(v))
        return QStringLiteral("none");
    // Any alternative not handled above prints as <other>, so a failure message can still be
    // built.
    return QStringLiteral("<other>");
}

// Compares every row except id with the record through the descriptor's getters, and labels each
// failure with where, such as "new record".
void expectDefaults(const AppSettings& s, const char* where)
{
    const EntityDescriptor& e = AppSettings::entityDescriptor();
    for (const SettingsDefault& d : settingsDefaults()) {
        const QString field = QString::fromLatin1(d.field);
        // Each record gets a new id, so there is no fixed default to compare; the callers check
        // the id themselves.
        if (field == QLatin1String("id"))
            continue;
        const AttributeDescriptor* a = e.attribute(field);
        // A failed ASSERT here returns only from this helper; the calling test goes on running.
        ASSERT_NE(a, nullptr) << d.field;
        const Value actual = a->get(s);
        // Empty text is empty whether or not it was ever assigned.
        if (auto text = std::get_if<QString>(&d.value); text && text->isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<QString>(actual)) << where << ": " << d.field;
            EXPECT_TRUE(std::get<QString>(actual).isEmpty()) << where << ": " << d.field;
            continue;
        }
        // ValueOps::same compares the stored value with the expected one, and the failure message
        // shows both through describe.
        EXPECT_TRUE(ValueOps::same(actual, d.value))
            << where << ": " << d.field << " is " << describe(actual).toStdString() << ", expected " << describe(d.value).toStdString();
    }
}

} // namespace

// Only names are compared, in order, so a reorder, rename, addition or removal in either list
// fails here.
TEST(AppSettingsDefaults, FieldsAreDeclaredInTheDocumentedOrder)
{
    QStringList expected;
    for (const SettingsDefault& d : settingsDefaults())
        expected << QString::fromLatin1(d.field);
    QStringList actual;
    for (const AttributeDescriptor& a : AppSettings::entityDescriptor().attributes)
        actual << a.name;
    EXPECT_EQ(actual, expected);
}

TEST(AppSettingsDefaults, NewRecordHoldsEveryDefault)
{
    AppSettings a;
    AppSettings b;
    expectDefaults(a, "new record");
    // Two records built one after the other get non-null ids that differ.
    EXPECT_FALSE(a.id().isNull());
    EXPECT_NE(a.id(), b.id());
    // The three optional fields start out absent rather than holding an empty value.
    EXPECT_FALSE(a.defaultTaxGroupID().has_value());
    EXPECT_FALSE(a.logoPNG().has_value());
    EXPECT_FALSE(a.lastBackupAt().has_value());
}

TEST(AppSettingsDefaults, DefaultsSurviveSaveAndReopen)
{
    ModelTestStore store;
    // Only the id is kept from the first context. After reopening, the record is read back through
    // a new context, and the same id must come back.
    const QUuid id = store.ctx.create<AppSettings>()->id();
    store.ctx.save();
    ModelContext& ctx = store.reopen();
    AppSettings* s = ctx.first<AppSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id(), id);
    expectDefaults(*s, "reopened");
}

TEST(AppSettingsDefaults, DescriptorDefaultsMatchTheRecordDefaults)
{
    // A file written before a field existed reads the descriptor's default: it must equal the
    // default a new record starts with.
    AppSettings fresh;
    for (const AttributeDescriptor& a : AppSettings::entityDescriptor().attributes) {
        // Attributes whose descriptor default is none are skipped, so only real defaults are
        // compared.
        if (std::holds_alternative<std::monostate>(a.defaultValue))
            continue;
        EXPECT_TRUE(ValueOps::same(a.get(fresh), a.defaultValue)) << a.name.toStdString();
    }
}

TEST(AppSettingsDerived, DiscountLimitText)
{
    struct Case {
        bool isPercent;
        double limit;
        QString symbol;
        QString expected;
    };
    // Percent limits print with no padding, so 12.5 stays 12.5% and 33.3333 prints as 33.333%.
    // Money limits print two decimals with a thousands separator and put the sign before the
    // symbol: -5 gives -₵5.00, 1234.5 gives $1,234.50 and 0.125 gives ₵0.12.
    const std::vector<Case> cases{
        {true, 10, QStringLiteral("₵"), QStringLiteral("10% of the sale")},
        {true, 12.5, QStringLiteral("₵"), QStringLiteral("12.5% of the sale")},
        {true, 0, QStringLiteral("₵"), QStringLiteral("0% of the sale")},
        {true, 33.3333, QStringLiteral("₵"), QStringLiteral("33.333% of the sale")},
        {false, 10, QStringLiteral("₵"), QStringLiteral("₵10.00")},
        {false, -5, QStringLiteral("₵"), QStringLiteral("-₵5.00")},
        {false, 1234.5, QStringLiteral("$"), QStringLiteral("$1,234.50")},
        {false, 0.125, QStringLiteral("₵"), QStringLiteral("₵0.12")},
    };
    for (const Case& c : cases) {
        AppSettings s;
        s.setDiscountLimitIsPercent(c.isPercent);
        s.setDiscountLimit(c.limit);
        s.setCurrencySymbol(c.symbol);
        EXPECT_EQ(s.discountLimitText(), c.expected) << c.limit;
    }
    // A new record's defaults, percent and 10, give the same text as the first case.
    EXPECT_EQ(AppSettings().discountLimitText(), QStringLiteral("10% of the sale"));
}

TEST(AppSettingsDerived, LoyaltyValuePerPoint)
{
    struct Case {
        qint64 points;
        double value;
        double expected;
    };
    // The value per point is the redeem value divided by the redeem points, so 5 over 100 gives
    // 0.05 and 1 over 3 gives a third. Zero or negative points, or a negative value, give 0.
    const std::vector<Case> cases{
        {100, 5, 0.05}, {0, 5, 0}, {-10, 5, 0}, {100, -5, 0}, {1, 2.5, 2.5}, {3, 1, 1.0 / 3.0}, {100, 0, 0},
    };
    for (const Case& c : cases) {
        AppSettings s;
        s.setLoyaltyRedeemPoints(c.points);
        s.setLoyaltyRedeemValue(c.value);
        EXPECT_DOUBLE_EQ(s.loyaltyValuePerPoint(), c.expected) << c.points << " points worth " << c.value;
    }
    // The defaults of 100 points and a value of 5.0 give 0.05.
    EXPECT_DOUBLE_EQ(AppSettings().loyaltyValuePerPoint(), 0.05);
}

TEST(AppSettingsDerived, HasLogoNeedsAtLeastOneByte)
{
    AppSettings s;
    EXPECT_FALSE(s.hasLogo());
    s.setLogoPNG(QByteArray());
    EXPECT_FALSE(s.hasLogo());
    // QByteArray("") is not null but is empty, and it still counts as no logo; a single zero byte
    // is enough to count.
    s.setLogoPNG(QByteArray(""));
    EXPECT_FALSE(s.hasLogo());
    s.setLogoPNG(QByteArray(1, '\0'));
    EXPECT_TRUE(s.hasLogo());
    s.setLogoPNG(std::nullopt);
    EXPECT_FALSE(s.hasLogo());
}

TEST(AppSettingsDerived, EmptyLogoStaysEmptyAfterReopen)
{
    ModelTestStore store;
    // A logo that is set but empty is saved and read back, and after reopening it must still read
    // as no logo.
    store.ctx.create<AppSettings>()->setLogoPNG(QByteArray(""));
    store.ctx.save();
    AppSettings* s = store.reopen().first<AppSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->hasLogo());
}
