#pragma once

#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/PaymentSheetInputs.h"

#include <QObject>
#include <functional>
#include <optional>

class AppEnvironment;
class POSViewModel;
class SessionStore;

// Between the workspace's cart and the payment sheet: works out what the sheet is given from the
// cart as it stands now, puts a redemption of points on the cart, first asking for an
// administrator's approval when the approval rules say so, and asks for an approval the cart
// still lacks before the payments are handed over.
class PaymentSheetHostModel : public QObject {
    Q_OBJECT
public:
    // Without an environment the account balance is 0 and there is no credit limit.
    PaymentSheetHostModel(AppEnvironment* environment, SessionStore& session, POSViewModel& viewModel, QObject* parent = nullptr);

    PaymentSheetInputs inputs() const;

    // Applies the points to the cart at once (fewer than 1 clears the redemption), or, when an
    // administrator must approve, leaves the cart alone and gives the request whose approval
    // applies them and records the approver.
    std::optional<ApprovalRequest> redeem(qint64 points);
    // The cart's redemption goes: no points, no value, no approver.
    void dropRedemption();

    // Checkout refuses a sale whose discount over the limit, changed price or redeemed points wait
    // for an approval naming an active administrator (a discount approval does not outlive Hold
    // and Recall; an approver since made inactive no longer counts). For such a cart, the request
    // that asks for it right from the payment sheet, in the order checkout checks: approved, the
    // approval goes on the cart as the cart panel records it and `handOver` runs, so the payment
    // goes on as typed; cancelled, nothing changes. None when nothing waits for approval.
    std::optional<ApprovalRequest> approvalBeforePayment(std::function<void()> handOver) const;

signals:
    // The cart or the settings changed: the sheet's inputs are to be read again.
    void inputsChanged();

private:
    AppEnvironment* m_environment;
    SessionStore& m_session;
    POSViewModel& m_viewModel;
};
