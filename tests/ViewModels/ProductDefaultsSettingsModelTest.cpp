/*
 * Tests for four settings sections over a SettingsTestStore: product defaults, loyalty, approvals
 * and taxes. Each model writes to the store's settings as a value changes, and the tests check
 * that the context is left with no pending changes. Numeric fields are driven through tables of
 * setters, stored-value getters and expected results. Refused text keeps the stored value and sets
 * the section's error message and refusedField, and emptying the field clears both. A refused
 * field and a failed save are kept apart: putting the field back ends the refusal only, and the
 * save failure stays shown until a later change saves.
 */
#include "Models/Tax.h"
#include "ViewModels/ApprovalsSettingsModel.h"
#include "ViewModels/LoyaltySettingsModel.h"
#include "ViewModels/ProductDefaultsSettingsModel.h"
#include "ViewModels/SettingsTestStore.h"
#include "ViewModels/TaxesSettingsModel.h"

#include <gtest/gtest.h>
#include <functional>

TEST(ProductDefaultsSettingsModel, AFreshStoreAndTheTypePicker)
{
    SettingsTestStore s;
    ProductDefaultsSettingsModel m(s.ctx, *s.settings);
    // A fresh store starts with inventory items, no negative stock, and a reorder threshold shown
    // as 5 in the locale.
    EXPECT_EQ(m.defaultProductType(), ProductType::inventory);
    EXPECT_FALSE(m.allowNegativeStock());
    EXPECT_EQ(m.reorderThresholdText(s.locale), "5");
    // The three picker titles must come in this order.
    QStringList titles;
    for (const auto& c : ProductDefaultsSettingsModel::typeChoices())
        titles << c.title;
    EXPECT_EQ(titles, QStringList({"Inventory Items", "Non-Inventory Items", "Services"}));

    // Only an exact case name counts.
    for (const char* raw : {"Service", "", "services"}) {
        // The capitalised, empty and plural texts all fall back to inventory, since only the exact
        // case name is read.
        s.settings->setDefaultProductTypeRaw(QString::fromLatin1(raw));
        EXPECT_EQ(m.defaultProductType(), ProductType::inventory) << raw;
    }
    m.setDefaultProductType(ProductType::service);
    // The setter stores the case name as text: "service", then "nonInventory".
    EXPECT_EQ(s.settings->defaultProductTypeRaw(), "service");
    m.setDefaultProductType(ProductType::nonInventory);
    EXPECT_EQ(s.settings->defaultProductTypeRaw(), "nonInventory");
    m.setAllowNegativeStock(true);
    EXPECT_TRUE(s.settings->allowNegativeStock());
    // None of the setters leaves unsaved changes behind in the context.
    EXPECT_FALSE(s.ctx.hasChanges());
}

