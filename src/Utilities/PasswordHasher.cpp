/*
 * Hashes passwords and PINs with PBKDF2-HMAC-SHA256 through OpenSSL, and checks them against
 * stored text of the form scheme$count$hex. Every reader of stored records goes through
 * parseStoredHash, so its bounds on the count apply to verify, needsUpgrade, isCurrentPinHash and
 * verifyPin alike. deriveHex is shared by hash and the verifiers, so the same password, salt text
 * and count give back the same hex. Records that fail to parse fall back to the older forms: a
 * bare SHA-256 hex for passwords, or a four-part record with its own salt for PINs.
 */
#include "Utilities/PasswordHasher.h"

#include "Utilities/DravikError.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <optional>

namespace {

const QLatin1String kHashSeparator("$");

// Splits "pbkdf2-sha256$<iterations>$...": none when the scheme or the count is not ours.
std::optional<std::pair<int, QStringList>> parseStoredHash(const QString& stored, int expectedParts)
{
    const QStringList parts = stored.split(kHashSeparator);
    // The size is checked first, so the at() calls here and in the callers stay in range.
    if (parts.size() != expectedParts || parts.at(0) != QLatin1String(PasswordHasher::kScheme))
        return std::nullopt;
    bool ok = false;
    // toInt also accepts text such as "0100" or "+100". The comparison with QString::number below
    // rejects these, so only the digits hash writes will pass.
    const int iterations = parts.at(1).toInt(&ok);
    // The count is capped so a tampered record cannot make a sign-in hang.
    if (!ok || iterations < 1 || iterations > 10'000'000 || parts.at(1) != QString::number(iterations))
        return std::nullopt;
    return std::make_pair(iterations, parts);
}

QByteArray deriveHex(const QString& secret, const QString& salt, int iterations)
{
    // A 32-byte key gives 64 lower-case hex characters, the length isLowerHexDigest expects.
    return PasswordHasher::pbkdf2Sha256(secret.toUtf8(), salt.toUtf8(), iterations, 32).toHex();
}

bool isLowerHexDigest(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

} // namespace

namespace PasswordHasher {

QString makeSalt()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words, 4);
    // Four 32-bit words make 16 bytes, and Base64 turns them into 24 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), 16).toBase64());
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    QByteArray key(keyLength, Qt::Uninitialized);
    // Emptying the error queue first means ERR_get_error below reports this call's failure and not
    // an older entry.
    ERR_clear_error();
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), keyLength, reinterpret_cast<unsigned char*>(key.data()))
        != 1) {
        char reason[256] = {};
        ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
        throw DravikError(QStringLiteral("The password or PIN could not be checked: the system's crypto library failed (%1).")
                              .arg(QString::fromLatin1(reason)));
    }
    return key;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // Sizes are compared first, since CRYPTO_memcmp reads the same length from both buffers.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString hash(const QString& password, const QString& salt, int iterations)
{
    return QString::fromLatin1(kScheme) + kHashSeparator + QString::number(iterations) + kHashSeparator
        + QString::fromLatin1(deriveHex(password, salt, iterations));
}

bool verify(const QString& password, const QString& salt, const QString& storedHash)
{
    // The plain-digest check is reached only when the text does not parse as the three-part
    // scheme.
    if (const auto parsed = parseStoredHash(storedHash, 3))
        return constantTimeEquals(deriveHex(password, salt, parsed->first), parsed->second.at(2).toLatin1());
    // Older stores kept one SHA-256 of the salt text followed by the password.
    if (isLowerHexDigest(storedHash))
        return constantTimeEquals(QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex(),
                                  storedHash.toLatin1());
    return false;
}

bool needsUpgrade(const QString& storedHash)
{
    const auto parsed = parseStoredHash(storedHash, 3);
    // Unparseable or legacy text needs an upgrade. For example, a count of 100000 is below 600000,
    // so that record is upgraded too.
    return !parsed || parsed->first < kIterations;
}

QString hashPin(const QString& pin, const QString& storeSalt)
{
    return hash(pin, storeSalt, kPinIterations);
}

bool isCurrentPinHash(const QString& stored)
{
    const auto parsed = parseStoredHash(stored, 3);
    // Only kPinIterations counts as current, because PINs are found by comparing their hash text.
    return parsed && parsed->first == kPinIterations && isLowerHexDigest(parsed->second.at(2));
}

bool verifyPin(const QString& pin, const QString& storeSalt, const QString& stored)
{
    // The three-part form uses the store's salt. The four-part form reads its salt from part 2 and
    // its hex from part 3.
    if (const auto parsed = parseStoredHash(stored, 3))
        return constantTimeEquals(deriveHex(pin, storeSalt, parsed->first), parsed->second.at(2).toLatin1());
    // The older form with a salt of its own.
    if (const auto parsed = parseStoredHash(stored, 4))
        return constantTimeEquals(deriveHex(pin, parsed->second.at(2), parsed->first), parsed->second.at(3).toLatin1());
    return false;
}

} // namespace PasswordHasher
