/*
 * Builds sales, with their item lines and payments, and account payments in a fresh test store for
 * the journal tests. sale() creates the sale and attaches each described line as a sale item. It
 * then derives the sale's figures from those lines, and only after that attaches the payments.
 * Invoice numbers come from a counter kept in each store, so a store's first sale is INV-1 and its
 * second is INV-2.
 */
#pragma once

#include "Models/CustomerPayment.h"
#include "Models/ModelTestStore.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "support/SaleFiguresFromLines.h"

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

// Sales and account payments for the journal tests, in a fresh store.
struct JournalTestStore : ModelTestStore {
    // Describes one sale item. The defaults give one untaxed, undiscounted inventory unit with
    // zero price and zero cost.
    struct Line {
        double quantity = 1;
        double unitPrice = 0;
        double taxRate = 0;
        double lineDiscount = 0;
        bool pricesIncludeTax = false;
        double unitCost = 0;
        QString productType = QStringLiteral("inventory");
        QString taxComponents{}; // "label|share" lines; empty: one "Tax (rate)" component
    };

    // Each payment is created as cash, with the same amount given and applied and no change. Its
    // method is then overwritten with the raw string, so any method name can be tried.
    Sale* sale(const QDateTime& at, const std::vector<Line>& lines, const std::vector<std::pair<QString, double>>& payments,
               const QString& status = QStringLiteral("completed"))
    {
        Sale* s = ctx.create<Sale>(QStringLiteral("INV-%1").arg(++m_number), nullptr, nullptr, nullptr);
        s->setTimestamp(at);
        s->setStatusRaw(status);
        for (const Line& l : lines) {
            SaleItem* item = ctx.create<SaleItem>(nullptr, l.quantity, l.unitPrice, l.unitCost, l.taxRate, l.lineDiscount, l.pricesIncludeTax);
            item->setProductTypeRaw(l.productType);
            item->setTaxComponentsRaw(l.taxComponents);
            item->setSale(s);
        }
        // Runs after every item is attached, so the sale's figures cover all of its lines.
        setSaleFiguresFromLines(*s);
        for (const auto& [method, amount] : payments) {
            Payment* p = ctx.create<Payment>(PaymentMethodType::cash, amount, amount, 0.0, QString());
            p->setMethodRaw(method);
            p->setSale(s);
        }
        return s;
    }

    // Creates an account payment with no customer. The method string is stored raw after
    // construction, as in sale().
    CustomerPayment* accountPayment(const QDateTime& at, const QString& method, double amount)
    {
        CustomerPayment* p = ctx.create<CustomerPayment>(nullptr, amount, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
        p->setMethodRaw(method);
        p->setTimestamp(at);
        return p;
    }

private:
    // Incremented before each use, so numbering starts at 1.
    int m_number = 0;
};
