/*
 * Keeps the list of stores and the active store's id in the settings file, with a JSON copy of the
 * list in the data folder. Reads go through storedList and listOrItsCopy, so a settings list that
 * does not parse falls back to the copy; each public read asks SettingsFile again. Writes go
 * through writeMarkets, which puts the list, any active id and any extra keys into one settings
 * write before replacing the copy, or through writeActive for the id alone. bootstrapIfNeeded
 * joins these with MarketRecovery to choose the store that opens and to mend the list.
 */
#include "Services/MarketRegistry.h"

#include "Persistence/ModelContainer.h"
#include "Services/FileWriteError.h"
#include "Services/MarketRecovery.h"
#include "Services/ServicesLog.h"
#include "Utilities/Brand.h"
#include "Utilities/Clock.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"
#include "Utilities/PrivateFiles.h"
#include "Utilities/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Where QSettings keeps the user's settings of this application: "Dravik/Dravik.conf" in the
// configuration folder. Asked of QSettings itself: it makes that folder's path absolute and clean
// (a relative XDG_CONFIG_HOME, a trailing slash), as QStandardPaths leaves it.
QString userSettingsFile()
{
    // Organization and application are both the data folder name; only the resulting file path is
    // used.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, Brand::dataFolderName(), Brand::dataFolderName()).fileName();
}

// None when the data is no JSON array; a damaged entry is skipped and every other store stays.
std::optional<std::vector<MarketInfo>> parsedList(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    // An empty array parses to an empty list, which differs from none: callers then do not fall
    // back to the copy.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    std::vector<MarketInfo> markets;
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject())
            continue;
        if (auto market = MarketInfo::fromJson(element.toObject()))
            markets.push_back(*market);
    }
    return markets;
}

// The list as the settings hold it; none when it is missing or not a JSON array.
std::optional<std::vector<MarketInfo>> listIn(const QVariant& stored)
{
    // A value of any other type, such as a string, counts as unreadable.
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return parsedList(stored.toByteArray());
}

QByteArray listData(const std::vector<MarketInfo>& markets)
{
    // Built by hand from each entry's toJson, so the settings and the copy hold the same bytes; an
    // empty list gives "[]".
    QByteArray data("[");
    for (std::size_t i = 0; i < markets.size(); ++i) {
        if (i > 0)
            data += ",";
        data += markets[i].toJson();
    }
    data += "]";
    return data;
}

FileWriteError listNotSaved(const FileIOError& e)
{
    return FileWriteError(QStringLiteral("The list of stores couldn’t be saved: ") + e.message() + QLatin1Char('.'), e.message());
}

} // namespace

StoreFileNameError::StoreFileNameError(const QString& fileName)
    : DravikError(QStringLiteral("The store file name \"%1\" is not allowed.").arg(fileName))
{
}

MarketRegistry::MarketRegistry()
    : m_settings(std::make_unique<SettingsFile>(userSettingsFile())), m_io(FileIO::system()),
      m_supportDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(Brand::dataFolderName())),
      m_defaultStoreLocation(ModelContainer::defaultLocation())
{
}

MarketRegistry::MarketRegistry(const QString& settingsFile, QString supportDirectory)
    : MarketRegistry(settingsFile, std::move(supportDirectory), FileIO::system())
{
}

MarketRegistry::MarketRegistry(const QString& settingsFile, QString supportDirectory, FileIO& io)
    : m_settings(std::make_unique<SettingsFile>(settingsFile, io)), m_io(io), m_supportDirectory(std::move(supportDirectory)),
      m_defaultStoreLocation(QDir(m_supportDirectory).filePath(QStringLiteral("default.store")))
{
}

MarketRegistry::~MarketRegistry() = default;

QString MarketRegistry::supportDirectory() const
{
    PrivateFiles::makeFolder(m_supportDirectory);
    return m_supportDirectory;
}

QString MarketRegistry::marketsDirectory() const
{
    // Going through supportDirectory() makes the parent folder before Markets.
    const QString path = QDir(supportDirectory()).filePath(QStringLiteral("Markets"));
    PrivateFiles::makeFolder(path);
    return path;
}

std::optional<std::vector<MarketInfo>> MarketRegistry::storedList() const { return listIn(m_settings->value(kMarketsKey)); }

