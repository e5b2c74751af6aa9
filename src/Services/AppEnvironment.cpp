#include "Services/AppEnvironment.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Services/AuthService.h"
#include "Services/InventoryService.h"
#include "Services/MarketRegistry.h"

AppEnvironment::AppEnvironment(ModelContext& modelContext, std::unique_ptr<AuthServicing> authService,
                               std::unique_ptr<InventoryServicing> inventoryService)
    : m_modelContext(modelContext)
{
    // Built in a fixed order; no service does anything while it is built.
    m_inventoryService = inventoryService ? std::move(inventoryService) : std::make_unique<InventoryService>(modelContext);
    m_authService = authService ? std::move(authService) : std::make_unique<AuthService>(modelContext);
}

AppEnvironment::~AppEnvironment() = default;

AppSettings* AppEnvironment::loadOrCreateSettings()
{
    try {
        if (AppSettings* existing = m_modelContext.first<AppSettings>())
            return existing;
    } catch (const StoreError&) {
        // An unreadable settings table counts as none.
    }
    AppSettings* created = m_modelContext.create<AppSettings>();
    try {
        m_modelContext.save();
    } catch (const StoreError&) {
        // The record stays in the context; the next successful save writes it.
    }
    return created;
}

MarketRegistry& AppEnvironment::marketRegistry()
{
    if (!m_marketRegistry)
        m_marketRegistry = std::make_shared<MarketRegistry>();
    return *m_marketRegistry;
}

void AppEnvironment::setMarketRegistry(std::shared_ptr<MarketRegistry> registry)
{
    m_marketRegistry = std::move(registry);
}
