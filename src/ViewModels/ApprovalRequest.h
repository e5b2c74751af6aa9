#pragma once

#include "Models/AuditEntry.h"
#include "Utilities/FollowedText.h"

#include <QString>
#include <QUuid>
#include <functional>

class User;

// One guarded action waiting for an administrator's PIN or a reason. The screen that wants the
// action builds the request; the approval sheet runs `perform` once the PIN (when asked for) is
// accepted. `perform` may throw a DravikError, which keeps the sheet open with its message.
struct ApprovalRequest {
    QUuid id = QUuid::createUuid();
    AuditAction action = AuditAction::discount;
    // What is about to happen, shown as written.
    QString summary;
    // Set when what is about to happen tells of the sale, which a scan may change while the sheet
    // is open: shown instead of `summary`, as it reads now.
    FollowedText followedSummary;
    bool needsPIN = false;
    bool askReason = false;
    bool reasonRequired = false;
    // Gets the approving administrator (none without a PIN) and the trimmed reason.
    std::function<void(User* approver, const QString& reason)> perform;
    std::function<void()> onCancel;
};
