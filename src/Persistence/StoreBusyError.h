#pragma once

#include "Persistence/StoreError.h"

// SQLite gave up waiting for the store file: another connection of this process (a backup's
// snapshot) held it for longer than the busy time-out. Nothing of the statement was written.
class StoreBusyError : public StoreError {
public:
    using StoreError::StoreError;
};
