#pragma once

#include <QString>

// Creates a further store's database: its settings record with the business name and its first
// administrator. Nothing else; the store's maintenance adds the default taxes at its first open.
namespace MarketProvisioner {

// Names are trimmed (the password never is). Throws MarketProvisioningError before anything is
// created when a name is empty or the password is shorter than 6 characters, or the store's
// error when the file cannot be created or saved. Does not register the store.
void provision(const QString& storeFile, const QString& marketName, const QString& adminName, const QString& adminUsername,
               const QString& adminPassword);

} // namespace MarketProvisioner
