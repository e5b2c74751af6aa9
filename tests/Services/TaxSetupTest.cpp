/*
 * Tests TaxSetup against a real store opened in a temporary directory. The areas covered are
 * seeding the default taxes and standard group, turning flat product rates into groups, picking
 * the default group, keeping product rates in step with their groups, moving products, deleting
 * taxes, and rolling back a failed save. Models are created through the fixture's context, and
 * reopen() closes and reopens the container to check what reached the file. Most tests expect
 * hasChanges() to be false after a TaxSetup call, so each call must save its own work. One test
 * reads a sale's tax breakdown through SaleMoney.
 */
#include "Models/AppSettings.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Persistence/ModelContainer.h"
#include "Persistence/StoreTestSupport.h"
#include "Services/SaleMoney.h"
#include "Services/TaxSetup.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

class TaxSetupTest : public ::testing::Test {
protected:
    // Always goes through the current container, so it follows reopen(); model pointers fetched
    // earlier came from the container that was closed.
    ModelContext& ctx() { return container->mainContext(); }

    Product* product(const QString& name, double rate)
    {
        // The rate goes into the product's flat tax rate and no tax group is set, which is the
        // kind of product that ensure() converts into groups; every other argument is fixed.
        return ctx().create<Product>("", "", name, nullptr, 1.0, 10.0, rate, 0.0, 5.0, "", true, ProductType::inventory, SellingUnit::each);
    }

    TaxGroup* groupNamed(const QString& name)
    {
        // Returns the first group with exactly this name; tests check the result before using it.
        return ctx().first<TaxGroup>(FetchDescriptor<TaxGroup>{}.where("name", Value(name)));
    }

    // Reopens the file so the test sees what was saved.
    ModelContext& reopen()
    {
        // The old container is closed before the new one opens, so the store file is never held
        // open by two containers at once.
        container.reset();
        container = ModelContainer::open(dir.path(), POSSchema::all());
        return ctx();
    }

    // dir is declared before container, so the path exists when the initializer below opens the
    // store; members are destroyed in reverse order, so the store closes before the directory
    // goes.
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
};

TEST_F(TaxSetupTest, NewStoreGetsTheDefaultTaxesAndStandardGroup)
{
    auto* settings = ctx().create<AppSettings>();
    // The seeded VAT rate checked below matches this default rate.
    ASSERT_EQ(settings->defaultTaxRate(), 0.15);
    TaxSetup::ensure(ctx(), settings);
    // ensure() saves what it seeds, so nothing is left pending.
    EXPECT_FALSE(ctx().hasChanges());

    ModelContext& c = reopen();
    auto taxes = c.fetch<Tax>(FetchDescriptor<Tax>{}.sortedBy(SortField::asc("sortOrder")));
    ASSERT_EQ(taxes.size(), 3u);
    // Taxes come back in sortOrder: NHIL 0, GETFund Levy 1, VAT 2.
    const std::tuple<QString, double, qint64> expected[] = {{"NHIL", 0.025, 0}, {"GETFund Levy", 0.025, 1}, {"VAT", 0.15, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(taxes[i]->name(), std::get<0>(expected[i]));
        EXPECT_EQ(taxes[i]->rate(), std::get<1>(expected[i]));
        EXPECT_EQ(taxes[i]->sortOrder(), std::get<2>(expected[i]));
        EXPECT_FALSE(taxes[i]->isCompound());
    }
    auto groups = c.fetch<TaxGroup>();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->name(), "Standard (VAT + NHIL + GETFund)");
    EXPECT_EQ(groups[0]->sortOrder(), 0);
    EXPECT_EQ(groups[0]->taxes().size(), 3u);
    // 0.025 + 0.025 + 0.15 = 0.2; DOUBLE_EQ because the floating-point sum need not be exactly
    // 0.2.
    EXPECT_DOUBLE_EQ(TaxSetup::totalRate(*groups[0]), 0.2);
    EXPECT_EQ(c.first<AppSettings>()->defaultTaxGroupID(), groups[0]->id());
}

