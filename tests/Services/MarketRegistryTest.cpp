#include "Services/MarketRegistry.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QDateTime kRegistryNow(QDate(2026, 2, 3), QTime(10, 20, 30, 250), Qt::UTC);

} // namespace

class MarketRegistryTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FixedClock clock{kRegistryNow};
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    MarketRegistry registry{settings, dir.filePath(QStringLiteral("Dravik"))};

    void setRaw(const QByteArray& json) { settings->setValue(MarketRegistry::kMarketsKey, json); }
    void setActiveRaw(const QString& id) { settings->setValue(MarketRegistry::kActiveMarketKey, id); }
    QByteArray raw() const { return settings->value(MarketRegistry::kMarketsKey).toByteArray(); }
    QString activeRaw() const { return settings->value(MarketRegistry::kActiveMarketKey).toString(); }
    std::vector<QString> names() const
    {
        std::vector<QString> out;
        for (const MarketInfo& m : registry.allMarkets())
            out.push_back(m.name);
        return out;
    }
};

namespace {

QByteArray element(const char* id, const char* name, const QByteArray& createdAt = "760000000.5")
{
    return QByteArray("{\"id\":\"") + id + "\",\"name\":\"" + name + "\",\"storeFileName\":\"__default__\",\"createdAt\":" + createdAt
        + "}";
}

const char* kIdA = "11111111-2222-3333-4444-555555555555";
const char* kIdB = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

} // namespace

TEST_F(MarketRegistryTest, FirstLaunchRegistersDefaultMarketAndMakesItActive)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    EXPECT_EQ(first.name, QStringLiteral("Default Market"));
    EXPECT_EQ(first.storeFileName, QStringLiteral("__default__"));
    EXPECT_EQ(first.createdAt, kRegistryNow);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(first.id));
    EXPECT_EQ(activeRaw(), activeRaw().toUpper());
    EXPECT_EQ(activeRaw().size(), 36);

    // Exact JSON: members in declaration order, createdAt as seconds since 2001-01-01 UTC.
    EXPECT_EQ(raw(), "[{\"id\":\"" + activeRaw().toUtf8()
                         + "\",\"name\":\"Default Market\",\"storeFileName\":\"__default__\",\"createdAt\":791806830.25}]");
    ASSERT_EQ(registry.allMarkets().size(), 1u);
    EXPECT_EQ(registry.allMarkets().front(), first);

    // The next launch opens the same store and writes nothing.
    const QByteArray before = raw();
    clock.advanceSeconds(60);
    EXPECT_EQ(registry.bootstrapIfNeeded(), first);
    EXPECT_EQ(raw(), before);
}

TEST_F(MarketRegistryTest, ReaderAcceptsAnyMemberOrderAndUnknownMembers)
{
    setRaw(QByteArray("[{\"createdAt\":0,\"extra\":[1],\"storeFileName\":\"x\",\"name\":\"Shop \\/ Two\",\"id\":\"") + kIdA
           + "\"}]");
    const auto markets = registry.allMarkets();
    ASSERT_EQ(markets.size(), 1u);
    EXPECT_EQ(markets[0].id, QUuid::fromString(QString::fromLatin1(kIdA)));
    EXPECT_EQ(markets[0].name, QStringLiteral("Shop / Two"));
    EXPECT_EQ(markets[0].createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
}

TEST_F(MarketRegistryTest, ADamagedEntryIsSkippedAndEveryOtherStoreStays)
{
    const QByteArray good = element(kIdA, "A");
    const QByteArray damagedEntries[] = {
        "[" + good + ",{\"id\":\"" + kIdB + "\",\"name\":\"B\",\"storeFileName\":\"__default__\"}]",  // no createdAt
        "[" + good + "," + element(kIdB, "B", "\"2026-02-03T10:20:30Z\"") + "]",                          // ISO text date
        "[" + good + "," + element("not-a-uuid", "B") + "]",
        "[" + good + ",{\"id\":\"" + kIdB + "\",\"name\":5,\"storeFileName\":\"__default__\",\"createdAt\":1}]",
        "[" + good + ",7]",
    };
    for (const QByteArray& data : damagedEntries) {
        setRaw(data);
        EXPECT_EQ(names(), std::vector<QString>{QStringLiteral("A")}) << data.toStdString();
    }
    // The store that still reads stays the one that opens, and adding a store keeps it.
    setActiveRaw(QString::fromLatin1(kIdA));
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("A"));
    registry.createMarket(QStringLiteral("C"));
    EXPECT_EQ(names(), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("C")}));

    // Data that is no array at all reads as empty.
    for (const QByteArray& data : {QByteArray("not json"), QByteArray("{}")}) {
        setRaw(data);
        EXPECT_TRUE(registry.allMarkets().empty()) << data.toStdString();
    }
    // A value that is not data reads as empty.
    settings->setValue(MarketRegistry::kMarketsKey, 42);
    EXPECT_TRUE(registry.allMarkets().empty());
}

TEST_F(MarketRegistryTest, UnreadableRegistryIsKeptAsideAndReplacedByAFreshDefaultMarket)
{
    setRaw("garbage");
    setActiveRaw(QString::fromLatin1(kIdA));
    EXPECT_FALSE(registry.activeMarket().has_value());
    const MarketInfo m = registry.bootstrapIfNeeded();
    EXPECT_EQ(m.name, QStringLiteral("Default Market"));
    ASSERT_EQ(registry.allMarkets().size(), 1u);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(m.id));
    EXPECT_EQ(settings->value(MarketRegistry::kUnreadableMarketsKey).toByteArray(), QByteArray("garbage"));
}

