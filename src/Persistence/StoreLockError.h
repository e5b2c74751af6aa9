#pragma once

#include "Persistence/StoreError.h"

// The lock beside the store file could not be made at all (a full disk, a folder that can't be
// written): unlike StoreInUseError, no other copy holds the store.
class StoreLockError : public StoreError {
public:
    StoreLockError(QString message, QString problem, bool diskFull)
        : StoreError(std::move(message)), m_problem(std::move(problem)), m_diskFull(diskFull)
    {
    }
    // Why, in the system's words, to follow a colon: "No space left on device".
    const QString& problem() const { return m_problem; }
    bool diskFull() const { return m_diskFull; }

private:
    QString m_problem;
    bool m_diskFull;
};
