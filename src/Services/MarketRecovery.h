#pragma once

#include "Services/MarketInfo.h"

#include <QDateTime>
#include <vector>

class MarketRegistry;

// Store files in the data folder that the list of stores does not name: what is left when the
// list and its copy were both lost (an older version left the list empty on a full disk, say),
// or when a program was stopped between making a store and listing it. Each is listed again with
// a new id: the default store as "Default Market", another as the business its settings name.
// A file that is no SQLite store, or one a restore is still marking as its own
// (BackupLeftovers), is left alone.
namespace MarketRecovery {

// The stores to list, in the order of their files' names; `listed` are those already listed.
std::vector<MarketInfo> unlistedStores(const MarketRegistry& registry, const std::vector<MarketInfo>& listed, const QDateTime& now);

// The business name in a store's settings record, read without opening the store for writing;
// empty when it cannot be read.
QString businessName(const QString& storeFile);

} // namespace MarketRecovery
