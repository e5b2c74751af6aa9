/*
 * Opens the active store at start-up and turns each way that can fail into a message for the
 * person. The registry is bootstrapped first, then the database file is opened, then the optional
 * maintenance runs. Only the first two steps throw StartupError; a maintenance failure is carried
 * in the result instead. rootAppeared later loads the settings and the open till shift into the
 * session, and returns any read error's text instead of throwing.
 */
#include "Services/AppStartup.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreInUseError.h"
#include "Persistence/StoreLockError.h"
#include "Services/AppEnvironment.h"
#include "Services/FileWriteError.h"
#include "Services/MarketRegistry.h"
#include "Services/ServicesLog.h"
#include "Services/SessionStore.h"
#include "Utilities/Brand.h"

#include <QFileInfo>

namespace AppStartup {

// Adds a closing full stop only when the description lacks one, so "disk full" ends as "…: disk
// full.".
QString fatalMessage(const QString& storeName, bool creating, const QString& errorDescription)
{
    QString text = (creating ? QStringLiteral("%1 couldn’t create the store “%2”: ") : QStringLiteral("%1 couldn’t open the store “%2”: "))
                       .arg(Brand::productName(), storeName)
        + errorDescription;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString inUseMessage(const QString& storeName)
{
    return QStringLiteral("The store \u201C%1\u201D is already open in another copy of Merovant on this computer. "
                          "Close that copy first, then open Merovant again.")
        .arg(storeName);
}

QString lockFailedMessage(const QString& storeName, const StoreLockError& error)
{
    QString text = QStringLiteral("The store \u201C%1\u201D can\u2019t be opened: its folder can\u2019t be written: %2.").arg(storeName, error.problem());
    if (error.diskFull())
        text += QStringLiteral(" Make room on that disk, then open Merovant again.");
    return text;
}

QString maintenanceProblemTitle()
{
    return QStringLiteral("Store Maintenance");
}

QString maintenanceProblemMessage(const QString& errorDescription)
{
    return QStringLiteral("Merovant couldn’t finish bringing this store’s records up to date: ") + errorDescription
        + QStringLiteral("\n\nYou can go on working. The update runs again the next time the store opens.");
}

OpenedStore openActiveStore(MarketRegistry& registry, const std::function<void(ModelContext&)>& maintenance)
{
    OpenedStore opened;
    try {
        opened.market = registry.bootstrapIfNeeded();
    } catch (const FileWriteError& e) {
        // Only a first store that cannot be listed stops here.
        throw StartupError(fatalMessage(MarketRegistry::kDefaultMarketName, true, e.message()));
    }
    bool creating = false;
    try {
        opened.path = registry.storeFilePath(opened.market);
        // Checked before the open call, so the wording reflects the file as it was. A missing or
        // zero-byte file makes a failure read as creating the store.
        creating = !QFileInfo::exists(opened.path) || QFileInfo(opened.path).size() == 0;
        opened.container = ModelContainer::open(opened.path, POSSchema::all());
    } catch (const StoreInUseError&) {
        throw StartupError(inUseMessage(opened.market.name));
    } catch (const StoreLockError& e) {
        throw StartupError(lockFailedMessage(opened.market.name, e));
    } catch (const DravikError& e) {
        throw StartupError(fatalMessage(opened.market.name, creating, e.message()));
    }
    // Without a maintenance function, the store is returned as opened, with no settings check.
    if (!maintenance)
        return opened;
    ModelContext& context = opened.container->mainContext();
    try {
        // A store that has never been set up is left untouched.
        if (context.count<AppSettings>() > 0)
            maintenance(context);
    } catch (const std::exception& e) {
        // The maintenance undid its own changes; start-up goes on and the window says why.
        const QString description = dynamic_cast<const DravikError*>(&e) ? static_cast<const DravikError&>(e).message()
                                                                           : QString::fromUtf8(e.what());
        // The description is the DravikError message when there is one, else what() read as UTF-8.
        // It is both logged and kept in the result for the window to show.
        qCWarning(lcServices).noquote() << "Store maintenance failed:" << description;
        opened.maintenanceProblem = maintenanceProblemMessage(description);
    }
    return opened;
}

std::unique_ptr<AppEnvironment> buildEnvironment(ModelContext& context)
{
    return std::make_unique<AppEnvironment>(context);
}

TillShift* currentOpenShift(ModelContext& context)
{
    // Returns the first shift stored with statusRaw "open". If several are open, which one comes
    // back depends on the fetch's default order.
    return context.first<TillShift>(FetchDescriptor<TillShift>{}.where("statusRaw", QStringLiteral("open")));
}

std::optional<QString> rootAppeared(AppEnvironment& environment, SessionStore& session)
{
    try {
        // Settings are set first, so the session keeps them even when the shift lookup then fails.
        // On any DravikError, the error text is returned for the window.
        session.setSettings(environment.loadOrCreateSettings());
        session.setCurrentTillShift(currentOpenShift(environment.modelContext()));
    } catch (const DravikError& e) {
        qCWarning(lcServices).noquote() << "The store could not be read when the window appeared:" << e.message();
        return e.message();
    }
    return std::nullopt;
}

} // namespace AppStartup
