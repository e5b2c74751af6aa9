/*
 * Lists the stores the market registry knows, marks the active one, and switches stores by storing
 * the choice and relaunching. Rows are rebuilt from the registry on every call, and the action
 * bus's storesChanged is passed on as rowsChanged. A switch runs in order: permission check, a
 * skip if the store is already open, leaving the shown screen, storing the choice, relaunching; a
 * failed step stops the rest.
 */
#include "ViewModels/StoresSettingsModel.h"

#include "Services/AppEnvironment.h"
#include "Services/BackupActions.h"
#include "Services/EditsInPlace.h"
#include "Services/FileWriteError.h"
#include "Services/MarketRegistry.h"
#include "Services/PlatformServices.h"
#include "Services/POSActionBus.h"
#include "ViewModels/ViewModelsLog.h"

StoresSettingsModel::StoresSettingsModel(AppEnvironment& environment, QObject* parent) : QObject(parent), m_environment(environment)
{
    // Without an action bus rowsChanged never fires, though rows() still reads the registry
    // afresh.
    if (POSActionBus* bus = environment.actionBus())
        connect(bus, &POSActionBus::storesChanged, this, &StoresSettingsModel::rowsChanged);
}

std::vector<StoresSettingsModel::Row> StoresSettingsModel::rows() const
{
    MarketRegistry& registry = m_environment.marketRegistry();
    const auto active = registry.activeMarketID();
    std::vector<Row> out;
    for (const MarketInfo& market : registry.allMarkets())
        out.push_back({market, active && *active == market.id});
    return out;
}

void StoresSettingsModel::switchTo(const MarketInfo& market) { switchStore(m_environment, market); }

void StoresSettingsModel::switchStore(AppEnvironment& environment, const MarketInfo& market)
{
    // A store-level command: an administrator's.
    if (!BackupActions::mayBackUp(environment))
        return;
    MarketRegistry& registry = environment.marketRegistry();
    const auto active = registry.activeMarketID();
    if (active && *active == market.id)
        return;
    activateAndRelaunch(environment, market);
}

bool StoresSettingsModel::activateAndRelaunch(AppEnvironment& environment, const MarketInfo& market)
{
    // What was typed into the shown screen is saved before the store closes; a failure keeps it open.
    if (!environment.editsInPlace().leave())
        return false;
    try {
        // A FileWriteError here stops the switch before any relaunch.
        environment.marketRegistry().setActive(market);
    } catch (const FileWriteError& e) {
        // Relaunched now, the same store would open again.
        if (AlertPresenter* alerts = environment.alertPresenter()) {
            Alert alert;
            alert.title = QStringLiteral("Couldn’t Switch Store");
            alert.text = e.message();
            alerts->showAlert(alert);
        } else {
            qCWarning(lcViewModels).noquote() << "The store was not switched:" << e.message();
        }
        return false;
    }
    // With no relauncher the choice is still stored and true is returned.
    if (AppRelauncher* relauncher = environment.relauncher())
        relauncher->relaunch();
    return true;
}

void StoresSettingsModel::newStore()
{
    // The flag is set only while it is false, so an already open sheet is not asked for again.
    if (POSActionBus* bus = m_environment.actionBus(); bus && !bus->showNewMarketSheet())
        bus->setShowNewMarketSheet(true);
}
