#pragma once

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/Cart.h"
#include "Services/PaymentInput.h"
#include "Services/SaleMoney.h"
#include "Services/SalesService.h"
#include "Services/SessionStore.h"
#include "Services/TaxSetup.h"
#include "support/TestSupport.h"

#include <functional>
#include <map>
#include <memory>

// A store ready to sell: settings, an administrator and a cashier, an open till shift and the
// environment with every service, the cashier signed in.
struct CheckoutTestStore {
    TempStoreDir dir;
    FixedClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 30), Qt::UTC)};
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    SessionStore session;
    AppEnvironment env{ctx};
    AppSettings* settings = nullptr;
    User* admin = nullptr;
    User* cashier = nullptr;
    TillShift* shift = nullptr;

    CheckoutTestStore()
    {
        env.setSession(&session);
        settings = ctx.create<AppSettings>();
        admin = ctx.create<User>(QStringLiteral("Ama Mensah"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
        cashier = ctx.create<User>(QStringLiteral("Kofi Boateng"), QStringLiteral("kofi"), QStringLiteral("h"), QStringLiteral("s"),
                                   UserRole::cashier);
        shift = ctx.create<TillShift>(cashier, 200.0);
        ctx.save();
        session.setSettings(settings);
        session.setCurrentUser(cashier);
        session.setCurrentTillShift(shift);
    }

    SalesService& sales() { return env.salesService(); }

    Product* product(const QString& name, double price, double stock = 100, double rate = 0, ProductType type = ProductType::inventory,
                     SellingUnit unit = SellingUnit::each)
    {
        auto* p = ctx.create<Product>(QStringLiteral("SKU-") + name, QString(), name, nullptr, price / 2, price, rate, stock, 5.0, QString(),
                                      true, type, unit);
        ctx.save();
        return p;
    }

    Customer* customer(const QString& name, qint64 points = 0)
    {
        auto* c = ctx.create<Customer>(name, QString(), QString(), QString(), points);
        ctx.save();
        return c;
    }

    // Every cash sale opens the drawer through the receipt printer on `queue`, and every sale
    // prints its receipt there.
    void printAndOpenDrawerThrough(const QString& queue)
    {
        settings->setReceiptPrinterQueue(queue);
        settings->setPrintReceiptAutomatically(true);
        settings->setCashDrawerEnabled(true);
        settings->setCashDrawerConnectionRaw(QStringLiteral("receiptPrinter"));
        settings->setCashDrawerOpenOnCashSale(true);
        ctx.save();
    }

    static PaymentInput cash(double amount, double tendered) { return {PaymentMethodType::cash, amount, tendered, QString()}; }
    static PaymentInput card(double amount) { return {PaymentMethodType::card, amount, 0, QString()}; }

    // Sells the cart by the cashier, paying its total in exact cash.
    Sale* sell(const Cart& cart)
    {
        const double total = cart.calculation(settings->taxInclusivePricing()).total;
        return sales().checkout(cart, {cash(total, total)}, cashier, shift, settings);
    }

    // Runs an operation expected to fail with the error type E and gives its message.
    template <class E> static QString failure(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const E& e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    }
};

// A store whose products carry the Ghana levies (VAT 15 %, NHIL 2.5 %, GETFund 2.5 %), prices with
// tax on top or included.
struct LeviedStore {
    CheckoutTestStore s;

    explicit LeviedStore(bool included)
    {
        s.settings->setTaxInclusivePricing(included);
        s.settings->setApproveDiscounts(false);
        s.settings->setLoyaltyRedeemPoints(100);
        s.settings->setLoyaltyRedeemValue(1);
        s.settings->setLoyaltyMinimumRedeem(1);
        s.ctx.save();
        TaxSetup::ensure(s.ctx, s.settings);
    }

    Product* product(const QString& name, double price, bool taxed, SellingUnit unit = SellingUnit::each)
    {
        Product* p = s.product(name, price, 1e6, 0, ProductType::inventory, unit);
        if (taxed)
            TaxSetup::applyDefault(*p, s.ctx, s.settings);
        s.ctx.save();
        return p;
    }
};

// The sales' levy rows as their receipts show them, summed by label.
inline std::map<QString, std::int64_t> receiptLevies(const std::vector<Sale*>& sales)
{
    std::map<QString, std::int64_t> out;
    for (Sale* sale : sales)
        for (const SaleMoney::LevyRow& row : SaleMoney::of(*sale).levyRows())
            out[row.label] += row.cents;
    return out;
}
