#pragma once

#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/PaymentSheetInputs.h"

#include <QObject>
#include <optional>

class AppEnvironment;
class POSViewModel;
class SessionStore;

// Between the workspace's cart and the payment sheet: works out what the sheet is given from the
// cart as it stands now, and puts a redemption of points on the cart, first asking for an
// administrator's approval when the approval rules say so.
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

signals:
    // The cart or the settings changed: the sheet's inputs are to be read again.
    void inputsChanged();

private:
    AppEnvironment* m_environment;
    SessionStore& m_session;
    POSViewModel& m_viewModel;
};
