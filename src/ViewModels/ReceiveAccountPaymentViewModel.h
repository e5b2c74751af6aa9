#pragma once

#include "Models/Enums.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class AppEnvironment;
class Customer;
class SessionStore;

// The Receive Payment sheet: the amount, how the customer paid and a reference, recorded on the
// customer's account. A cash payment taken while a till is open belongs to that till's shift.
class ReceiveAccountPaymentViewModel : public QObject {
    Q_OBJECT
public:
    // `owed` is the balance as the caller worked it out when it opened the sheet.
    ReceiveAccountPaymentViewModel(Customer& customer, double owed, QObject* parent = nullptr);

    // "<name> owes ₵120.00."
    QString headline() const;

    const QString& amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    PaymentMethodType method() const { return m_method; }
    void setMethod(PaymentMethodType method);
    const QString& reference() const { return m_reference; }
    void setReference(const QString& text) { m_reference = text; }
    // The methods offered, in order: not On Account.
    static const std::vector<PaymentMethodType>& methods();

    // Fills the amount with the balance owed, two decimals as the field reads them in the locale.
    void fillFullBalance();

    // The till notice, shown only for cash: whether a till is open decides its words.
    struct TillNotice {
        bool shown = false;
        bool warning = false;
        QString symbol;
        QString text;
    };
    TillNotice tillNotice(const SessionStore* session) const;

    // The typed amount through the one reader of cash: "," reads as a decimal point ("12,5" is
    // 12.5), blanks around it go, and text that is not a number or is beyond any amount reads as
    // 0. Digits grouped in thousands ("1,000", "1,000.50") give none: "1,000" is not 1; so does a
    // third decimal ("10.005"): cash is taken in whole pesewas.
    static std::optional<double> readAmount(const QString& text);

    // Records the payment; true when recorded. Otherwise the message is in errorMessage and the
    // fields keep their contents. Does nothing without the environment. A typed amount that does
    // not read (amountRefused) keeps the keyboard.
    bool record(AppEnvironment* environment, const SessionStore* session);

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The typed amount is refused as it stands (grouped thousands, a third decimal).
    bool amountRefused() const { return !readAmount(m_amountText).has_value(); }

signals:
    void changed();

private:
    Customer& m_customer;
    double m_owed;
    QString m_amountText;
    PaymentMethodType m_method = PaymentMethodType::cash;
    QString m_reference;
    std::optional<QString> m_errorMessage;
};
