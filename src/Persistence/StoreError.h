#pragma once

#include "Utilities/DravikError.h"

// A failure of the store: opening, loading or saving the database file.
class StoreError : public DravikError {
public:
    using DravikError::DravikError;
};
