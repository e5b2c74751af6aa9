#pragma once

#include <QObject>
#include <QString>
#include <optional>

class AppEnvironment;
class AppSettings;
class SessionStore;

// The sign-in screen's state: password or PIN mode, the typed texts and the last error.
class LoginViewModel : public QObject {
    Q_OBJECT
public:
    explicit LoginViewModel(QObject* parent = nullptr);

    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    const QString& pin() const { return m_pin; }
    bool isUsingPin() const { return m_isUsingPin; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    void setUsername(const QString& v);
    void setPassword(const QString& v);
    void setPin(const QString& v);
    // Changing the mode keeps the typed texts and the error.
    void setIsUsingPin(bool v);
    void setErrorMessage(const std::optional<QString>& v);

    // One attempt each; success signs the account in and empties the password (or PIN),
    // failure shows the error's message and keeps the texts. The hashing runs on the
    // environment's task runner, away from the window's thread; the outcome arrives with
    // signInFinished. While an attempt runs, another is not started.
    void loginWithPassword(AppEnvironment& environment, SessionStore& session);
    void loginWithPin(AppEnvironment& environment, SessionStore& session);
    // The screen's submit: nothing without an environment; otherwise by the current mode.
    void submit(AppEnvironment* environment, SessionStore& session);
    bool isSigningIn() const { return m_isSigningIn; }

    // The PIN lock-out belongs to PIN mode: while PINs are locked the error line shows the lock
    // message in PIN mode only, its seconds counting down, and it goes when the lock ends. Every
    // other message shows in both modes until the next attempt.
    bool isPinLocked() const { return m_pinLockSeconds > 0; }
    std::optional<QString> visibleMessage() const;
    // Re-reads the seconds left of the PIN lock (the screen calls it every second while locked).
    void updatePinLock(AppEnvironment& environment);

    // An on-screen PIN pad key: digits are appended, "⌫" erases the last character, other
    // keys are ignored (a PIN may begin with 0). With `length` characters from `start` selected
    // in the field, a digit takes their place and "⌫" removes them, as a key typed would.
    void tapPinKey(const QString& key, qsizetype start = 0, qsizetype length = 0);

    // The card's title: the business name, or "Merovant" without a settings record.
    static QString title(const AppSettings* settings);

signals:
    void usernameChanged();
    void passwordChanged();
    void pinChanged();
    void isUsingPinChanged();
    void errorMessageChanged();
    void isSigningInChanged();
    void signInFinished(bool succeeded);

private:
    QString m_username;
    QString m_password;
    QString m_pin;
    bool m_isUsingPin = false;
    std::optional<QString> m_errorMessage;
    int m_pinLockSeconds = 0;
    bool m_isSigningIn = false;

    void setIsSigningIn(bool v);
    // Runs a prepared attempt and finishes it; `begin` may throw (a lock-out) without hashing.
    void runAttempt(AppEnvironment& environment, SessionStore& session, bool usingPin);
    void showPinLockIfAny(AppEnvironment& environment);
};
