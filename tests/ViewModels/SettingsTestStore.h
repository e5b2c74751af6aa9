#pragma once

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/POSActionBus.h"
#include "Services/SessionStore.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <memory>

// A store with its settings record and a signed-in administrator, for the settings sections.
struct SettingsTestStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    AppSettings* settings = ctx.create<AppSettings>();
    // Accounts made here carry no usable password; the tests that sign in create their own.
    User* admin = ctx.create<User>(QStringLiteral("Efua Owusu"), QStringLiteral("efua"), QStringLiteral("h"), QStringLiteral("s"),
                                   UserRole::admin);
    SessionStore session;
    POSActionBus bus;
    AppEnvironment env{ctx};
    // Numbers typed in the tests read the same on every machine.
    QLocale locale{QLocale::English, QLocale::UnitedStates};

    SettingsTestStore()
    {
        ctx.save();
        session.setSettings(settings);
        session.setCurrentUser(admin);
        env.setSession(&session);
        env.setActionBus(&bus);
    }

    User* user(const QString& name, UserRole role, const std::optional<QString>& pin = std::nullopt, bool active = true)
    {
        User* u = ctx.create<User>(name, name.toLower(), QStringLiteral("h"), QStringLiteral("s"), role, pin, active);
        ctx.save();
        return u;
    }
};
