#pragma once

#include <QPointer>
#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class MessageLabel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ReceiptView;
class RefundViewModel;
class Sale;
class SessionStore;
class User;

// The Refunds screen: find an earlier sale by its receipt number, choose what comes back from each
// line, the method and the reason, and process the refund (after an administrator's PIN when the
// store asks for one); the refund's receipt follows. The rules are in RefundViewModel.
class RefundView : public QWidget {
    Q_OBJECT
public:
    // Without an environment there is no store: finding and processing do nothing.
    RefundView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    RefundViewModel& viewModel() const { return *m_viewModel; }
    // The receipt sheet of the refund written last, while it is open.
    ReceiptView* receiptSheet() const;

public slots:
    void findSale();
    // The "Process Refund" button: asks for approval first when needed.
    void processRefund();

private:
    void runRefund(User* approver);
    void refresh();
    void rebuildLines();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    RefundViewModel* m_viewModel;
    QLineEdit* m_receiptField;
    MessageLabel* m_error;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty;
    QWidget* m_form;
    QLabel* m_originalTotal;
    QLabel* m_customer;
    QWidget* m_lines;
    QVBoxLayout* m_linesLayout;
    QComboBox* m_method;
    // What each method gives back when the refund goes back as the sale was paid.
    QLabel* m_tenders;
    QLineEdit* m_reason;
    QLabel* m_amount;
    QPushButton* m_processButton;
    const Sale* m_shownSale = nullptr;
    QPointer<ReceiptView> m_receipt;
};