TEST_F(TaxSetupTest, StoreWithAnyTaxIsLeftAlone)
{
    ctx().create<Tax>("Levy", 0.01, false, 0);
    auto* settings = ctx().create<AppSettings>();
    Product* p = product("Old", 0.15);
    // Saved first, so hasChanges() afterwards reflects only what ensure() did.
    ctx().save();
    TaxSetup::ensure(ctx(), settings);
    EXPECT_EQ(ctx().count<Tax>(), 1);
    EXPECT_EQ(ctx().count<TaxGroup>(), 0);
    EXPECT_EQ(p->taxGroup(), nullptr);
    EXPECT_FALSE(settings->defaultTaxGroupID());
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(TaxSetupTest, OlderProductRatesBecomeGroups)
{
    auto* settings = ctx().create<AppSettings>();
    // Traced through ensure(): 0 leaves the product untaxed with no group; 0.2 equals the standard
    // group's total and joins it; both 0.15s share one new "Tax 15%" group; 0.125 gets "Tax
    // 12.5%". That gives 3 groups, and 5 taxes: 3 seeded plus one per new group.
    const double rates[] = {0, 0.2, 0.15, 0.15, 0.125};
    std::vector<Product*> products;
    for (double r : rates)
        products.push_back(product(QString::number(r), r));
    ctx().save();

    TaxSetup::ensure(ctx(), settings);
    EXPECT_FALSE(ctx().hasChanges());

    TaxGroup* standard = groupNamed("Standard (VAT + NHIL + GETFund)");
    TaxGroup* fifteen = groupNamed("Tax 15%");
    TaxGroup* twelveAndAHalf = groupNamed("Tax 12.5%");
    ASSERT_TRUE(standard && fifteen && twelveAndAHalf);
    EXPECT_EQ(ctx().count<TaxGroup>(), 3);
    EXPECT_EQ(ctx().count<Tax>(), 5);

    EXPECT_FALSE(products[0]->isTaxable());
    EXPECT_EQ(products[0]->taxRate(), 0);
    EXPECT_EQ(products[0]->taxGroup(), nullptr);
    EXPECT_EQ(products[1]->taxGroup(), standard);
    EXPECT_EQ(products[2]->taxGroup(), fifteen);
    EXPECT_EQ(products[3]->taxGroup(), fifteen);
    EXPECT_EQ(products[4]->taxGroup(), twelveAndAHalf);
    for (std::size_t i = 1; i < products.size(); ++i) {
        EXPECT_TRUE(products[i]->isTaxable());
        // Conversion keeps each product's rate, because each group's total equals the flat rate it
        // came from.
        EXPECT_EQ(products[i]->taxRate(), rates[i]);
    }

    // New groups are numbered from 10 in the order their rates are first met (0.15 before 0.125),
    // and each one's single "Tax" shares its group's sortOrder.
    EXPECT_EQ(fifteen->sortOrder(), 10);
    EXPECT_EQ(twelveAndAHalf->sortOrder(), 11);
    ASSERT_EQ(fifteen->taxes().size(), 1u);
    Tax* tax = fifteen->taxes()[0];
    EXPECT_EQ(tax->name(), "Tax");
    EXPECT_EQ(tax->rate(), 0.15);
    EXPECT_EQ(tax->sortOrder(), 10);
    EXPECT_FALSE(tax->isCompound());
    EXPECT_EQ(twelveAndAHalf->taxes()[0]->sortOrder(), 11);

    // A new store's default rate is 0.15, so the default group is the converted "Tax 15%" rather
    // than the standard one.
    EXPECT_EQ(settings->defaultTaxGroupID(), fifteen->id());
    EXPECT_EQ(names(TaxSetup::groups(ctx())), QStringList({"Standard (VAT + NHIL + GETFund)", "Tax 15%", "Tax 12.5%"}));
}

TEST_F(TaxSetupTest, RatesMatchToSixDecimals)
{
    Product* a = product("A", 0.15);
    // Rates are compared after rounding to six decimals: 0.1500000004 counts as 0.15, and
    // 0.2000000004 as 0.2, the standard total.
    Product* b = product("B", 0.1500000004);
    Product* c = product("C", 0.2000000004);
    // A product already in a group keeps that group and its flat 0.3, even though "Own" has no
    // taxes.
    Product* grouped = product("Grouped", 0.3);
    auto* own = ctx().create<TaxGroup>("Own", std::vector<Tax*>{}, 5);
    grouped->setTaxGroup(own);
    ctx().save();

    // ensure() accepts null settings.
    TaxSetup::ensure(ctx(), nullptr);
    EXPECT_EQ(a->taxGroup(), b->taxGroup());
    EXPECT_EQ(a->taxGroup()->name(), "Tax 15%");
    EXPECT_EQ(c->taxGroup()->name(), "Standard (VAT + NHIL + GETFund)");
    EXPECT_EQ(grouped->taxGroup(), own);
    EXPECT_EQ(grouped->taxRate(), 0.3);
}

TEST_F(TaxSetupTest, DefaultGroupFollowsTheDefaultRate)
{
    struct Case {
        bool withProduct;
        double defaultRate;
        QString expectedGroup;
    };
    // Each case gets its own store, so groups made in one case can't decide the next. A default of
    // 0 gets no zero-rate group, and a rate that only the default uses (0.175) still gets its own
    // group.
    const Case cases[] = {
        {false, 0.15, "Standard (VAT + NHIL + GETFund)"}, // no products: always standard
        {true, 0.0, "Standard (VAT + NHIL + GETFund)"},
        {true, 0.2, "Standard (VAT + NHIL + GETFund)"},
        {true, 0.175, "Tax 17.5%"},
    };
    for (const Case& c : cases) {
        TempStoreDir d;
        auto store = ModelContainer::open(d.path(), POSSchema::all());
        ModelContext& x = store->mainContext();
        auto* settings = x.create<AppSettings>();
        settings->setDefaultTaxRate(c.defaultRate);
        if (c.withProduct)
            x.create<Product>("", "", "P", nullptr, 1.0, 1.0, 0.0, 0.0, 5.0, "", true, ProductType::inventory, SellingUnit::each);
        TaxSetup::ensure(x, settings);
        TaxGroup* g = TaxSetup::defaultGroup(x, settings);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->name(), c.expectedGroup) << c.defaultRate;
        // ensure() records the chosen group's id in settings, so defaultGroup() finds it by id.
        EXPECT_EQ(settings->defaultTaxGroupID(), g->id());
    }
}

