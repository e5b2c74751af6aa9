/*
 * PasswordHasher derives PBKDF2-SHA256 keys, checked here against fixed vectors, and a failure of
 * the crypto library must throw. Stored passwords take the form "pbkdf2-sha256$count$hex"; verify
 * also accepts a plain SHA-256 hex of salt text and password, and needsUpgrade flags that form and
 * low counts. hashPin derives from one shared store salt at 100000 iterations, so a PIN gives one
 * fixed text that can be compared, while older PIN texts with a salt of their own still verify.
 */
#include "Utilities/PasswordHasher.h"

#include "Utilities/DravikError.h"
#include "support/StoredHashes.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(PasswordHasher, Pbkdf2MatchesPublishedVectors)
{
    struct Case {
        QByteArray password;
        QByteArray salt;
        int iterations;
        int length;
        const char* hex;
    };
    const Case cases[] = {
        // RFC 7914, section 11.
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        // The RFC 6070 inputs with SHA-256, as widely published.
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16, "89b69d0516f829893c696226650a8687"},
        // A key longer than one SHA-256 block is hashed first.
        {QByteArray(100, 'k'), "salt", 2, 32, "2c1357648009149f57e4d5544c3435bbca87a6b231300fa3abb2a89b50f56ec3"},
    };
    // Comparing hex prints the differing bytes. The "pass\0word" case is built with explicit sizes
    // of 9 and 5, so zero bytes inside the password and salt must be hashed, not treated as the
    // end.
    for (const Case& c : cases)
        EXPECT_EQ(PasswordHasher::pbkdf2Sha256(c.password, c.salt, c.iterations, c.length).toHex(), QByteArray(c.hex))
            << c.password.constData() << " " << c.iterations;
}

TEST(PasswordHasher, AFailureOfTheCryptoLibraryIsAnErrorNotAHash)
{
    // The library refuses a count of zero; what it says reaches the message.
    try {
        PasswordHasher::pbkdf2Sha256("password", "salt", 0, 32);
        ADD_FAILURE() << "no error";
    } catch (const DravikError& e) {
        // Only the fixed start of the message is checked, because the library's own wording inside
        // the bracket may differ.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The password or PIN could not be checked: the system's crypto library failed (")))
            << e.message().toStdString();
    }
    // hash with a count of 0 must fail the same way, so a bad count never produces a stored text.
    EXPECT_THROW(PasswordHasher::hash(QStringLiteral("secret1"), PasswordHasher::makeSalt(), 0), DravikError);
}

TEST(PasswordHasher, HashTextCarriesSchemeAndIterationsAndUsesUtf8OfSaltText)
{
    // The salt is hashed as its UTF-8 text, not base64-decoded, and hash with no count writes its
    // default of 600000 between the dollar signs.
    const QString h = PasswordHasher::hash(QStringLiteral("pässword"), QStringLiteral("c2JsnDOngXMyZKg1d5YikY=="));
    EXPECT_EQ(h, QStringLiteral("pbkdf2-sha256$600000$872d3fe04a69b89d8fdb6a9debec456106a52064f5c2a96b41d9577e386e495a"));
    EXPECT_GE(PasswordHasher::kIterations, 600000);
}

TEST(PasswordHasher, SaltIsSixteenRandomBytesAsBase64)
{
    const QString a = PasswordHasher::makeSalt();
    const QString b = PasswordHasher::makeSalt();
    // 16 bytes in base64 take 24 characters: five 3-byte groups make 20 characters, and the one
    // byte left makes 4 characters ending in == padding.
    EXPECT_EQ(a.size(), 24);
    EXPECT_TRUE(a.endsWith(QStringLiteral("==")));
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), 16);
    EXPECT_NE(a, b);
}

TEST(PasswordHasher, VerifyAcceptsOnlyTheRightPasswordInOurFormat)
{
    const QString salt = PasswordHasher::makeSalt();
    const QString stored = PasswordHasher::hash(QStringLiteral("secret1"), salt);
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("secret1"), salt, stored));
    // A trailing blank changes the password, so verify does no trimming.
    EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("secret1 "), salt, stored));
    // The right password with another salt fails, so the salt is part of what is checked.
    EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("secret1"), PasswordHasher::makeSalt(), stored));
    // Same password, different salt: different hash.
    EXPECT_NE(PasswordHasher::hash(QStringLiteral("secret1"), PasswordHasher::makeSalt()), stored);

    // A bare SHA-256 hex text, a foreign scheme or a damaged count is never accepted.
    const QString hex = stored.section(QLatin1Char('$'), 2);
    // Each bad text keeps the right hex and damages only the scheme or the count, or drops the
    // prefix, so a pass would mean verify ignored that part; 99999999 must also be refused as a
    // count.
    for (const QString& bad : {hex, QStringLiteral("sha256$120000$") + hex, QStringLiteral("pbkdf2-sha256$0$") + hex,
                               QStringLiteral("pbkdf2-sha256$abc$") + hex, QStringLiteral("pbkdf2-sha256$99999999$") + hex,
                               QString()})
        EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("secret1"), salt, bad)) << bad.toStdString();
}

