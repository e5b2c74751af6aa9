/*
 * Exposes the business identity, currency and tax fields of AppSettings as plain getters and
 * setters. Each setter hands writeField, from SettingsSectionModel, the field's getter, its setter
 * and the new value, so how a write is compared and saved is decided there.
 */
#include "ViewModels/BusinessSettingsModel.h"

#include "Models/AppSettings.h"

BusinessSettingsModel::BusinessSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent)
{
}

QString BusinessSettingsModel::businessName() const { return settings().businessName(); }
QString BusinessSettingsModel::addressLine() const { return settings().addressLine(); }
QString BusinessSettingsModel::phoneNumber() const { return settings().phoneNumber(); }
QString BusinessSettingsModel::currencyCode() const { return settings().currencyCode(); }
QString BusinessSettingsModel::currencySymbol() const { return settings().currencySymbol(); }
// The model's name for this field differs from the record's: it reads taxInclusivePricing.
bool BusinessSettingsModel::pricesIncludeTax() const { return settings().taxInclusivePricing(); }

void BusinessSettingsModel::setBusinessName(const QString& v) { writeField(&AppSettings::businessName, &AppSettings::setBusinessName, v); }
void BusinessSettingsModel::setAddressLine(const QString& v) { writeField(&AppSettings::addressLine, &AppSettings::setAddressLine, v); }
void BusinessSettingsModel::setPhoneNumber(const QString& v) { writeField(&AppSettings::phoneNumber, &AppSettings::setPhoneNumber, v); }
void BusinessSettingsModel::setCurrencyCode(const QString& v) { writeField(&AppSettings::currencyCode, &AppSettings::setCurrencyCode, v); }

void BusinessSettingsModel::setCurrencySymbol(const QString& v)
{
    writeField(&AppSettings::currencySymbol, &AppSettings::setCurrencySymbol, v);
}

// The pair given here is taxInclusivePricing and its setter, matching pricesIncludeTax above.
void BusinessSettingsModel::setPricesIncludeTax(bool v)
{
    writeField(&AppSettings::taxInclusivePricing, &AppSettings::setTaxInclusivePricing, v);
}
