/*
 * Turns each kind of approval failure into the fixed message the error carries, so the text is set
 * once, when the error is built.
 */
#include "Services/ApprovalError.h"

namespace {

QString approvalErrorText(ApprovalError::Kind kind)
{
    switch (kind) {
    case ApprovalError::Kind::noAdminPin:
        return QStringLiteral("No admin has a PIN yet, so nobody can approve this. An admin can set one in Settings → User Accounts.");
    case ApprovalError::Kind::wrongPin: return QStringLiteral("That isn't an admin's PIN. Ask an admin to enter theirs.");
    case ApprovalError::Kind::reasonRequired: return QStringLiteral("Enter a reason.");
    }
    // Reached only for a value outside the three declared kinds; the error then carries an empty
    // message.
    return QString();
}

} // namespace

ApprovalError::ApprovalError(Kind kind) : DravikError(approvalErrorText(kind)), m_kind(kind) {}
