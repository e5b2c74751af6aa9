/*
 * Sets up a throwaway store for the catalogue view-model tests: a temporary folder, a container
 * opened in it with the whole schema, its main context, a clock held at a fixed moment, and one
 * administrator user saved by the constructor. product() adds and saves one product per call.
 */
#pragma once

#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include "Utilities/Clock.h"
#include <memory>

// A fresh store file with a signed-in administrator, for the catalogue screens' rules.
struct CatalogueTestStore {
    TempStoreDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)};
    // Members are built in declaration order, so dir must stay above container, and container
    // above ctx and admin, which both reach through it.
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    User* admin = ctx.create<User>(QStringLiteral("Ama Mensah"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"),
                                   UserRole::admin);

    CatalogueTestStore() { ctx.save(); }

    Product* product(const QString& name, double cost = 0, ProductType type = ProductType::inventory, double stock = 0)
    {
        auto* p = ctx.create<Product>(QString(), QString(), name, nullptr, cost, 0.0, 0.0, stock, 5.0, QString(), true, type,
                                      SellingUnit::each);
        p->setCreatedAt(Clock::now());
        p->setUpdatedAt(Clock::now());
        ctx.save();
        return p;
    }
};
