#pragma once

#include "Services/ReceiptChannel.h"
#include "Services/ReceiptData.h"

#include <QObject>
#include <QString>

class AppEnvironment;
class Customer;

// The send-receipt sheet's state and rules: one address or number, the save-to-customer switch,
// and the hand-over of the receipt to mail, WhatsApp or the messaging app.
class SendReceiptViewModel : public QObject {
    Q_OBJECT
public:
    // The recipient starts as the customer's saved e-mail (e-mail) or phone (the others).
    SendReceiptViewModel(AppEnvironment& environment, ReceiptChannel channel, ReceiptData receipt, Customer* customer, QString countryCode,
                         QObject* parent = nullptr);

    ReceiptChannel channel() const { return m_channel; }
    const ReceiptData& receipt() const { return m_receipt; }
    Customer* customer() const { return m_customer; }

    // "Send Receipt by Email", the explanation, the field's label and prompt, the send button.
    QString title() const;
    QString titleSymbol() const;
    QString explanation() const;
    QString fieldLabel() const;
    QString prompt() const;
    QString sendTitle() const;
    // The text that goes out.
    QString previewText() const;

    const QString& recipient() const { return m_recipient; }
    void setRecipient(const QString& text);
    bool saveToCustomer() const { return m_saveToCustomer; }
    void setSaveToCustomer(bool on) { m_saveToCustomer = on; }
    // The customer's stored e-mail or phone; empty without a customer.
    QString savedContact() const;
    // A customer is there and the trimmed recipient is not empty and differs from the saved contact.
    bool canSave() const;
    // "Save to Esi's details".
    QString saveToggleText() const;

    const QString& errorMessage() const { return m_errorMessage; }

    // Checks the recipient, hands the message over, saves the contact when asked and announces
    // done(). On failure the message is shown and nothing is saved.
    void send();

    // Where the mail's PDF goes: a new private folder (mode 0700) per mail, left for the mail
    // application to read, with the invoice number made safe as a file name.
    static QString mailAttachmentName(const ReceiptData& receipt);

signals:
    void canSaveChanged(bool canSave);
    void errorMessageChanged(const QString& message);
    void done();

private:
    void sendEmail(const QString& address);
    void setErrorMessage(const QString& message);

    AppEnvironment& m_environment;
    ReceiptChannel m_channel;
    ReceiptData m_receipt;
    Customer* m_customer;
    QString m_countryCode;
    QString m_recipient;
    bool m_saveToCustomer = true;
    QString m_errorMessage;
};
