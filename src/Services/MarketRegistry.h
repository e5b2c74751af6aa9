#pragma once

#include "Services/MarketInfo.h"
#include "Utilities/DravikError.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

// A store file name the registry will not use.
class StoreFileNameError : public DravikError {
public:
    explicit StoreFileNameError(const QString& fileName);
};

class FileIO;
class SettingsFile;

// The stores on this computer and which one opens at the next launch, kept in the user's
// settings under "com.dravik.markets" (JSON array) and "com.dravik.activeMarketID", and the list
// once more beside the stores ("Markets.json" in the data folder). Every call reads the settings
// again. An entry that does not read is skipped; a list that does not read at all is read from
// its copy. A change that cannot be written throws FileWriteError ("The list of stores couldn’t
// be saved: No space left on device.") and changes nothing: the list on disk stays whole.
class MarketRegistry {
public:
    static inline const QString kMarketsKey = QStringLiteral("com.dravik.markets");
    static inline const QString kActiveMarketKey = QStringLiteral("com.dravik.activeMarketID");
    // Where a registry that could not be read at all is kept when a new one replaces it.
    static inline const QString kUnreadableMarketsKey = QStringLiteral("com.dravik.markets.unreadable");
    static inline const QString kDefaultStoreFileName = QStringLiteral("__default__");
    static inline const QString kDefaultMarketName = QStringLiteral("Default Market");

    // Where the copy of the list is kept, in the data folder.
    static inline const QString kListCopyFileName = QStringLiteral("Markets.json");

    // The user's own settings ("Dravik/Dravik.conf" in the configuration folder) and the
    // application's data folder.
    MarketRegistry();
    // For tests and tools: any settings file (INI) and any data folder; the first store's file is
    // then "default.store" in that folder. Files are written through `io`.
    MarketRegistry(const QString& settingsFile, QString supportDirectory);
    MarketRegistry(const QString& settingsFile, QString supportDirectory, FileIO& io);
    ~MarketRegistry();

    // The application's settings file, which holds the registry (and the printer chosen last).
    SettingsFile& settings() const { return *m_settings; }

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
    // "Default Market" at the default location (made active). Store files in the data folder that
    // the list does not name (the list and its copy lost) are listed again first
    // (MarketRecovery). Throws FileWriteError only when a new store had to be registered and the
    // list could not be written; a list that only needed mending stays as it is on disk then.
    MarketInfo bootstrapIfNeeded();
    // Appends a store (one already listed with that file name is replaced, and keeps its id, which
    // the store returned carries); no file name gives
    // "<ID>.store". Does not change the active store. Throws StoreFileNameError for a file name
    // other than "__default__" or "<UUID>.store", FileWriteError when the list cannot be written.
    MarketInfo createMarket(const QString& name, const std::optional<QString>& storeFileName = std::nullopt);
    // Throws FileWriteError when it cannot be written.
    void setActive(const MarketInfo& market);
    // Throws FileWriteError when the list cannot be written.
    void removeMarket(const QUuid& id);

    // "__default__" or a UUID text followed by ".store"; nothing else (no paths).
    static bool isAllowedStoreFileName(const QString& fileName);
    // The database file of a store; throws StoreFileNameError for a refused file name.
    QString storeFilePath(const MarketInfo& market) const;
    // Where the "__default__" store lives (outside Markets).
    QString defaultStoreLocation() const { return m_defaultStoreLocation; }

private:
    // The list under kMarketsKey; none when it is missing or not a JSON array.
    std::optional<std::vector<MarketInfo>> storedList() const;
    std::optional<std::vector<MarketInfo>> copiedList() const;
    // The stored list, else its copy (noted), else none.
    std::vector<MarketInfo> listOrItsCopy(const std::optional<std::vector<MarketInfo>>& stored) const;
    // Writes the list, and the active id when given (an invalid id removes it), in one write of
    // the settings file, then its copy. `extra` goes into the same write.
    void writeMarkets(const std::vector<MarketInfo>& markets, const std::optional<QUuid>& active = std::nullopt,
                      bool changeActive = false, const std::vector<std::pair<QString, QVariant>>& extra = {});
    void writeActive(const std::optional<QUuid>& active);

    std::unique_ptr<SettingsFile> m_settings;
    FileIO& m_io;
    QString m_supportDirectory;
    QString m_defaultStoreLocation;
};