TEST_F(TaxSetupTest, GroupOrderIsSortOrderThenNameByCodePoint)
{
    ctx().create<TaxGroup>("alpha", std::vector<Tax*>{}, 2);
    ctx().create<TaxGroup>("Alpha", std::vector<Tax*>{}, 1);
    ctx().create<TaxGroup>("Beta", std::vector<Tax*>{}, 2);
    ctx().create<TaxGroup>("Zeta", std::vector<Tax*>{}, 0);
    ctx().create<TaxGroup>("Beta", std::vector<Tax*>{}, 2);
    auto groups = TaxSetup::groups(ctx());
    // Zeta sorts first with sortOrder 0, then Alpha with 1. Among sortOrder 2, uppercase code
    // points come before lowercase, so "Beta" precedes "alpha".
    EXPECT_EQ(names(groups), QStringList({"Zeta", "Alpha", "Beta", "Beta", "alpha"}));
    auto all = ctx().fetch<TaxGroup>();
    // The two "Beta" groups tie on both keys; they stay in the order fetch returns them, at
    // positions 2 and 4.
    EXPECT_EQ(groups[2], all[2]); // equal groups keep their stored order
    EXPECT_EQ(groups[3], all[4]);
}

TEST_F(TaxSetupTest, SyncKeepsRatesInStepWithGroups)
{
    auto* vat = ctx().create<Tax>("VAT", 0.15, false, 0);
    auto* levy = ctx().create<Tax>("Levy", 0.05, false, 1);
    auto* group = ctx().create<TaxGroup>("G", std::vector<Tax*>{vat, levy}, 0);

    Product* inGroup = product("In", 0.01);
    inGroup->setTaxGroup(group);
    Product* flat = product("Flat", 0.12);
    Product* exempt = product("Exempt", 0.12);
    exempt->setIsTaxable(false);
    exempt->setTaxGroup(group);

    // inGroup's stale 0.01 becomes VAT + Levy = 0.15 + 0.05 = 0.2. flat has no group and keeps
    // 0.12. exempt is not taxable, so it gets 0 even though it has a group.
    TaxSetup::sync(*inGroup);
    TaxSetup::sync(*flat);
    TaxSetup::sync(*exempt);
    EXPECT_DOUBLE_EQ(inGroup->taxRate(), 0.2);
    EXPECT_EQ(flat->taxRate(), 0.12);
    EXPECT_EQ(exempt->taxRate(), 0);

    vat->setRate(0.1);
    // syncAll recomputes every grouped product from the tax rates now stored: 0.1 + 0.05 = 0.15.
    // It then saves, and the reopened store shows the new rate.
    TaxSetup::syncAll(ctx());
    EXPECT_FALSE(ctx().hasChanges());
    EXPECT_DOUBLE_EQ(reopen().first<Product>(FetchDescriptor<Product>{}.where("name", Value(QString("In"))))->taxRate(), 0.15);
}

