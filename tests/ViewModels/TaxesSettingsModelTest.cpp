/*
 * Tests TaxesSettingsModel, the editor for taxes and tax groups, against a SettingsTestStore. It
 * covers seeding the defaults, entering rates and names, compound taxes, adding and ticking taxes,
 * moving products, and deleting taxes and groups. It also checks that the editor agrees with
 * TaxSetup. The fixture builds the editor on the store's context and settings and calls appear()
 * before any test code runs. On a new store that call leaves the three default taxes and the
 * standard group. Edits are expected to save at once, so tests check that ctx.hasChanges() is
 * false afterwards. Product tax rates are checked to follow group changes straight away.
 */
#include "ViewModels/TaxesSettingsModel.h"

#include "Models/Product.h"
#include "Models/Tax.h"
#include "Services/TaxSetup.h"
#include "ViewModels/SettingsTestStore.h"

#include <gtest/gtest.h>

namespace {

// The fixture inherits ctx, settings and locale from SettingsTestStore. Those are built before the
// editor member, whose initializer uses them.
struct TaxEditorFixture : SettingsTestStore {
    TaxesSettingsModel editor{ctx, *settings};

    TaxEditorFixture() { editor.appear(); }

    // Returns the first tax listed by the editor with exactly this name, or nullptr when none
    // matches. group() works the same way for groups.
    Tax* tax(const QString& name)
    {
        for (Tax* t : editor.taxes())
            if (t->name() == name)
                return t;
        return nullptr;
    }
    TaxGroup* group(const QString& name)
    {
        for (TaxGroup* g : editor.groups())
            if (g->name() == name)
                return g;
        return nullptr;
    }
    TaxGroup* standard() { return group(TaxSetup::standardGroupName()); }
    // Creates a product, sets its taxable flag and group, and then lets TaxSetup::sync compute the
    // product's stored tax rate before saving. Without the sync call, the product's rate would not
    // yet reflect the group.
    Product* product(const QString& name, TaxGroup* g, bool taxable = true)
    {
        auto* p = ctx.create<Product>(QString(), QString(), name, nullptr, 1.0, 10.0, 0.0, 0.0, 5.0, QString(), true,
                                      ProductType::inventory, SellingUnit::each);
        p->setIsTaxable(taxable);
        p->setTaxGroup(g);
        TaxSetup::sync(*p);
        ctx.save();
        return p;
    }
    QStringList labels()
    {
        QStringList out;
        for (Tax* t : editor.taxes())
            out << t->label();
        return out;
    }
};

} // namespace

TEST(TaxesSettingsModel, ANewStoreShowsTheDefaultTaxesAndTheStandardGroup)
{
    TaxEditorFixture f;
    // Labels join each name with its percentage, listed in the editor's order.
    EXPECT_EQ(f.labels(), QStringList({"NHIL (2.5%)", "GETFund Levy (2.5%)", "VAT (15%)"}));
    QStringList rates;
    for (Tax* t : f.editor.taxes())
        rates << TaxesSettingsModel::rateText(*t, f.locale);
    // Rates are stored as fractions and shown as percentages without trailing zeros, so 0.025
    // shows as "2.5".
    EXPECT_EQ(rates, QStringList({"2.5", "2.5", "15"}));
    ASSERT_EQ(f.editor.groups().size(), 1u);
    TaxGroup* standard = f.editor.groups().front();
    // The standard group's total adds its three taxes: 2.5 + 2.5 + 15 = 20%.
    EXPECT_EQ(TaxesSettingsModel::totalText(*standard), "20%");
    EXPECT_EQ(TaxesSettingsModel::productCountText(*standard), "· 0 product(s)");
    // Moving products is offered only when the group has products to move. This group has none.
    EXPECT_FALSE(TaxesSettingsModel::canMoveProducts(*standard));
    EXPECT_EQ(f.editor.defaultGroup(), standard);
    EXPECT_EQ(TaxesSettingsModel::defaultChoiceTitle(*standard), "Standard (VAT + NHIL + GETFund) — 20%");
    // The group chosen for new products cannot be deleted, and deleteHelp explains why.
    EXPECT_FALSE(f.editor.canDelete(*standard));
    EXPECT_EQ(f.editor.deleteHelp(*standard), "The default group can't be deleted.");
    EXPECT_TRUE(f.settings->defaultTaxesSeeded());
}

