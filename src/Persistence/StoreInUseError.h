#pragma once

#include "Persistence/StoreError.h"

// The store file is open in another copy of the application (its lock is held).
class StoreInUseError : public StoreError {
public:
    using StoreError::StoreError;
};
