#include "Services/AuthService.h"

#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AuthError.h"
#include "Services/PinRules.h"
#include "Utilities/Clock.h"
#include "Utilities/PasswordHasher.h"
#include "Utilities/TextCase.h"


namespace {

QString trimmedSpacesAndTabs(const QString& text)
{
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

AuthService::AuthService(ModelContext& modelContext) : m_modelContext(modelContext) {}

QString AuthService::normalizedUsername(const QString& username)
{
    // Full Unicode lower-casing without a locale, as the catalogue's look-ups do.
    return TextCase::lowercased(username.trimmed());
}

User* AuthService::login(const QString& username, const QString& password)
{
    User* user = m_modelContext.first<User>(FetchDescriptor<User>{}.where("username", normalizedUsername(username)));
    // Unknown name and wrong password read alike; the active flag only after the password.
    if (!user || !PasswordHasher::verify(password, user->passwordSalt(), user->passwordHash()))
        throw AuthError(AuthError::Kind::invalidCredentials);
    if (!user->isActive())
        throw AuthError(AuthError::Kind::accountInactive);
    return user;
}

User* AuthService::login(const QString& pin)
{
    throwIfPinLocked();
    User* user = firstUserWithPin(pin, false);
    if (!user) {
        recordWrongPin();
        throwIfPinLocked();
        throw AuthError(AuthError::Kind::invalidPin);
    }
    if (!user->isActive())
        throw AuthError(AuthError::Kind::accountInactive);
    recordPinSuccess();
    return user;
}

User* AuthService::findActiveAdmin(const QString& pin)
{
    throwIfPinLocked();
    User* admin = firstUserWithPin(pin, true);
    if (!admin) {
        recordWrongPin();
        throwIfPinLocked();
        return nullptr;
    }
    recordPinSuccess();
    return admin;
}

User* AuthService::firstUserWithPin(const QString& pin, bool activeAdminsOnly)
{
    // Every stored PIN passed the format rule, so other texts cannot match; skipping them
    // saves the hashing.
    if (!PinRules::isValid(pin))
        return nullptr;
    // PINs are stored salted and hashed, so each candidate is checked in turn.
    for (User* user : m_modelContext.fetch<User>()) {
        if (!user->pin())
            continue;
        if (activeAdminsOnly && !(user->isActive() && user->isAdmin()))
            continue;
        if (PasswordHasher::verifyPin(pin, *user->pin()))
            return user;
    }
    return nullptr;
}

int AuthService::pinLockSecondsRemaining() const
{
    if (!m_lockedUntil.isValid())
        return 0;
    const qint64 ms = Clock::now().msecsTo(m_lockedUntil);
    if (ms <= 0)
        return 0;
    return int((ms + 999) / 1000);
}

void AuthService::throwIfPinLocked() const
{
    const int seconds = pinLockSecondsRemaining();
    if (seconds > 0)
        throw AuthError(AuthError::Kind::pinLocked, seconds);
}

void AuthService::recordWrongPin()
{
    // A lock that has run out starts a fresh count.
    if (m_lockedUntil.isValid() && pinLockSecondsRemaining() == 0) {
        m_lockedUntil = QDateTime();
        m_wrongPins = 0;
    }
    ++m_wrongPins;
    if (m_wrongPins >= kMaxWrongPins)
        m_lockedUntil = Clock::now().addSecs(kPinLockSeconds);
}

void AuthService::recordPinSuccess()
{
    m_wrongPins = 0;
    m_lockedUntil = QDateTime();
}

void AuthService::checkPin(const QString& pin, const User* user)
{
    if (!PinRules::isValid(pin))
        throw AuthError(AuthError::Kind::pinFormat);
    for (User* other : m_modelContext.fetch<User>()) {
        if (user && other->id() == user->id())
            continue;
        if (other->pin() && PasswordHasher::verifyPin(pin, *other->pin()))
            throw AuthError(AuthError::Kind::pinInUse);
    }
}

void AuthService::setActive(User& user, bool isActive, const User* actor)
{
    if (!isActive && actor && actor->id() == user.id())
        throw AuthError(AuthError::Kind::cannotDeactivateSelf);
    UnitOfWork unit(m_modelContext);
    user.setIsActive(isActive);
    unit.commit();
}

void AuthService::setPin(const std::optional<QString>& pin, User& user)
{
    const QString trimmed = trimmedSpacesAndTabs(pin.value_or(QString()));
    std::optional<QString> stored;
    if (!trimmed.isEmpty()) {
        checkPin(trimmed, &user);
        stored = PasswordHasher::hashPin(trimmed);
    }
    UnitOfWork unit(m_modelContext);
    user.setPin(stored);
    unit.commit();
}

bool AuthService::isUsernameTaken(const QString& username, const User* except)
{
    const QString wanted = normalizedUsername(username);
    for (User* user : m_modelContext.fetch<User>()) {
        if (except && user->id() == except->id())
            continue;
        if (normalizedUsername(user->username()) == wanted)
            return true;
    }
    return false;
}

User* AuthService::createUser(const QString& name, const QString& username, const QString& password, UserRole role,
                              const std::optional<QString>& pin)
{
    const QString storedName = normalizedUsername(username);
    // Sign-in takes the first account with a name, so a second one could never sign in.
    if (isUsernameTaken(storedName))
        throw AuthError(AuthError::Kind::usernameTaken);
    const QString trimmedPin = trimmedSpacesAndTabs(pin.value_or(QString()));
    std::optional<QString> storedPin;
    if (!trimmedPin.isEmpty()) {
        checkPin(trimmedPin, nullptr);
        storedPin = PasswordHasher::hashPin(trimmedPin);
    }
    const QString salt = PasswordHasher::makeSalt();
    UnitOfWork unit(m_modelContext);
    User* user = m_modelContext.create<User>(name.trimmed(), storedName, PasswordHasher::hash(password, salt), salt, role, storedPin, true);
    unit.commit();
    return user;
}
