/*
 * Backs the user-accounts settings: an add-user form that createUser() submits, a per-user Active
 * switch, and a PIN sheet and a password sheet, each opened for one user by id. All account
 * changes go through the environment's authentication service. This class checks input first,
 * catches AuthError or DravikError, and stores the message where the view shows it. changed()
 * reports changes to the form, a sheet or a message; usersChanged() reports account changes,
 * whether made here or seen as a User change in the model context.
 */
#include "ViewModels/SettingsViewModel.h"

#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/AuthError.h"
#include "Services/SessionStore.h"
#include "Utilities/DravikError.h"
#include "Utilities/Graphemes.h"

namespace {

// Returns whether the value differed, so a setter given the same value causes no redraw.
template <class T> bool assignChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Used by both createUser() and savePassword(), so the two apply the same minimum.
bool passwordLongEnough(const QString& password)
{
    // Characters as the user sees them; the password is never trimmed.
    return Graphemes::count(password) >= 6;
}

} // namespace

SettingsViewModel::SettingsViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent)
    : QObject(parent), m_environment(environment), m_session(session)
{
    if (m_environment) {
        // This connection exists only with an environment; without one, store changes never reach
        // usersChanged().
        connect(&m_environment->modelContext(), &ModelContext::didChange, this, [this](const QStringList& types) {
            if (types.contains(User::entityDescriptor().name))
                emit usersChanged();
        });
    }
}

QString SettingsViewModel::requiredFieldsMessage()
{
    return QStringLiteral("Name, username, and a password of at least 6 characters are required.");
}

QString SettingsViewModel::passwordLengthMessage() { return QStringLiteral("A password needs at least 6 characters."); }

QString SettingsViewModel::passwordsDifferMessage() { return QStringLiteral("Passwords don't match."); }

void SettingsViewModel::setNewUserName(const QString& v)
{
    // fieldChanged() lets the current message recheck whether the field it is about has now been
    // corrected.
    if (assignChanged(m_newUserName, v))
        fieldChanged();
}

void SettingsViewModel::setNewUsername(const QString& v)
{
    if (assignChanged(m_newUsername, v))
        fieldChanged();
}

void SettingsViewModel::setNewPassword(const QString& v)
{
    if (assignChanged(m_newPassword, v))
        fieldChanged();
}

void SettingsViewModel::setNewRole(UserRole v)
{
    if (assignChanged(m_newRole, v))
        fieldChanged();
}

void SettingsViewModel::setNewPin(const QString& v)
{
    if (assignChanged(m_newPin, v))
        fieldChanged();
}

std::optional<QString> SettingsViewModel::errorMessage() const
{
    if (m_errorMessage.isEmpty())
        return std::nullopt;
    return m_errorMessage.text();
}

void SettingsViewModel::fieldChanged()
{
    // The recheck runs before changed(), so the redraw already shows whether the message still
    // applies.
    m_errorMessage.recheck();
    emit changed();
}

bool SettingsViewModel::createUser()
{
    // Every attempt drops the earlier message, including a failed save's.
    m_errorMessage.clear();
    // The service stores the name trimmed, so a name of blanks alone would leave it empty.
    auto missing = [this] {
        return m_newUserName.trimmed().isEmpty() || m_newUsername.trimmed().isEmpty() || !passwordLongEnough(m_newPassword);
    };
    if (missing()) {
        // The same check goes along with the message, so it keeps being tested as the fields
        // change, in the same sense as the AuthError checks below: true while the problem remains.
        m_errorMessage.set(requiredFieldsMessage(), missing);
        emit changed();
        return false;
    }
    // Without an environment the form stays filled and no message is set; the view is only
    // redrawn.
    if (!m_environment) {
        emit changed();
        return false;
    }
    try {
        m_environment->authService().createUser(m_newUserName, m_newUsername, m_newPassword, m_newRole, m_newPin);
    } catch (const AuthError& e) {
        // A refused PIN or user name counts as corrected once that field changes.
        const QString pin = m_newPin;
        const QString username = m_newUsername;
        if (e.kind() == AuthError::Kind::usernameTaken)
            m_errorMessage.set(e.message(), [this, username] { return m_newUsername == username; });
        else
            m_errorMessage.set(e.message(), [this, pin] { return m_newPin == pin; });
        emit changed();
        return false;
    } catch (const DravikError& e) {
        m_errorMessage.set(e.message());
        emit changed();
        return false;
    }
    // The role is kept, so several accounts of the same role can be added in a row.
    m_newUserName.clear();
    m_newUsername.clear();
    m_newPassword.clear();
    m_newPin.clear();
    emit changed();
    emit usersChanged();
    return true;
}

std::vector<User*> SettingsViewModel::users() const
{
    if (!m_environment)
        return {};
    return m_environment->modelContext().fetch<User>();
}

QString SettingsViewModel::detailText(const User& user)
{
    return user.username() + QStringLiteral(" · ") + (user.isAdmin() ? QStringLiteral("Admin") : QStringLiteral("Cashier"));
}

QString SettingsViewModel::pinStateText(const User& user)
{
    // A PIN that is present but empty counts as no PIN.
    return user.pin() && !user.pin()->isEmpty() ? QStringLiteral("PIN set") : QStringLiteral("No PIN");
}

