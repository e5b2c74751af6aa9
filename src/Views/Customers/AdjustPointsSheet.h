#pragma once

#include <QDialog>

class AdjustPointsViewModel;
class AppEnvironment;
class ApprovalSheet;
class Customer;
class MessageLabel;
class QButtonGroup;
class QLabel;
class QLineEdit;
class SessionStore;

// The sheet that adds or removes a customer's loyalty points with a reason, showing the new
// balance as it is typed. An administrator saves at once; a cashier's Save Adjustment asks for an
// administrator's PIN on the approval sheet first. Closes once the adjustment is saved.
class AdjustPointsSheet : public QDialog {
    Q_OBJECT
public:
    AdjustPointsSheet(Customer& customer, AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    AdjustPointsViewModel& viewModel() const { return *m_viewModel; }
    // The approval sheet while it is open.
    ApprovalSheet* approvalSheet() const { return m_approval; }

private:
    void save();
    void sync();

    AdjustPointsViewModel* m_viewModel;
    AppEnvironment* m_environment;
    SessionStore* m_session;
    QLabel* m_headline;
    QButtonGroup* m_directions;
    QLineEdit* m_points;
    QLineEdit* m_reason;
    QLabel* m_preview;
    MessageLabel* m_error;
    ApprovalSheet* m_approval = nullptr;
};
