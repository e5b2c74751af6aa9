#pragma once

#include "Services/MarketInfo.h"
#include "Utilities/DravikError.h"

#include <QSettings>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A store file name the registry will not use.
class StoreFileNameError : public DravikError {
public:
    explicit StoreFileNameError(const QString& fileName);
};

// The stores on this computer and which one opens at the next launch, kept in the user's
// settings under "com.dravik.markets" (JSON array) and "com.dravik.activeMarketID". There is no
// cache: every call reads the settings again. Apart from refusing a bad file name, nothing
// here throws: an entry that does not read is skipped, and a registry that does not read at all
// reads as empty.
class MarketRegistry {
public:
    static inline const QString kMarketsKey = QStringLiteral("com.dravik.markets");
    static inline const QString kActiveMarketKey = QStringLiteral("com.dravik.activeMarketID");
    // Where a registry that could not be read at all is kept when a new one replaces it.
    static inline const QString kUnreadableMarketsKey = QStringLiteral("com.dravik.markets.unreadable");
    static inline const QString kDefaultStoreFileName = QStringLiteral("__default__");
    static inline const QString kDefaultMarketName = QStringLiteral("Default Market");

    // The user's own settings and the application's data folder.
    MarketRegistry();
    // For tests and tools: any settings object (e.g. an INI file) and any data folder; the
    // first store's file is then "default.store" in that folder.
    MarketRegistry(std::shared_ptr<QSettings> settings, QString supportDirectory);

    QSettings& settings() const { return *m_settings; }

    // GenericDataLocation/"Dravik"; created on every access, failures ignored.
    QString supportDirectory() const;
    // supportDirectory/"Markets"; created on every access, failures ignored.
    QString marketsDirectory() const;

    std::vector<MarketInfo> allMarkets() const;
    // Whether a registered store has this file name, read from the settings file itself: a store
    // that another running copy registered a moment ago counts.
    bool listsStoreFile(const QString& storeFileName) const;
    std::optional<QUuid> activeMarketID() const;
    std::optional<MarketInfo> activeMarket() const;

    // The store to open: the active one, else the first registered (made active), else a new
    // "Default Market" at the default location (made active).
    MarketInfo bootstrapIfNeeded();
    // Appends a store; no file name gives "<ID>.store". Does not change the active store.
    // Throws StoreFileNameError for a file name other than "__default__" or "<UUID>.store".
    MarketInfo createMarket(const QString& name, const std::optional<QString>& storeFileName = std::nullopt);
    void setActive(const MarketInfo& market);
    void removeMarket(const QUuid& id);

    // "__default__" or a UUID text followed by ".store"; nothing else (no paths).
    static bool isAllowedStoreFileName(const QString& fileName);
    // The database file of a store; throws StoreFileNameError for a refused file name.
    QString storeFilePath(const MarketInfo& market) const;
    // Where the "__default__" store lives (outside Markets).
    QString defaultStoreLocation() const { return m_defaultStoreLocation; }

private:
    void writeMarkets(const std::vector<MarketInfo>& markets);

    std::shared_ptr<QSettings> m_settings;
    QString m_supportDirectory;
    QString m_defaultStoreLocation;
};
