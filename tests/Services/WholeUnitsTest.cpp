#include "Services/CheckoutTestStore.h"

#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/InventoryMovement.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/InventoryServicing.h"
#include "Services/PurchaseOrderService.h"
#include "Utilities/DravikError.h"
#include "support/WholeUnitMessages.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// A store with one product in the unit under test: 10 on hand, 3 of them sold on a receipt, and
// an order for 2 more sent to its supplier.
struct WholeUnitStore {
    CheckoutTestStore s;
    Product* product = nullptr;
    Sale* sale = nullptr;
    PurchaseOrder* order = nullptr;
    PurchaseOrderLine* orderLine = nullptr;

    explicit WholeUnitStore(SellingUnit unit)
    {
        product = s.product(QStringLiteral("Nails"), 4, 10, 0, ProductType::inventory, unit);
        Cart cart;
        cart.addOrIncrement(product, 3);
        sale = s.sell(cart);
        PurchaseOrderService& orders = s.env.purchaseOrderService();
        order = orders.createOrder(s.admin);
        order->setSupplierName(QStringLiteral("Ironmongers Ltd"));
        orderLine = orders.addLine(*order, *product, 2, 1.5, true);
        orders.markSent(*order);
    }

    // A cart of the product put together by a caller, not through the cart's own operations.
    Cart cartOf(double quantity) const
    {
        Cart cart;
        cart.lines.push_back(CartLine{.product = product, .quantity = quantity});
        return cart;
    }
};

// The cart refuses by returning false; a refusal that changed the cart is no refusal.
struct CartRefusal : DravikError {
    using DravikError::DravikError;
};

void changeCart(Cart& cart, const std::function<bool(Cart&)>& change)
{
    const Cart before = cart;
    if (!change(cart))
        throw CartRefusal(cart == before ? QStringLiteral("refused") : QStringLiteral("refused, but the cart changed"));
}

struct Operation {
    const char* name;
    std::function<void(WholeUnitStore&, double)> run;
    // What a fraction of a unit sold whole is refused with.
    QString refusal;
};


// Every operation that takes a quantity of a product from a caller.
const std::vector<Operation>& operations()
{
    static const std::vector<Operation> all{
        {"cart: a new line",
         [](WholeUnitStore& t, double q) {
             Cart cart;
             changeCart(cart, [&](Cart& c) { return c.addOrIncrement(t.product, q); });
         },
         QStringLiteral("refused")},
        {"cart: more on a line",
         [](WholeUnitStore& t, double q) {
             Cart cart;
             cart.addOrIncrement(t.product, 1);
             changeCart(cart, [&](Cart& c) { return c.addOrIncrement(t.product, q); });
         },
         QStringLiteral("refused")},
        {"cart: a line's quantity set",
         [](WholeUnitStore& t, double q) {
             Cart cart;
             cart.addOrIncrement(t.product, 1);
             changeCart(cart, [&](Cart& c) { return c.updateQuantity(c.lines[0].id, q); });
         },
         QStringLiteral("refused")},
        {"checkout", [](WholeUnitStore& t, double q) { t.s.sell(t.cartOf(q)); }, wholeNumber},
        {"hold", [](WholeUnitStore& t, double q) { t.s.sales().hold(t.cartOf(q), t.s.cashier, QString()); }, wholeNumber},
        {"refund",
         [](WholeUnitStore& t, double q) {
             t.s.sales().refund(*t.sale, {{t.sale->items()[0], q}}, QStringLiteral("Damaged"), t.s.cashier, t.s.shift,
                                PaymentMethodType::cash, *t.s.settings);
         },
         wholeNumber},
        {"stock in",
         [](WholeUnitStore& t, double q) {
             UnitOfWork unit(t.s.ctx);
             t.s.env.inventoryService().recordDelivery(*t.product, q, QString(), QStringLiteral("Found"), 2.0, t.s.admin);
             unit.commit();
         },
         wholeNumber},
        {"stock out", [](WholeUnitStore& t, double q) { t.s.env.inventoryService().stockOut(*t.product, q, QStringLiteral("Lost"), t.s.admin); },
         wholeNumber},
        {"stock count", [](WholeUnitStore& t, double q) { t.s.env.inventoryService().adjust(*t.product, q, QStringLiteral("Count"), t.s.admin); },
         wholeNumber},
        {"order: a line added",
         [](WholeUnitStore& t, double q) {
             PurchaseOrder* draft = t.s.env.purchaseOrderService().createOrder(t.s.admin);
             t.s.env.purchaseOrderService().addLine(*draft, *t.product, q, 1.5, true);
         },
         orderRefusal},
        {"order: more on a line", [](WholeUnitStore& t, double q) { t.s.env.purchaseOrderService().addLine(*t.order, *t.product, q, 1.5, true); },
         orderRefusal},
        {"order: a line's quantity changed", [](WholeUnitStore& t, double q) { t.s.env.purchaseOrderService().updateLine(*t.orderLine, q, 1.5); },
         orderRefusal},
        {"order: received", [](WholeUnitStore& t, double q) { t.s.env.purchaseOrderService().receive(*t.order, {{t.orderLine, q, 1.5}}, t.s.admin); },
         orderRefusal},
    };
    return all;
}

// What the store holds that any of the operations could change.
struct Stored {
    double stock = 0;
    int movements = 0;
    int saleLines = 0;
    int heldLines = 0;
    int orderLines = 0;
    double returned = 0;
    double ordered = 0;
    double received = 0;

    static Stored of(WholeUnitStore& t)
    {
        return {t.product->stockQuantity(),
                t.s.ctx.count<InventoryMovement>(),
                t.s.ctx.count<SaleItem>(),
                t.s.ctx.count<HeldSaleItem>(),
                t.s.ctx.count<PurchaseOrderLine>(),
                t.sale->items()[0]->returnedQuantity(),
                t.orderLine->quantityOrdered(),
                t.orderLine->quantityReceived()};
    }
    bool operator==(const Stored&) const = default;
};

} // namespace

// A fraction of a unit sold whole is refused by every operation that takes a quantity, and nothing is
// stored: not a line, not a movement, not a change of stock. A weighed product takes 1.25 in
// every one of them.
TEST(WholeUnits, EveryOperationRefusesAFractionOfAWholeUnitAndStoresNothing)
{
    struct Case {
        SellingUnit unit;
        double quantity;
        bool refused;
    };
    const std::vector<Case> cases{{SellingUnit::each, 0.001, true},
                                  {SellingUnit::each, 1.5, true},
                                  {SellingUnit::g, 1.5, true},
                                  {SellingUnit::kg, 1.25, false},
                                  {SellingUnit::each, 2, false}};
    for (const Operation& op : operations()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(op.name) + " · " + SellingUnits::shortName(c.unit).toStdString() + " · " + std::to_string(c.quantity));
            WholeUnitStore t(c.unit);
            const Stored before = Stored::of(t);
            std::optional<QString> refusal;
            try {
                op.run(t, c.quantity);
            } catch (const DravikError& e) {
                refusal = e.message();
            }
            const std::string outcome = refusal.value_or(QStringLiteral("taken")).toStdString();
            if (!c.refused) {
                EXPECT_EQ(outcome, "taken");
                continue;
            }
            EXPECT_EQ(outcome, op.refusal.toStdString());
            EXPECT_EQ(Stored::of(t), before);
            EXPECT_FALSE(t.s.ctx.hasChanges());
        }
    }
}
