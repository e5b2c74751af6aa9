#pragma once

#include <QDialog>

class AppEnvironment;
class Customer;
class MessageLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class ReceiveAccountPaymentViewModel;
class SessionStore;

// The sheet that records money a customer pays towards their account: the amount (or the full
// balance), how it was paid and a reference. Record Payment (Return) closes it when recorded;
// Cancel (Escape) closes it without writing anything.
class ReceiveAccountPaymentSheet : public QDialog {
    Q_OBJECT
public:
    ReceiveAccountPaymentSheet(Customer& customer, double owed, AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    ReceiveAccountPaymentViewModel& viewModel() const { return *m_viewModel; }

private:
    void record();
    void sync();

    ReceiveAccountPaymentViewModel* m_viewModel;
    AppEnvironment* m_environment;
    SessionStore* m_session;
    QLineEdit* m_amount;
    QComboBox* m_method;
    QLineEdit* m_reference;
    QWidget* m_notice;
    QLabel* m_noticeIcon;
    QLabel* m_noticeText;
    MessageLabel* m_error;
};
