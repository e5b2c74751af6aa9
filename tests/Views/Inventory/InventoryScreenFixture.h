/*
 * Gives the inventory screen tests a fresh store in a temporary folder with an administrator
 * signed in. It adds helpers to create saved products, deliver change notifications and find
 * widgets by object name. Members are initialised in declaration order: the folder, then the
 * container opened in it, its main context, the session and the environment built on that context.
 */
#pragma once

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QWidget>
#include <memory>

// A store with an administrator signed in, for the inventory screen and its sheet.
struct InventoryScreenFixture {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    SessionStore session;
    AppEnvironment env{ctx};
    User* admin = nullptr;

    InventoryScreenFixture()
    {
        // The environment is given the session before the administrator is created, saved and
        // signed in.
        env.setSession(&session);
        admin = ctx.create<User>("Efua", "efua", "h", "s", UserRole::admin);
        ctx.save();
        session.setCurrentUser(admin);
    }

    Product* product(const QString& name, const QString& sku, double stock, double cost, double reorder = 5,
                     SellingUnit unit = SellingUnit::each, ProductType type = ProductType::inventory)
    {
        // Each product is saved at once, so a view built afterwards reads it from the store. Tests
        // compute stock value as stock times this cost.
        auto* p = ctx.create<Product>(sku, QString(), name, nullptr, cost, cost * 2, 0.0, stock, reorder, QStringLiteral("Acme"), true,
                                      type, unit);
        ctx.save();
        return p;
    }

    // Lets the screen see what changed, as the next turn of the event loop would.
    void settle()
    {
        ctx.flushChangeNotifications();
        QCoreApplication::processEvents();
    }

    template <class T> static T* find(const QWidget* root, const char* name)
    {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};
