#pragma once

#include "Models/Enums.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class AppEnvironment;
class SessionStore;
class User;

// The user-accounts section of the settings screen: the add-user form, switching accounts on and
// off, and the PIN and password sheets. Accounts are created and changed only through the
// authentication service, which hashes passwords and PINs and saves each change as one unit: a
// failed save is shown and leaves nothing behind, so trying again never makes a second account.
class SettingsViewModel : public QObject {
    Q_OBJECT
public:
    // Without an environment nothing can be created or changed.
    SettingsViewModel(AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);

    // The add-user form.
    const QString& newUserName() const { return m_newUserName; }
    const QString& newUsername() const { return m_newUsername; }
    const QString& newPassword() const { return m_newPassword; }
    UserRole newRole() const { return m_newRole; }
    const QString& newPin() const { return m_newPin; }
    // The last refusal or failure of this section. A refusal about a field goes once the field is
    // corrected; a failed save stays until the next Create User.
    std::optional<QString> errorMessage() const;
    void setNewUserName(const QString& v);
    void setNewUsername(const QString& v);
    void setNewPassword(const QString& v);
    void setNewRole(UserRole v);
    void setNewPin(const QString& v);
    // "Create User". True when the account was made; the form then empties, keeping the role.
    bool createUser();

    // The accounts, in the order the store keeps them.
    std::vector<User*> users() const;
    static QString detailText(const User& user);
    static QString pinStateText(const User& user);
    // The signed-in account: marked "You", and its switch cannot turn it off.
    bool isSignedIn(const User& user) const;
    // The "Active" switch. A refusal or failed save shows its message under the form.
    void setActive(User& user, bool isActive);

    // The PIN sheet is open while pinUser() is set.
    User* pinUser() const;
    const QString& pinText() const { return m_pinText; }
    const std::optional<QString>& pinMessage() const { return m_pinMessage; }
    void openPinSheet(const User& user);
    void setPinText(const QString& v);
    void cancelPinSheet();
    // "Save PIN": empty removes the PIN. True when the sheet closed.
    bool savePin();
    static QString pinSheetTitle(const User& user);
    static QString pinSheetExplanation(const User& user);

    // The password sheet is open while passwordUser() is set.
    User* passwordUser() const;
    const QString& passwordText() const { return m_passwordText; }
    const QString& confirmPasswordText() const { return m_confirmPasswordText; }
    const std::optional<QString>& passwordMessage() const { return m_passwordMessage; }
    void openPasswordSheet(const User& user);
    void setPasswordText(const QString& v);
    void setConfirmPasswordText(const QString& v);
    void cancelPasswordSheet();
    // "Save Password". True when the sheet closed.
    bool savePassword();
    static QString passwordSheetTitle(const User& user);
    static QString passwordSheetExplanation(const User& user);

    static QString requiredFieldsMessage();
    static QString passwordLengthMessage();
    static QString passwordsDifferMessage();

signals:
    // The form, a sheet or a message changed.
    void changed();
    // The accounts changed in the store.
    void usersChanged();

private:
    User* findUser(const QUuid& id) const;
    // A field changed: a message about it goes once it is right.
    void fieldChanged();

    AppEnvironment* m_environment;
    SessionStore* m_session;
    QString m_newUserName;
    QString m_newUsername;
    QString m_newPassword;
    UserRole m_newRole = UserRole::cashier;
    QString m_newPin;
    ValidationMessage m_errorMessage;

    QUuid m_pinUser;
    QString m_pinText;
    std::optional<QString> m_pinMessage;

    QUuid m_passwordUser;
    QString m_passwordText;
    QString m_confirmPasswordText;
    std::optional<QString> m_passwordMessage;
};
