#pragma once

#include <QDialog>

class AppEnvironment;
class MessageLabel;
class QLineEdit;
class QPushButton;
class Sale;
class SessionStore;
class VoidSaleViewModel;

// Confirms and carries out the void of one sale: what it undoes, a required reason, an
// administrator's PIN when the store asks for one. Return in the reason confirms (once a reason is
// typed); Escape and Cancel close it without voiding. It closes itself after the void.
class VoidSaleSheet : public QDialog {
    Q_OBJECT
public:
    VoidSaleSheet(Sale& sale, AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    VoidSaleViewModel& viewModel() const { return *m_viewModel; }

private:
    VoidSaleViewModel* m_viewModel;
    QLineEdit* m_reason;
    MessageLabel* m_error;
    QPushButton* m_voidButton;
};