TEST(PasswordHasher, OlderPasswordHashesVerifyAndAskForAnUpgrade)
{
    const QString salt = QStringLiteral("c2JsnDOngXMyZKg1d5YikY==");
    // One SHA-256 of the salt text and the password, as older stores kept it.
    const QString plainSha = QStringLiteral("ca73f6082cc4f9c29ec1c498490a6ce47784ba7007122348040c554d99792afb");
    // A 64-digit hex text with no dollar sign is read as the older single SHA-256 of salt text and
    // password.
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("secret1"), salt, plainSha));
    EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("secret2"), salt, plainSha));
    // The same hex in capitals does not match, so the comparison is on the exact lowercase text.
    EXPECT_FALSE(PasswordHasher::verify(QStringLiteral("secret1"), salt, plainSha.toUpper()));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(plainSha));

    // 1000 iterations is below the current count, so the text still verifies but needsUpgrade asks
    // for a new hash.
    const QString fewerRounds = PasswordHasher::hash(QStringLiteral("secret1"), salt, 1000);
    EXPECT_TRUE(PasswordHasher::verify(QStringLiteral("secret1"), salt, fewerRounds));
    EXPECT_TRUE(PasswordHasher::needsUpgrade(fewerRounds));
    // needsUpgrade judges by the scheme and count alone and does not check the hash behind them.
    EXPECT_FALSE(PasswordHasher::needsUpgrade(QStringLiteral("pbkdf2-sha256$600000$") + plainSha));
}

TEST(PasswordHasher, PinHashUsesTheStoreSaltSoOnePinGivesOneText)
{
    const QString storeSalt = QStringLiteral("c2JsnDOngXMyZKg1d5YikY==");
    const QString a = PasswordHasher::hashPin(QStringLiteral("1234"), storeSalt);
    // The text holds only the scheme, count and hex, not the store salt, so the same PIN and store
    // salt give this exact string every time.
    EXPECT_EQ(a, QStringLiteral("pbkdf2-sha256$100000$ae40e36c723e4adcc66aae48288d07d18b6c56b860c81e75da25ce83bf01007b"));
    EXPECT_EQ(PasswordHasher::hashPin(QStringLiteral("1234"), storeSalt), a);
    EXPECT_NE(PasswordHasher::hashPin(QStringLiteral("1234"), PasswordHasher::makeSalt()), a);
    EXPECT_TRUE(PasswordHasher::isCurrentPinHash(a));
    EXPECT_TRUE(PasswordHasher::verifyPin(QStringLiteral("1234"), storeSalt, a));
    EXPECT_FALSE(PasswordHasher::verifyPin(QStringLiteral("1235"), storeSalt, a));

    // The older form carries a salt of its own and still verifies, whatever the store's salt.
    const QString ownSalt = PasswordHasher::makeSalt();
    // The older PIN form has four parts: scheme, count, a salt of its own, and the hex of PBKDF2
    // over the PIN with that salt's UTF-8 text.
    const QString older = QStringLiteral("pbkdf2-sha256$1000$") + ownSalt + QLatin1Char('$')
        + QString::fromLatin1(PasswordHasher::pbkdf2Sha256("1234", ownSalt.toUtf8(), 1000, 32).toHex());
    EXPECT_FALSE(PasswordHasher::isCurrentPinHash(older));
    // The store salt passed differs from ownSalt, so this passes only because the salt written in
    // the older text is the one used.
    EXPECT_TRUE(PasswordHasher::verifyPin(QStringLiteral("1234"), storeSalt, older));
    EXPECT_FALSE(PasswordHasher::verifyPin(QStringLiteral("4321"), storeSalt, older));
    // A PIN kept in clear text is never matched.
    EXPECT_FALSE(PasswordHasher::verifyPin(QStringLiteral("1234"), storeSalt, QStringLiteral("1234")));
    EXPECT_FALSE(PasswordHasher::isCurrentPinHash(QStringLiteral("1234")));
}

TEST(PasswordHasher, ConstantTimeEqualsComparesWholeArrays)
{
    EXPECT_TRUE(PasswordHasher::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(PasswordHasher::constantTimeEquals("abc", "abd"));
    // Arrays of different lengths are unequal even when one is a prefix of the other.
    EXPECT_FALSE(PasswordHasher::constantTimeEquals("abc", "abcd"));
}

// Hashes as stores already hold them, written before the hashing moved to the crypto library.
TEST(PasswordHasher, HashesStoresAlreadyHoldKeepVerifying)
{
    // storedHashes supplies passwords with their salts and hash texts, plus PINs under one shared
    // pinSalt, all made by the earlier hashing.
    const StoredHashes fixture = storedHashes();
    for (const StoredPassword& p : fixture.passwords) {
        EXPECT_TRUE(PasswordHasher::verify(p.password, p.salt, p.hash)) << p.password.toStdString();
        EXPECT_FALSE(PasswordHasher::verify(p.password + QLatin1Char('x'), p.salt, p.hash)) << p.password.toStdString();
    }
    for (const StoredPin& p : fixture.pins) {
        EXPECT_TRUE(PasswordHasher::verifyPin(p.pin, fixture.pinSalt, p.stored)) << p.pin.toStdString();
        EXPECT_FALSE(PasswordHasher::verifyPin(QStringLiteral("1111"), fixture.pinSalt, p.stored)) << p.pin.toStdString();
        // A PIN is found by comparing texts, so today's form must come out the same.
        if (PasswordHasher::isCurrentPinHash(p.stored)) {
            // Only current-form PIN texts are made again, because older forms carry their own salt
            // and count, which hashPin does not use.
            EXPECT_EQ(PasswordHasher::hashPin(p.pin, fixture.pinSalt), p.stored);
        }
    }
}
