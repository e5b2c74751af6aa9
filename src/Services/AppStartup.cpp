#include "Services/AppStartup.h"

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/TillShift.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreInUseError.h"
#include "Services/AppEnvironment.h"
#include "Services/MarketRegistry.h"
#include "Services/SessionStore.h"

namespace AppStartup {

QString fatalMessage(const QString& errorDescription)
{
    return QStringLiteral("Could not create ") + QLatin1String(kPersistenceLayerName) + QStringLiteral(" ModelContainer: ")
        + errorDescription;
}

QString inUseMessage(const QString& storeName)
{
    return QStringLiteral("The store \u201C%1\u201D is already open in another copy of Merovant on this computer. "
                          "Close that copy first, then open Merovant again.")
        .arg(storeName);
}

OpenedStore openActiveStore(MarketRegistry& registry, const std::function<void(ModelContext&)>& maintenance)
{
    OpenedStore opened;
    opened.market = registry.bootstrapIfNeeded();
    try {
        opened.path = registry.storeFilePath(opened.market);
        opened.container = ModelContainer::open(opened.path, POSSchema::all());
    } catch (const StoreInUseError&) {
        throw StartupError(inUseMessage(opened.market.name));
    } catch (const DravikError& e) {
        throw StartupError(fatalMessage(e.message()));
    }
    ModelContext& context = opened.container->mainContext();
    // A store that has never been set up is left untouched.
    if (maintenance) {
        bool hasSettings = false;
        try {
            hasSettings = context.count<AppSettings>() > 0;
        } catch (const StoreError&) {
        }
        if (hasSettings) {
            try {
                maintenance(context);
            } catch (...) {
                // Maintenance reports nothing; start-up goes on.
            }
        }
    }
    return opened;
}

std::unique_ptr<AppEnvironment> buildEnvironment(ModelContext& context)
{
    return std::make_unique<AppEnvironment>(context);
}

TillShift* currentOpenShift(ModelContext& context)
{
    try {
        return context.first<TillShift>(FetchDescriptor<TillShift>{}.where("statusRaw", QStringLiteral("open")));
    } catch (const StoreError&) {
        return nullptr;
    }
}

void rootAppeared(AppEnvironment& environment, SessionStore& session)
{
    session.setSettings(environment.loadOrCreateSettings());
    session.setCurrentTillShift(currentOpenShift(environment.modelContext()));
}

} // namespace AppStartup
