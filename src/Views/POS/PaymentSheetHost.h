#pragma once

#include "Components/ScanBurstDetector.h"
#include "Services/PaymentInput.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <vector>

class AppEnvironment;
class PaymentSheetHostModel;
class PaymentSheetModel;
class PaymentSheetView;
class QComboBox;
class QLineEdit;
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
    // them and the code goes to `scanned`. A person's typing and Return complete the sale as ever.
    void forwardScans(std::function<void(const QString& code)> scanned);
    // What the keys are timed by; the machine's clock unless a test gives its own.
    void setKeyClock(ScanBurstDetector::Clock clock);

signals:
    void paymentsEntered(const std::vector<PaymentInput>& payments);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control a run of keys began on, as it was then.
    struct TypedOver {
        QPointer<QLineEdit> field;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
        QPointer<QComboBox> picker;
        int pickerIndex = -1;
    };
    void rememberTypedOver(QObject* target);
    void putBackTypedOver();

    void redeem(qint64 points);
    // Hands the payments on, first asking for an approval the cart still lacks.
    void handOver(const std::vector<PaymentInput>& payments);

    AppEnvironment& m_environment;
    PaymentSheetHostModel* m_host;
    PaymentSheetModel* m_sheet;
    PaymentSheetView* m_view;
    std::function<void(const QString&)> m_scanned;
    ScanBurstDetector m_burst;
    TypedOver m_typedOver;
};
