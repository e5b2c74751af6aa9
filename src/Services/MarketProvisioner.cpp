/*
 * Checks a new store's fields, then opens its database and writes the settings record with the
 * business name and the first admin account through AuthService.
 */
#include "Services/MarketProvisioner.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Persistence/ModelContainer.h"
#include "Services/AuthService.h"
#include "Services/MarketProvisioningError.h"
#include "Utilities/Graphemes.h"

namespace MarketProvisioner {

void provision(const QString& storeFile, const QString& marketName, const QString& adminName, const QString& adminUsername,
               const QString& adminPassword)
{
    const QString business = marketName.trimmed();
    const QString name = adminName.trimmed();
    const QString username = adminUsername.trimmed();
    // Every check runs before ModelContainer::open, so refused input leaves no file behind; the
    // password is counted untrimmed.
    if (business.isEmpty() || name.isEmpty() || username.isEmpty() || Graphemes::count(adminPassword) < 6)
        throw MarketProvisioningError();

    auto container = ModelContainer::open(storeFile, POSSchema::all());
    ModelContext& context = container->mainContext();
    AppSettings* settings = context.create<AppSettings>();
    settings->setBusinessName(business);
    // The account is saved together with the settings record.
    AuthService(context).createUser(name, username, adminPassword, UserRole::admin);
}

} // namespace MarketProvisioner