TEST(TaxesSettingsModel, RateEntry)
{
    TaxEditorFixture f;
    Product* soap = f.product("Soap", f.standard());
    Tax* vat = f.tax("VAT");
    struct Case {
        QString typed;
        double storedRate;      // the rate afterwards
        bool refused;
        QString shown;
    };
    // A refused entry keeps the previous rate, which is 1.5 after "150", and its shown text. An
    // accepted negative is stored as 0. In the C locale, "1,5" reads as a decimal comma, giving
    // 0.015.
    const Case cases[] = {
        {"12.5", 0.125, false, "12.5"},
        {"-3", 0.0, false, "0"},       // a negative rate is kept at 0
        {"150", 1.5, false, "150"},
        {"-100", 1.5, true, "150"},    // would divide a tax-inclusive price by zero
        {"-250", 1.5, true, "150"},
        {"1000.5", 1.5, true, "150"},
        {"abc", 1.5, true, "150"},
        {"nan", 1.5, true, "150"},
        {"1,000", 1.5, true, "150"},   // grouped thousands are never read
        {"1,5", 0.015, false, "1.5"},  // an unambiguous decimal comma is
        {"15", 0.15, false, "15"},
    };
    for (const Case& c : cases) {
        f.editor.setTaxRateText(*vat, c.typed, f.locale);
        // storedRate is a fraction: typing "12.5" stores 0.125.
        EXPECT_DOUBLE_EQ(vat->rate(), c.storedRate) << c.typed.toStdString();
        EXPECT_EQ(TaxesSettingsModel::rateText(*vat, f.locale), c.shown) << c.typed.toStdString();
        EXPECT_EQ(f.editor.errorMessage().has_value(), c.refused) << c.typed.toStdString();
        if (c.refused) {
            const bool grouped = c.typed == QStringLiteral("1,000");
            EXPECT_EQ(*f.editor.errorMessage(), grouped ? QStringLiteral("Type the amount without thousands separators, like 1000.00.")
                                                        : TaxesSettingsModel::rateMessage())
                << c.typed.toStdString();
        }
        // The products' stored rate follows the group at once.
        EXPECT_DOUBLE_EQ(soap->taxRate(), 0.05 + c.storedRate) << c.typed.toStdString();
        // Every entry, whether accepted or refused, leaves nothing pending.
        EXPECT_FALSE(f.ctx.hasChanges());
    }
}

TEST(TaxesSettingsModel, ARateWithThousandsGroupedSaysToDropTheSeparatorInTheLocalesNotation)
{
    TaxEditorFixture f;
    Tax* vat = f.tax("VAT");
    struct Case {
        QLocale locale;
        QString grouped;
        QString message;
        QString rate;
    };
    // The message gives the example in the locale's own notation. Under German, "1.000" is a
    // grouped thousand and "12,5" reads as 12.5%.
    const Case cases[] = {
        {QLocale::c(), "1,000", "Type the amount without thousands separators, like 1000.00.", "12.5"},
        {QLocale(QLocale::German, QLocale::Germany), "1.000", "Type the amount without thousands separators, like 1000,00.", "12,5"},
    };
    for (const Case& c : cases) {
        f.editor.setTaxRateText(*vat, c.grouped, c.locale);
        EXPECT_EQ(f.editor.errorMessage(), c.message) << c.locale.name().toStdString();
        EXPECT_DOUBLE_EQ(vat->rate(), 0.15);
        // A rate that reads takes the message away.
        f.editor.setTaxRateText(*vat, c.rate, c.locale);
        EXPECT_EQ(f.editor.errorMessage(), std::nullopt) << c.locale.name().toStdString();
        EXPECT_DOUBLE_EQ(vat->rate(), 0.125);
        // Puts VAT back to 15% so that the next case again starts from 0.15.
        f.editor.setTaxRateText(*vat, QStringLiteral("15"), c.locale);
    }
}

TEST(TaxesSettingsModel, CompoundTaxIsChargedOnThePriceAndTheOtherTaxes)
{
    TaxEditorFixture f;
    Product* soap = f.product("Soap", f.standard());
    Product* exempt = f.product("Water", f.standard(), false);
    // Ticking compound on VAT charges it on the price plus NHIL and GETFund.
    f.editor.setCompound(*f.tax("VAT"), true);
    // 0.025 + 0.025 + 0.15 × (1 + 0.05) = 0.05 + 0.1575 = 0.2075.
    EXPECT_EQ(TaxesSettingsModel::totalText(*f.standard()), "20.75%");
    EXPECT_DOUBLE_EQ(soap->taxRate(), 0.2075);
    // A product that is not taxable stays at 0 whatever the group charges.
    EXPECT_EQ(exempt->taxRate(), 0);
    EXPECT_EQ(TaxesSettingsModel::compoundTitle(true), "On Price + other taxes");
    EXPECT_EQ(TaxesSettingsModel::compoundTitle(false), "Charged on Price");
}

