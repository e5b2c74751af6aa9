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
// over it when the rules ask) and sends the payments on Complete Sale; when the cart still lacks
// an administrator's approval (a discount recalled from a held sale), the approval sheet opens
// first and, approved, the payments typed go on. The workspace records the sale and calls
// accept() when it is recorded; Cancel and Escape reject the sheet and drop points applied on it.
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
    // Hands the payments on, first asking for an approval the cart still lacks.
    void handOver(const std::vector<PaymentInput>& payments);

    AppEnvironment& m_environment;
    PaymentSheetHostModel* m_host;
    PaymentSheetModel* m_sheet;
    PaymentSheetView* m_view;
};
