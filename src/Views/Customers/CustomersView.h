#pragma once

#include <QPointer>
#include <QWidget>

class AdjustPointsSheet;
class AppEnvironment;
class CustomerListModel;
class CustomersViewModel;
class EmptyStateView;
class MessageLabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ReceiveAccountPaymentSheet;
class SessionStore;

// The Customers section: a searchable list with New Customer and the owes badges on the left;
// the selected customer's contact fields, loyalty points, credit account with its history,
// payments, statement, purchases and deletion on the right.
class CustomersView : public QWidget {
    Q_OBJECT
public:
    CustomersView(AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    CustomersViewModel& viewModel() const { return *m_viewModel; }
    // The sheets while they are open.
    ReceiveAccountPaymentSheet* paymentSheet() const;
    AdjustPointsSheet* adjustPointsSheet() const;

public slots:
    void refresh();

private:
    void rebuildList();
    void syncListSelection();
    void rebuildDetail();
    void confirmDelete();
    void openPaymentSheet();
    void openAdjustPoints();
    void exportStatement();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    CustomersViewModel* m_viewModel;
    CustomerListModel* m_model;
    bool m_syncing = false;

    QLineEdit* m_search;
    QStackedWidget* m_listStack;
    EmptyStateView* m_noCustomers;
    QListView* m_list;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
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
    MessageLabel* m_error;
    QPointer<ReceiveAccountPaymentSheet> m_paymentSheet;
    QPointer<AdjustPointsSheet> m_adjustSheet;
};
