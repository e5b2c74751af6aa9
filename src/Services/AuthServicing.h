#pragma once

#include "Models/Enums.h"
#include "Services/SignInAttempt.h"

#include <QString>
#include <optional>

class User;

// Signing in and account changes. Every failure throws AuthError (or the store's StoreError).
class AuthServicing {
public:
    virtual ~AuthServicing() = default;

    // User name is trimmed and lower-cased; the password is used as given. The password is
    // checked before the active flag.
    virtual User* login(const QString& username, const QString& password) = 0;
    // PIN sign-in. Five wrong PINs in a row lock PIN entry for 30 seconds.
    virtual User* login(const QString& pin) = 0;
    // Approval by PIN: the active administrator whose PIN this is, or none. Shares the lock of
    // PIN sign-in (throws AuthError pinLocked while locked); a miss counts as a wrong PIN.
    virtual User* findActiveAdmin(const QString& pin) = 0;
    // Seconds until PIN entry opens again; 0 when it is not locked.
    virtual int pinLockSecondsRemaining() const = 0;
    // Seconds until the user name may try a password again; 0 when it is not locked.
    virtual int passwordLockSecondsRemaining(const QString& /*username*/) const { return 0; }

    // The three operations above split so that their hashing can run away from the window's
    // thread: begin...() reads what the check needs (and throws, without hashing, while the
    // entry is locked), SignInAttempt::run() hashes on any thread, and finishSignIn() records the
    // outcome and returns the account or throws exactly as the one-call operation does (an
    // approval that finds no administrator returns none). The standard forms below only carry the
    // texts and leave all the work to finishSignIn(), for substitutes that do not hash.
    virtual SignInAttempt beginLogin(const QString& username, const QString& password)
    {
        return carried(SignInAttempt::Kind::password, username, password);
    }
    virtual SignInAttempt beginPinLogin(const QString& pin) { return carried(SignInAttempt::Kind::pin, QString(), pin); }
    virtual SignInAttempt beginApproval(const QString& pin) { return carried(SignInAttempt::Kind::approval, QString(), pin); }
    virtual User* finishSignIn(SignInAttempt& attempt)
    {
        switch (attempt.kind) {
        case SignInAttempt::Kind::password: return login(attempt.name, attempt.secret);
        case SignInAttempt::Kind::pin: return login(attempt.secret);
        case SignInAttempt::Kind::approval: return findActiveAdmin(attempt.secret);
        }
        return nullptr;
    }

    // Succeeds when the text may become the PIN of user (none: an account not yet created).
    virtual void checkPin(const QString& pin, const User* user) = 0;
    // Saves. Deactivating the acting account is refused.
    virtual void setActive(User& user, bool isActive, const User* actor) = 0;
    // Trims spaces and tabs; empty (or none) clears the PIN. Saves.
    virtual void setPin(const std::optional<QString>& pin, User& user) = 0;

    // Creates and saves an account: name and user name trimmed, user name lower-cased, a fresh
    // salt, the password as given. A user name another account has is refused; a non-empty
    // PIN is checked like setPin. Nothing is written when a check fails.
    virtual User* createUser(const QString& name, const QString& username, const QString& password, UserRole role,
                             const std::optional<QString>& pin = std::nullopt) = 0;
    // Replaces the account's password (the password as given, with a fresh salt) and saves; a
    // failed save leaves the old password.
    virtual void setPassword(User& user, const QString& password) = 0;
    // True when another account (not except) has this user name, compared trimmed and lower-cased.
    virtual bool isUsernameTaken(const QString& username, const User* except = nullptr) = 0;

private:
    static SignInAttempt carried(SignInAttempt::Kind kind, const QString& name, const QString& secret)
    {
        SignInAttempt attempt;
        attempt.kind = kind;
        attempt.name = name;
        attempt.secret = secret;
        return attempt;
    }
};
