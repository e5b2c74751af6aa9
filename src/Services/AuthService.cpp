#include "Services/AuthService.h"

#include "Models/AppSettings.h"
#include "Models/SignInLock.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Services/AuthError.h"
#include "Services/PinRules.h"
#include "Services/SavedUnit.h"
#include "Services/ServicesLog.h"
#include "Services/StoreMaintenance.h"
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

// Entries whose last wrong attempt is older than this and that are not locked are forgotten, so
// names typed once do not pile up.
constexpr qint64 kForgetWrongAttemptsAfterSeconds = 24 * 60 * 60;

// The seconds a lock-out until then still has to run, 0 for none.
int secondsUntil(const std::optional<QDateTime>& until)
{
    if (!until)
        return 0;
    const qint64 ms = Clock::now().msecsTo(*until);
    // A lock further off than a lock-out lasts means the clock was set back: it has run out.
    if (ms <= 0 || ms > qint64(AuthService::kLockSeconds) * 1000)
        return 0;
    return int((ms + 999) / 1000);
}

// An entry not locked whose last wrong attempt is long past counts for nothing.
bool isForgotten(const std::optional<QDateTime>& lockedUntil, const std::optional<QDateTime>& lastFailureAt)
{
    return secondsUntil(lockedUntil) == 0 && lastFailureAt && lastFailureAt->secsTo(Clock::now()) > kForgetWrongAttemptsAfterSeconds;
}

} // namespace

AuthService::AuthService(ModelContext& modelContext) : m_modelContext(modelContext) {}

QString AuthService::normalizedUsername(const QString& username)
{
    // Full Unicode lower-casing without a locale, as the catalogue's look-ups do.
    return TextCase::lowercased(username.trimmed());
}

QString AuthService::passwordLockKey(const QString& username)
{
    return QStringLiteral("password:") + normalizedUsername(username);
}

QString AuthService::pinLockKey()
{
    return QStringLiteral("pin");
}

// --- signing in ----------------------------------------------------------------------------

User* AuthService::runOneCall(SignInAttempt attempt)
{
    attempt.run();
    return finishSignIn(attempt);
}

User* AuthService::login(const QString& username, const QString& password)
{
    return runOneCall(beginLogin(username, password));
}

User* AuthService::login(const QString& pin)
{
    return runOneCall(beginPinLogin(pin));
}

User* AuthService::findActiveAdmin(const QString& pin)
{
    return runOneCall(beginApproval(pin));
}

SignInAttempt AuthService::beginLogin(const QString& username, const QString& password)
{
    const QString name = normalizedUsername(username);
    if (const int seconds = secondsLocked(passwordLockKey(name)))
        throw AuthError(AuthError::Kind::passwordLocked, seconds);
    SignInAttempt attempt;
    attempt.kind = SignInAttempt::Kind::password;
    attempt.name = username;
    attempt.secret = password;
    attempt.prepared = true;
    if (User* user = m_modelContext.first<User>(FetchDescriptor<User>{}.where("username", name))) {
        attempt.checks.push_back({user->id(), user->passwordSalt(), user->passwordHash(), false, false});
        // An older hash is replaced once the password is known to be right.
        if (PasswordHasher::needsUpgrade(user->passwordHash()))
            attempt.derivation = SignInAttempt::Derivation{PasswordHasher::makeSalt(), PasswordHasher::kIterations, {}};
    } else {
        // An unknown name costs what a known one does, so the time taken tells nothing.
        attempt.derivation = SignInAttempt::Derivation{PasswordHasher::makeSalt(), PasswordHasher::kIterations, {}};
    }
    return attempt;
}

SignInAttempt AuthService::beginPinLogin(const QString& pin)
{
    return beginPinAttempt(SignInAttempt::Kind::pin, pin);
}

SignInAttempt AuthService::beginApproval(const QString& pin)
{
    return beginPinAttempt(SignInAttempt::Kind::approval, pin);
}