TEST_F(MarketRegistryTest, BootstrapFallsBackToTheFirstStore)
{
    setRaw("[" + element(kIdA, "A") + "," + element(kIdB, "B") + "]");
    // Missing, not UUID text, or naming a removed store: the first store opens and becomes active.
    for (const QString& active : {QString(), QStringLiteral("nonsense"), QStringLiteral("99999999-2222-3333-4444-555555555555")}) {
        if (active.isEmpty())
            settings->remove(MarketRegistry::kActiveMarketKey);
        else
            setActiveRaw(active);
        EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("A"));
        EXPECT_EQ(activeRaw(), QString::fromLatin1(kIdA));
    }
    // A valid active id wins; lower-case text still reads as that id.
    setActiveRaw(QString::fromLatin1(kIdB).toLower());
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("B"));

    // "[]" with no active id is like empty defaults.
    setRaw("[]");
    settings->remove(MarketRegistry::kActiveMarketKey);
    EXPECT_EQ(registry.bootstrapIfNeeded().storeFileName, QStringLiteral("__default__"));
}

TEST_F(MarketRegistryTest, CreateMarketAppendsWithoutChangingTheActiveStore)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo second = registry.createMarket(QStringLiteral("Default Market"));
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(second.storeFileName, MarketInfo::idText(second.id) + QStringLiteral(".store"));
    const QString fileId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const MarketInfo third = registry.createMarket(QStringLiteral("Branch"), fileId + QStringLiteral(".store"));
    EXPECT_EQ(third.storeFileName, fileId + QStringLiteral(".store"));
    EXPECT_EQ(names(), (std::vector<QString>{QStringLiteral("Default Market"), QStringLiteral("Default Market"), QStringLiteral("Branch")}));
    EXPECT_EQ(registry.activeMarket(), first);

    // An unregistered store can be set active; the next launch falls back to the first.
    const MarketInfo ghost{QUuid::createUuid(), QStringLiteral("Ghost"), QStringLiteral("__default__"), kRegistryNow};
    registry.setActive(ghost);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(ghost.id));
    EXPECT_EQ(registry.bootstrapIfNeeded(), first);
}

TEST_F(MarketRegistryTest, BadStoreFileNamesAreRefused)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    for (const QString& bad : {QStringLiteral("../evil.store"), QStringLiteral("/tmp/x.store"), uuid, uuid + QStringLiteral(".sqlite"),
                               QStringLiteral("__DEFAULT__"), QStringLiteral("a/") + uuid + QStringLiteral(".store"), QString()}) {
        EXPECT_FALSE(MarketRegistry::isAllowedStoreFileName(bad)) << bad.toStdString();
        EXPECT_THROW(registry.createMarket(QStringLiteral("X"), bad), StoreFileNameError);
        EXPECT_THROW(registry.storeFilePath(MarketInfo{QUuid::createUuid(), QStringLiteral("X"), bad, kRegistryNow}), StoreFileNameError);
    }
    EXPECT_TRUE(registry.allMarkets().empty());
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(uuid + QStringLiteral(".store")));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(uuid.toLower() + QStringLiteral(".store")));
    EXPECT_TRUE(MarketRegistry::isAllowedStoreFileName(QStringLiteral("__default__")));
}

TEST_F(MarketRegistryTest, StoreFilesLiveInMarketsExceptTheDefaultOne)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    const MarketInfo other = registry.createMarket(QStringLiteral("Branch"));
    const QString support = dir.filePath(QStringLiteral("Dravik"));
    EXPECT_EQ(registry.storeFilePath(first), QDir(support).filePath(QStringLiteral("default.store")));
    EXPECT_EQ(registry.storeFilePath(other), QDir(support).filePath(QStringLiteral("Markets/") + other.storeFileName));
    EXPECT_TRUE(QDir(registry.marketsDirectory()).exists());
}

TEST_F(MarketRegistryTest, RemovingStores)
{
    const MarketInfo a = registry.createMarket(QStringLiteral("A"));
    const MarketInfo b = registry.createMarket(QStringLiteral("B"));
    const MarketInfo c = registry.createMarket(QStringLiteral("A"));

    // Removing a store that is not active, or an unknown id, leaves the active id.
    registry.setActive(b);
    registry.removeMarket(QUuid::createUuid());
    EXPECT_EQ(registry.allMarkets().size(), 3u);
    EXPECT_EQ(activeRaw(), MarketInfo::idText(b.id));

    // Removing the active second of three: the first becomes active, the others keep their order.
    registry.removeMarket(b.id);
    EXPECT_EQ(registry.allMarkets(), (std::vector<MarketInfo>{a, c}));
    EXPECT_EQ(activeRaw(), MarketInfo::idText(a.id));

    // Same names, different ids: removing one keeps the other.
    registry.removeMarket(c.id);
    EXPECT_EQ(registry.allMarkets(), (std::vector<MarketInfo>{a}));
    EXPECT_EQ(activeRaw(), MarketInfo::idText(a.id));

    // Removing the only, active store empties the registry and deletes the active key.
    registry.removeMarket(a.id);
    EXPECT_EQ(raw(), QByteArray("[]"));
    EXPECT_FALSE(settings->contains(MarketRegistry::kActiveMarketKey));
    EXPECT_EQ(registry.bootstrapIfNeeded().name, QStringLiteral("Default Market"));
}

TEST_F(MarketRegistryTest, RegistryIsWrittenThroughToTheFile)
{
    const MarketInfo first = registry.bootstrapIfNeeded();
    QSettings reread(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
    EXPECT_EQ(reread.value(MarketRegistry::kActiveMarketKey).toString(), MarketInfo::idText(first.id));
    MarketRegistry again(std::make_shared<QSettings>(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat),
                         dir.filePath(QStringLiteral("Dravik")));
    EXPECT_EQ(again.activeMarket(), first);
}