std::optional<std::vector<MarketInfo>> MarketRegistry::copiedList() const
{
    // Uses the member rather than supportDirectory(), so reading never creates the folder; a copy
    // that cannot be opened gives none.
    QFile copy(QDir(m_supportDirectory).filePath(kListCopyFileName));
    if (!copy.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parsedList(copy.readAll());
}

std::vector<MarketInfo> MarketRegistry::allMarkets() const { return listOrItsCopy(storedList()); }

std::vector<MarketInfo> MarketRegistry::listOrItsCopy(const std::optional<std::vector<MarketInfo>>& stored) const
{
    // A list that parsed wins, even when it is empty.
    if (stored)
        return *stored;
    // The settings lost or damaged: the copy beside the stores still names them, with their ids.
    if (auto copied = copiedList()) {
        qCWarning(lcServices) << "The list of stores in the settings does not read; its copy in the data folder is read instead";
        return *copied;
    }
    return {};
}

bool MarketRegistry::listsStoreFile(const QString& storeFileName) const
{
    // The settings file is read again whenever another program has replaced it.
    const auto markets = allMarkets();
    return std::any_of(markets.begin(), markets.end(), [&](const MarketInfo& m) { return m.storeFileName == storeFileName; });
}

void MarketRegistry::writeMarkets(const std::vector<MarketInfo>& markets, const std::optional<QUuid>& active, bool changeActive,
                                  const std::vector<std::pair<QString, QVariant>>& extra)
{
    const QByteArray data = listData(markets);
    SettingsFile::Changes changes{{kMarketsKey, data}};
    if (changeActive)
        changes.push_back({kActiveMarketKey, active ? QVariant(MarketInfo::idText(*active)) : QVariant()});
    changes.insert(changes.end(), extra.begin(), extra.end());
    try {
        // If this write fails nothing has changed, and the copy is not touched.
        m_settings->write(changes);
    } catch (const FileIOError& e) {
        throw listNotSaved(e);
    }
    // The copy follows; the list itself is saved, so a copy that fails is only noted.
    try {
        OutputFile::replace(QDir(supportDirectory()).filePath(kListCopyFileName), data, m_io);
    } catch (const FileIOError& e) {
        qCWarning(lcServices).noquote() << "The copy of the list of stores in the data folder could not be saved:" << e.message();
    }
}

void MarketRegistry::writeActive(const std::optional<QUuid>& active)
{
    try {
        m_settings->write({{kActiveMarketKey, active ? QVariant(MarketInfo::idText(*active)) : QVariant()}});
    } catch (const FileIOError& e) {
        throw listNotSaved(e);
    }
}

std::optional<QUuid> MarketRegistry::activeMarketID() const
{
    const QVariant stored = m_settings->value(kActiveMarketKey);
    if (!stored.isValid())
        return std::nullopt;
    // Text that is not strict UUID text reads as no active store.
    return MarketInfo::parseId(stored.toString());
}

std::optional<MarketInfo> MarketRegistry::activeMarket() const
{
    const auto active = activeMarketID();
    if (!active)
        return std::nullopt;
    // An active id that no listed store has gives none.
    for (const MarketInfo& m : allMarkets())
        if (m.id == *active)
            return m;
    return std::nullopt;
}

MarketInfo MarketRegistry::bootstrapIfNeeded()
{
    const QVariant storedValue = m_settings->value(kMarketsKey);
    const auto stored = listIn(storedValue);
    std::vector<MarketInfo> markets = listOrItsCopy(stored);
    // The settings list did not parse but the copy named stores, so the settings must be rewritten
    // from the copy.
    bool mend = !stored && !markets.empty();
    // A list that does not read at all is kept aside rather than lost.
    std::vector<std::pair<QString, QVariant>> extra;
    const QVariant unreadable = stored ? QVariant() : storedValue;
    // A raw value that did not parse is kept aside unless it is blank or exactly "[]"; e.g. the
    // text garbage is kept.
    if (unreadable.isValid() && !unreadable.toString().trimmed().isEmpty() && unreadable.toByteArray().trimmed() != "[]")
        extra.push_back({kUnreadableMarketsKey, unreadable});
    // No store file is left out of the list.
    const std::vector<MarketInfo> recovered =
        MarketRecovery::unlistedStores(*this, markets, Clock::now(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    markets.insert(markets.end(), recovered.begin(), recovered.end());
    mend = mend || !recovered.empty();

    // Nothing was listed or recovered, so the new default store is written and made active. A
    // failed write propagates here, unlike the mending below.
    if (markets.empty()) {
        const MarketInfo first{QUuid::createUuid(), kDefaultMarketName, kDefaultStoreFileName, Clock::now().toUTC()};
        writeMarkets({first}, first.id, true, extra);
        return first;
    }
    const auto activeID = activeMarketID();
    // No active id, or one missing from the list, matches nothing, so the first store is chosen
    // and made active.
    const auto active = std::find_if(markets.begin(), markets.end(), [&](const MarketInfo& m) { return activeID && m.id == *activeID; });
    const MarketInfo chosen = active != markets.end() ? *active : markets.front();
    const bool changeActive = active == markets.end();
    // A clean list with a valid active id needs no write.
    if (!mend && !changeActive)
        return chosen;
    // Mending rewrites the whole list, and the active id only when it changed; otherwise only the
    // active id is written.
    try {
        if (mend)
            writeMarkets(markets, chosen.id, changeActive, extra);
        else
            writeActive(chosen.id);
    } catch (const FileWriteError& e) {
        // The stores open all the same; the list is mended at a later start.
        qCWarning(lcServices).noquote() << "The list of stores was not mended:" << e.message();
    }
    return chosen;
}

MarketInfo MarketRegistry::createMarket(const QString& name, const std::optional<QString>& storeFileName)
{
    // Checked before the list is read, so a refused name writes nothing.
    if (storeFileName && !isAllowedStoreFileName(*storeFileName))
        throw StoreFileNameError(*storeFileName);
    auto markets = allMarkets();
    const QUuid id = QUuid::createUuid();
    // The generated name uses idText, in upper case, which isAllowedStoreFileName accepts.
    MarketInfo market{id, name, storeFileName.value_or(MarketInfo::idText(id) + QStringLiteral(".store")), Clock::now().toUTC()};
    // A file listed already (found unlisted by another copy's start, say) stays one store, under
    // the id the list and its backups know it by.
    const auto listed = std::find_if(markets.begin(), markets.end(), [&](const MarketInfo& m) { return m.storeFileName == market.storeFileName; });
    // The replaced entry keeps its id but takes the new name and creation time.
    if (listed != markets.end()) {
        market.id = listed->id;
        *listed = market;
    } else {
        markets.push_back(market);
    }
    writeMarkets(markets);
    return market;
}

void MarketRegistry::setActive(const MarketInfo& market) { writeActive(market.id); }

void MarketRegistry::removeMarket(const QUuid& id)
{
    std::vector<MarketInfo> kept;
    for (const MarketInfo& m : allMarkets())
        if (m.id != id)
            kept.push_back(m);
    // When the active store is removed, the first remaining store becomes active, or the key is
    // cleared when none remain. An unknown id rewrites the list unchanged.
    const auto active = activeMarketID();
    // The list and the store that opens next change in one write.
    if (active && *active == id)
        writeMarkets(kept, kept.empty() ? std::nullopt : std::optional<QUuid>(kept.front().id), true);
    else
        writeMarkets(kept);
}

bool MarketRegistry::isAllowedStoreFileName(const QString& fileName)
{
    if (fileName == kDefaultStoreFileName)
        return true;
    const QLatin1String suffix(".store");
    // 36 characters of UUID text plus the six of ".store" make 42 in all; lower-case hex passes
    // too, since parseId accepts either case.
    if (fileName.size() != 36 + suffix.size() || !fileName.endsWith(suffix))
        return false;
    return MarketInfo::parseId(fileName.left(36)).has_value();
}

QString MarketRegistry::storeFilePath(const MarketInfo& market) const
{
    // The check keeps path separators and ".." out, so every other store's path stays inside
    // Markets.
    if (!isAllowedStoreFileName(market.storeFileName))
        throw StoreFileNameError(market.storeFileName);
    if (market.storeFileName == kDefaultStoreFileName)
        return defaultStoreLocation();
    return QDir(marketsDirectory()).filePath(market.storeFileName);
}
