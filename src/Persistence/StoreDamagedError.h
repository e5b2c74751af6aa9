#pragma once

#include "Persistence/StoreError.h"

// The store file is damaged: an integrity check failed or SQLite met a malformed page. Nothing
// more is written to it.
class StoreDamagedError : public StoreError {
public:
    using StoreError::StoreError;
};
