/*
 * Holds the sign-in screen's state and runs sign-in attempts. Each setter emits its change signal
 * only when the value really changes. runAttempt begins an attempt at once, where a lock-out can
 * throw, then runs the attempt's work on the task runner and finishes it in the completion
 * callback, which signs the session in or shows the error. The PIN lock is kept as a seconds count
 * beside the message: setErrorMessage zeroes it, while showPinLockIfAny and updatePinLock write
 * the message directly so that the count survives. tapPinKey edits the PIN the way typed keys
 * would.
 */
#include "ViewModels/LoginViewModel.h"

#include "Models/AppSettings.h"
#include "Services/AppEnvironment.h"
#include "Services/AuthError.h"
#include "Services/SessionStore.h"
#include "Services/TaskRunner.h"
#include "Utilities/DravikError.h"
#include "Utilities/Brand.h"

#include <memory>

LoginViewModel::LoginViewModel(QObject* parent) : QObject(parent) {}

void LoginViewModel::setUsername(const QString& v)
{
    if (m_username == v)
        return;
    m_username = v;
    emit usernameChanged();
}

void LoginViewModel::setPassword(const QString& v)
{
    if (m_password == v)
        return;
    m_password = v;
    emit passwordChanged();
}

void LoginViewModel::setPin(const QString& v)
{
    if (m_pin == v)
        return;
    m_pin = v;
    emit pinChanged();
}

void LoginViewModel::setIsUsingPin(bool v)
{
    if (m_isUsingPin == v)
        return;
    m_isUsingPin = v;
    emit isUsingPinChanged();
}

void LoginViewModel::setErrorMessage(const std::optional<QString>& v)
{
    if (m_errorMessage == v)
        return;
    m_errorMessage = v;
    // Any message set through here ends the lock display, so isPinLocked() turns false.
    m_pinLockSeconds = 0;
    emit errorMessageChanged();
}

std::optional<QString> LoginViewModel::visibleMessage() const
{
    // While locked, password mode shows no line at all, because the lock message belongs to PIN
    // mode.
    if (isPinLocked() && !m_isUsingPin)
        return std::nullopt;
    return m_errorMessage;
}

void LoginViewModel::updatePinLock(AppEnvironment& environment)
{
    if (!isPinLocked())
        return;
    const int seconds = environment.authService().pinLockSecondsRemaining();
    // The lock is over: clearing through setErrorMessage also zeroes the count, so isPinLocked()
    // turns false.
    if (seconds <= 0) {
        setErrorMessage(std::nullopt);
        return;
    }
    // Still the same second as shown, so no signal is sent and the line is not redrawn.
    if (seconds == m_pinLockSeconds)
        return;
    // Written directly, because setErrorMessage would zero the count just set.
    m_errorMessage = AuthError::messageFor(AuthError::Kind::pinLocked, seconds);
    m_pinLockSeconds = seconds;
    emit errorMessageChanged();
}

void LoginViewModel::setIsSigningIn(bool v)
{
    if (m_isSigningIn == v)
        return;
    m_isSigningIn = v;
    emit isSigningInChanged();
}

void LoginViewModel::showPinLockIfAny(AppEnvironment& environment)
{
    // A wrong PIN that starts a lock, or an attempt during one: the line counts down instead.
    const int seconds = environment.authService().pinLockSecondsRemaining();
    // With no lock running, the failed attempt's own message stays as it was set.
    if (seconds > 0) {
        m_errorMessage = AuthError::messageFor(AuthError::Kind::pinLocked, seconds);
        m_pinLockSeconds = seconds;
        emit errorMessageChanged();
    }
}

void LoginViewModel::runAttempt(AppEnvironment& environment, SessionStore& session, bool usingPin)
{
    if (m_isSigningIn)
        return;
    // Clears the previous error and any lock count before the new attempt begins.
    setErrorMessage(std::nullopt);
    AuthServicing& auth = environment.authService();
    std::shared_ptr<SignInAttempt> attempt;
    try {
        // Beginning may throw before any hashing. The attempt is shared so that both callbacks
        // keep it alive until it has finished.
        attempt = std::make_shared<SignInAttempt>(usingPin ? auth.beginPinLogin(m_pin) : auth.beginLogin(m_username, m_password));
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        if (usingPin)
            showPinLockIfAny(environment);
        emit signInFinished(false);
        return;
    }
    setIsSigningIn(true);
    // Captured as plain pointers, so the environment and the session must outlive the completion
    // callback.
    AppEnvironment* env = &environment;
    SessionStore* signedInto = &session;
    environment.taskRunner().run(
        this, [attempt] { attempt->run(); },
        [this, env, signedInto, attempt, usingPin] {
            // Cleared before finishing, so a throw from finishSignIn still leaves the screen free
            // for the next attempt.
            setIsSigningIn(false);
            try {
                User* user = env->authService().finishSignIn(*attempt);
                signedInto->setCurrentUser(user);
                // Only the secret just used is emptied; the other mode's text is kept.
                if (usingPin)
                    setPin(QString());
                else
                    setPassword(QString());
                emit signInFinished(true);
            } catch (const DravikError& e) {
                setErrorMessage(e.message());
                if (usingPin)
                    showPinLockIfAny(*env);
                emit signInFinished(false);
            }
        });
}

void LoginViewModel::loginWithPassword(AppEnvironment& environment, SessionStore& session)
{
    runAttempt(environment, session, false);
}

void LoginViewModel::loginWithPin(AppEnvironment& environment, SessionStore& session)
{
    runAttempt(environment, session, true);
}

void LoginViewModel::submit(AppEnvironment* environment, SessionStore& session)
{
    if (!environment)
        return;
    if (m_isUsingPin)
        loginWithPin(*environment, session);
    else
        loginWithPassword(*environment, session);
}

void LoginViewModel::tapPinKey(const QString& key, qsizetype start, qsizetype length)
{
    const bool erase = key == QStringLiteral("\u232B");
    const bool digit = key.size() == 1 && key.at(0).isDigit();
    // A selection lying inside the PIN is replaced as a whole. For example, PIN "1234" with start
    // 1 and length 2 becomes "194" with key "9", or "14" with erase. Any other key leaves the
    // selection as it is, and an invalid selection falls through to the append and erase-last
    // cases.
    if (length > 0 && start >= 0 && start + length <= m_pin.size()) {
        if (erase || digit)
            setPin(QString(m_pin).replace(start, length, erase ? QString() : key));
        return;
    }
    if (erase) {
        if (m_pin.isEmpty())
            return;
        int cut = 1;
        // A surrogate pair is removed as one character, since a PIN set through setPin need not
        // hold digits only.
        if (m_pin.size() >= 2 && m_pin.back().isLowSurrogate() && m_pin.at(m_pin.size() - 2).isHighSurrogate())
            cut = 2;
        setPin(m_pin.left(m_pin.size() - cut));
        return;
    }
    if (digit)
        setPin(m_pin + key);
}

QString LoginViewModel::title(const AppSettings* settings)
{
    // Without a settings record, the brand's product name is shown.
    return settings ? settings->businessName() : Brand::productName();
}