// What a typed number does to each numeric field of the two sections.
TEST(ProductAndLoyaltySettings, NumericFieldsKeepToTheirRanges)
{
    SettingsTestStore s;
    ProductDefaultsSettingsModel products(s.ctx, *s.settings);
    LoyaltySettingsModel loyalty(s.ctx, *s.settings);
    using Set = std::function<void(const QString&)>;
    using Get = std::function<double()>;
    // One row per numeric field: a setter that takes typed text, a getter for the stored value as
    // a double, the section that reports errors, and the message that section shows when the field
    // refuses text.
    struct Field {
        const char* name;
        Set set;
        Get stored;
        SettingsSectionModel* model;
        QString message;
    };
    const Field fields[] = {
        {"reorder threshold", [&](const QString& t) { products.setReorderThresholdText(t, s.locale); },
         [&] { return s.settings->lowStockDefaultThreshold(); }, &products, ProductDefaultsSettingsModel::thresholdMessage()},
        {"spend per point", [&](const QString& t) { loyalty.setSpendPerPointText(t, s.locale); },
         [&] { return s.settings->loyaltySpendPerPoint(); }, &loyalty, LoyaltySettingsModel::spendPerPointMessage()},
        {"redeem points", [&](const QString& t) { loyalty.setRedeemPointsText(t, s.locale); },
         [&] { return double(s.settings->loyaltyRedeemPoints()); }, &loyalty, LoyaltySettingsModel::redeemPointsMessage()},
        {"redeem value", [&](const QString& t) { loyalty.setRedeemValueText(t, s.locale); },
         [&] { return s.settings->loyaltyRedeemValue(); }, &loyalty, LoyaltySettingsModel::redeemValueMessage()},
        {"minimum redeem", [&](const QString& t) { loyalty.setMinimumRedeemText(t, s.locale); },
         [&] { return double(s.settings->loyaltyMinimumRedeem()); }, &loyalty, LoyaltySettingsModel::minimumRedeemMessage()},
    };
    struct Entry {
        const char* typed;
        // Per field, in the order above: the stored value afterwards, or NaN for refused.
        double expected[5];
    };
    // NaN marks a refusal, and std::isnan is used to test for it, since NaN never compares equal
    // to anything.
    const double no = std::nan("");
    // From the table: every field takes whole numbers up to 1e6 and refuses negatives, anything
    // above 1e6, "abc" and "inf". Redeem points takes neither decimals nor 0; minimum redeem takes
    // 0 but no decimals; spend per point refuses 0 but takes 0.01.
    const Entry entries[] = {
        {"12", {12, 12, 12, 12, 12}},
        {"2.5", {2.5, 2.5, no, 2.5, no}},
        {"0", {0, no, no, 0, 0}},
        {"0.01", {0.01, 0.01, no, 0.01, no}},
        {"-1", {no, no, no, no, no}},
        {"1000000", {1e6, 1e6, 1e6, 1e6, 1e6}},
        {"1000001", {no, no, no, no, no}},
        {"abc", {no, no, no, no, no}},
        {"inf", {no, no, no, no, no}},
    };
    for (const Entry& e : entries) {
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            const Field& f = fields[i];
            // Read before each entry, so a refusal is checked against whatever the previous entry
            // left stored.
            const double before = f.stored();
            f.set(QString::fromUtf8(e.typed));
            const bool refused = std::isnan(e.expected[i]);
            EXPECT_DOUBLE_EQ(f.stored(), refused ? before : e.expected[i]) << f.name << " <- " << e.typed;
            // On a refusal the error is exactly that field's message; on acceptance there is no
            // error at all.
            EXPECT_EQ(f.model->errorMessage(), refused ? std::optional<QString>(f.message) : std::nullopt) << f.name << " <- " << e.typed;
            EXPECT_EQ(f.model->refusedField().has_value(), refused) << f.name << " <- " << e.typed;
            EXPECT_FALSE(s.ctx.hasChanges());
            // A refused entry stays until it is put back: emptied, the field shows the stored value.
            f.set(QString());
            EXPECT_DOUBLE_EQ(f.stored(), refused ? before : e.expected[i]) << f.name << " <- " << e.typed;
            EXPECT_EQ(f.model->errorMessage(), std::nullopt) << f.name << " <- " << e.typed;
            EXPECT_FALSE(f.model->refusedField().has_value());
        }
    }
    // Grouped thousands are refused with their own message, whatever the field.
    for (const char* typed : {"1,000,000", "1,000", "12,500.5"}) {
        for (const Field& f : fields) {
            const double before = f.stored();
            f.set(QString::fromUtf8(typed));
            EXPECT_DOUBLE_EQ(f.stored(), before) << f.name << " <- " << typed;
            EXPECT_EQ(f.model->errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000.00."))
                << f.name << " <- " << typed;
            // Emptying the field here clears the refusal before the next field is tried.
            f.set(QString());
        }
    }
}

