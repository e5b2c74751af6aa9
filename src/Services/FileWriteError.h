#pragma once

#include "Utilities/DravikError.h"

// A file could not be written or read back; the message is the system's reason.
class FileWriteError : public DravikError {
public:
    using DravikError::DravikError;
};
