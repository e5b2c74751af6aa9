#pragma once

// A small store for the report tests: sales, refunds and voids recorded the way the sale service
// stores them, at local times of March 2025.

#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/SaleFiguresFromLines.h"
#include "support/TestSupport.h"

#include <memory>

// A local moment of March 2025.
inline QDateTime reportMarch(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second, ms));
}

struct ReportTestStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    std::vector<Sale*> sales;

    User* addUser(const QString& name, UserRole role = UserRole::cashier)
    {
        return ctx.create<User>(name, name.toLower(), QStringLiteral("x"), QStringLiteral("y"), role, std::nullopt, true);
    }
    Category* addCategory(const QString& name) { return ctx.create<Category>(name, QString(), qint64(0)); }
    Product* addProduct(const QString& name, double cost = 0, Category* category = nullptr, ProductType type = ProductType::inventory,
                        SellingUnit unit = SellingUnit::each, double stock = 10, double reorder = 5)
    {
        return ctx.create<Product>(QStringLiteral("SKU-") + name, QString(), name, category, cost, 1.0, 0.0, stock, reorder, QString(), true,
                                   type, unit);
    }

    // A sale of the given total; its subtotal and tax follow unless set later.
    Sale* addSale(const QDateTime& at, double total, User* cashier = nullptr, const QString& methodRaw = QStringLiteral("cash"))
    {
        Sale* s = ctx.create<Sale>(QStringLiteral("INV-%1").arg(sales.size() + 1, 4, 10, QLatin1Char('0')), cashier, nullptr, nullptr);
        s->setTimestamp(at);
        s->setSubtotal(total);
        s->setTotal(total);
        if (!methodRaw.isEmpty())
            addPayment(s, methodRaw, total);
        sales.push_back(s);
        return s;
    }
    // A refund of `of`, dated `at`, for -amount, paid back by the same method.
    Sale* addRefund(Sale* of, const QDateTime& at, double amount, const QString& methodRaw = QStringLiteral("cash"))
    {
        Sale* r = addSale(at, -amount, of->cashier(), methodRaw);
        r->setRefundOfSaleID(of->id());
        r->setStatusRaw(QStringLiteral("refunded"));
        return r;
    }
    void voidSale(Sale* s, const std::optional<QDateTime>& at)
    {
        s->setStatusRaw(QStringLiteral("voided"));
        s->setVoidedAt(at);
    }
    // A line of the sale; the sale's figures become those of its lines, as the checkout records
    // them (the first line replaces the total addSale was given).
    SaleItem* addLine(Sale* sale, Product* product, double quantity, double unitPrice, double unitCost = 0, double taxRate = 0,
                      double lineDiscount = 0, bool pricesIncludeTax = false)
    {
        SaleItem* item = ctx.create<SaleItem>(product, quantity, unitPrice, unitCost, taxRate, lineDiscount, pricesIncludeTax);
        item->setSale(sale);
        setSaleFiguresFromLines(*sale);
        return item;
    }
    Payment* addPayment(Sale* sale, const QString& methodRaw, double amount)
    {
        Payment* p = ctx.create<Payment>(PaymentMethodType::cash, amount, amount, 0.0, QString());
        p->setMethodRaw(methodRaw);
        p->setSale(sale);
        return p;
    }
};