SignInAttempt AuthService::beginPinAttempt(SignInAttempt::Kind kind, const QString& pin)
{
    if (const int seconds = secondsLocked(pinLockKey()))
        throw AuthError(AuthError::Kind::pinLocked, seconds);
    SignInAttempt attempt;
    attempt.kind = kind;
    attempt.secret = pin;
    attempt.prepared = true;
    // No stored PIN breaks the format rule, so such a text is refused without hashing.
    if (!PinRules::isValid(pin))
        return attempt;
    const AppSettings* s = settings();
    QString salt = s ? s->pinSalt() : QString();
    if (salt.isEmpty()) {
        salt = PasswordHasher::makeSalt();
        attempt.freshPinSalt = true;
    }
    // One hash with the store's salt finds the account by comparing stored texts.
    attempt.derivation = SignInAttempt::Derivation{salt, PasswordHasher::kPinIterations, {}};
    // PINs kept in an older form are checked one by one until each is signed in with once.
    for (User* user : m_modelContext.fetch<User>())
        if (user->pin() && !PasswordHasher::isCurrentPinHash(*user->pin()))
            attempt.checks.push_back({user->id(), salt, *user->pin(), true, false});
    return attempt;
}

User* AuthService::finishSignIn(SignInAttempt& attempt)
{
    if (attempt.failure) {
        qCWarning(lcServices).noquote() << "A sign-in could not be checked:" << *attempt.failure;
        throw DravikError(*attempt.failure);
    }
    if (!attempt.prepared)
        return AuthServicing::finishSignIn(attempt);
    if (attempt.kind == SignInAttempt::Kind::password)
        return finishPassword(attempt);
    return finishPin(attempt);
}

User* AuthService::finishPassword(SignInAttempt& attempt)
{
    const QString key = passwordLockKey(attempt.name);
    User* user = nullptr;
    if (!attempt.checks.empty() && attempt.checks.front().matches) {
        const SignInAttempt::Check& check = attempt.checks.front();
        user = m_modelContext.first<User>(FetchDescriptor<User>{}.where("id", Value(check.userId)));
        // The account must still hold the hash that was checked.
        if (user && (user->passwordHash() != check.storedHash || user->passwordSalt() != check.salt))
            user = nullptr;
    }
    if (!user) {
        if (const int seconds = recordFailure(key))
            throw AuthError(AuthError::Kind::passwordLocked, seconds);
        throw AuthError(AuthError::Kind::invalidCredentials);
    }
    // The password is right: an older hash is replaced and the count of wrong ones goes.
    if (attempt.derivation) {
        try {
            SavedUnit::run(m_modelContext, [&] {
                user->setPasswordSalt(attempt.derivation->salt);
                user->setPasswordHash(attempt.derivation->result);
            });
        } catch (const DravikError& e) {
            // The old hash still signs in; the upgrade is tried again next time.
            qCWarning(lcServices).noquote() << "A password hash could not be upgraded:" << e.message();
        }
    }
    recordSuccess(key);
    // Only someone who knows the password learns that the account is disabled.
    if (!user->isActive())
        throw AuthError(AuthError::Kind::accountInactive);
    return user;
}

