/*
 * Checks every place where a quantity meets a price or cost: a cart line, the cart's totals, a
 * held sale, a stock value, purchase order amounts, a sold line's cost and a price change's audit
 * amount. For 0.286 kg at 12.50, each must come to 358 cents. One of each is built in a
 * CheckoutTestStore and the cart is sold. ApprovalService then records a typed price against that
 * sale, so that an audit entry exists to check.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/AuditEntry.h"
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/ApprovalService.h"
#include "Services/ReportCalculator.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

// Wherever a quantity meets a price or a cost, the money is the product as on paper: 0.286 kg at
// 12.50 is 3.575 and shows as 3.58, where the binary product (3.57499…) would show 3.57.
TEST(ExactProducts, AQuantityTimesAPriceIsTheProductOnPaperEverywhere)
{
    CheckoutTestStore s;
    s.settings->setApproveDiscounts(false);
    s.ctx.save();
    // Bought, held, ordered and kept at 12.50 a kilo: 0.286 kg of each.
    Product* onions = s.product(QStringLiteral("Onions"), 12.50, 100, 0, ProductType::inventory, SellingUnit::kg);
    onions->setCostPrice(12.50);
    // The yam stock is exactly 0.286 kg at a 12.50 cost, so its stock value is the same product as
    // the onions' lines, even though the yams sell at 20.00.
    Product* yams = s.product(QStringLiteral("Yams"), 20.00, 0.286, 0, ProductType::inventory, SellingUnit::kg);
    yams->setCostPrice(12.50);
    Cart cart;
    ASSERT_TRUE(cart.addOrIncrement(onions, 0.286));
    auto* held = s.ctx.create<HeldSale>(s.cashier, nullptr, QString(), QStringLiteral("Hold #1"));
    s.ctx.create<HeldSaleItem>(onions, 0.286, 12.50, 0.0)->setHeldSale(held);
    auto* order = s.ctx.create<PurchaseOrder>(QStringLiteral("PO-1"), nullptr, QStringLiteral("Farm"), s.admin);
    auto* ordered = s.ctx.create<PurchaseOrderLine>(onions, 0.286, 12.50, 0);
    ordered->setOrder(order);
    s.ctx.save();
    Sale* sold = s.sell(cart);
    ASSERT_NE(sold, nullptr);
    // A price the cashier typed, recorded with the sale.
    Cart changed;
    ASSERT_TRUE(changed.addOrIncrement(yams, 0.286));
    // The typed 12.50 differs from the yams' 20.00 price, which is what gives addSaleEntries a
    // priceChange entry to record for the 0.286 kg.
    changed.lines.back().priceOverride = 12.50;
    ApprovalService::addSaleEntries(s.ctx, *sold, changed, s.cashier, *s.settings);
    const AuditEntry* audit = s.ctx.first<AuditEntry>(FetchDescriptor<AuditEntry>{}.where(QStringLiteral("actionRaw"), QStringLiteral("priceChange")));
    ASSERT_NE(audit, nullptr);

    const struct {
        const char* where;
        double money;
    } places[]{
        {"a cart line", cart.lines.front().grossAmount()},
        {"the cart's gross", cart.grossTotal()},
        {"the cart's subtotal", cart.calculation(false).subtotal},
        {"a held sale", held->subtotal()},
        {"a stock value", yams->stockValue()},
        {"a purchase order line", ordered->orderedValue()},
        {"what a purchase order still expects", order->outstandingValue()},
        {"a sold line's cost", ReportCalculator::lineCost(*sold->items()[0])},
        {"a price change's audit amount", audit->amount().value_or(0)},
    };
    for (const auto& p : places)
        EXPECT_EQ(Rounding::cents(p.money), 358) << p.where;
}
