/*
 * An approval failure that keeps its kind beside its message; two such errors compare equal
 * whenever their kinds match.
 */
#pragma once

#include "Utilities/DravikError.h"

// Failures of an administrator's approval.
class ApprovalError : public DravikError {
public:
    enum class Kind { noAdminPin, wrongPin, reasonRequired };

    explicit ApprovalError(Kind kind);
    Kind kind() const { return m_kind; }
    bool operator==(const ApprovalError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};
