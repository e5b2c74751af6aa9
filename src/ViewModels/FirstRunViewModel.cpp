/*
 * Holds the first-run form and creates the business and its admin. Each setter stores only real
 * changes, then emits fieldsChanged and asks the message to recheck, signalling when that reports
 * a change. create() checks the trimmed names, the password length and the confirmation, and
 * attaches to each error a check that re-reads the fields. It then saves the business name in a
 * unit of work and creates the admin user. Only after both succeed does it put the settings and
 * user into the session.
 */
#include "ViewModels/FirstRunViewModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/DravikError.h"

#include "Utilities/Graphemes.h"

FirstRunViewModel::FirstRunViewModel(QObject* parent) : QObject(parent) {}

namespace {

// Returns whether the value changed, so setting the same text twice emits nothing.
template <class T> bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}


} // namespace

// Empty message text stands for no message.
std::optional<QString> FirstRunViewModel::errorMessage() const
{
    if (m_message.isEmpty())
        return std::nullopt;
    return m_message.text();
}

void FirstRunViewModel::fieldEdited()
{
    emit fieldsChanged();
    if (m_message.recheck())
        emit errorMessageChanged();
}

void FirstRunViewModel::setBusinessName(const QString& v)
{
    if (assign(m_businessName, v))
        fieldEdited();
}

void FirstRunViewModel::setAdminName(const QString& v)
{
    if (assign(m_adminName, v))
        fieldEdited();
}

void FirstRunViewModel::setAdminUsername(const QString& v)
{
    if (assign(m_adminUsername, v))
        fieldEdited();
}

void FirstRunViewModel::setAdminPassword(const QString& v)
{
    if (assign(m_adminPassword, v))
        fieldEdited();
}

void FirstRunViewModel::setConfirmPassword(const QString& v)
{
    if (assign(m_confirmPassword, v))
        fieldEdited();
}

void FirstRunViewModel::setErrorMessage(const std::optional<QString>& v, std::function<bool()> stillWrong)
{
    // Compared before storing, so errorMessageChanged fires only when the shown text differs; the
    // check is replaced either way.
    const bool changed = errorMessage() != v;
    m_message.set(v.value_or(QString()), std::move(stillWrong));
    if (changed)
        emit errorMessageChanged();
}

bool FirstRunViewModel::create(AppEnvironment* environment, SessionStore& session)
{
    // Any earlier message is cleared first, so a passing attempt leaves none.
    setErrorMessage(std::nullopt);
    const QString business = m_businessName.trimmed();
    const QString name = m_adminName.trimmed();
    const QString username = m_adminUsername.trimmed();
    // Names are trimmed, so one made only of spaces counts as empty.
    if (business.isEmpty() || name.isEmpty() || username.isEmpty()) {
        setErrorMessage(QStringLiteral("Enter a business name, your name, and a username."), [this] {
            return m_businessName.trimmed().isEmpty() || m_adminName.trimmed().isEmpty() || m_adminUsername.trimmed().isEmpty();
        });
        return false;
    }
    // Passwords are never trimmed.
    if (Graphemes::count(m_adminPassword) < 6) {
        setErrorMessage(QStringLiteral("Password must be at least 6 characters."),
                        [this] { return Graphemes::count(m_adminPassword) < 6; });
        return false;
    }
    if (m_adminPassword != m_confirmPassword) {
        setErrorMessage(QStringLiteral("Passwords don't match."), [this] { return m_adminPassword != m_confirmPassword; });
        return false;
    }
    // Without an environment it fails with no message set.
    if (!environment)
        return false;

    ModelContext& context = environment->modelContext();
    // The business name is committed before the user is created. If createUser throws, the name
    // stays saved, its message is shown and the session is left unchanged.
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
    // The session changes only after both the settings save and the user creation have succeeded.
    session.setSettings(settings);
    session.setCurrentUser(admin);
    return true;
}