TEST_F(TaxSetupTest, ApplyDefaultSeedsAndAssignsTheDefaultGroup)
{
    struct Case {
        double defaultRate;
        QString group;
        double rate;
    };
    // With a product in the store the flat default rate picks the group.
    const Case cases[] = {{0.2, "Standard (VAT + NHIL + GETFund)", 0.2}, {0.15, "Tax 15%", 0.15}};
    for (const Case& c : cases) {
        TempStoreDir d;
        auto store = ModelContainer::open(d.path(), POSSchema::all());
        ModelContext& x = store->mainContext();
        auto* settings = x.create<AppSettings>();
        settings->setDefaultTaxRate(c.defaultRate);
        auto* p = x.create<Product>("", "", "New", nullptr, 1.0, 10.0, 0.0, 0.0, 5.0, "", false, ProductType::inventory, SellingUnit::each);
        // The store has no taxes, so applyDefault seeds them first. It then puts the product,
        // created non-taxable, into the default group, makes it taxable and gives it that group's
        // total.
        TaxSetup::applyDefault(*p, x, settings);
        ASSERT_TRUE(p->taxGroup());
        EXPECT_EQ(p->taxGroup()->name(), c.group);
        EXPECT_TRUE(p->isTaxable());
        EXPECT_DOUBLE_EQ(p->taxRate(), c.rate);
    }
}

TEST_F(TaxSetupTest, DefaultGroupFallsBackToFirstOrNone)
{
    auto* settings = ctx().create<AppSettings>();
    ctx().create<Tax>("Only", 0.1, false, 0);
    // A tax on its own makes no group, and with no groups there is no default.
    EXPECT_EQ(TaxSetup::defaultGroup(ctx(), settings), nullptr);

    Product* p = product("Flat", 0.07);
    // The store already has a tax, so nothing is seeded; with no default group the product is made
    // taxable and keeps its flat 0.07.
    TaxSetup::applyDefault(*p, ctx(), settings);
    EXPECT_TRUE(p->isTaxable());
    EXPECT_EQ(p->taxGroup(), nullptr);
    EXPECT_EQ(p->taxRate(), 0.07);

    auto* b = ctx().create<TaxGroup>("B", std::vector<Tax*>{}, 1);
    auto* a = ctx().create<TaxGroup>("A", std::vector<Tax*>{}, 1);
    settings->setDefaultTaxGroupID(QUuid::createUuid()); // names a deleted group
    // An id that matches no group falls back to the first group in groups() order: A and B tie at
    // sortOrder 1, and A wins by name.
    EXPECT_EQ(TaxSetup::defaultGroup(ctx(), settings), a);
    settings->setDefaultTaxGroupID(b->id());
    EXPECT_EQ(TaxSetup::defaultGroup(ctx(), settings), b);
    // With null settings the same fallback applies.
    EXPECT_EQ(TaxSetup::defaultGroup(ctx(), nullptr), a);
}

