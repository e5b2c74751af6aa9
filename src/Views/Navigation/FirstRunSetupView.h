#pragma once

#include <QWidget>

class AppEnvironment;
class FirstRunViewModel;
class POSActionBus;
class MessageLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionStore;

// Shown while the store has no account: names the business and creates the first
// administrator, who is then signed in; or restores a backup instead. Return in any field
// creates the account.
class FirstRunSetupView : public QWidget {
    Q_OBJECT
public:
    FirstRunSetupView(AppEnvironment* environment, SessionStore& session, POSActionBus* actionBus, QWidget* parent = nullptr);

    FirstRunViewModel& viewModel() const { return *m_viewModel; }
    void create();
    void restore();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncError();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    POSActionBus* m_actionBus;
    FirstRunViewModel* m_viewModel;

    QLineEdit* m_businessName;
    MessageLabel* m_error;
    QPushButton* m_create;
    QPushButton* m_restore;
};
