#pragma once

// The report test store with a service environment, an administrator signed in and the clock
// pinned to noon of 5 March 2025, for the reports screen's and the dashboard's rules.

#include "Services/AppEnvironment.h"
#include "Services/MarketRegistry.h"
#include "Services/ReportTestStore.h"
#include "Services/SessionStore.h"


struct ReportScreenStore : ReportTestStore {
    FixedClock clock{reportMarch(5, 12)};
    User* admin = addUser(QStringLiteral("Adjoa"), UserRole::admin);
    AppSettings* settings = ctx.create<AppSettings>();
    SessionStore session;
    AppEnvironment env{ctx};

    ReportScreenStore()
    {
        env.setMarketRegistry(std::make_shared<MarketRegistry>(
            dir.path(QStringLiteral("registry.ini")), dir.path(QStringLiteral("support"))));
        env.setSession(&session);
        settings->setBusinessName(QStringLiteral("Kofi's Corner"));
        ctx.save();
        session.setCurrentUser(admin);
        session.setSettings(settings);
    }
};
