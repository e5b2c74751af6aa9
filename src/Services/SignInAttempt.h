#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

// One sign-in attempt, split so that its hashing can run away from the window's thread: the
// authentication service fills in what to hash (on the store's thread), run() does the hashing
// and touches nothing else (any thread), and the service finishes it on the store's thread.
struct SignInAttempt {
    enum class Kind { password, pin, approval };

    // A stored hash to check the secret against.
    struct Check {
        QUuid userId;
        QString salt;
        QString storedHash;
        bool isPin = false;
        bool matches = false; // set by run()
    };
    // A hash to make: a PIN's stored form, a password's upgraded hash, or the stand-in that makes
    // an unknown user name cost as much as a known one.
    struct Derivation {
        QString salt;
        int iterations = 0;
        QString result; // set by run()
    };

    Kind kind = Kind::password;
    QString name;   // the user name as typed (password sign-in)
    QString secret; // the password or the PIN as typed
    std::vector<Check> checks;
    std::optional<Derivation> derivation;
    // Set by run() when the hashing failed: the message to show. Such an attempt is no wrong
    // password or PIN, and it has no hash to store.
    std::optional<QString> failure;
    // The PIN salt was made for this attempt: the store has none yet.
    bool freshPinSalt = false;
    // Filled in by the service. An attempt a substitute service left as it was is signed in by the
    // one-call operations when it is finished.
    bool prepared = false;

    // The hashing; safe on any thread.
    void run();
};
