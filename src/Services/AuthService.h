#pragma once

#include "Services/AuthServicing.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>

class AppSettings;
class ModelContext;
class SignInLock;

// Authentication over the store's one context. Wrong attempts and lock-outs are records of the
// store, so a restart lifts none of them; they are also held for the run, so a store that cannot
// be written (a full disk) lifts none of them either.
class AuthService final : public AuthServicing {
public:
    static constexpr int kMaxWrongAttempts = 5;
    static constexpr int kLockSeconds = 30;
    static constexpr int kMaxWrongPins = kMaxWrongAttempts;
    static constexpr int kPinLockSeconds = kLockSeconds;

    explicit AuthService(ModelContext& modelContext);

    User* login(const QString& username, const QString& password) override;
    User* login(const QString& pin) override;
    User* findActiveAdmin(const QString& pin) override;
    int pinLockSecondsRemaining() const override;
    int passwordLockSecondsRemaining(const QString& username) const override;

    SignInAttempt beginLogin(const QString& username, const QString& password) override;
    SignInAttempt beginPinLogin(const QString& pin) override;
    SignInAttempt beginApproval(const QString& pin) override;
    User* finishSignIn(SignInAttempt& attempt) override;

    void checkPin(const QString& pin, const User* user) override;
    void setActive(User& user, bool isActive, const User* actor) override;
    void setPin(const std::optional<QString>& pin, User& user) override;

    User* createUser(const QString& name, const QString& username, const QString& password, UserRole role,
                     const std::optional<QString>& pin = std::nullopt) override;
    void setPassword(User& user, const QString& password) override;
    bool isUsernameTaken(const QString& username, const User* except = nullptr) override;

    // The form every account's user name is stored and looked up in.
    static QString normalizedUsername(const QString& username);
    // The lock-out entries: one per user name for passwords, one for PIN entry.
    static QString passwordLockKey(const QString& username);
    static QString pinLockKey();

private:
    User* runOneCall(SignInAttempt attempt);
    SignInAttempt beginPinAttempt(SignInAttempt::Kind kind, const QString& pin);
    User* finishPassword(SignInAttempt& attempt);
    User* finishPin(SignInAttempt& attempt);

    // The wrong attempts in a row for one entry, as this run knows them.
    struct Count {
        qint64 failedAttempts = 0;
        std::optional<QDateTime> lockedUntil;
        std::optional<QDateTime> lastFailureAt;
    };
    SignInLock* lockRecord(const QString& key) const;
    // The run's count of the entry, else the stored one.
    Count countOf(const QString& key) const;
    int secondsLocked(const QString& key) const;
    // Counts a wrong attempt, for the run and in the store when it can be saved; returns the
    // seconds of the lock-out it started, 0 for none.
    int recordFailure(const QString& key);
    // A right attempt clears the count.
    void recordSuccess(const QString& key);
    // Writes the run's count of the entry into the store (none: removes it) and forgets entries
    // long unused; throws when the store cannot be saved.
    void saveCount(const QString& key);

    AppSettings* settings() const;
    // The store's PIN salt, made and set (not saved) when the store has none.
    QString pinSaltForWriting();
    // The stored form of a PIN that passed checkPin, with the store's salt.
    QString storedPin(const QString& pin);

    ModelContext& m_modelContext;
    std::map<QString, Count> m_counts;
};
