#pragma once

#include <QByteArray>
#include <QString>

// Password and PIN hashing: PBKDF2-HMAC-SHA256 with a per-account random salt. The stored text
// carries the iteration count, so the count can be raised later without breaking old accounts.
namespace PasswordHasher {

inline constexpr int kIterations = 120000;
inline constexpr const char* kScheme = "pbkdf2-sha256";

// 16 random bytes from the system's secure source, as standard Base64 (24 characters).
QString makeSalt();

// "pbkdf2-sha256$<iterations>$<64 lower-case hex>" of the salt text (as stored) and the password.
QString hash(const QString& password, const QString& salt, int iterations = kIterations);
// True only for a hash in the format above that matches. Compares in constant time.
bool verify(const QString& password, const QString& salt, const QString& storedHash);

// A PIN hash carries its own salt: "pbkdf2-sha256$<iterations>$<salt>$<64 hex>".
QString hashPin(const QString& pin);
bool verifyPin(const QString& pin, const QString& storedPinHash);

// Raw PBKDF2-HMAC-SHA256 (RFC 8018); exposed for tests against known vectors.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength);
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace PasswordHasher