bool SettingsViewModel::isSignedIn(const User& user) const
{
    // With no session or no one signed in, no row counts as the signed-in one.
    const User* current = m_session ? m_session->currentUser() : nullptr;
    return current && current->id() == user.id();
}

void SettingsViewModel::setActive(User& user, bool isActive)
{
    if (!m_environment)
        return;
    try {
        // The signed-in user, or null without a session, is passed to the service along with the
        // change.
        m_environment->authService().setActive(user, isActive, m_session ? m_session->currentUser() : nullptr);
    } catch (const DravikError& e) {
        m_errorMessage.set(e.message());
        emit changed();
    }
    // usersChanged() is emitted after a failure too, so the switch redraws from the stored state.
    emit usersChanged();
}

User* SettingsViewModel::findUser(const QUuid& id) const
{
    // A null id means the sheet is closed, so the accounts are not fetched.
    if (id.isNull())
        return nullptr;
    // A linear search over a fresh fetch, so a user deleted since the sheet opened is not found.
    for (User* u : users())
        if (u->id() == id)
            return u;
    return nullptr;
}

// PIN sheet

User* SettingsViewModel::pinUser() const { return findUser(m_pinUser); }

void SettingsViewModel::openPinSheet(const User& user)
{
    m_pinText.clear();
    m_pinMessage.reset();
    // Text and message are reset before the id is set, so nothing from an earlier user carries
    // over.
    m_pinUser = user.id();
    emit changed();
}

void SettingsViewModel::setPinText(const QString& v)
{
    if (assignChanged(m_pinText, v))
        emit changed();
}

void SettingsViewModel::cancelPinSheet()
{
    m_pinUser = QUuid();
    emit changed();
}

bool SettingsViewModel::savePin()
{
    User* user = pinUser();
    // With no environment, or a user no longer found, the sheet just closes and reports itself
    // closed.
    if (!m_environment || !user) {
        cancelPinSheet();
        return true;
    }
    try {
        // An empty m_pinText is passed unchanged; per the sheet's text, an empty PIN removes it.
        m_environment->authService().setPin(m_pinText, *user);
    } catch (const DravikError& e) {
        // The sheet stays open, keeping the typed PIN, with the message shown under it.
        m_pinMessage = e.message();
        emit changed();
        return false;
    }
    cancelPinSheet();
    emit usersChanged();
    return true;
}

QString SettingsViewModel::pinSheetTitle(const User& user) { return QStringLiteral("PIN for ") + user.name(); }

QString SettingsViewModel::pinSheetExplanation(const User& user)
{
    if (user.isAdmin())
        return QStringLiteral("A PIN of 4 to 6 digits signs %1 in with Quick PIN and approves cashiers' actions at the till. Leave it "
                              "blank to remove the PIN.")
            .arg(user.name());
    return QStringLiteral("A PIN of 4 to 6 digits signs %1 in with Quick PIN. Leave it blank to remove the PIN.").arg(user.name());
}

// Password sheet

User* SettingsViewModel::passwordUser() const { return findUser(m_passwordUser); }

void SettingsViewModel::openPasswordSheet(const User& user)
{
    m_passwordText.clear();
    m_confirmPasswordText.clear();
    m_passwordMessage.reset();
    m_passwordUser = user.id();
    emit changed();
}

void SettingsViewModel::setPasswordText(const QString& v)
{
    if (assignChanged(m_passwordText, v))
        emit changed();
}

void SettingsViewModel::setConfirmPasswordText(const QString& v)
{
    if (assignChanged(m_confirmPasswordText, v))
        emit changed();
}

void SettingsViewModel::cancelPasswordSheet()
{
    m_passwordUser = QUuid();
    // Unlike cancelPinSheet(), closing this sheet also wipes the typed text.
    m_passwordText.clear();
    m_confirmPasswordText.clear();
    emit changed();
}

bool SettingsViewModel::savePassword()
{
    User* user = passwordUser();
    if (!m_environment || !user) {
        cancelPasswordSheet();
        return true;
    }
    std::optional<QString> refusal;
    // Length is checked before the match. Example: "abc" against "abd" shows the length message,
    // not the mismatch.
    if (!passwordLongEnough(m_passwordText))
        refusal = passwordLengthMessage();
    else if (m_passwordText != m_confirmPasswordText)
        refusal = passwordsDifferMessage();
    if (!refusal) {
        try {
            m_environment->authService().setPassword(*user, m_passwordText);
        } catch (const DravikError& e) {
            refusal = e.message();
        }
    }
    if (refusal) {
        m_passwordMessage = refusal;
        emit changed();
        return false;
    }
    // Unlike savePin(), no usersChanged() follows a saved password.
    cancelPasswordSheet();
    return true;
}

QString SettingsViewModel::passwordSheetTitle(const User& user) { return QStringLiteral("New Password for ") + user.name(); }

QString SettingsViewModel::passwordSheetExplanation(const User& user)
{
    return QStringLiteral("%1 signs in with the new password from now on; the old one stops working at once. Passwords are at least 6 "
                          "characters.")
        .arg(user.name());
}
