/*
 * Backs the loyalty settings section. Each number field passes its typed text to enterNumber with
 * its bounds, a whole-number flag, its message and a writer into AppSettings. Its text getter
 * shows the field's refused text while it holds one, else the stored value formatted for the
 * locale. The field-name constants tie the refused texts, refusedField() and fieldTitle()
 * together.
 */
#include "ViewModels/LoyaltySettingsModel.h"

#include "Models/AppSettings.h"
#include "Utilities/LocaleNumber.h"

namespace {

// Points and amounts above this are typing slips, not a loyalty scheme.
constexpr double kLoyaltyMax = 1e6;

} // namespace

LoyaltySettingsModel::LoyaltySettingsModel(ModelContext& context, AppSettings& settings, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent)
{
}

// The ranges quoted in these messages match the bounds passed to enterNumber below, so the two
// must be changed together.
QString LoyaltySettingsModel::spendPerPointMessage() { return QStringLiteral("The spend per point must be an amount from 0.01 to 1,000,000."); }

QString LoyaltySettingsModel::redeemPointsMessage()
{
    return QStringLiteral("The points of a redemption must be a whole number from 1 to 1,000,000.");
}

QString LoyaltySettingsModel::redeemValueMessage() { return QStringLiteral("The redemption value must be an amount from 0 to 1,000,000."); }

QString LoyaltySettingsModel::minimumRedeemMessage()
{
    return QStringLiteral("The minimum points to redeem must be a whole number from 0 to 1,000,000.");
}

bool LoyaltySettingsModel::enabled() const { return settings().loyaltyEnabled(); }

void LoyaltySettingsModel::setEnabled(bool v)
{
    // Switched off, the programme's fields can no longer be typed in: what they refused goes.
    if (!v)
        for (const QString& field : {spendPerPointField, redeemPointsField, redeemValueField, minimumRedeemField})
            takeTyped({field});
    writeField(&AppSettings::loyaltyEnabled, &AppSettings::setLoyaltyEnabled, v);
}

QString LoyaltySettingsModel::currencySymbol() const { return settings().currencySymbol(); }

QString LoyaltySettingsModel::spendPerPointText(const QLocale& locale) const
{
    // Shows the stored spend with two decimals unless the field holds refused text.
    return typedText({spendPerPointField}, LocaleNumber::fixed(settings().loyaltySpendPerPoint(), 2, locale));
}

void LoyaltySettingsModel::setSpendPerPointText(const QString& text, const QLocale& locale)
{
    // Points earned are the spend divided by this, so it can never be 0.
    enterNumber({spendPerPointField}, text, locale, 0.01, kLoyaltyMax, false, spendPerPointMessage(),
                [this](double v) { writeField(&AppSettings::loyaltySpendPerPoint, &AppSettings::setLoyaltySpendPerPoint, v); });
}

QString LoyaltySettingsModel::redeemPointsText(const QLocale& locale) const
{
    return typedText({redeemPointsField}, LocaleNumber::upTo(double(settings().loyaltyRedeemPoints()), 0, locale));
}

void LoyaltySettingsModel::setRedeemPointsText(const QString& text, const QLocale& locale)
{
    // The whole-number flag is set only for the two point fields, whose messages ask for whole
    // numbers, and a redemption takes at least 1 point. The value goes to qint64 on its way into
    // the settings.
    enterNumber({redeemPointsField}, text, locale, 1, kLoyaltyMax, true, redeemPointsMessage(),
                [this](double v) { writeField(&AppSettings::loyaltyRedeemPoints, &AppSettings::setLoyaltyRedeemPoints, qint64(v)); });
}

QString LoyaltySettingsModel::redeemValueText(const QLocale& locale) const
{
    return typedText({redeemValueField}, LocaleNumber::fixed(settings().loyaltyRedeemValue(), 2, locale));
}

void LoyaltySettingsModel::setRedeemValueText(const QString& text, const QLocale& locale)
{
    // A value of 0 is accepted, so a redemption may be worth nothing.
    enterNumber({redeemValueField}, text, locale, 0, kLoyaltyMax, false, redeemValueMessage(),
                [this](double v) { writeField(&AppSettings::loyaltyRedeemValue, &AppSettings::setLoyaltyRedeemValue, v); });
}

bool LoyaltySettingsModel::remindAtPayment() const { return settings().loyaltyRemindAtPayment(); }

void LoyaltySettingsModel::setRemindAtPayment(bool v)
{
    writeField(&AppSettings::loyaltyRemindAtPayment, &AppSettings::setLoyaltyRemindAtPayment, v);
}

QString LoyaltySettingsModel::minimumRedeemText(const QLocale& locale) const
{
    return typedText({minimumRedeemField}, LocaleNumber::upTo(double(settings().loyaltyMinimumRedeem()), 0, locale));
}

void LoyaltySettingsModel::setMinimumRedeemText(const QString& text, const QLocale& locale)
{
    // A minimum of 0 lets any number of points be redeemed.
    enterNumber({minimumRedeemField}, text, locale, 0, kLoyaltyMax, true, minimumRedeemMessage(),
                [this](double v) { writeField(&AppSettings::loyaltyMinimumRedeem, &AppSettings::setLoyaltyMinimumRedeem, qint64(v)); });
}

// The points and the amount share the "Redemption Value" row, so each gets a suffix, for example
// "Redemption Value (points)". Any name not matched here goes to the base class.
QString LoyaltySettingsModel::fieldTitle(const RefusedField& field) const
{
    if (field.name == spendPerPointField)
        return spendPerPointTitle;
    if (field.name == redeemPointsField)
        return redemptionValueTitle + QStringLiteral(" (points)");
    if (field.name == redeemValueField)
        return redemptionValueTitle + QStringLiteral(" (amount)");
    if (field.name == minimumRedeemField)
        return minimumRedeemTitle;
    return SettingsSectionModel::fieldTitle(field);
}
