/*
 * Loads the stored-hashes.json fixture: password entries with salt and hash, one PIN salt, and PIN
 * entries with their stored form. A bad or empty fixture is flagged as a test failure.
 */
#include "support/StoredHashes.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

StoredHashes storedHashes()
{
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(fileBytes(fixturePath(QStringLiteral("stored-hashes.json"))), &error).object();
    // EXPECT rather than ASSERT: on a parse error the root is an empty object, so the lists stay
    // empty and the later checks fail too.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    StoredHashes out;
    for (const QJsonValue& v : root.value(QLatin1String("passwords")).toArray()) {
        const QJsonObject e = v.toObject();
        out.passwords.push_back({e.value(QLatin1String("password")).toString(), e.value(QLatin1String("salt")).toString(),
                                 e.value(QLatin1String("hash")).toString()});
    }
    out.pinSalt = root.value(QLatin1String("pinSalt")).toString();
    for (const QJsonValue& v : root.value(QLatin1String("pins")).toArray()) {
        const QJsonObject e = v.toObject();
        out.pins.push_back({e.value(QLatin1String("pin")).toString(), e.value(QLatin1String("stored")).toString()});
    }
    EXPECT_FALSE(out.passwords.empty());
    EXPECT_FALSE(out.pins.empty());
    return out;
}