TEST_F(TaxSetupTest, MoveProductsAndDeleteTax)
{
    auto* vat = ctx().create<Tax>("VAT", 0.15, false, 0);
    auto* levy = ctx().create<Tax>("Levy", 0.05, false, 1);
    auto* one = ctx().create<TaxGroup>("One", std::vector<Tax*>{vat, levy}, 0);
    auto* two = ctx().create<TaxGroup>("Two", std::vector<Tax*>{levy}, 1);
    auto* empty = ctx().create<TaxGroup>("Empty", std::vector<Tax*>{}, 2);
    Product* a = product("A", 0);
    Product* b = product("B", 0);
    a->setTaxGroup(one);
    b->setTaxGroup(one);
    ctx().save();

    // moveProducts returns how many products it moved: none from an empty group. Moving both from
    // One to Two recomputes their rate from Two's taxes, Levy alone at 0.05.
    EXPECT_EQ(TaxSetup::moveProducts(*empty, *one, ctx()), 0);
    EXPECT_EQ(TaxSetup::moveProducts(*one, *two, ctx()), 2);
    EXPECT_EQ(a->taxGroup(), two);
    EXPECT_DOUBLE_EQ(a->taxRate(), 0.05);
    EXPECT_FALSE(ctx().hasChanges());

    // Deleting Levy removes it from every group that lists it: One keeps VAT, and Two is left with
    // no taxes. Products in Two stay taxable at the sum of no taxes, 0, and the change is saved.
    TaxSetup::deleteTax(*levy, ctx());
    EXPECT_EQ(ctx().count<Tax>(), 1);
    EXPECT_EQ(one->taxes().size(), 1u);
    EXPECT_TRUE(two->taxes().empty());
    EXPECT_EQ(b->taxGroup(), two);
    EXPECT_TRUE(b->isTaxable());
    EXPECT_EQ(b->taxRate(), 0);
    EXPECT_FALSE(ctx().hasChanges());
}

// A sale's tax by label reads each line's tax mix: the labels in the order first met, each the
// line's tax shared over its levies in whole pesewas.
TEST_F(TaxSetupTest, TheSalesTaxByLabelReadsTheLinesTaxMix)
{
    auto* vat = ctx().create<Tax>("VAT", 0.15, false, 2);
    auto* nhil = ctx().create<Tax>("NHIL", 0.025, false, 0);
    auto* group = ctx().create<TaxGroup>("G", std::vector<Tax*>{vat, nhil}, 0);
    Product* p = product("Soap", 0.175);
    p->setTaxGroup(group);
    auto* sale = ctx().create<Sale>(QStringLiteral("INV-1"), nullptr, nullptr, nullptr);
    auto* line = ctx().create<SaleItem>(p, 1.0, 10.0, 1.0, 0.175, 0.0, false);
    auto* untaxed = ctx().create<SaleItem>(nullptr, 1.0, 5.0, 1.0, 0.0, 0.0, false);
    line->setSale(sale);
    untaxed->setSale(sale);
    sale->setSubtotal(15);
    sale->setTaxTotal(1.75);
    sale->setTotal(16.75);
    // The taxed line is 10 × 0.175 = 1.75, or 175 pesewas, split by levy: 10 × 0.025 = 25 and 10 ×
    // 0.15 = 150. The untaxed line adds no row. NHIL comes out first here even though the group
    // lists VAT first.
    const std::vector<SaleMoney::LevyRow> rows = SaleMoney::of(*sale).levyRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QStringLiteral("NHIL (2.5%)"));
    EXPECT_EQ(rows[0].cents, 25);
    EXPECT_EQ(rows[1].label, QStringLiteral("VAT (15%)"));
    EXPECT_EQ(rows[1].cents, 150);
    // Both lines are detached and only the untaxed one is reattached, leaving a sale with no taxed
    // line and so no rows.
    untaxed->setSale(nullptr);
    line->setSale(nullptr);
    untaxed->setSale(sale);
    sale->setSubtotal(5);
    sale->setTaxTotal(0);
    sale->setTotal(5);
    EXPECT_TRUE(SaleMoney::of(*sale).levyRows().empty());
}

