#pragma once

#include "Utilities/DravikError.h"

// Failures of signing in and of account changes.
class AuthError : public DravikError {
public:
    enum class Kind {
        invalidCredentials,
        accountInactive,
        invalidPin,
        cannotDeactivateSelf,
        pinFormat,
        pinInUse,
        pinLocked,
        usernameTaken,
        passwordLocked,
    };

    // secondsLeft is used by pinLocked and passwordLocked only.
    explicit AuthError(Kind kind, int secondsLeft = 30) : DravikError(messageFor(kind, secondsLeft)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

    static QString messageFor(Kind kind, int secondsLeft = 30);

private:
    Kind m_kind;
};
