#include "Services/MarketRegistry.h"

#include "Persistence/ModelContainer.h"
#include "Utilities/Clock.h"
#include "Utilities/PrivateFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>

StoreFileNameError::StoreFileNameError(const QString& fileName)
    : DravikError(QStringLiteral("The store file name \"%1\" is not allowed.").arg(fileName))
{
}

MarketRegistry::MarketRegistry()
    : m_settings(std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Dravik"),
                                             QStringLiteral("Dravik"))),
      m_supportDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Dravik"))),
      m_defaultStoreLocation(ModelContainer::defaultLocation())
{
}

MarketRegistry::MarketRegistry(std::shared_ptr<QSettings> settings, QString supportDirectory)
    : m_settings(std::move(settings)), m_supportDirectory(std::move(supportDirectory)),
      m_defaultStoreLocation(QDir(m_supportDirectory).filePath(QStringLiteral("default.store")))
{
}

QString MarketRegistry::supportDirectory() const
{
    PrivateFiles::makeFolder(m_supportDirectory);
    return m_supportDirectory;
}

QString MarketRegistry::marketsDirectory() const
{
    const QString path = QDir(supportDirectory()).filePath(QStringLiteral("Markets"));
    PrivateFiles::makeFolder(path);
    return path;
}

std::vector<MarketInfo> MarketRegistry::allMarkets() const
{
    const QVariant stored = m_settings->value(kMarketsKey);
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    std::vector<MarketInfo> markets;
    // A damaged entry is skipped; every other store stays registered and reachable.
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            continue;
        if (auto market = MarketInfo::fromJson(element.toObject()))
            markets.push_back(*market);
    }
    return markets;
}

bool MarketRegistry::listsStoreFile(const QString& storeFileName) const
{
    // Settings read by this process are not read again until they are synchronised.
    m_settings->sync();
    const auto markets = allMarkets();
    return std::any_of(markets.begin(), markets.end(), [&](const MarketInfo& m) { return m.storeFileName == storeFileName; });
}

void MarketRegistry::writeMarkets(const std::vector<MarketInfo>& markets)
{
    QByteArray data("[");
    for (std::size_t i = 0; i < markets.size(); ++i) {
        if (i > 0)
            data += ",";
        data += markets[i].toJson();
    }
    data += "]";
    m_settings->setValue(kMarketsKey, data);
    // Written through at once: a relaunch usually follows.
    m_settings->sync();
}

std::optional<QUuid> MarketRegistry::activeMarketID() const
{
    const QVariant stored = m_settings->value(kActiveMarketKey);
    if (!stored.isValid())
        return std::nullopt;
    return MarketInfo::parseId(stored.toString());
}

std::optional<MarketInfo> MarketRegistry::activeMarket() const
{
    const auto active = activeMarketID();
    if (!active)
        return std::nullopt;
    for (const MarketInfo& m : allMarkets())
        if (m.id == *active)
            return m;
    return std::nullopt;
}

MarketInfo MarketRegistry::bootstrapIfNeeded()
{
    if (auto active = activeMarket())
        return *active;
    const auto markets = allMarkets();
    if (!markets.empty()) {
        setActive(markets.front());
        return markets.front();
    }
    const MarketInfo first{QUuid::createUuid(), kDefaultMarketName, kDefaultStoreFileName, Clock::now().toUTC()};
    // A registry that does not read at all is kept aside rather than lost: the stores it names
    // are still on disk.
    const QVariant stored = m_settings->value(kMarketsKey);
    if (stored.isValid() && !stored.toByteArray().trimmed().isEmpty() && stored.toByteArray().trimmed() != "[]")
        m_settings->setValue(kUnreadableMarketsKey, stored);
    writeMarkets({first});
    setActive(first);
    return first;
}

MarketInfo MarketRegistry::createMarket(const QString& name, const std::optional<QString>& storeFileName)
{
    if (storeFileName && !isAllowedStoreFileName(*storeFileName))
        throw StoreFileNameError(*storeFileName);
    auto markets = allMarkets();
    const QUuid id = QUuid::createUuid();
    const MarketInfo market{id, name, storeFileName.value_or(MarketInfo::idText(id) + QStringLiteral(".store")),
                            Clock::now().toUTC()};
    markets.push_back(market);
    writeMarkets(markets);
    return market;
}

void MarketRegistry::setActive(const MarketInfo& market)
{
    m_settings->setValue(kActiveMarketKey, MarketInfo::idText(market.id));
    m_settings->sync();
}

void MarketRegistry::removeMarket(const QUuid& id)
{
    std::vector<MarketInfo> kept;
    for (const MarketInfo& m : allMarkets())
        if (m.id != id)
            kept.push_back(m);
    writeMarkets(kept);
    const auto active = activeMarketID();
    if (active && *active == id) {
        if (!kept.empty()) {
            setActive(kept.front());
        } else {
            m_settings->remove(kActiveMarketKey);
            m_settings->sync();
        }
    }
}

bool MarketRegistry::isAllowedStoreFileName(const QString& fileName)
{
    if (fileName == kDefaultStoreFileName)
        return true;
    const QLatin1String suffix(".store");
    if (fileName.size() != 36 + suffix.size() || !fileName.endsWith(suffix))
        return false;
    return MarketInfo::parseId(fileName.left(36)).has_value();
}

QString MarketRegistry::storeFilePath(const MarketInfo& market) const
{
    if (!isAllowedStoreFileName(market.storeFileName))
        throw StoreFileNameError(market.storeFileName);
    if (market.storeFileName == kDefaultStoreFileName)
        return defaultStoreLocation();
    return QDir(marketsDirectory()).filePath(market.storeFileName);
}
