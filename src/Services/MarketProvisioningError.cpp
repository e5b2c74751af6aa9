/*
 * Every instance carries the same message, whatever its kind.
 */
#include "Services/MarketProvisioningError.h"

MarketProvisioningError::MarketProvisioningError(Kind kind)
    : DravikError(QStringLiteral("Enter a market name, admin username, and a password of at least 6 characters.")), m_kind(kind)
{
}
