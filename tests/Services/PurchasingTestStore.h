#pragma once

#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Supplier.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/PurchaseOrderService.h"
#include "Utilities/Clock.h"
#include "support/TestSupport.h"

#include <QLocale>
#include <memory>

// A fresh store with a settings record, an administrator and the purchase-order service, for
// the purchasing rules. Time is pinned; dates are written in US English.
struct PurchasingTestStore {
    TempStoreDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)};
    QLocale savedLocale = QLocale();
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    AppSettings* settings = ctx.create<AppSettings>();
    User* admin = ctx.create<User>(QStringLiteral("Ama Mensah"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"),
                                   UserRole::admin);
    PurchaseOrderService service{ctx};

    PurchasingTestStore()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ctx.save();
    }
    ~PurchasingTestStore() { QLocale::setDefault(savedLocale); }

    Product* product(const QString& name, double stock = 0, double reorderLevel = 5, const QString& supplier = QString(),
                     SellingUnit unit = SellingUnit::each, double cost = 2, ProductType type = ProductType::inventory)
    {
        auto* p = ctx.create<Product>(QString(), QString(), name, nullptr, cost, cost * 2, 0.0, stock, reorderLevel, supplier, true, type, unit);
        p->setCreatedAt(Clock::now());
        p->setUpdatedAt(Clock::now());
        ctx.save();
        return p;
    }

    Supplier* supplier(const QString& name, const QString& phone = QString(), const QString& email = QString())
    {
        auto* s = ctx.create<Supplier>(name, phone, email, QString(), QString(), true);
        ctx.save();
        return s;
    }

    // A saved draft with the given number and supplier name.
    PurchaseOrder* order(const QString& number, const QString& supplierName = QString(), Supplier* supplier = nullptr)
    {
        auto* o = ctx.create<PurchaseOrder>(number, supplier, supplierName, admin);
        ctx.save();
        return o;
    }

    // A line added through the service (saved).
    PurchaseOrderLine* line(PurchaseOrder& o, Product& p, double quantity, std::optional<double> cost = std::nullopt)
    {
        return service.addLine(o, p, quantity, cost, true);
    }

    void setStatus(PurchaseOrder& o, PurchaseOrderStatus status)
    {
        o.setStatusRaw(PurchaseOrderStatuses::rawValue(status));
        ctx.save();
    }
};

// The message of what `f` throws as a PurchaseOrderError; empty when it throws nothing.
template <class F> QString purchaseOrderErrorOf(F&& f)
{
    try {
        f();
    } catch (const PurchaseOrderError& e) {
        return e.message();
    }
    return QString();
}
