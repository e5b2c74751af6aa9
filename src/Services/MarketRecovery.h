#pragma once

#include "Services/MarketInfo.h"

#include <QDateTime>
#include <optional>
#include <utility>
#include <vector>

class MarketRegistry;

// Store files in the data folder that the list of stores does not name: what is left when the
// list and its copy were both lost (an older version left the list empty on a full disk, say),
// or when a program was stopped between making a store and listing it. Each is listed again:
// with the id and name its own backups carry (backups of its business in its backup folder that
// all name one store no listed store is), so those backups still count as its own; else with a
// new id, the default store as "Default Market" and another as the business its settings name.
// A file that is no SQLite store, or one a restore is still marking as its own
// (BackupLeftovers), is left alone.
namespace MarketRecovery {

// The stores to list, in the order of their files' names; `listed` are those already listed.
// `documents` is where the default backup folder is.
std::vector<MarketInfo> unlistedStores(const MarketRegistry& registry, const std::vector<MarketInfo>& listed, const QDateTime& now,
                                       const QString& documents);

// What a store's settings record says, read without opening the store for writing; empty texts
// when it cannot be read.
struct StoreFacts {
    QString businessName;
    QString backupFolder;
};
StoreFacts readFacts(const QString& storeFile);

// The id and registry name that the backups of this business in `folder` carry, when they all
// carry one id and no id in `taken`.
std::optional<std::pair<QUuid, QString>> identityFromBackups(const QString& businessName, const QString& folder,
                                                             const std::vector<MarketInfo>& taken);

} // namespace MarketRecovery
