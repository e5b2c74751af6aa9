#pragma once

#include "Services/AppEnvironment.h"
#include "Services/MarketRegistry.h"
#include "Services/PurchasingTestStore.h"
#include "Services/SessionStore.h"


// The purchasing store with a service environment and an administrator signed in, for the
// purchasing screens' rules.
struct PurchasingScreenStore : PurchasingTestStore {
    SessionStore session;
    AppEnvironment env{ctx};

    PurchasingScreenStore()
    {
        // A registry of its own: no test reads this computer's list of stores.
        env.setMarketRegistry(std::make_shared<MarketRegistry>(
            dir.path(QStringLiteral("registry.ini")), dir.path(QStringLiteral("support"))));
        env.setSession(&session);
        session.setCurrentUser(admin);
        session.setSettings(settings);
    }
};
