#pragma once

// A store with a settings record and helpers that record sales, refunds and voided sales the way
// the sale service stores them, for the receipt tests.

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <memory>

// VAT 15 %, NHIL 2.5 %, GETFund Levy 2.5 %, as sale lines keep them.
inline QString receiptStandardTaxMix()
{
    return QStringLiteral("VAT|0.15\nNHIL|0.025\nGETFund Levy|0.025");
}

struct ReceiptTestStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    AppSettings* settings = ctx.create<AppSettings>();

    User* addCashier(const QString& name)
    {
        return ctx.create<User>(name, name.toLower(), QStringLiteral("x"), QStringLiteral("y"), UserRole::cashier, std::nullopt, true);
    }
    Customer* addCustomer(const QString& name, const QString& phone = {}, const QString& email = {}, qint64 points = 0)
    {
        return ctx.create<Customer>(name, phone, email, QString(), points);
    }
    Sale* addSale(const QString& invoice, User* cashier = nullptr, Customer* customer = nullptr)
    {
        Sale* s = ctx.create<Sale>(invoice, cashier, customer, nullptr);
        s->setTimestamp(QDateTime(QDate(2025, 3, 14), QTime(15, 9), Qt::UTC));
        return s;
    }
    SaleItem* addLine(Sale* sale, const QString& name, double quantity, double unitPrice, double lineDiscount = 0,
                      const QString& unitRaw = QStringLiteral("each"), const QString& taxMix = QString(), double taxRate = 0,
                      const QString& staffName = QString())
    {
        SaleItem* item = ctx.create<SaleItem>(nullptr, quantity, unitPrice, 0.0, taxRate, lineDiscount, false);
        item->setProductNameSnapshot(name);
        item->setSellingUnitRaw(unitRaw);
        item->setTaxComponentsRaw(taxMix);
        item->setStaffName(staffName);
        item->setSale(sale);
        return item;
    }
    Payment* addPayment(Sale* sale, const QString& methodRaw, double amount, double tendered = 0, double change = 0)
    {
        Payment* p = ctx.create<Payment>(PaymentMethodType::cash, amount, tendered, change, QString());
        p->setMethodRaw(methodRaw);
        p->setSale(sale);
        return p;
    }

    // The worked sale: two taxed lines (one by weight, one discounted), a sale discount, 100
    // points redeemed for 5.00, cash with change and mobile money. Each line's discount holds its
    // own and its share of the sale's 8.00 (by 118 and 18), and the tax is on what is left.
    Sale* addWorkedSale(User* cashier, Customer* customer)
    {
        Sale* s = addSale(QStringLiteral("INV-20250314-0042"), cashier, customer);
        addLine(s, QStringLiteral("Rice 5kg"), 2, 60.00, 8.94, QStringLiteral("each"), receiptStandardTaxMix(), 0.2);
        addLine(s, QStringLiteral("Tomatoes"), 1.5, 12.00, 1.06, QStringLiteral("kg"), receiptStandardTaxMix(), 0.2);
        s->setSubtotal(138.00);
        s->setLineDiscountTotal(2.00);
        s->setSaleDiscount(3.00);
        s->setPointsDiscount(5.00);
        s->setPointsRedeemed(100);
        s->setPointsEarned(15);
        s->setTaxTotal(25.60);
        s->setTotal(153.60);
        addPayment(s, QStringLiteral("cash"), 100.00, 120.00, 20.00);
        addPayment(s, QStringLiteral("mobileMoney"), 53.60, 53.60, 0);
        return s;
    }

    // A refund of one bag of rice from the worked sale: negative amounts, points given back and
    // taken back.
    Sale* addWorkedRefund(User* cashier, Customer* customer)
    {
        Sale* s = addSale(QStringLiteral("INV-20250314-0043"), cashier, customer);
        s->setRefundOfSaleID(QUuid::createUuid());
        s->setStatusRaw(QStringLiteral("refunded"));
        addLine(s, QStringLiteral("Rice 5kg"), -1, 60.00, -1.00, QStringLiteral("each"), receiptStandardTaxMix(), 0.2);
        s->setSubtotal(-60.00);
        s->setLineDiscountTotal(-1.00);
        s->setTaxTotal(-11.80);
        s->setTotal(-70.80);
        s->setPointsRedeemed(-100);
        s->setPointsEarned(-12);
        addPayment(s, QStringLiteral("cash"), -70.80);
        return s;
    }
};
