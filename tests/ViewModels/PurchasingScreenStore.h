#pragma once

#include "Services/AppEnvironment.h"
#include "Services/PurchasingTestStore.h"
#include "Services/SessionStore.h"

// The purchasing store with a service environment and an administrator signed in, for the
// purchasing screens' rules.
struct PurchasingScreenStore : PurchasingTestStore {
    SessionStore session;
    AppEnvironment env{ctx};

    PurchasingScreenStore()
    {
        env.setSession(&session);
        session.setCurrentUser(admin);
        session.setSettings(settings);
    }
};
