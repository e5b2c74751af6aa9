#pragma once

#include "Models/POSSchema.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include <memory>

// A fresh store file with the full schema, for the shell's tests.
struct ShellTestStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& context = container->mainContext();

    // An account with no usable password, for tests that do not sign in by password.
    User* addUser(const QString& username, UserRole role = UserRole::cashier, bool active = true)
    {
        User* u = context.create<User>(username, username, QStringLiteral("x"), QStringLiteral("y"), role, std::nullopt, active);
        context.save();
        return u;
    }
};
