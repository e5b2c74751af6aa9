/*
 * Exercises StoreMaintenance against a real store in a temporary directory. Each test builds
 * records through the main context, saves them, runs the maintenance, then checks the objects in
 * memory and, after reopen, what reached disk. The fixture's helpers make sales whose amounts
 * decide the tax-inclusive backfill, products with a chosen raw type, and a check that every line
 * of a sale is marked. The tests show that run does nothing without AppSettings and does its
 * one-off fixes once, recording a flag for each. They also show that on a failed save or an
 * unreadable table it throws StoreError and leaves no pending changes.
 */
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreTestSupport.h"
#include "Services/StoreMaintenance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class StoreMaintenanceTest : public ::testing::Test {
protected:
    ModelContext& ctx() { return container->mainContext(); }

    // Shows what was really persisted: the old container is destroyed before a new one opens the
    // same directory, so only one is ever open on it.
    ModelContext& reopen()
    {
        container.reset();
        container = ModelContainer::open(dir.path(), POSSchema::all());
        return ctx();
    }

    // Each sale gets lines items (two by default), because allMarked treats a sale with no items
    // as unmarked.
    Sale* sale(double subtotal, double discount, double tax, double total, int lines = 2)
    {
        auto* s = ctx().create<Sale>("INV", nullptr, nullptr, nullptr);
        s->setSubtotal(subtotal);
        s->setSaleDiscount(discount);
        s->setTaxTotal(tax);
        s->setTotal(total);
        for (int i = 0; i < lines; ++i)
            ctx().create<SaleItem>(nullptr, 1.0, 1.0, 0.0, 0.0, 0.0, false)->setSale(s);
        return s;
    }

    Product* product(const QString& typeRaw, bool askForStaff)
    {
        auto* p = ctx().create<Product>("", "", typeRaw, nullptr, 0.0, 1.0, 0.0, 0.0, 5.0, "", true, ProductType::inventory, SellingUnit::each);
        // Setting the raw type after construction keeps exactly the string given, so a case
        // variant such as "Service" can be tested apart from "service".
        p->setProductTypeRaw(typeRaw);
        p->setAskForStaff(askForStaff);
        return p;
    }

    static bool allMarked(const Sale* s)
    {
        for (const SaleItem* i : s->items())
            if (!i->pricesIncludeTax())
                return false;
        // An empty sale counts as unmarked, so the backfill is never credited for a sale it had
        // nothing to mark.
        return !s->items().empty();
    }

    TempStoreDir dir;
    // Declared after dir, so the directory exists before the store opens on it and is destroyed
    // only after the container has closed.
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
};

