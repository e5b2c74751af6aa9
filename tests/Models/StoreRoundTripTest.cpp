/*
 * Writes a sale to a store directory with its cashier, category, taxes, product, line and payment,
 * and checks the links while still in memory. The container is closed at the end of its scope. A
 * second container on the same directory then reads everything back. The test checks the records
 * and links, the settings' default currency symbol and the schema version recorded in the store.
 */
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/POSSchema.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(StoreRoundTrip, SaleWithLinesSurvivesReopen)
{
    TempStoreDir dir;
    // The id is kept outside the scope so the reopened sale can be matched to the one written.
    QUuid saleId;
    {
        auto container = ModelContainer::open(dir.path(), POSSchema::all());
        ModelContext& ctx = container->mainContext();
        ctx.create<AppSettings>();
        auto* user = ctx.create<User>("Ama", "ama", "h", "s", UserRole::admin);
        auto* cat = ctx.create<Category>("Drinks", "#FF0000", 0);
        auto* nhil = ctx.create<Tax>("NHIL", 0.025, false, 0);
        auto* vat = ctx.create<Tax>("VAT", 0.15, false, 2);
        auto* group = ctx.create<TaxGroup>("Standard", std::vector<Tax*>{vat, nhil}, 0);
        auto* product = ctx.create<Product>("SKU1", "123", "Cola", cat, 2.0, 5.0, 0.175, 10.0, 5.0, "", true, ProductType::inventory,
                                            SellingUnit::each);
        product->setTaxGroup(group);
        auto* sale = ctx.create<Sale>("INV-1", user, nullptr, nullptr);
        saleId = sale->id();
        auto* item = ctx.create<SaleItem>(product, 2.0, 5.0, 2.0, 0.175, 0.0, false);
        item->setSale(sale);
        auto* pay = ctx.create<Payment>(PaymentMethodType::cash, 11.75, 20.0, 8.25, "");
        pay->setSale(sale);
        EXPECT_EQ(sale->items().size(), 1u);
        EXPECT_EQ(cat->products().size(), 1u);
        EXPECT_EQ(group->products().size(), 1u);
        EXPECT_EQ(vat->groups().size(), 1u);
        // The mix lists NHIL before VAT even though the group was created with VAT first.
        EXPECT_EQ(item->taxComponentsRaw(), QStringLiteral("NHIL (2.5%)|0.025\nVAT (15%)|0.15"));
        ctx.save();
    }
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    auto sales = ctx.fetch<Sale>();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0]->id(), saleId);
    ASSERT_EQ(sales[0]->items().size(), 1u);
    EXPECT_EQ(sales[0]->items()[0]->product()->name(), QStringLiteral("Cola"));
    EXPECT_EQ(sales[0]->payments().size(), 1u);
    EXPECT_EQ(sales[0]->cashier()->username(), QStringLiteral("ama"));
    auto groups = ctx.fetch<TaxGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->taxes().size(), 2u);
    // sortedTaxes also puts NHIL first after reopening.
    EXPECT_EQ(groups[0]->sortedTaxes().front()->name(), QStringLiteral("NHIL"));
    EXPECT_EQ(ctx.first<AppSettings>()->currencySymbol(), QStringLiteral("₵"));
    EXPECT_EQ(container->recordedSchemaVersion(), POSSchema::all().versionText());
}
