#pragma once

#include <QByteArray>
#include <QString>

// Password and PIN hashing: PBKDF2-HMAC-SHA256, derived by the system's crypto library (OpenSSL).
// The stored text carries the iteration count, so the count can be raised later without breaking
// older accounts; those are upgraded at their next successful sign-in. The deriving functions
// throw DravikError in the unlikely case that the library fails; they never return a made-up hash.
namespace PasswordHasher {

inline constexpr int kIterations = 600000;
// PINs are looked up by their hash with one salt for the whole store, so a PIN attempt costs one
// hash whatever the number of accounts; fewer rounds keep that attempt quick.
inline constexpr int kPinIterations = 100000;
inline constexpr const char* kScheme = "pbkdf2-sha256";

// 16 random bytes from the system's secure source, as standard Base64 (24 characters).
QString makeSalt();

// "pbkdf2-sha256$<iterations>$<64 lower-case hex>" of the salt text (as stored) and the password.
QString hash(const QString& password, const QString& salt, int iterations = kIterations);
// True when the password matches the stored hash: the form above at any count, or the plain
// SHA-256 of the salt text and the password (64 lower-case hex) kept by older stores. Compares
// in constant time.
bool verify(const QString& password, const QString& salt, const QString& storedHash);
// True for a stored password hash in an older form or with fewer rounds than kIterations.
bool needsUpgrade(const QString& storedHash);

// A PIN's stored form with the store's PIN salt: "pbkdf2-sha256$<kPinIterations>$<64 hex>".
// The same PIN in one store always gives the same text, so it is found by comparing texts.
QString hashPin(const QString& pin, const QString& storeSalt);
// True for the form hashPin writes today.
bool isCurrentPinHash(const QString& stored);
// Checks a PIN against a stored PIN hash of any of our forms: hashPin's (with the store's salt,
// at any count) or the older one that carries its own salt ("pbkdf2-sha256$<n>$<salt>$<hex>").
// A PIN kept in clear text is never matched.
bool verifyPin(const QString& pin, const QString& storeSalt, const QString& stored);

// Raw PBKDF2-HMAC-SHA256 (RFC 8018); exposed for tests against known vectors.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace PasswordHasher