TEST(TaxesSettingsModel, AddedTaxesAndGroupsGoLastAndChangeNothingElse)
{
    TaxEditorFixture f;
    f.editor.addTax();
    f.editor.addTax();
    auto taxes = f.editor.taxes();
    ASSERT_EQ(taxes.size(), 5u);
    EXPECT_EQ(taxes[3]->name(), "New Tax");
    // New taxes take the next sort orders after the three defaults, which hold 0 to 2, and start
    // at a rate of 0.
    EXPECT_EQ(taxes[3]->sortOrder(), 3);
    EXPECT_EQ(taxes[4]->sortOrder(), 4);
    EXPECT_EQ(taxes[4]->rate(), 0);
    // An added tax is not put into any existing group.
    EXPECT_FALSE(TaxesSettingsModel::isTicked(*f.standard(), *taxes[3]));

    f.editor.addGroup();
    auto groups = f.editor.groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1]->name(), "New Tax Group");
    // The new group follows the standard group's sort order of 0, holds no taxes and does not
    // become the default.
    EXPECT_EQ(groups[1]->sortOrder(), 1);
    EXPECT_EQ(TaxesSettingsModel::totalText(*groups[1]), "0%");
    EXPECT_EQ(f.editor.defaultGroup(), groups[0]);
    EXPECT_TRUE(f.editor.canDelete(*groups[1]));

    // Choosing it for new products moves the protection to it.
    f.editor.setDefaultGroup(*groups[1]);
    EXPECT_EQ(f.settings->defaultTaxGroupID(), groups[1]->id());
    EXPECT_FALSE(f.editor.canDelete(*groups[1]));
    EXPECT_TRUE(f.editor.canDelete(*groups[0]));
    EXPECT_EQ(f.editor.deleteHelp(*groups[0]), "Delete this group");
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(TaxesSettingsModel, RenamingRefusesTheSeparatorsOfTheStoredTaxMix)
{
    TaxEditorFixture f;
    Tax* vat = f.tax("VAT");
    struct Case {
        QString typed;
        bool refused;
    };
    // Names holding '|', a line feed or a carriage return are refused. Empty and padded names are
    // stored exactly as typed, with no trimming.
    const Case cases[] = {
        {"VAT|2", true}, {"VAT\n", true}, {"V\rAT", true}, {"", false}, {"Value Added Tax", false}, {"  spaced  ", false},
    };
    for (const Case& c : cases) {
        // The current name is captured each time, so a refusal is compared with whatever name
        // preceded it.
        const QString before = vat->name();
        f.editor.setTaxName(*vat, c.typed);
        EXPECT_EQ(vat->name(), c.refused ? before : c.typed) << c.typed.toStdString();
        EXPECT_EQ(f.editor.errorMessage() == TaxesSettingsModel::nameMessage(), c.refused) << c.typed.toStdString();
    }
    // Group names are free text.
    f.editor.setGroupName(*f.standard(), QStringLiteral("Retail"));
    EXPECT_EQ(f.editor.groups().front()->name(), "Retail");
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(TaxesSettingsModel, TickingTaxesChangesWhatTheGroupCharges)
{
    TaxEditorFixture f;
    f.editor.addGroup();
    TaxGroup* retail = f.group("New Tax Group");
    f.editor.setGroupName(*retail, QStringLiteral("Retail"));
    // The product joins the group while it holds no tax, so its rate starts at 0.
    Product* a = f.product("A", retail);
    f.editor.setTicked(*retail, *f.tax("VAT"), true);
    f.editor.setTicked(*retail, *f.tax("NHIL"), true);
    // VAT at 15% plus NHIL at 2.5% gives 17.5%. Both taxes are charged on the price.
    EXPECT_EQ(TaxesSettingsModel::totalText(*retail), "17.5%");
    EXPECT_DOUBLE_EQ(a->taxRate(), 0.175);
    f.editor.setTicked(*retail, *f.tax("VAT"), false);
    EXPECT_FALSE(TaxesSettingsModel::isTicked(*retail, *f.tax("VAT")));
    // Unticking VAT leaves only NHIL's 0.025, and the group's product follows at once.
    EXPECT_DOUBLE_EQ(a->taxRate(), 0.025);
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(TaxesSettingsModel, MovingProducts)
{
    TaxEditorFixture f;
    f.editor.addGroup();
    TaxGroup* retail = f.group("New Tax Group");
    f.editor.setGroupName(*retail, QStringLiteral("Retail"));
    for (const char* name : {"A", "B", "C"})
        f.product(name, f.standard());

    // A group is never its own target.
    EXPECT_EQ(f.editor.moveTargets(*f.standard()), std::vector<TaxGroup*>{retail});
    // All three products sit in the standard group, so it can now move them.
    EXPECT_TRUE(TaxesSettingsModel::canMoveProducts(*f.standard()));
    // Moves every product of the source group to the target and sets a message with the count and
    // the target's name.
    f.editor.moveProducts(*f.standard(), *retail);
    ASSERT_TRUE(f.editor.message());
    EXPECT_EQ(*f.editor.message(), "Moved 3 product(s) to Retail.");
    EXPECT_EQ(TaxesSettingsModel::productCountText(*retail), "· 3 product(s)");
    EXPECT_EQ(TaxesSettingsModel::productCountText(*f.standard()), "· 0 product(s)");
    // Retail holds no taxes yet, so every moved product's rate drops to 0.
    for (Product* p : f.ctx.fetch<Product>())
        EXPECT_EQ(p->taxRate(), 0); // Retail holds no tax yet
}

TEST(TaxesSettingsModel, DeletingAGroupMovesItsProductsToTheDefaultGroup)
{
    TaxEditorFixture f;
    f.editor.addGroup();
    TaxGroup* retail = f.group("New Tax Group");
    f.editor.setGroupName(*retail, QStringLiteral("Retail"));
    Product* a = f.product("A", retail);
    f.product("B", retail);

    // A group delete is requested first and only carried out by confirmDeleteGroup. Until then,
    // groupToDelete holds the group for the dialog's title and message.
    f.editor.requestDeleteGroup(*retail);
    EXPECT_EQ(f.editor.groupToDelete(), retail);
    EXPECT_EQ(f.editor.deleteGroupTitle(), "Delete Retail?");
    EXPECT_EQ(f.editor.deleteGroupMessage(),
              "Its 2 product(s) move to Standard (VAT + NHIL + GETFund). Past sales keep the tax they were charged.");
    // Cancelling clears the request and deletes nothing.
    f.editor.cancelDeleteGroup();
    EXPECT_EQ(f.editor.groupToDelete(), nullptr);
    EXPECT_EQ(f.editor.groups().size(), 2u);

    f.editor.requestDeleteGroup(*retail);
    f.editor.confirmDeleteGroup();
    EXPECT_EQ(f.editor.groups().size(), 1u);
    EXPECT_EQ(a->taxGroup(), f.standard());
    // The moved product takes the default group's 20% rate at once.
    EXPECT_DOUBLE_EQ(a->taxRate(), 0.2);
    EXPECT_EQ(f.editor.groupToDelete(), nullptr);
    EXPECT_FALSE(f.ctx.hasChanges());

    // The default group stays, even when asked.
    f.editor.requestDeleteGroup(*f.standard());
    f.editor.confirmDeleteGroup();
    EXPECT_EQ(f.editor.groups().size(), 1u);
}

TEST(TaxesSettingsModel, DeletingATaxTakesItOutOfEveryGroup)
{
    TaxEditorFixture f;
    f.editor.addGroup();
    TaxGroup* vatOnly = f.group("New Tax Group");
    f.editor.setTicked(*vatOnly, *f.tax("VAT"), true);
    Product* a = f.product("A", f.standard());
    Product* b = f.product("B", vatOnly);

    // Like groups, a tax delete waits for confirmDeleteTax, with taxToDelete holding the tax until
    // then.
    f.editor.requestDeleteTax(*f.tax("VAT"));
    EXPECT_EQ(f.editor.deleteTaxTitle(), "Delete VAT?");
    EXPECT_EQ(f.editor.deleteTaxMessage(),
              "It comes out of every tax group, so products in those groups are charged less from now on. Past sales keep the tax they "
              "were charged.");
    f.editor.confirmDeleteTax();
    EXPECT_EQ(f.labels(), QStringList({"NHIL (2.5%)", "GETFund Levy (2.5%)"}));
    EXPECT_EQ(f.editor.groups().size(), 2u);
    // Standard keeps NHIL and GETFund (2.5 + 2.5 = 5%). The VAT-only group falls to 0%, and the
    // group itself stays.
    EXPECT_EQ(TaxesSettingsModel::totalText(*f.standard()), "5%");
    EXPECT_EQ(TaxesSettingsModel::totalText(*vatOnly), "0%");
    EXPECT_DOUBLE_EQ(a->taxRate(), 0.05);
    EXPECT_EQ(b->taxRate(), 0);
    // The product stays taxable even though its group now charges nothing.
    EXPECT_TRUE(b->isTaxable());
    EXPECT_EQ(f.editor.taxToDelete(), nullptr);
}

TEST(TaxesSettingsModel, DeletingEveryTaxKeepsItSoWhenTheEditorIsShownAgain)
{
    TaxEditorFixture f;
    while (!f.editor.taxes().empty()) {
        f.editor.requestDeleteTax(*f.editor.taxes().front());
        f.editor.confirmDeleteTax();
    }
    // A second editor's appear() does not bring the default taxes back, and the standard group
    // remains.
    TaxesSettingsModel again(f.ctx, *f.settings);
    again.appear();
    EXPECT_TRUE(again.taxes().empty());
    EXPECT_EQ(again.groups().size(), 1u);
}

TEST(TaxesSettingsModel, EditorAndTaxSetupAgreeOnOrderAndDefault)
{
    TaxEditorFixture f;
    // Groups that share a sort order stand by name, as tax setup lists them.
    f.ctx.create<TaxGroup>(QStringLiteral("beta"), std::vector<Tax*>{}, 5);
    f.ctx.create<TaxGroup>(QStringLiteral("Alpha"), std::vector<Tax*>{}, 5);
    f.ctx.create<TaxGroup>(QStringLiteral("Beta"), std::vector<Tax*>{}, 5);
    f.ctx.save();
    EXPECT_EQ(f.editor.groups(), TaxSetup::groups(f.ctx));
    EXPECT_EQ(names(f.editor.groups()), QStringList({"Standard (VAT + NHIL + GETFund)", "Alpha", "Beta", "beta"}));

    // A stale default counts as the first group, without being written.
    const QUuid gone = QUuid::createUuid();
    f.settings->setDefaultTaxGroupID(gone);
    f.ctx.save();
    EXPECT_EQ(f.editor.defaultGroup(), TaxSetup::defaultGroup(f.ctx, f.settings));
    EXPECT_EQ(f.editor.defaultGroup(), f.standard());
    EXPECT_EQ(f.settings->defaultTaxGroupID(), gone);

    // A product the catalogue gives the default group gets the one the editor shows.
    auto* p = f.ctx.create<Product>(QString(), QString(), QStringLiteral("New"), nullptr, 1.0, 1.0, 0.0, 0.0, 5.0, QString(), true,
                                    ProductType::inventory, SellingUnit::each);
    f.editor.setDefaultGroup(*f.group("Alpha"));
    // After Alpha becomes the default, TaxSetup gives the new product the same group that the
    // editor reports.
    TaxSetup::applyDefault(*p, f.ctx, f.settings);
    EXPECT_EQ(p->taxGroup(), f.editor.defaultGroup());
}

TEST(TaxesSettingsModel, AFailedSaveIsShownAndRolledBack)
{
    TaxEditorFixture f;
    const std::size_t groups = f.editor.groups().size();
    f.ctx.failNextSaveAtStatement(1);
    // The failed save leaves an error, the same number of groups and no pending changes, so the
    // failed add is fully undone.
    f.editor.addGroup();
    ASSERT_TRUE(f.editor.errorMessage());
    EXPECT_EQ(*f.editor.errorMessage(), "The store could not be saved: simulated write failure.");
    EXPECT_EQ(f.editor.groups().size(), groups);
    EXPECT_FALSE(f.ctx.hasChanges());

    // Trying again adds exactly one group.
    f.editor.addGroup();
    EXPECT_FALSE(f.editor.errorMessage());
    // The retry clears the error and adds exactly one group, not a second copy from the failed
    // attempt.
    EXPECT_EQ(f.editor.groups().size(), groups + 1);
}
