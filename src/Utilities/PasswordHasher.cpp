#include "Utilities/PasswordHasher.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DRAVIK_SHA_EXTENSIONS 1
#endif

namespace {

// SHA-256 is written out here, with access to its chaining state, so HMAC hashes the padded key
// blocks once and every PBKDF2 round is two block compressions. On processors with the SHA
// instructions the compression uses them: 600,000 rounds then take a fraction of a second.

using ShaState = std::array<uint32_t, 8>;

constexpr ShaState kShaInitial{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

alignas(16) constexpr uint32_t kShaRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5, 0xd807aa98, 0x12835b01,
    0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc,
    0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147,
    0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116, 0x1e376c08,
    0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3, 0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208,
    0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t shaRotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void shaCompressPortable(ShaState& h, const unsigned char* block)
{
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = shaRotr(w[i - 15], 7) ^ shaRotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = shaRotr(w[i - 2], 17) ^ shaRotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t S1 = shaRotr(e, 6) ^ shaRotr(e, 11) ^ shaRotr(e, 25);
        const uint32_t ch = (e & f) ^ (~e & g);
        const uint32_t t1 = hh + S1 + ch + kShaRound[i] + w[i];
        const uint32_t S0 = shaRotr(a, 2) ^ shaRotr(a, 13) ^ shaRotr(a, 22);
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

#ifdef DRAVIK_SHA_EXTENSIONS
// The same compression with the x86 SHA extensions: four rounds per pair of instructions, the
// message schedule four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void shaCompressExtensions(ShaState& h, const unsigned char* block)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[0]));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&h[4]));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);          // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);    // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
    const __m128i abefStart = state0;
    const __m128i cdghStart = state1;

    __m128i w[4];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) {
        if (i < 4) {
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), byteSwap);
        } else {
            // W[t..t+3] from W[t-16..t-13], W[t-15..t-12], W[t-7..t-4] and W[t-2..t-1].
            __m128i next = _mm_sha256msg1_epu32(w[(i - 4) & 3], w[(i - 3) & 3]);
            next = _mm_add_epi32(next, _mm_alignr_epi8(w[(i - 1) & 3], w[(i - 2) & 3], 4));
            w[i & 3] = _mm_sha256msg2_epu32(next, w[(i - 1) & 3]);
        }
        __m128i message = _mm_add_epi32(w[i & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(&kShaRound[4 * i])));
        state1 = _mm_sha256rnds2_epu32(state1, state0, message);
        message = _mm_shuffle_epi32(message, 0x0E);
        state0 = _mm_sha256rnds2_epu32(state0, state1, message);
    }

    state0 = _mm_add_epi32(state0, abefStart);
    state1 = _mm_add_epi32(state1, cdghStart);
    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&h[4]), state1);
}
#endif

using ShaCompressFunction = void (*)(ShaState&, const unsigned char*);

ShaCompressFunction fastestShaCompress()
{
#ifdef DRAVIK_SHA_EXTENSIONS
    __builtin_cpu_init();
    // Every processor with the SHA instructions also has the SSSE3 and SSE4.1 ones used above.
    if (__builtin_cpu_supports("sha"))
        return shaCompressExtensions;
#endif
    return shaCompressPortable;
}

std::atomic<ShaCompressFunction>& chosenShaCompress()
{
    static std::atomic<ShaCompressFunction> chosen{fastestShaCompress()};
    return chosen;
}

void shaCompress(ShaState& h, const unsigned char* block)
{
    chosenShaCompress().load(std::memory_order_relaxed)(h, block);
}

// The digest's words as big-endian bytes.
void shaWriteDigest(const ShaState& h, unsigned char* out)
{
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(h[i]);
    }
}

// SHA-256 over data of any length, starting from a given chaining state.
class ShaStream {
public:
    explicit ShaStream(const ShaState& start = kShaInitial, uint64_t alreadyHashed = 0) : m_h(start), m_total(alreadyHashed) {}

    void update(const unsigned char* data, size_t length)
    {
        m_total += length;
        while (length > 0) {
            const size_t take = std::min(length, size_t(64) - m_used);
            std::memcpy(m_buffer + m_used, data, take);
            m_used += take;
            data += take;
            length -= take;
            if (m_used == 64) {
                shaCompress(m_h, m_buffer);
                m_used = 0;
            }
        }
    }

