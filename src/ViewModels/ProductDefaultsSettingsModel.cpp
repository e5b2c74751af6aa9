/*
 * Reads and writes three app settings for the Products & Inventory section through the
 * SettingsSectionModel base: the default product type (stored as raw text), whether stock may go
 * negative, and the default reorder threshold. Every write goes through writeField, which is given
 * the setting's getter and setter. The threshold is entered as text: enterNumber reads it in the
 * given locale, takes only 0 to 1,000,000 and refuses anything else with thresholdMessage().
 * typedText shows refused text in place of the stored number, and fieldTitle names the threshold
 * in lists of refused fields.
 */
#include "ViewModels/ProductDefaultsSettingsModel.h"

#include "Models/AppSettings.h"
#include "Utilities/LocaleNumber.h"

ProductDefaultsSettingsModel::ProductDefaultsSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent)
{
}

const std::vector<ProductDefaultsSettingsModel::TypeChoice>& ProductDefaultsSettingsModel::typeChoices()
{
    // Built once on first call; every caller gets a reference to the same vector, in this order.
    static const std::vector<TypeChoice> choices{
        {ProductType::inventory, QStringLiteral("Inventory Items"), QStringLiteral("shippingbox.fill")},
        {ProductType::nonInventory, QStringLiteral("Non-Inventory Items"), QStringLiteral("bag.fill")},
        {ProductType::service, QStringLiteral("Services"), QStringLiteral("wrench.and.screwdriver.fill")},
    };
    return choices;
}

QString ProductDefaultsSettingsModel::thresholdMessage()
{
    return QStringLiteral("The default reorder threshold must be a number from 0 to 1,000,000.");
}

ProductType ProductDefaultsSettingsModel::defaultProductType() const
{
    // The second argument is the fallback, so stored text that names no case reads as inventory.
    return Enums::fromRaw<ProductType>(settings().defaultProductTypeRaw(), ProductType::inventory);
}

void ProductDefaultsSettingsModel::setDefaultProductType(ProductType type)
{
    writeField(&AppSettings::defaultProductTypeRaw, &AppSettings::setDefaultProductTypeRaw, Enums::rawValue(type));
}

bool ProductDefaultsSettingsModel::allowNegativeStock() const { return settings().allowNegativeStock(); }

void ProductDefaultsSettingsModel::setAllowNegativeStock(bool v)
{
    writeField(&AppSettings::allowNegativeStock, &AppSettings::setAllowNegativeStock, v);
}

QString ProductDefaultsSettingsModel::reorderThresholdText(const QLocale& locale) const
{
    // The stored threshold is formatted with at most three decimals in the locale, unless the
    // field holds refused text.
    return typedText({reorderThresholdField}, LocaleNumber::upTo(settings().lowStockDefaultThreshold(), 3, locale));
}

void ProductDefaultsSettingsModel::setReorderThresholdText(const QString& text, const QLocale& locale)
{
    // The bounds 0 and 1e6 match the range thresholdMessage() states; the lambda runs only for a
    // value that was taken.
    enterNumber({reorderThresholdField}, text, locale, 0, 1e6, false, thresholdMessage(),
                [this](double v) { writeField(&AppSettings::lowStockDefaultThreshold, &AppSettings::setLowStockDefaultThreshold, v); });
}

QString ProductDefaultsSettingsModel::fieldTitle(const RefusedField& field) const
{
    // Any other field keeps the base class's title.
    return field.name == reorderThresholdField ? reorderThresholdTitle : SettingsSectionModel::fieldTitle(field);
}
