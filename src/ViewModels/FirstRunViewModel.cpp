#include "ViewModels/FirstRunViewModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/DravikError.h"

#include "Utilities/Graphemes.h"

FirstRunViewModel::FirstRunViewModel(QObject* parent) : QObject(parent) {}

namespace {

template <class T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}


} // namespace

void FirstRunViewModel::setBusinessName(const QString& v)
{
    if (assign(m_businessName, v))
        emit fieldsChanged();
}

void FirstRunViewModel::setAdminName(const QString& v)
{
    if (assign(m_adminName, v))
        emit fieldsChanged();
}

void FirstRunViewModel::setAdminUsername(const QString& v)
{
    if (assign(m_adminUsername, v))
        emit fieldsChanged();
}

void FirstRunViewModel::setAdminPassword(const QString& v)
{
    if (assign(m_adminPassword, v))
        emit fieldsChanged();
}

void FirstRunViewModel::setConfirmPassword(const QString& v)
{
    if (assign(m_confirmPassword, v))
        emit fieldsChanged();
}

void FirstRunViewModel::setErrorMessage(const std::optional<QString>& v)
{
    if (assign(m_errorMessage, v))
        emit errorMessageChanged();
}

bool FirstRunViewModel::create(AppEnvironment* environment, SessionStore& session)
{
    setErrorMessage(std::nullopt);
    const QString business = m_businessName.trimmed();
    const QString name = m_adminName.trimmed();
    const QString username = m_adminUsername.trimmed();
    if (business.isEmpty() || name.isEmpty() || username.isEmpty()) {
        setErrorMessage(QStringLiteral("Enter a business name, your name, and a username."));
        return false;
    }
    // Passwords are never trimmed.
    if (Graphemes::count(m_adminPassword) < 6) {
        setErrorMessage(QStringLiteral("Password must be at least 6 characters."));
        return false;
    }
    if (m_adminPassword != m_confirmPassword) {
        setErrorMessage(QStringLiteral("Passwords don't match."));
        return false;
    }
    if (!environment)
        return false;

    ModelContext& context = environment->modelContext();
    AppSettings* settings = environment->loadOrCreateSettings();
    try {
        UnitOfWork unit(context);
        settings->setBusinessName(business);
        unit.commit();
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        return false;
    }
    User* admin = nullptr;
    try {
        admin = environment->authService().createUser(name, username, m_adminPassword, UserRole::admin);
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        return false;
    }
    session.setSettings(settings);
    session.setCurrentUser(admin);
    return true;
}
