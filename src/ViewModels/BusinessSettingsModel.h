#pragma once

#include "ViewModels/SettingsSectionModel.h"

// The "Business Identity" and "Currency & Tax" sections: texts stored exactly as typed (an empty
// text included), written and saved at every keystroke.
class BusinessSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    BusinessSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent = nullptr);

    QString businessName() const;
    QString addressLine() const;
    QString phoneNumber() const;
    QString currencyCode() const;
    QString currencySymbol() const;
    bool pricesIncludeTax() const;

    void setBusinessName(const QString& v);
    void setAddressLine(const QString& v);
    void setPhoneNumber(const QString& v);
    void setCurrencyCode(const QString& v);
    void setCurrencySymbol(const QString& v);
    void setPricesIncludeTax(bool v);
};
