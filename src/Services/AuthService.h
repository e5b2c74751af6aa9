#pragma once

#include "Services/AuthServicing.h"

#include <QDateTime>

class ModelContext;

// Authentication over the store's one context. Besides the context it keeps only the count of
// wrong PINs in a row and the end of the current PIN lock.
class AuthService final : public AuthServicing {
public:
    static constexpr int kMaxWrongPins = 5;
    static constexpr int kPinLockSeconds = 30;

    explicit AuthService(ModelContext& modelContext);

    User* login(const QString& username, const QString& password) override;
    User* login(const QString& pin) override;
    User* findActiveAdmin(const QString& pin) override;
    int pinLockSecondsRemaining() const override;

    void checkPin(const QString& pin, const User* user) override;
    void setActive(User& user, bool isActive, const User* actor) override;
    void setPin(const std::optional<QString>& pin, User& user) override;

    User* createUser(const QString& name, const QString& username, const QString& password, UserRole role,
                     const std::optional<QString>& pin = std::nullopt) override;
    bool isUsernameTaken(const QString& username, const User* except = nullptr) override;

    // The form every account's user name is stored and looked up in.
    static QString normalizedUsername(const QString& username);

private:
    void throwIfPinLocked() const;
    void recordWrongPin();
    void recordPinSuccess();
    User* firstUserWithPin(const QString& pin, bool activeAdminsOnly);

    ModelContext& m_modelContext;
    int m_wrongPins = 0;
    QDateTime m_lockedUntil;
};