    std::array<unsigned char, 32> finish()
    {
        const uint64_t bits = m_total * 8;
        m_buffer[m_used++] = 0x80;
        if (m_used > 56) {
            std::memset(m_buffer + m_used, 0, 64 - m_used);
            shaCompress(m_h, m_buffer);
            m_used = 0;
        }
        std::memset(m_buffer + m_used, 0, 56 - m_used);
        for (int i = 0; i < 8; ++i)
            m_buffer[56 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        shaCompress(m_h, m_buffer);
        std::array<unsigned char, 32> out;
        shaWriteDigest(m_h, out.data());
        return out;
    }

private:
    ShaState m_h;
    uint64_t m_total;
    unsigned char m_buffer[64];
    size_t m_used = 0;
};

// HMAC-SHA256 with the key's inner and outer states prepared once.
class HmacSha256 {
public:
    explicit HmacSha256(const QByteArray& key)
    {
        unsigned char block[64] = {};
        if (key.size() > 64) {
            ShaStream kh;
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
        m_inner = kShaInitial;
        m_outer = kShaInitial;
        shaCompress(m_inner, ipad);
        shaCompress(m_outer, opad);
    }

    std::array<unsigned char, 32> mac(const unsigned char* data, size_t length) const
    {
        ShaStream inner(m_inner, 64);
        inner.update(data, length);
        const auto innerDigest = inner.finish();
        ShaStream outer(m_outer, 64);
        outer.update(innerDigest.data(), innerDigest.size());
        return outer.finish();
    }

    // The MAC of a 32-byte message, which is always the case after PBKDF2's first round: the
    // message and its padding fill one block, so the inner and the outer hash are one
    // compression each. `block` holds the message in its first 32 bytes and receives the MAC there.
    void macOfDigestInPlace(unsigned char* block) const
    {
        ShaState inner = m_inner;
        shaCompress(inner, block);
        shaWriteDigest(inner, block);
        ShaState outer = m_outer;
        shaCompress(outer, block);
        shaWriteDigest(outer, block);
    }

    // A block for macOfDigestInPlace: room for 32 bytes, then the padding of a 96-byte message.
    static void prepareDigestBlock(unsigned char* block)
    {
        std::memset(block, 0, 64);
        block[32] = 0x80;
        block[62] = 0x03; // 768 bits: the 64-byte key block and the 32-byte message
    }

private:
    ShaState m_inner;
    ShaState m_outer;
};

const QLatin1String kHashSeparator("$");

// Splits "pbkdf2-sha256$<iterations>$...": none when the scheme or the count is not ours.
std::optional<std::pair<int, QStringList>> parseStoredHash(const QString& stored, int expectedParts)
{
    const QStringList parts = stored.split(kHashSeparator);
    if (parts.size() != expectedParts || parts.at(0) != QLatin1String(PasswordHasher::kScheme))
        return std::nullopt;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count is capped so a tampered record cannot make a sign-in hang.
    if (!ok || iterations < 1 || iterations > 10'000'000 || parts.at(1) != QString::number(iterations))
        return std::nullopt;
    return std::make_pair(iterations, parts);
}

QByteArray deriveHex(const QString& secret, const QString& salt, int iterations)
{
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
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), 16).toBase64());
}

void usePortableShaOnly(bool portableOnly)
{
    chosenShaCompress().store(portableOnly ? shaCompressPortable : fastestShaCompress());
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int keyLength)
{
    const HmacSha256 hmac(password);
    QByteArray out;
    out.reserve(keyLength);
    unsigned char block[64];
    HmacSha256::prepareDigestBlock(block);
    for (quint32 blockIndex = 1; out.size() < keyLength; ++blockIndex) {
        QByteArray first = salt;
        first.append(char(blockIndex >> 24)).append(char(blockIndex >> 16)).append(char(blockIndex >> 8)).append(char(blockIndex));
        const auto u1 = hmac.mac(reinterpret_cast<const unsigned char*>(first.constData()), size_t(first.size()));
        std::memcpy(block, u1.data(), 32);
        unsigned char t[32];
        std::memcpy(t, u1.data(), 32);
        for (int i = 1; i < iterations; ++i) {
            hmac.macOfDigestInPlace(block);
            for (int j = 0; j < 32; ++j)
                t[j] ^= block[j];
        }
        out.append(reinterpret_cast<const char*>(t), 32);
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
    return QString::fromLatin1(kScheme) + kHashSeparator + QString::number(iterations) + kHashSeparator
        + QString::fromLatin1(deriveHex(password, salt, iterations));
}

bool verify(const QString& password, const QString& salt, const QString& storedHash)
{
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
    return !parsed || parsed->first < kIterations;
}

QString hashPin(const QString& pin, const QString& storeSalt)
{
    return hash(pin, storeSalt, kPinIterations);
}

bool isCurrentPinHash(const QString& stored)
{
    const auto parsed = parseStoredHash(stored, 3);
    return parsed && parsed->first == kPinIterations && isLowerHexDigest(parsed->second.at(2));
}

bool verifyPin(const QString& pin, const QString& storeSalt, const QString& stored)
{
    if (const auto parsed = parseStoredHash(stored, 3))
        return constantTimeEquals(deriveHex(pin, storeSalt, parsed->first), parsed->second.at(2).toLatin1());
    // The older form with a salt of its own.
    if (const auto parsed = parseStoredHash(stored, 4))
        return constantTimeEquals(deriveHex(pin, parsed->second.at(2), parsed->first), parsed->second.at(3).toLatin1());
    return false;
}

} // namespace PasswordHasher