// A field holding refused text, then another change of its section whose save fails: putting the
// field back (emptied, or its stored text typed again) takes its refusal, and the failure stays
// told over the section.
TEST(SettingsSections, PuttingBackARefusedFieldKeepsAFailedSaveTold)
{
    SettingsTestStore s;
    ProductDefaultsSettingsModel products(s.ctx, *s.settings);
    LoyaltySettingsModel loyalty(s.ctx, *s.settings);
    ApprovalsSettingsModel approvals(s.ctx, *s.settings, &s.bus);
    TaxesSettingsModel taxes(s.ctx, *s.settings);
    // The taxes are loaded first. The first tax's name and rate are the fields under test, and
    // toggling the last tax's compound flag is the failing change, so that change is made to a
    // different tax.
    taxes.appear();
    Tax* first = taxes.taxes().front();
    Tax* last = taxes.taxes().back();
    const QString firstName = first->name();
    using Type = std::function<void(const QString&)>;
    // Each field has a text it refuses, a text that puts it back (its stored name for the tax
    // name, empty for the others), and another change to the same section.
    struct Field {
        const char* name;
        SettingsSectionModel* model;
        Type type;
        QString refused;
        QString putBack;
        std::function<void()> failingChange;  // another change of the section, whose save fails
    };
    const Field fields[] = {
        {"reorder threshold", &products, [&](const QString& t) { products.setReorderThresholdText(t, s.locale); }, "1,000", "",
         [&] { products.setAllowNegativeStock(!s.settings->allowNegativeStock()); }},
        {"spend per point", &loyalty, [&](const QString& t) { loyalty.setSpendPerPointText(t, s.locale); }, "1,000", "",
         [&] { loyalty.setRemindAtPayment(!loyalty.remindAtPayment()); }},
        {"redeem points", &loyalty, [&](const QString& t) { loyalty.setRedeemPointsText(t, s.locale); }, "abc", "",
         [&] { loyalty.setRemindAtPayment(!loyalty.remindAtPayment()); }},
        {"redeem value", &loyalty, [&](const QString& t) { loyalty.setRedeemValueText(t, s.locale); }, "-1", "",
         [&] { loyalty.setRemindAtPayment(!loyalty.remindAtPayment()); }},
        {"minimum redeem", &loyalty, [&](const QString& t) { loyalty.setMinimumRedeemText(t, s.locale); }, "1.5", "",
         [&] { loyalty.setRemindAtPayment(!loyalty.remindAtPayment()); }},
        {"discount limit", &approvals, [&](const QString& t) { approvals.setDiscountLimitText(t, s.locale); }, "1,000", "",
         [&] { approvals.setApproveRefunds(!approvals.approveRefunds()); }},
        {"a tax's name", &taxes, [&](const QString& t) { taxes.setTaxName(*first, t); }, "VAT|1", firstName,
         [&] { taxes.setCompound(*last, !last->isCompound()); }},
        {"a tax's rate", &taxes, [&](const QString& t) { taxes.setTaxRateText(*first, t, s.locale); }, "1,000", "",
         [&] { taxes.setCompound(*last, !last->isCompound()); }},
    };
    const QString failure = QStringLiteral("The store could not be saved: simulated write failure.");
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        f.type(f.refused);
        ASSERT_TRUE(f.model->refusedField().has_value());
        // Makes the next save fail, so the section's other change reports the save failure.
        s.ctx.failNextSaveAtStatement(1);
        f.failingChange();
        ASSERT_EQ(f.model->errorMessage(), failure);
        // Putting the field back ends only the refusal; the save failure is still reported as the
        // error and in the band.
        f.type(f.putBack);
        EXPECT_FALSE(f.model->refusedField().has_value());
        EXPECT_EQ(f.model->errorMessage(), failure);
        EXPECT_EQ(f.model->bandMessage(), failure);
        // The next change that saves takes it.
        f.failingChange();
        EXPECT_EQ(f.model->errorMessage(), std::nullopt);
    }
}

TEST(LoyaltySettingsModel, AFreshStoreShowsTheDefaultsInTheLocale)
{
    SettingsTestStore s;
    // Loyalty defaults in the store's locale: spend per point 10.00, redeem points 100, redeem
    // value 5.00, and minimum redeem 100.
    LoyaltySettingsModel m(s.ctx, *s.settings);
    EXPECT_TRUE(m.enabled());
    EXPECT_EQ(m.spendPerPointText(s.locale), "10.00");
    EXPECT_EQ(m.redeemPointsText(s.locale), "100");
    EXPECT_EQ(m.redeemValueText(s.locale), "5.00");
    EXPECT_TRUE(m.remindAtPayment());
    EXPECT_EQ(m.minimumRedeemText(s.locale), "100");
    EXPECT_EQ(m.currencySymbol(), "₵");
    const QLocale german(QLocale::German, QLocale::Germany);
    // The locale is passed on each call: "7,5" reads as 7.5 in German and is shown back as "7,50".
    m.setRedeemValueText(QStringLiteral("7,5"), german);
    EXPECT_EQ(m.redeemValueText(german), "7,50");

    // Switching the programme off keeps its values.
    m.setEnabled(false);
    m.setRemindAtPayment(false);
    EXPECT_FALSE(s.settings->loyaltyEnabled());
    EXPECT_FALSE(s.settings->loyaltyRemindAtPayment());
    EXPECT_EQ(s.settings->loyaltyRedeemValue(), 7.5);

    // The symbol follows the currency settings at once.
    s.settings->setCurrencySymbol(QStringLiteral("GH₵"));
    EXPECT_EQ(m.currencySymbol(), "GH₵");
}
