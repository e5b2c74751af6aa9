#pragma once

#include "Utilities/DravikError.h"

// A file operation failed; the message is the system's description, the code its errno.
class FileIOError : public DravikError {
public:
    FileIOError(QString message, int code) : DravikError(std::move(message)), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};
