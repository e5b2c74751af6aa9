#include "Utilities/PasswordHasher.h"

#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// SHA-256 with access to the chaining state, so HMAC can hash the padded key blocks once and
// reuse them for every PBKDF2 round; that keeps 100,000+ rounds quick enough for sign-in.
struct Sha256 {
    std::array<uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    unsigned char buffer[64];
    size_t bufferLength = 0;
    uint64_t totalLength = 0;

    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void compress(const unsigned char* block)
    {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
            0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
            0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
            0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
            0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
            0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8
                | uint32_t(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t S1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            const uint32_t ch = (e & f) ^ (~e & g);
            const uint32_t t1 = hh + S1 + ch + k[i] + w[i];
            const uint32_t S0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            const uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            const uint32_t t2 = S0 + maj;
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
        h[5] += f;
        h[6] += g;
        h[7] += hh;
    }

    void update(const unsigned char* data, size_t length)
    {
        totalLength += length;
        while (length > 0) {
            const size_t take = std::min(length, size_t(64) - bufferLength);
            std::memcpy(buffer + bufferLength, data, take);
            bufferLength += take;
            data += take;
            length -= take;
            if (bufferLength == 64) {
                compress(buffer);
                bufferLength = 0;
            }
        }
    }

    std::array<unsigned char, 32> finish()
    {
        const uint64_t bits = totalLength * 8;
        buffer[bufferLength++] = 0x80;
        if (bufferLength > 56) {
            std::memset(buffer + bufferLength, 0, 64 - bufferLength);
            compress(buffer);
            bufferLength = 0;
        }
        std::memset(buffer + bufferLength, 0, 56 - bufferLength);
        for (int i = 0; i < 8; ++i)
            buffer[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        compress(buffer);
        std::array<unsigned char, 32> out;
        for (int i = 0; i < 8; ++i) {
            out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
            out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
            out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
            out[4 * i + 3] = static_cast<unsigned char>(h[i]);
        }
        return out;
    }
};

// HMAC-SHA256 with the key's inner and outer states prepared once.
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key)
    {
        unsigned char block[64] = {};
        if (key.size() > 64) {
            Sha256 kh;
            kh.update(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
            const auto d = kh.finish();
            std::memcpy(block, d.data(), d.size());
        } else {
            std::memcpy(block, key.constData(), size_t(key.size()));
        }
        unsigned char ipad[64], opad[64];
        for (int i = 0; i < 64; ++i) {
            ipad[i] = block[i] ^ 0x36;
            opad[i] = block[i] ^ 0x5c;
        }
        m_inner.update(ipad, 64);
        m_outer.update(opad, 64);
    }

    std::array<unsigned char, 32> mac(const unsigned char* data, size_t length) const
    {
        Sha256 inner = m_inner;
        inner.update(data, length);
        const auto innerDigest = inner.finish();
        Sha256 outer = m_outer;
        outer.update(innerDigest.data(), innerDigest.size());
        return outer.finish();
    }

private:
    Sha256 m_inner;
    Sha256 m_outer;
};

const QLatin1String kSeparator("$");

// Splits "pbkdf2-sha256$<iterations>$...": none when the scheme or the count is not ours.
std::optional<std::pair<int, QStringList>> parse(const QString& stored, int expectedParts)
{
    const QStringList parts = stored.split(kSeparator);
    if (parts.size() != expectedParts || parts.at(0) != QLatin1String(PasswordHasher::kScheme))
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count is capped so a tampered record cannot make a sign-in hang.
    if (!ok || iterations < 1 || iterations > 10'000'000 || parts.at(1) != QString::number(iterations))
        return std::nullopt;
    return std::make_pair(iterations, parts);
}

QByteArray derive(const QString& password, const QString& salt, int iterations)
{
    return PasswordHasher::pbkdf2Sha256(password.toUtf8(), salt.toUtf8(), iterations, 32);
}

} // namespace

namespace PasswordHasher {

QString makeSalt()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words, 4);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), 16).toBase64());
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    const HmacSha256 hmac(password);
    QByteArray out;
    out.reserve(keyLength);
    for (quint32 blockIndex = 1; out.size() < keyLength; ++blockIndex) {
        QByteArray first = salt;
        first.append(char(blockIndex >> 24)).append(char(blockIndex >> 16)).append(char(blockIndex >> 8)).append(char(blockIndex));
        auto u = hmac.mac(reinterpret_cast<const unsigned char*>(first.constData()), size_t(first.size()));
        auto t = u;
        for (int i = 1; i < iterations; ++i) {
            u = hmac.mac(u.data(), u.size());
            for (size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t.data()), int(t.size()));
    }
    out.truncate(keyLength);
    return out;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString hash(const QString& password, const QString& salt, int iterations)
{
    return QString::fromLatin1(kScheme) + kSeparator + QString::number(iterations) + kSeparator
        + QString::fromLatin1(derive(password, salt, iterations).toHex());
}

bool verify(const QString& password, const QString& salt, const QString& storedHash)
{
    const auto parsed = parse(storedHash, 3);
    if (!parsed)
        return false;
    const QByteArray expected = parsed->second.at(2).toLatin1();
    const QByteArray actual = derive(password, salt, parsed->first).toHex();
    return constantTimeEquals(actual, expected);
}

QString hashPin(const QString& pin)
{
    const QString salt = makeSalt();
    return QString::fromLatin1(kScheme) + kSeparator + QString::number(kIterations) + kSeparator + salt + kSeparator
        + QString::fromLatin1(derive(pin, salt, kIterations).toHex());
}

bool verifyPin(const QString& pin, const QString& storedPinHash)
{
    const auto parsed = parse(storedPinHash, 4);
    if (!parsed)
        return false;
    const QString salt = parsed->second.at(2);
    const QByteArray expected = parsed->second.at(3).toLatin1();
    return constantTimeEquals(derive(pin, salt, parsed->first).toHex(), expected);
}

} // namespace PasswordHasher
