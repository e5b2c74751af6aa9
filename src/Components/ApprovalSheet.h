#pragma once

#include <QDialog>

class AppEnvironment;
class ApprovalSheetViewModel;
class MessageLabel;
class QLineEdit;
struct ApprovalRequest;

// The modal sheet that asks an administrator's PIN and a reason before a guarded action runs.
// Approve (the default button, so also Return in either field) runs the request through its view model and closes the
// sheet when the action ran; a failure stays open with its message and the PIN emptied. Cancel
// and Escape run the request's onCancel and close it.
class ApprovalSheet : public QDialog {
    Q_OBJECT
public:
    ApprovalSheet(const ApprovalRequest& request, AppEnvironment* environment, QWidget* parent = nullptr);

    ApprovalSheetViewModel& viewModel() const { return *m_viewModel; }

    void reject() override;

private:
    void approve();

    ApprovalSheetViewModel* m_viewModel;
    QLineEdit* m_pin = nullptr;
    QLineEdit* m_reason = nullptr;
    MessageLabel* m_error;
};
