#pragma once

#include "Persistence/RecordMacros.h"

// Wrong sign-in attempts in a row for one entry: a user name's password, or PIN entry as a whole.
// Kept in the store so that a lock-out outlasts a restart.
class SignInLock : public Record {
    DRAVIK_RECORD(SignInLock)
    explicit SignInLock(QString key);

    DRAVIK_FIELD(QUuid, id, setId)
    // "password:" and the user name as looked up, or "pin".
    DRAVIK_FIELD(QString, key, setKey)
    // Wrong attempts since the last success or the end of the last lock-out.
    DRAVIK_FIELD(qint64, failedAttempts, setFailedAttempts, 0)
    DRAVIK_FIELD(std::optional<QDateTime>, lockedUntil, setLockedUntil)
    DRAVIK_FIELD(std::optional<QDateTime>, lastFailureAt, setLastFailureAt)
};
