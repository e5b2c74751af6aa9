#pragma once

#include "ViewModels/ApprovalRequest.h"

#include <QObject>
#include <QString>
#include <optional>

class AppEnvironment;
class User;

// The approval sheet's rules: its texts, the PIN and reason typed, and what Approve and Cancel do.
// Approve checks a required reason, looks the approver up by PIN when the request needs one and
// runs the request's action; any failure empties the PIN and shows the message, and the sheet
// stays open. The sheet closes when `finished` is sent.
class ApprovalSheetViewModel : public QObject {
    Q_OBJECT
public:
    // Without an environment Approve does nothing.
    ApprovalSheetViewModel(ApprovalRequest request, AppEnvironment* environment, QObject* parent = nullptr);

    const ApprovalRequest& request() const { return m_request; }
    const QString& pin() const { return m_pin; }
    void setPin(const QString& pin);
    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    QString title() const;
    QString symbol() const;
    QString explanation() const;
    QString reasonPlaceholder() const;
    QString approveLabel() const;

    // True when the action ran (and `finished` was sent) before it returns. The PIN is checked
    // away from the window's thread: with a thread pool the outcome comes later, through
    // `finished` or the message. A second Approve while a PIN is being checked does nothing.
    bool approve();
    void cancel();

    static QString title(AuditAction action);

signals:
    void pinChanged();
    void reasonChanged();
    void errorMessageChanged();
    // The sheet closes: after a successful approval (approved true) or Cancel.
    void finished(bool approved);

private:
    void fail(const QString& message);
    bool perform(User* approver, const QString& reason);

    ApprovalRequest m_request;
    AppEnvironment* m_environment;
    QString m_pin;
    QString m_reason;
    std::optional<QString> m_errorMessage;
    bool m_checking = false;
};
