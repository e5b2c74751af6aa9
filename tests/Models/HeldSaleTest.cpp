/*
 * Tests for held sales and their lines. They check how a sale's subtotal is built from lines
 * linked to it through a model store, and the defaults of freshly built records. They also check
 * that a line keeps its own figures after its product is removed and the store is read back from
 * disk. Each subtotal case opens its own store, so lines from one case never add to another case's
 * sale.
 */
#include "Models/HeldSale.h"
#include "Models/HeldSaleItem.h"
#include "Models/ModelTestStore.h"
#include "Models/Product.h"

#include <gtest/gtest.h>

// The expected values show the subtotal is the sum of price × quantity − discount per line,
// ignoring the line's price override and the sale-level discount. Example: 10×2−1 = 19, 2.5×0.5 =
// 1.25, 1×3−0.25 = 2.75, total 23. Nothing is clamped, so a discount above the line value gives
// 5×1−7 = −2.
TEST(HeldSaleSubtotal, Table)
{
    struct Line {
        double price;
        double quantity;
        double discount;
        std::optional<double> priceOverride;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        double saleDiscount;
        double expected;
    };
    const std::vector<Case> cases{
        {"no lines", {}, 0, 0},
        {"price override is ignored", {{10, 2, 1, 8.0}}, 0, 19},
        {"discount above the line's price", {{5, 1, 7, std::nullopt}}, 0, -2},
        {"sale discount does not count", {{10, 2, 0, std::nullopt}}, 5, 20},
        {"several lines", {{10, 2, 1, std::nullopt}, {2.5, 0.5, 0, std::nullopt}, {1, 3, 0.25, std::nullopt}}, 0, 19 + 1.25 + 2.75},
    };
    for (const Case& c : cases) {
        ModelTestStore store;
        HeldSale* held = store.ctx.create<HeldSale>(nullptr, nullptr, "", "Hold #1");
        held->setSaleDiscount(c.saleDiscount);
        for (const Line& l : c.lines) {
            auto item = std::make_unique<HeldSaleItem>(nullptr, l.quantity, l.price, l.discount);
            item->setPriceOverride(l.priceOverride);
            // The link to the sale is set before insertion, and the items() size check below
            // confirms each inserted line is reachable from the sale.
            item->setHeldSale(held);
            store.ctx.insert(std::move(item));
        }
        EXPECT_EQ(held->items().size(), c.lines.size()) << c.what;
        EXPECT_DOUBLE_EQ(held->subtotal(), c.expected) << c.what;
    }
}

TEST(HeldSaleRecord, NewHeldSaleIsActiveWithDefaults)
{
    // Built outside any store, so the checks cover only constructor defaults: the status text
    // starts as "active" and no discount or appointment is set.
    HeldSale held(nullptr, nullptr, "note", "Hold #4 - Ama");
    EXPECT_EQ(held.statusRaw(), QStringLiteral("active"));
    EXPECT_EQ(held.label(), QStringLiteral("Hold #4 - Ama"));
    EXPECT_EQ(held.note(), QStringLiteral("note"));
    EXPECT_EQ(held.saleDiscount(), 0);
    EXPECT_EQ(held.discountApprovedUpTo(), 0);
    EXPECT_FALSE(held.appointmentID().has_value());
    EXPECT_TRUE(held.items().empty());
    // A line that was never attached has no sale, no override, no staff and a zero commission
    // rate.
    HeldSaleItem line(nullptr, 2, 3, 0);
    EXPECT_EQ(line.heldSale(), nullptr);
    EXPECT_FALSE(line.priceOverride().has_value());
    EXPECT_FALSE(line.staffID().has_value());
    EXPECT_EQ(line.staffCommissionRate(), 0);
}

// Removing a product must clear the line's link to it without deleting the line. The line's stored
// price, quantity and discount must still give its subtotal.
TEST(HeldSaleRecord, LineKeepsItsFiguresWhenItsProductIsDeleted)
{
    ModelTestStore store;
    Product* p = store.ctx.create<Product>("S", "", "Soap", nullptr, 1.0, 2.0, 0.0, 5.0, 1.0, "", true, ProductType::inventory,
                                           SellingUnit::each);
    HeldSale* held = store.ctx.create<HeldSale>(nullptr, nullptr, "", "Hold #1");
    auto item = std::make_unique<HeldSaleItem>(p, 3.0, 2.0, 0.5);
    item->setStaffName("Efua");
    item->setHeldSale(held);
    HeldSaleItem* line = store.ctx.insert(std::move(item));
    // Saving first makes the line exist on disk with its product link before the product goes.
    store.ctx.save();
    store.ctx.remove(p);
    store.ctx.save();
    EXPECT_EQ(line->product(), nullptr);
    EXPECT_FALSE(line->isDeleted());
    EXPECT_EQ(line->quantity(), 3.0);
    EXPECT_EQ(line->staffName(), QStringLiteral("Efua"));
    // Reopening reads everything back from the file, so the checks after this prove the null link
    // and the price snapshot were persisted, not just held in memory; 3×2−0.5 = 5.5.
    ModelContext& ctx = store.reopen();
    auto lines = ctx.fetch<HeldSaleItem>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->product(), nullptr);
    EXPECT_EQ(lines[0]->unitPriceSnapshot(), 2.0);
    EXPECT_DOUBLE_EQ(lines[0]->heldSale()->subtotal(), 5.5);
}