TEST_F(TaxSetupTest, AFailedSaveUndoesItsOwnChangesOnlyAndIsReported)
{
    auto* settings = ctx().create<AppSettings>();
    settings->setDefaultTaxRate(0.2);
    Product* flat = product("Flat", 0.12);
    ctx().save();
    // Another screen's pending edit stays pending.
    flat->setName(QStringLiteral("Renamed"));

    // The first statement of the next save fails. ensure() must throw, and none of its taxes,
    // groups or assignments may stay in the context.
    ctx().failNextSaveAtStatement(1);
    EXPECT_THROW(TaxSetup::ensure(ctx(), settings), StoreError);
    EXPECT_EQ(ctx().count<Tax>(), 0);
    EXPECT_EQ(ctx().count<TaxGroup>(), 0);
    EXPECT_EQ(flat->taxGroup(), nullptr);
    EXPECT_FALSE(settings->defaultTaxGroupID().has_value());
    EXPECT_EQ(flat->name(), QStringLiteral("Renamed"));

    // A later save writes only that edit; the next ensure seeds once.
    ctx().save();
    TaxSetup::ensure(ctx(), settings);
    // There are 3 seeded taxes plus one "Tax" for the flat 0.12 group. The failed attempt left
    // nothing behind to duplicate.
    EXPECT_EQ(ctx().count<Tax>(), 4);
    EXPECT_FALSE(ctx().hasChanges());
}

TEST_F(TaxSetupTest, AnUnreadableTaxTableIsAnErrorNotAStoreWithoutTaxes)
{
    auto* settings = ctx().create<AppSettings>();
    TaxSetup::ensure(ctx(), settings);
    ModelContext& c = reopen();
    // Renaming the table makes Tax unreadable. ensure() must throw instead of reading this as an
    // empty table and seeding, and it must leave nothing pending.
    execSql(dir.path(), QStringLiteral("ALTER TABLE Tax RENAME TO Elsewhere"));
    EXPECT_THROW(TaxSetup::ensure(c, c.first<AppSettings>()), StoreError);
    EXPECT_FALSE(c.hasChanges());
}

TEST_F(TaxSetupTest, DeletingEveryTaxKeepsTheDefaultsAway)
{
    // A store seeded here, and an older one whose taxes came before the seeding mark.
    for (bool seededHere : {true, false}) {
        TempStoreDir d;
        auto store = ModelContainer::open(d.path(), POSSchema::all());
        ModelContext& x = store->mainContext();
        auto* settings = x.create<AppSettings>();
        if (seededHere) {
            TaxSetup::ensure(x, settings);
            // Seeding sets the mark in settings; a store that already has a tax gets no seeding
            // and no mark.
            EXPECT_TRUE(settings->defaultTaxesSeeded());
        } else {
            x.create<Tax>("Levy", 0.01, false, 0);
            x.save();
            TaxSetup::ensure(x, settings);
            EXPECT_FALSE(settings->defaultTaxesSeeded());
        }
        for (Tax* t : x.fetch<Tax>())
            TaxSetup::deleteTax(*t, x);
        EXPECT_FALSE(x.hasChanges());
        // Closed before the same directory is reopened below.
        store.reset();

        store = ModelContainer::open(d.path(), POSSchema::all());
        ModelContext& again = store->mainContext();
        AppSettings* stored = again.first<AppSettings>();
        // Once every tax is deleted the stored mark is set in both cases, so the next ensure()
        // seeds nothing.
        EXPECT_TRUE(stored->defaultTaxesSeeded()) << seededHere;
        TaxSetup::ensure(again, stored);
        EXPECT_EQ(again.count<Tax>(), 0) << seededHere;
    }
}
