#pragma once

#include <QPointer>
#include <QWidget>

class MessageLabel;
class QComboBox;
class QDialog;
class QLineEdit;
class QVBoxLayout;
class SettingsViewModel;
class User;

// The "User Accounts" section: a row per account with its PIN state, Set PIN…, New Password…
// and its Active switch (not on the signed-in account), then the add-user form. The PIN and
// password sheets open window-modal without blocking.
class UserAccountsSection : public QWidget {
    Q_OBJECT
public:
    UserAccountsSection(SettingsViewModel& model, QWidget* parent = nullptr);

    // The sheets while they are open.
    QDialog* pinSheet() const { return m_pinSheet; }
    QDialog* passwordSheet() const { return m_passwordSheet; }

private:
    void rebuildRows();
    void syncForm();
    void openPinSheet(User& user);
    void openPasswordSheet(User& user);

    SettingsViewModel& m_model;
    QVBoxLayout* m_rows;
    QLineEdit* m_name;
    QLineEdit* m_username;
    QLineEdit* m_password;
    QLineEdit* m_pin;
    QComboBox* m_role;
    MessageLabel* m_error;
    QPointer<QDialog> m_pinSheet;
    QPointer<QDialog> m_passwordSheet;
};
