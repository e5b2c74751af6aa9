#pragma once

#include "ViewModels/SettingsSectionModel.h"

// The "Loyalty Points" section: the programme switch, what a point costs and is worth, the least
// a customer may redeem and the cashier's reminder. Amounts keep to ranges that no calculation of
// points can overflow or divide by zero with.
class LoyaltySettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    LoyaltySettingsModel(ModelContext& context, AppSettings& settings, QObject* parent = nullptr);

    bool enabled() const;
    void setEnabled(bool v);
    // Shown before the two money fields, exactly as stored.
    QString currencySymbol() const;

    // The number fields, as refusedField() names them.
    static inline const QString spendPerPointField = QStringLiteral("spendPerPoint");
    static inline const QString redeemPointsField = QStringLiteral("redeemPoints");
    static inline const QString redeemValueField = QStringLiteral("redeemValue");
    static inline const QString minimumRedeemField = QStringLiteral("minimumRedeem");
    // The rows' labels; the redemption value's row holds the points and the amount they are worth.
    static inline const QString spendPerPointTitle = QStringLiteral("Earn 1 Point for Every");
    static inline const QString redemptionValueTitle = QStringLiteral("Redemption Value");
    static inline const QString minimumRedeemTitle = QStringLiteral("Minimum Points to Redeem");

    // Two decimals in the locale; each field shows the text it refused while it holds one.
    QString spendPerPointText(const QLocale& locale = QLocale()) const;
    void setSpendPerPointText(const QString& text, const QLocale& locale = QLocale());
    QString redeemPointsText(const QLocale& locale = QLocale()) const;
    void setRedeemPointsText(const QString& text, const QLocale& locale = QLocale());
    QString redeemValueText(const QLocale& locale = QLocale()) const;
    void setRedeemValueText(const QString& text, const QLocale& locale = QLocale());
    bool remindAtPayment() const;
    void setRemindAtPayment(bool v);
    QString minimumRedeemText(const QLocale& locale = QLocale()) const;
    void setMinimumRedeemText(const QString& text, const QLocale& locale = QLocale());

    static QString spendPerPointMessage();
    static QString redeemPointsMessage();
    static QString redeemValueMessage();
    static QString minimumRedeemMessage();

protected:
    QString fieldTitle(const RefusedField& field) const override;
};