User* AuthService::finishPin(SignInAttempt& attempt)
{
    const bool approval = attempt.kind == SignInAttempt::Kind::approval;
    User* found = nullptr;
    bool olderForm = false;
    // An attempt that was not run has no digest and matches nothing.
    if (attempt.derivation && !attempt.derivation->result.isEmpty()) {
        const QString& digest = attempt.derivation->result;
        for (User* user : m_modelContext.fetch<User>()) {
            if (!user->pin() || user->pin()->isEmpty() || (approval && !(user->isActive() && user->isAdmin())))
                continue;
            if (!attempt.freshPinSalt && *user->pin() == digest) {
                found = user;
                break;
            }
            for (const SignInAttempt::Check& check : attempt.checks) {
                if (check.matches && check.userId == user->id() && check.storedHash == *user->pin()) {
                    found = user;
                    olderForm = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    if (!found) {
        // An empty PIN guesses nothing (Return on an empty field), so it does not count towards
        // the lock-out; it is still answered as a wrong one.
        if (!attempt.secret.isEmpty()) {
            if (const int seconds = recordFailure(pinLockKey()))
                throw AuthError(AuthError::Kind::pinLocked, seconds);
        }
        if (approval)
            return nullptr;
        throw AuthError(AuthError::Kind::invalidPin);
    }
    if (!approval && !found->isActive())
        throw AuthError(AuthError::Kind::accountInactive);
    if (olderForm) {
        // The PIN is known now: it is stored in today's form, with the store's salt.
        try {
            SavedUnit::run(m_modelContext, [&] {
                AppSettings* s = settings();
                if (!s)
                    s = StoreMaintenance::createSettings(m_modelContext);
                if (s->pinSalt().isEmpty())
                    s->setPinSalt(attempt.derivation->salt);
                // Only a digest made with the store's salt can be found by comparing texts.
                if (s->pinSalt() == attempt.derivation->salt)
                    found->setPin(attempt.derivation->result);
            });
        } catch (const DravikError& e) {
            qCWarning(lcServices).noquote() << "A PIN hash could not be upgraded:" << e.message();
        }
    }
    recordSuccess(pinLockKey());
    return found;
}

// --- lock-outs -----------------------------------------------------------------------------

SignInLock* AuthService::lockRecord(const QString& key) const
{
    return m_modelContext.first<SignInLock>(FetchDescriptor<SignInLock>{}.where("key", key));
}

AuthService::Count AuthService::countOf(const QString& key) const
{
    Count count;
    if (const auto held = m_counts.find(key); held != m_counts.end())
        count = held->second;
    else if (const SignInLock* lock = lockRecord(key))
        count = {lock->failedAttempts(), lock->lockedUntil(), lock->lastFailureAt()};
    return isForgotten(count.lockedUntil, count.lastFailureAt) ? Count{} : count;
}

int AuthService::secondsLocked(const QString& key) const
{
    return secondsUntil(countOf(key).lockedUntil);
}

int AuthService::pinLockSecondsRemaining() const
{
    return secondsLocked(pinLockKey());
}

int AuthService::passwordLockSecondsRemaining(const QString& username) const
{
    return secondsLocked(passwordLockKey(username));
}

int AuthService::recordFailure(const QString& key)
{
    const QDateTime now = Clock::now();
    Count count = countOf(key);
    // A lock-out that has run out starts a fresh count.
    if (count.lockedUntil && secondsUntil(count.lockedUntil) == 0)
        count = {};
    ++count.failedAttempts;
    count.lastFailureAt = now;
    if (count.failedAttempts >= kMaxWrongAttempts)
        count.lockedUntil = now.addSecs(kLockSeconds);
    // The run holds the count first: the refusal never depends on the save.
    std::erase_if(m_counts, [](const auto& entry) { return isForgotten(entry.second.lockedUntil, entry.second.lastFailureAt); });
    m_counts[key] = count;
    try {
        saveCount(key);
    } catch (const DravikError& e) {
        qCWarning(lcServices).noquote() << "A wrong sign-in attempt counts for this run but could not be kept in the store:" << e.message();
    }
    return count.lockedUntil ? kLockSeconds : 0;
}

void AuthService::recordSuccess(const QString& key)
{
    if (!lockRecord(key)) {
        m_counts.erase(key);
        return;
    }
    // Cleared for the run at once; the store's entry goes when it can be saved.
    m_counts[key] = Count{};
    try {
        saveCount(key);
        m_counts.erase(key);
    } catch (const DravikError& e) {
        // The sign-in stands; the store's count is replaced at the next save of this entry.
        qCWarning(lcServices).noquote() << "A sign-in lock-out count could not be cleared:" << e.message();
    }
}

void AuthService::saveCount(const QString& key)
{
    const Count count = countOf(key);
    SavedUnit::run(m_modelContext, [&] {
        SignInLock* lock = nullptr;
        for (SignInLock* other : m_modelContext.fetch<SignInLock>()) {
            if (other->key() == key) {
                lock = other;
                continue;
            }
            if (isForgotten(other->lockedUntil(), other->lastFailureAt()))
                m_modelContext.remove(other);
        }
        if (count.failedAttempts == 0) {
            if (lock)
                m_modelContext.remove(lock);
            return;
        }
        if (!lock)
            lock = m_modelContext.create<SignInLock>(key);
        lock->setFailedAttempts(count.failedAttempts);
        lock->setLockedUntil(count.lockedUntil);
        lock->setLastFailureAt(count.lastFailureAt);
    });
}

// --- PINs ----------------------------------------------------------------------------------

AppSettings* AuthService::settings() const
{
    return m_modelContext.first<AppSettings>();
}

QString AuthService::pinSaltForWriting()
{
    AppSettings* s = settings();
    if (!s)
        s = StoreMaintenance::createSettings(m_modelContext);
    if (s->pinSalt().isEmpty())
        s->setPinSalt(PasswordHasher::makeSalt());
    return s->pinSalt();
}

void AuthService::checkPin(const QString& pin, const User* user)
{
    if (!PinRules::isValid(pin))
        throw AuthError(AuthError::Kind::pinFormat);
    const AppSettings* s = settings();
    const QString salt = s ? s->pinSalt() : QString();
    const QString digest = salt.isEmpty() ? QString() : PasswordHasher::hashPin(pin, salt);
    for (User* other : m_modelContext.fetch<User>()) {
        if ((user && other->id() == user->id()) || !other->pin())
            continue;
        const QString& stored = *other->pin();
        const bool same = (!digest.isEmpty() && stored == digest)
            || (!PasswordHasher::isCurrentPinHash(stored) && PasswordHasher::verifyPin(pin, salt, stored));
        if (same)
            throw AuthError(AuthError::Kind::pinInUse);
    }
}

QString AuthService::storedPin(const QString& pin)
{
    return PasswordHasher::hashPin(pin, pinSaltForWriting());
}

// --- accounts ------------------------------------------------------------------------------

void AuthService::setActive(User& user, bool isActive, const User* actor)
{
    if (!isActive && actor && actor->id() == user.id())
        throw AuthError(AuthError::Kind::cannotDeactivateSelf);
    SavedUnit::run(m_modelContext, [&] { user.setIsActive(isActive); });
}

void AuthService::setPin(const std::optional<QString>& pin, User& user)
{
    const QString trimmed = trimmedSpacesAndTabs(pin.value_or(QString()));
    if (!trimmed.isEmpty())
        checkPin(trimmed, &user);
    SavedUnit::run(m_modelContext, [&] { user.setPin(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(storedPin(trimmed))); });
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
    if (!trimmedPin.isEmpty())
        checkPin(trimmedPin, nullptr);
    const QString salt = PasswordHasher::makeSalt();
    const QString passwordHash = PasswordHasher::hash(password, salt);
    return SavedUnit::run(m_modelContext, [&] {
        std::optional<QString> storedPinText;
        if (!trimmedPin.isEmpty())
            storedPinText = storedPin(trimmedPin);
        return m_modelContext.create<User>(name.trimmed(), storedName, passwordHash, salt, role, storedPinText, true);
    });
}

void AuthService::setPassword(User& user, const QString& password)
{
    const QString salt = PasswordHasher::makeSalt();
    const QString hash = PasswordHasher::hash(password, salt);
    SavedUnit::run(m_modelContext, [&] {
        user.setPasswordSalt(salt);
        user.setPasswordHash(hash);
    });
}
