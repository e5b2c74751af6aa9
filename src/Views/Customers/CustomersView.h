#pragma once

#include "Components/ListDetailView.h"

#include <QPointer>

class AdjustPointsSheet;
class AppEnvironment;
class CustomersViewModel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ReceiveAccountPaymentSheet;
class SessionStore;

// The Customers section: a searchable list with New Customer and the owes badges on the left;
// the selected customer's contact fields, loyalty points, credit account with its history,
// payments, statement, purchases and deletion on the right.
class CustomersView : public ListDetailView {
    Q_OBJECT
public:
    CustomersView(AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    CustomersViewModel& viewModel() const;
    // The sheets while they are open.
    ReceiveAccountPaymentSheet* paymentSheet() const;
    AdjustPointsSheet* adjustPointsSheet() const;

protected:
    void showDetail() override;

private:
    void openPaymentSheet();
    void openAdjustPoints();
    void exportStatement();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
    QLineEdit* m_address;
    QLabel* m_points;
    QLabel* m_pointsValue;
    QLabel* m_noPoints;
    QCheckBox* m_allowCredit;
    QWidget* m_creditLimitRow;
    QLineEdit* m_creditLimit;
    QLabel* m_balance;
    QPushButton* m_receivePayment;
    QPushButton* m_statement;
    QGroupBox* m_accountHistory;
    QVBoxLayout* m_accountRows;
    QGroupBox* m_pointsHistory;
    QVBoxLayout* m_pointsRows;
    QVBoxLayout* m_purchaseRows;
    QPointer<ReceiveAccountPaymentSheet> m_paymentSheet;
    QPointer<AdjustPointsSheet> m_adjustSheet;
};
