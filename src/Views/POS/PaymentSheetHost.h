#pragma once

#include "Components/ScanBurstDetector.h"
#include "Components/ScanForwarding.h"
#include "Services/PaymentInput.h"

#include <QDialog>
#include <functional>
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
// At the till an item may still be scanned while the sheet shows: it goes into the sale, and the
// sheet follows the new total.
class PaymentSheetHost : public QDialog {
    Q_OBJECT
public:
    PaymentSheetHost(AppEnvironment& environment, SessionStore& session, POSViewModel& viewModel, QWidget* parent);

    PaymentSheetModel& sheet() const { return *m_sheet; }
    PaymentSheetHostModel& host() const { return *m_host; }

    void reject() override;

    // Keys that come as a scanner types them may land in the field with the keyboard (or the sheet
    // itself); the Return that ends them completes nothing: the field is put back as it was before
    // them and the code goes to `scanned`; what it says of a code that did not go in shows on the
    // sheet. A person's typing and Return complete the sale as ever.
    void forwardScans(ScanForwarding::Scanned scanned);
    // What the keys are timed by; the machine's clock unless a test gives its own.
    void setKeyClock(ScanBurstDetector::Clock clock);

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
    ScanForwarding* m_forwarding = nullptr;
    ScanBurstDetector::Clock m_keyClock;
};
