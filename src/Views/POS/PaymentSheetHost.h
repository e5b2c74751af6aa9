#pragma once

#include "Services/PaymentInput.h"

#include <QDialog>
#include <vector>

class AppEnvironment;
class PaymentSheetHostModel;
class PaymentSheetModel;
class PaymentSheetView;
class POSViewModel;
class SessionStore;

// The payment sheet over the workspace's cart. It gives the sheet the sale's figures, read again
// whenever the cart changes, applies a redemption of points (with an administrator's approval
// over it when the rules ask) and sends the payments on Complete Sale. The workspace records the
// sale and calls accept() when it is recorded; Cancel and Escape reject the sheet and drop points
// applied on it.
class PaymentSheetHost : public QDialog {
    Q_OBJECT
public:
    PaymentSheetHost(AppEnvironment& environment, SessionStore& session, POSViewModel& viewModel, QWidget* parent);

    PaymentSheetModel& sheet() const { return *m_sheet; }
    PaymentSheetHostModel& host() const { return *m_host; }

    void reject() override;

signals:
    void paymentsEntered(const std::vector<PaymentInput>& payments);

private:
    void redeem(qint64 points);

    AppEnvironment& m_environment;
    PaymentSheetHostModel* m_host;
    PaymentSheetModel* m_sheet;
    PaymentSheetView* m_view;
};
