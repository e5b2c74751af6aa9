#include "ViewModels/NewMarketViewModel.h"

#include "Services/AppEnvironment.h"
#include "Services/EditsInPlace.h"
#include "Services/MarketProvisioner.h"
#include "Services/MarketRegistry.h"
#include "Services/POSActionBus.h"
#include "Services/PlatformServices.h"
#include "Services/StoreFiles.h"
#include "ViewModels/StoresSettingsModel.h"

#include <QDir>
#include <QUuid>

NewMarketViewModel::NewMarketViewModel(AppEnvironment& environment, QObject* parent) : QObject(parent), m_environment(environment) {}

QString NewMarketViewModel::successText() const
{
    if (!m_createdMarket)
        return {};
    return QStringLiteral("\"%1\" is ready. Switch to it now to start using it — the app needs to restart to load its data.")
        .arg(m_createdMarket->name);
}

bool NewMarketViewModel::create()
{
    m_errorMessage.reset();
    emit changed();
    // Compared as typed: this check comes before every other.
    if (adminPassword != confirmPassword) {
        m_errorMessage = QStringLiteral("Passwords don't match.");
        emit changed();
        return false;
    }
    MarketRegistry& registry = m_environment.marketRegistry();
    const QString fileName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".store");
    const QString location = QDir(registry.marketsDirectory()).filePath(fileName);
    try {
        MarketProvisioner::provision(location, marketName, adminName, adminUsername, adminPassword);
        // Registered only once the file is complete, so no entry ever names a missing file.
        m_createdMarket = registry.createMarket(marketName.trimmed(), fileName);
    } catch (const DravikError& e) {
        StoreFiles::remove(location, m_environment.fileIO());
        m_errorMessage = e.message();
        emit changed();
        return false;
    }
    // Listed at once wherever the stores are shown, whether or not the person switches now.
    if (POSActionBus* bus = m_environment.actionBus())
        bus->announceStoresChanged();
    emit changed();
    return true;
}

void NewMarketViewModel::switchAndRelaunch()
{
    if (!m_createdMarket)
        return;
    // What was typed into the shown screen is saved before the store closes; a failure keeps it
    // open, showing why. A choice that cannot be saved says so; the new store stays listed.
    StoresSettingsModel::activateAndRelaunch(m_environment, *m_createdMarket);
}
