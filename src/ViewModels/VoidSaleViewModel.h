#pragma once

#include "ViewModels/ApprovalRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class AppEnvironment;
class Sale;
class SessionStore;
class User;

// The void sheet's rules: what the void will undo, the reason, whether an administrator must
// approve, and the void itself through the sales service (which saves it with its audit entry),
// after which the drawer opens when cash was taken.
class VoidSaleViewModel : public QObject {
    Q_OBJECT
public:
    // Without an environment voiding does nothing.
    VoidSaleViewModel(Sale& sale, AppEnvironment* environment, SessionStore& session, QObject* parent = nullptr);

    Sale& sale() const { return m_sale; }
    const QString& reason() const { return m_reason; }
    void setReason(const QString& reason);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    // The cash taken for the sale (also tenders naming no method) and what went on account.
    static double cashPaid(const Sale& sale);
    static double onAccount(const Sale& sale);

    // "Void INV-20260302-0001?"
    QString title() const;
    // "₵125.50 · 3:42 PM · Walk-in"
    QString summary() const;
    // What the void undoes, one line each.
    QStringList consequences() const;
    // "Void Sale" is enabled once a reason is typed (spaces and tabs do not count).
    bool canVoid() const;

    // The "Void Sale" button: asks for approval (sends `approvalNeeded`) or voids at once; a
    // refusal goes into the message and the sheet stays open.
    void voidSale();
    // Voids with the approving administrator (none on the direct path). Throws what the sales
    // service throws; on success sends `done`.
    void performVoid(User* approvedBy);
    // The request the approval sheet runs.
    ApprovalRequest approvalRequest();

signals:
    void reasonChanged();
    void errorMessageChanged();
    void approvalNeeded(const ApprovalRequest& request);
    // The sale was voided: the sheet closes.
    void done();

private:
    Sale& m_sale;
    AppEnvironment* m_environment;
    SessionStore& m_session;
    QString m_reason;
    std::optional<QString> m_errorMessage;
};
