#pragma once

#include "Services/AuthServicing.h"

class AppSettings;
class ModelContext;
class SignInLock;

// Authentication over the store's one context. It keeps nothing of its own: wrong attempts and
// lock-outs are records of the store, so a restart lifts none of them.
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

    SignInLock* lockRecord(const QString& key) const;
    int secondsLocked(const QString& key) const;
    // Counts a wrong attempt (saved); returns the seconds of the lock-out it started, 0 for none.
    int recordFailure(const QString& key);
    // A right attempt clears the count.
    void recordSuccess(const QString& key);

    AppSettings* settings() const;
    // The store's PIN salt, made and set (not saved) when the store has none.
    QString pinSaltForWriting();
    // The stored form of a PIN that passed checkPin, with the store's salt.
    QString storedPin(const QString& pin);

    ModelContext& m_modelContext;
};
