#pragma once

#include "Utilities/DravikError.h"

// The cash drawer is switched off or its settings name no drawer this system knows.
class CashDrawerError : public DravikError {
public:
    static CashDrawerError notConfigured() { return CashDrawerError(QStringLiteral("No cash drawer is configured. Check Settings.")); }

private:
    using DravikError::DravikError;
};