TEST_F(StoreMaintenanceTest, StoreWithoutSettingsIsLeftAlone)
{
    Product* service = product("service", false);
    ctx().save();
    StoreMaintenance::run(ctx());
    EXPECT_EQ(ctx().count<Tax>(), 0);
    EXPECT_FALSE(service->askForStaff());
    // The run must not even leave changes pending when there are no settings.
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(StoreMaintenanceTest, BackfillMarksSalesWhoseTaxWasInsideThePrices)
{
    struct Case {
        const char* name;
        double subtotal, discount, tax, total;
        bool refund;
        bool marked;
    };
    // The cases mark a sale only when it is not a refund, its tax is over half a cent (0.005
    // fails, 0.006 passes) and its total matches subtotal minus discount closely. For example, 100
    // - 10 = 90 accepts 89.99 to 90.01 but not 89.98 or 90.02, and with no discount 100.0105
    // passes while 100.0115 fails.
    const Case cases[] = {
        {"tax inside", 100.00, 0, 15.00, 100.00, false, true},
        {"tax on top", 100.00, 0, 15.00, 115.00, false, false},
        {"within a cent", 100.00, 10.00, 13.04, 90.01, false, true},
        {"half a cent of tax", 100.00, 0, 0.005, 100.00, false, false},
        {"refund record", 100.00, 0, 15.00, 100.00, true, false},
        // The tolerance, from both sides.
        {"a cent under", 100.00, 10.00, 13.04, 89.99, false, true},
        {"two cents over", 100.00, 10.00, 13.04, 90.02, false, false},
        {"two cents under", 100.00, 10.00, 13.04, 89.98, false, false},
        {"a tenth of a cent of leeway", 100.00, 0, 15.00, 100.0105, false, true},
        {"just past the leeway", 100.00, 0, 15.00, 100.0115, false, false},
        {"a little over half a cent of tax", 100.00, 0, 0.006, 100.00, false, true},
        {"no tax", 100.00, 0, 0, 100.00, false, false},
    };
    std::vector<Sale*> sales;
    for (const Case& c : cases) {
        Sale* s = sale(c.subtotal, c.discount, c.tax, c.total);
        if (c.refund)
            s->setRefundOfSaleID(QUuid::createUuid());
        sales.push_back(s);
    }
    // Saved first, so the backfill finds the sales in the store it reads.
    ctx().save();
    StoreMaintenance::backfillTaxInclusiveSaleItems(ctx());
    for (std::size_t i = 0; i < sales.size(); ++i)
        EXPECT_EQ(allMarked(sales[i]), cases[i].marked) << cases[i].name;
}

TEST_F(StoreMaintenanceTest, FirstRunFixesEverythingAndSetsItsFlags)
{
    auto* settings = ctx().create<AppSettings>();
    settings->setDefaultTaxRate(0.2); // the standard group, so no rate group is made
    Sale* inclusive = sale(100, 0, 15, 100);
    Product* service = product("service", false);
    Product* inventory = product("inventory", false);
    Product* nonInventory = product("nonInventory", false);
    // Only the exact raw value "service" gets askForStaff; this capitalised value is expected to
    // stay off.
    Product* unknown = product("Service", false);
    ctx().save();

    StoreMaintenance::run(ctx());
    // The run saves its own work, so nothing is left pending afterwards.
    EXPECT_FALSE(ctx().hasChanges());
    EXPECT_TRUE(settings->saleItemTaxModeBackfilled());
    EXPECT_TRUE(settings->staffDefaultsApplied());
    EXPECT_TRUE(settings->loyaltyOpeningBalancesRecorded());
    EXPECT_TRUE(allMarked(inclusive));
    EXPECT_TRUE(service->askForStaff());
    EXPECT_FALSE(inventory->askForStaff());
    EXPECT_FALSE(nonInventory->askForStaff());
    EXPECT_FALSE(unknown->askForStaff());
    EXPECT_EQ(ctx().count<Tax>(), 3);
    EXPECT_EQ(ctx().count<TaxGroup>(), 1);

    // Everything above was saved.
    ModelContext& c = reopen();
    AppSettings* stored = c.first<AppSettings>();
    EXPECT_TRUE(stored->saleItemTaxModeBackfilled());
    EXPECT_TRUE(stored->staffDefaultsApplied());
    EXPECT_TRUE(stored->defaultTaxGroupID());
    EXPECT_EQ(c.count<Tax>(), 3);
}

TEST_F(StoreMaintenanceTest, LaterRunsOnlyCheckTheTaxes)
{
    ctx().create<AppSettings>()->setDefaultTaxRate(0.2);
    ctx().save();
    StoreMaintenance::run(ctx());

    // Records that the one-off fixes would have changed, written after they ran.
    Sale* inclusive = sale(100, 0, 15, 100);
    Product* service = product("service", false);
    for (Tax* t : ctx().fetch<Tax>())
        ctx().remove(t);
    // As in a store from before the settings remembered the seeding, so the taxes come back.
    ctx().first<AppSettings>()->setDefaultTaxesSeeded(false);
    ctx().save();

    // The one-off flags were set by the first run, so the new sale and product stay untouched;
    // only the cleared seeding flag brings the three taxes back.
    StoreMaintenance::run(ctx());
    EXPECT_FALSE(allMarked(inclusive));
    EXPECT_FALSE(service->askForStaff());
    EXPECT_EQ(ctx().count<Tax>(), 3);
    EXPECT_EQ(ctx().count<TaxGroup>(), 2);
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(StoreMaintenanceTest, AFailedSaveUndoesTheRunAndALaterSaveWritesNothingOfIt)
{
    auto* settings = ctx().create<AppSettings>();
    settings->setDefaultTaxRate(0.2); // the standard group, so no rate group is made
    Sale* inclusive = sale(100, 0, 15, 100);
    Product* service = product("service", false);
    ctx().save();

    // Makes the save inside run fail, so the whole run has to be rolled back in memory.
    ctx().failNextSaveAtStatement(1);
    EXPECT_THROW(StoreMaintenance::run(ctx()), StoreError);
    // Nothing of the run stays pending, so it cannot break or ride along with the next save.
    EXPECT_FALSE(ctx().hasChanges());
    EXPECT_FALSE(settings->saleItemTaxModeBackfilled());
    EXPECT_FALSE(settings->staffDefaultsApplied());
    EXPECT_FALSE(allMarked(inclusive));
    EXPECT_FALSE(service->askForStaff());
    EXPECT_EQ(ctx().count<Tax>(), 0);

    // An unrelated save afterwards succeeds and writes only its own change.
    service->setName(QStringLiteral("Haircut"));
    ctx().save();
    ModelContext& c = reopen();
    EXPECT_EQ(c.count<Tax>(), 0);
    EXPECT_FALSE(c.first<AppSettings>()->saleItemTaxModeBackfilled());
    EXPECT_EQ(c.first<Product>()->name(), QStringLiteral("Haircut"));
    EXPECT_FALSE(c.first<Product>()->askForStaff());

    // The next open runs the whole maintenance.
    StoreMaintenance::run(c);
    EXPECT_TRUE(c.first<AppSettings>()->saleItemTaxModeBackfilled());
    EXPECT_TRUE(c.first<Product>()->askForStaff());
    EXPECT_EQ(c.count<Tax>(), 3);
}

TEST_F(StoreMaintenanceTest, AnUnreadableSalesTableLeavesTheBackfillToBeDone)
{
    ctx().create<AppSettings>();
    sale(100, 0, 15, 100);
    ctx().save();
    ModelContext& c = reopen();
    // Altering the file directly makes the Sale table unreadable to the run.
    execSql(dir.path(), QStringLiteral("ALTER TABLE Sale RENAME TO Elsewhere"));
    EXPECT_THROW(StoreMaintenance::run(c), StoreError);
    EXPECT_FALSE(c.hasChanges());
    // The flag stays unset, so a later run tries the backfill again.
    EXPECT_FALSE(c.first<AppSettings>()->saleItemTaxModeBackfilled());
}

TEST_F(StoreMaintenanceTest, AnUnreadableLoyaltyLedgerLeavesTheOpeningBalancesToBeRecorded)
{
    ctx().create<AppSettings>();
    ctx().save();
    ModelContext& c = reopen();
    execSql(dir.path(), QStringLiteral("ALTER TABLE LoyaltyEntry RENAME TO Elsewhere"));
    EXPECT_THROW(StoreMaintenance::run(c), StoreError);
    EXPECT_FALSE(c.hasChanges());
    EXPECT_FALSE(c.first<AppSettings>()->loyaltyOpeningBalancesRecorded());
}

TEST_F(StoreMaintenanceTest, TaxesDeletedAfterTheSeedingStayDeleted)
{
    ctx().create<AppSettings>();
    ctx().save();
    StoreMaintenance::run(ctx());
    for (Tax* t : ctx().fetch<Tax>())
        ctx().remove(t);
    ctx().save();

    // Unlike the later-runs test, the seeding flag is still set here, so the deleted taxes are not
    // recreated while the group remains.
    StoreMaintenance::run(ctx());
    EXPECT_EQ(ctx().count<Tax>(), 0);
    EXPECT_EQ(ctx().count<TaxGroup>(), 1);
}
