#pragma once

#include "Services/ReceiptChannel.h"

#include <QDialog>

class AppEnvironment;
class Customer;
class MessageLabel;
class QCheckBox;
class QLineEdit;
class SendReceiptViewModel;
struct ReceiptData;

// The sheet that hands a receipt to mail, WhatsApp or the messaging app: one address or number,
// the text that goes out, and the switch that keeps a new address with the customer. It never
// closes itself: the host closes it when it reports `finished` (sent or cancelled).
class SendReceiptSheet : public QDialog {
    Q_OBJECT
public:
    SendReceiptSheet(AppEnvironment& environment, ReceiptChannel channel, const ReceiptData& receipt, Customer* customer,
                     const QString& countryCode, QWidget* parent = nullptr);

    SendReceiptViewModel& viewModel() const { return *m_viewModel; }

    // The send button, the default: Return in the field presses it.
    void send();
    // Escape and the window's close button: the same as Cancel.
    void reject() override;

signals:
    void finished();

private:
    SendReceiptViewModel* m_viewModel;
    QLineEdit* m_recipient;
    QCheckBox* m_save;
    MessageLabel* m_error;
};
