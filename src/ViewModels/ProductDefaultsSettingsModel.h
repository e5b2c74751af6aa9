#pragma once

#include "Models/Enums.h"
#include "ViewModels/SettingsSectionModel.h"

#include <vector>

// The "Products & Inventory" section: what New Product creates, negative stock at checkout and
// the reorder threshold new products get.
class ProductDefaultsSettingsModel : public SettingsSectionModel {
    Q_OBJECT
public:
    ProductDefaultsSettingsModel(ModelContext& context, AppSettings& settings, QObject* parent = nullptr);

    struct TypeChoice {
        ProductType type;
        QString title;
        QString icon;
    };
    static const std::vector<TypeChoice>& typeChoices();

    // Any stored text that is not exactly a case name reads as inventory.
    ProductType defaultProductType() const;
    void setDefaultProductType(ProductType type);
    bool allowNegativeStock() const;
    void setAllowNegativeStock(bool v);
    static inline const QString reorderThresholdField = QStringLiteral("reorderThreshold");
    static inline const QString reorderThresholdTitle = QStringLiteral("Default Reorder Threshold");
    // The threshold, or the text the field refused.
    QString reorderThresholdText(const QLocale& locale = QLocale()) const;
    // 0 to 1,000,000; anything else is refused with thresholdMessage().
    void setReorderThresholdText(const QString& text, const QLocale& locale = QLocale());

    static QString thresholdMessage();

protected:
    QString fieldTitle(const RefusedField& field) const override;
};
