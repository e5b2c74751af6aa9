#include "Models/AppSettings.h"

#include "Models/Quantity.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Currency.h"

AppSettings::AppSettings() { m_id = newId(); }

const EntityDescriptor& AppSettings::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<AppSettings>("AppSettings")
        .fields()
        .build();
    return e;
}

QString AppSettings::discountLimitText() const
{
    if (m_discountLimitIsPercent)
        return Quantity::format(m_discountLimit) + QStringLiteral("% of the sale");
    return Currency::format(m_discountLimit, m_currencySymbol);
}

double AppSettings::loyaltyValuePerPoint() const
{
    if (m_loyaltyRedeemPoints < 1)
        return 0;
    const double value = m_loyaltyRedeemValue < 0 ? 0 : m_loyaltyRedeemValue;
    return value / double(m_loyaltyRedeemPoints);
}

bool AppSettings::hasLogo() const { return m_logoPNG.has_value() && !m_logoPNG->isEmpty(); }
