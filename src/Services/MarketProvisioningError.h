#pragma once

#include "Utilities/DravikError.h"

// A new store's fields were refused.
class MarketProvisioningError : public DravikError {
public:
    enum class Kind { invalidInput };

    explicit MarketProvisioningError(Kind kind = Kind::invalidInput);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
