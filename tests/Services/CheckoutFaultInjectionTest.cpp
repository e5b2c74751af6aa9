#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/LoyaltyEntry.h"
#include "Models/Staff.h"
#include "Models/Sale.h"
#include "Persistence/StoreTestSupport.h"

#include <gtest/gtest.h>

// A save failing at any one of its statements leaves the file and every record in memory as
// they were, and the edit another screen has not saved yet stays pending; once the save goes
// through, everything is written.
TEST(CheckoutFaultInjection, ASaveFailingAtAnyStatementLeavesStoreAndMemoryAsBefore)
{
    CheckoutTestStore s;
    Product* rice = s.product("Rice", 120, 10);
    Product* oil = s.product("Oil", 30, 10, 0.15);
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    Product* edited = s.product("Soap", 5, 10);
    Customer* kofi = s.customer("Kofi", 300);
    auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    s.ctx.save();

    Cart cart;
    cart.addOrIncrement(rice, 2);
    cart.addOrIncrement(oil, 1);
    cart.addOrIncrement(cut, 1);
    cart.setCustomer(kofi);
    cart.setPrice(cart.lines[0].id, 110, QStringLiteral("Ama Mensah"), QStringLiteral("Damaged bag"));
    cart.saleDiscount = 50;
    cart.recordDiscountApproval(QStringLiteral("Ama Mensah"), QStringLiteral("Regular"));
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    cart.appointmentID = booking->id();
    const double total = cart.calculation(false).total;
    const std::vector<PaymentInput> payments{CheckoutTestStore::cash(total - 20, total), CheckoutTestStore::card(20)};

    // Another screen's edit, not saved yet.
    edited->setName(QStringLiteral("Soap (large)"));
    ASSERT_TRUE(s.ctx.hasChanges());
    const QStringList fileBefore = fileSnapshot(s.dir.path());
    const QStringList memoryBefore = memorySnapshot(s.ctx);
    const Cart cartBefore = cart;

    int failures = 0;
    Sale* sale = nullptr;
    for (int n = 1; !sale; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 400);
        s.ctx.failNextSaveAtStatement(n);
        try {
            sale = s.sales().checkout(cart, payments, s.cashier, s.shift, s.settings);
        } catch (const StoreError&) {
            ++failures;
            EXPECT_EQ(fileSnapshot(s.dir.path()), fileBefore);
            EXPECT_EQ(memorySnapshot(s.ctx), memoryBefore);
            EXPECT_EQ(edited->name(), QStringLiteral("Soap (large)"));
            EXPECT_TRUE(s.ctx.hasChanges());
            EXPECT_EQ(cart, cartBefore);
        }
    }
    // A sale, 3 lines, 2 tenders, 2 movements, 2 loyalty entries, 3 audit entries and the changed
    // settings, stock, customer, appointment and the other screen's product.
    EXPECT_GE(failures, 20);
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_EQ(sale->invoiceNumber(), QStringLiteral("INV-20260302-0001"));
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 3);
    EXPECT_EQ(s.ctx.count<LoyaltyEntry>(), 2);
    EXPECT_EQ(booking->statusRaw(), QStringLiteral("completed"));

    const QStringList memoryAfter = memorySnapshot(s.ctx);
    s.container.reset();
    s.container = ModelContainer::open(s.dir.path(), POSSchema::all());
    EXPECT_EQ(memorySnapshot(s.container->mainContext()), memoryAfter);
}
