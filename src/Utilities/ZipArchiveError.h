#pragma once

#include "Utilities/DravikError.h"

// Why an archive could not be read or written. Callers turn it into their own message.
class ZipArchiveError : public DravikError {
public:
    enum class Kind {
        notAZip,
        unsupported,
        corrupt,
        // An entry or the archive passes a limit of the format (4 GiB, 65,535 entries), or a
        // member is larger than the caller allows.
        beyondLimits,
    };

    explicit ZipArchiveError(Kind kind);
    Kind kind() const { return m_kind; }
    bool operator==(const ZipArchiveError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
