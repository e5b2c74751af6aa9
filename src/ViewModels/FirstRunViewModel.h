#pragma once

#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppEnvironment;
class SessionStore;

// First-run setup: names the business, creates the first administrator and signs them in.
class FirstRunViewModel : public QObject {
    Q_OBJECT
public:
    explicit FirstRunViewModel(QObject* parent = nullptr);

    const QString& businessName() const { return m_businessName; }
    const QString& adminName() const { return m_adminName; }
    const QString& adminUsername() const { return m_adminUsername; }
    const QString& adminPassword() const { return m_adminPassword; }
    const QString& confirmPassword() const { return m_confirmPassword; }
    // A message about the form goes away as soon as the fields it complains about are corrected.
    std::optional<QString> errorMessage() const;

    void setBusinessName(const QString& v);
    void setAdminName(const QString& v);
    void setAdminUsername(const QString& v);
    void setAdminPassword(const QString& v);
    void setConfirmPassword(const QString& v);

    // "Create Account & Continue". The first failing check sets errorMessage and stops. True
    // when the administrator was created and signed in. Without an environment (after the
    // checks pass) nothing happens and false is returned without a message.
    bool create(AppEnvironment* environment, SessionStore& session);

signals:
    void fieldsChanged();
    void errorMessageChanged();

private:
    void setErrorMessage(const std::optional<QString>& v, std::function<bool()> stillWrong = {});
    void fieldEdited();

    QString m_businessName;
    QString m_adminName;
    QString m_adminUsername;
    QString m_adminPassword;
    QString m_confirmPassword;
    ValidationMessage m_message;
};
