#pragma once

#include <QWidget>

class AppEnvironment;
class LoginViewModel;
class MessageLabel;
class NumericKeypad;
class POSActionBus;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class SessionStore;

// The sign-in screen: user name and password, or a PIN alone ("Quick PIN").
// Keyboard: Return in Username moves to Password; Return in Password or PIN, Ctrl+Return and
// the Sign In button sign in; Escape clears the typed password or PIN and the message. The PIN
// field has the keyboard whenever the PIN form is shown (a PIN that failed is selected).
class LoginView : public QWidget {
    Q_OBJECT
public:
    LoginView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    LoginViewModel& viewModel() const { return *m_viewModel; }
    void submit();
    // One second of a PIN lock has passed (the lock timer's tick).
    void tickPinLock();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void syncFromViewModel();
    void focusCurrentForm();
    void focusPin();
    void clearEntry();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    LoginViewModel* m_viewModel;

    QLabel* m_title;
    QPushButton* m_passwordMode;
    QPushButton* m_pinMode;
    QWidget* m_forms;
    QWidget* m_passwordForm;
    QWidget* m_pinForm;
    QLineEdit* m_username;
    QLineEdit* m_password;
    QLineEdit* m_pin;
    NumericKeypad* m_pinPad;
    MessageLabel* m_error;
    QTimer* m_pinLockTimer;
    QPushButton* m_signIn;
};
