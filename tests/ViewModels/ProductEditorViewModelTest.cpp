/*
 * Tests for ProductEditorViewModel over one product, whose save, close and delete go to a
 * ProductsScreenModel through the editor's Actions callbacks. EditorFixture counts saves and
 * closes, so each test can tell which edits save at once, which wait for Save, and when Save keeps
 * the editor open. Prices, commission and reorder level are read from typed text in the editor's
 * locale, and a refusal shows a message for its field and stays until the field is put back. The
 * store's clock is moved on between edits, so a save can be recognised by updatedAt equalling
 * Clock::now().
 */
#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Services/TaxSetup.h"
#include "Utilities/DateHelpers.h"
#include "ViewModels/CatalogueTestStore.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductsScreenModel.h"

#include <gtest/gtest.h>

namespace {

// An editor over one product whose save, close and delete are the products screen's.
struct EditorFixture {
    // Declaration order matters: makeEditor reads the screen and the product, so editor must stay
    // declared after them.
    CatalogueTestStore store;
    ProductsScreenModel screen{store.ctx, [this] { return store.admin; }};
    Product* product = store.product(QStringLiteral("Rice"), 2.5);
    int saves = 0;
    int closes = 0;
    std::unique_ptr<ProductEditorViewModel> editor = makeEditor();

    std::unique_ptr<ProductEditorViewModel> makeEditor()
    {
        ProductEditorViewModel::Actions actions;
        // Every save the editor asks for is counted, then handed to the screen's saveProduct along
        // with the change to make; whatever that returns goes back to the editor.
        actions.onSave = [this](const std::function<void()>& change) {
            ++saves;
            return screen.saveProduct(*product, change);
        };
        // closes tells the tests whether Save closed the editor.
        actions.onDone = [this] {
            ++closes;
            screen.done();
        };
        actions.onDelete = [this] { screen.deleteProduct(*product); };
        auto vm = std::make_unique<ProductEditorViewModel>(*product, store.ctx, actions);
        // US English makes "." the decimal mark for the typed prices; some tests switch to German
        // later.
        vm->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        return vm;
    }

    // One minute on, so an edit that saves gets an updatedAt equal to the new now, which differs
    // from the previous save's.
    void advance() { store.clock.advanceSeconds(60); }
};

// Creates non-compound taxes ordered 0, 1, 2... and a group holding them; the group's rate is
// their sum, so Standard is 0.15 + 0.025 + 0.025 = 0.2.
TaxGroup* makeGroup(ModelContext& ctx, const QString& name, const std::vector<std::pair<QString, double>>& taxes, qint64 order)
{
    std::vector<Tax*> made;
    qint64 i = 0;
    for (const auto& [taxName, rate] : taxes)
        made.push_back(ctx.create<Tax>(taxName, rate, false, i++));
    return ctx.create<TaxGroup>(name, made, order);
}

} // namespace

TEST(ProductEditorViewModel, WatchedFieldsSaveOnChangeAndOthersWaitForTheNextSave)
{
    EditorFixture f;
    auto& vm = *f.editor;
    struct Edit {
        const char* what;
        std::function<void()> apply;
        bool saves;
    };
    // Setting the same name again does not save; SKU, barcode and reorder level wait for Save, and
    // the junk price is refused without saving.
    const std::vector<Edit> edits{
        {"name", [&] { vm.setName(QStringLiteral("Rice 5kg")); }, true},
        {"same name", [&] { vm.setName(QStringLiteral("Rice 5kg")); }, false},
        {"type", [&] { vm.setProductType(ProductType::service); }, true},
        {"unit", [&] { vm.setSellingUnit(SellingUnit::kg); }, true},
        {"active", [&] { vm.setActive(false); }, true},
        {"selling price", [&] { vm.commitSellingPrice(QStringLiteral("4.5")); }, true},
        {"cost price", [&] { vm.setCostPrice(2.75); }, true},
        {"ask for staff", [&] { vm.setAskForStaff(true); }, true},
        {"sku", [&] { vm.setSku(QStringLiteral("R-1")); }, false},
        {"barcode", [&] { vm.setBarcode(QStringLiteral("600")); }, false},
        {"reorder level", [&] { vm.commitReorderLevel(QStringLiteral("3")); }, false},
        {"junk price", [&] { vm.commitSellingPrice(QStringLiteral("4.5x")); }, false},
    };
    for (const auto& e : edits) {
        f.advance();
        const int before = f.saves;
        e.apply();
        EXPECT_EQ(f.saves - before, e.saves ? 1 : 0) << e.what;
        if (e.saves) {
            // The clock moved before the edit, so this equality shows the product was stamped by
            // that very save.
            EXPECT_EQ(f.product->updatedAt(), Clock::now()) << e.what;
            EXPECT_FALSE(f.store.ctx.hasChanges()) << e.what;
        }
    }
    // The SKU, barcode and reorder level are already on the product; they are just not saved yet.
    EXPECT_TRUE(f.store.ctx.hasChanges()) << "SKU, barcode and reorder level stay pending";
    EXPECT_EQ(f.product->sellingPrice(), 4.5);
    EXPECT_EQ(f.product->reorderLevel(), 3.0);

    // The junk price stays in its field, refused: Save keeps the editor open until it is put back.
    vm.save();
    // Save does not close: the refused price text is still held.
    EXPECT_EQ(f.closes, 0);
    EXPECT_EQ(vm.refusedPriceText(ProductEditorViewModel::sellingPriceField), QStringLiteral("4.5x"));
    // Committing empty text puts the field back and ends the refusal.
    vm.commitSellingPrice(QString());
    EXPECT_FALSE(vm.refusedPriceText(ProductEditorViewModel::sellingPriceField).has_value());

    f.advance();
    // This Save saves the pending codes and reorder level, stamps the product and closes.
    vm.save();
    EXPECT_EQ(f.closes, 1);
    EXPECT_FALSE(f.store.ctx.hasChanges());
    EXPECT_EQ(f.product->updatedAt(), Clock::now());
}

TEST(ProductEditorViewModel, PricesReadInTheLocaleAndShowTwoDecimals)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // The cost keeps all of 12.3456, while amountText rounds it to two decimals: 12.35.
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("12.3456")));
    EXPECT_EQ(f.product->costPrice(), 12.3456);
    EXPECT_EQ(vm.amountText(f.product->costPrice()), QStringLiteral("12.35"));
    // "twelve" returns false, as it does not read. "-1" reads and returns true, yet the price is
    // kept and the negative message is shown.
    EXPECT_FALSE(vm.commitCostPrice(QStringLiteral("twelve")));
    EXPECT_EQ(f.product->costPrice(), 12.3456);
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("-1")));
    EXPECT_EQ(f.product->costPrice(), 12.3456) << "a negative price is refused";
    EXPECT_EQ(vm.costPriceMessage(), QStringLiteral("The cost price can't be negative."));
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("12.3456")));
    EXPECT_TRUE(vm.costPriceMessage().isEmpty());

    // In German the comma is the decimal mark, so "1234,5" is 1234.5.
    vm.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(vm.commitSellingPrice(QStringLiteral("1234,5")));
    EXPECT_EQ(f.product->sellingPrice(), 1234.5);
    // The field shows what it reads back: no grouping.
    EXPECT_EQ(vm.amountText(1234.5), QStringLiteral("1234,50"));
    // amountText's output reads back through commit, so a shown amount can be committed unchanged.
    EXPECT_TRUE(vm.commitSellingPrice(vm.amountText(99.5)));
    EXPECT_EQ(f.product->sellingPrice(), 99.5);
}

TEST(ProductEditorViewModel, GroupedThousandsInAPriceChangeNothingAndSaySo)
{
    EditorFixture f;
    auto& vm = *f.editor;
    ASSERT_TRUE(vm.commitCostPrice(QStringLiteral("5")));
    ASSERT_TRUE(vm.commitSellingPrice(QStringLiteral("10")));
    const QString thousands = QStringLiteral("Type the amount without thousands separators, like 1000.00.");
    // In US English, "1.000.000" counts as grouped too, not as a decimal.
    for (const char* typed : {"1,000", "1,234.50", "1.000.000"}) {
        EXPECT_FALSE(vm.commitCostPrice(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(vm.costPriceMessage(), thousands) << typed;
        EXPECT_FALSE(vm.commitSellingPrice(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(vm.sellingPriceMessage(), thousands) << typed;
    }
    EXPECT_EQ(f.product->costPrice(), 5);
    EXPECT_EQ(f.product->sellingPrice(), 10);
    // Other text that is no number keeps the price too, with the field's own message; a price that
    // reads takes the message away.
    for (const char* typed : {"inf", "1e400", "12abc", "Dented tin"}) {
        // "1e400" is beyond what a double can hold and "inf" is no finite amount, so both get the
        // field's own message, like plain text.
        EXPECT_FALSE(vm.commitSellingPrice(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(vm.sellingPriceMessage(), QStringLiteral("Enter a selling price of 0 or more.")) << typed;
        EXPECT_FALSE(vm.commitCostPrice(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(vm.costPriceMessage(), QStringLiteral("Enter a cost price of 0 or more.")) << typed;
    }
    EXPECT_EQ(f.product->sellingPrice(), 10);
    EXPECT_EQ(f.product->costPrice(), 5);
    // A price that reads clears the field's message.
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("5")));
    EXPECT_TRUE(vm.costPriceMessage().isEmpty());
    EXPECT_TRUE(vm.commitSellingPrice(QStringLiteral("1000")));
    EXPECT_EQ(f.product->sellingPrice(), 1000);
    EXPECT_TRUE(vm.sellingPriceMessage().isEmpty());
    // A cost keeps four decimals, so three are a cost and not a grouping; in German the comma is the decimal mark.
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("4.333")));
    EXPECT_EQ(f.product->costPrice(), 4.333);
    vm.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(vm.commitSellingPrice(QStringLiteral("12,5")));
    EXPECT_EQ(f.product->sellingPrice(), 12.5);
    // The thousands message gives its example in the editor's locale.
    const QString thousandsGerman = QStringLiteral("Type the amount without thousands separators, like 1000,00.");
    // In German, "." before three digits is a thousands grouping, so the selling price refuses it.
    EXPECT_FALSE(vm.commitSellingPrice(QStringLiteral("1.250")));
    EXPECT_EQ(vm.sellingPriceMessage(), thousandsGerman);
    // A cost's "." before three digits is a thousand where the decimal mark is ",", not 1.
    EXPECT_FALSE(vm.commitCostPrice(QStringLiteral("1.000")));
    EXPECT_EQ(vm.costPriceMessage(), thousandsGerman);
    EXPECT_EQ(f.product->costPrice(), 4.333);
    // In German, "4,125" is 4.125, with the comma as the decimal mark.
    EXPECT_TRUE(vm.commitCostPrice(QStringLiteral("4,125")));
    EXPECT_EQ(f.product->costPrice(), 4.125);
    // Each accepted commit saved at once, so nothing is left pending.
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductEditorViewModel, PriceTitlesFollowTheSellingUnit)
{
    EditorFixture f;
    // An unknown unit such as "bogus" gets no suffix, like each; litre shows as L and hour as hr.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"each", "Cost Price", "Selling Price"},
        {"bogus", "Cost Price", "Selling Price"},
        {"kg", "Cost Price (per kg)", "Selling Price (per kg)"},
        {"litre", "Cost Price (per L)", "Selling Price (per L)"},
        {"hour", "Cost Price (per hr)", "Selling Price (per hr)"},
    };
    for (const auto& [raw, cost, selling] : cases) {
        // The unit is changed on the product itself, and the titles read it again on each call.
        f.product->setSellingUnitRaw(raw);
        EXPECT_EQ(f.editor->costPriceTitle(), cost) << raw.toStdString();
        EXPECT_EQ(f.editor->sellingPriceTitle(), selling) << raw.toStdString();
    }
}

TEST(ProductEditorViewModel, SectionsAndCaptionsFollowTheType)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // The stock of 5 gives the earlier stock caption a count to report.
    f.product->setStockQuantity(5);

    // An unknown type text reads as inventory.
    f.product->setProductTypeRaw(QStringLiteral("gadget"));
    EXPECT_EQ(vm.productType(), ProductType::inventory);
    EXPECT_TRUE(vm.tracksStock());
    EXPECT_FALSE(vm.showsStaffSection());
    EXPECT_EQ(vm.emptyCostHistoryCaption(),
              QStringLiteral("No cost changes yet. Stock In with the delivery's unit cost updates the cost price to the weighted average."));

    // As a service the product tracks no stock and shows the staff section, and the caption says
    // that the 5 recorded earlier are kept but not counted.
    vm.setProductType(ProductType::service);
    EXPECT_FALSE(vm.tracksStock());
    EXPECT_TRUE(vm.showsStaffSection());
    EXPECT_EQ(vm.noStockSymbol(), QStringLiteral("wrench.and.screwdriver.fill"));
    EXPECT_EQ(vm.earlierStockCaption(),
              QStringLiteral("5 recorded while this was an Inventory Item aren't counted now. Switch back to Inventory Item to track them again."));
    // The empty cost history caption depends on the type: for inventory it mentions Stock In's
    // weighted average, for a service only edits to Cost Price.
    EXPECT_EQ(vm.emptyCostHistoryCaption(), QStringLiteral("No cost changes yet. Edits to Cost Price are recorded here."));

    vm.setProductType(ProductType::nonInventory);
    EXPECT_FALSE(vm.showsStaffSection());
    EXPECT_EQ(vm.noStockSymbol(), QStringLiteral("bag.fill"));

    // Back as inventory, the same 5 in stock show again.
    vm.setProductType(ProductType::inventory);
    EXPECT_EQ(vm.stockOnHandText(), QStringLiteral("5"));
    // With no stock recorded, switching to a service gives no earlier stock caption.
    f.product->setStockQuantity(0);
    vm.setProductType(ProductType::service);
    EXPECT_TRUE(vm.earlierStockCaption().isEmpty());
}

TEST(ProductEditorViewModel, CommissionIsAPercentClampedAndClearable)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // Typed percentages are stored as fractions and clamped to 0 to 1: 150 gives 1.0 (shown as
    // 100), -5 gives 0, 12.5 gives 0.125. Empty or blank text clears the rate; every one of these
    // saves once.
    const std::vector<std::tuple<QString, std::optional<double>, QString>> cases{
        {"150", 1.0, "100"}, {"-5", 0.0, "0"}, {"12.5", 0.125, "12.5"}, {"", std::nullopt, ""}, {"  ", std::nullopt, ""},
    };
    for (const auto& [typed, stored, shown] : cases) {
        const int before = f.saves;
        EXPECT_TRUE(vm.commitCommission(typed));
        EXPECT_EQ(f.product->commissionRate(), stored) << typed.toStdString();
        EXPECT_EQ(vm.commissionText(), shown) << typed.toStdString();
        EXPECT_EQ(f.saves, before + 1);
    }
    // The rate is set directly, so the refused "abc" can be checked to leave 0.2 in place.
    f.product->setCommissionRate(0.2);
    EXPECT_FALSE(vm.commitCommission(QStringLiteral("abc")));
    EXPECT_EQ(f.product->commissionRate(), 0.2);
    EXPECT_EQ(vm.commissionMessage(), QStringLiteral("Enter the commission as a percentage, e.g. 10."));
    EXPECT_TRUE(vm.commitCommission(QStringLiteral("10")));
    EXPECT_TRUE(vm.commissionMessage().isEmpty());
}

TEST(ProductEditorViewModel, AReorderLevelThatIsNoNumberKeepsTheLevelAndSaysWhy)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // The level starts at 3, so each refusal below can be checked to leave 3.
    ASSERT_TRUE(vm.commitReorderLevel(QStringLiteral("3")));
    struct Case {
        const char* typed;
        const char* message;
    };
    // "1e400" is too large for a double and gets the number message, while "1,000" gets the
    // thousands one.
    const Case cases[] = {
        {"Dented tin", "Enter the reorder level as a number, like 5."},
        {"1e400", "Enter the reorder level as a number, like 5."},
        {"1,000", "Type the amount without thousands separators, like 1000.00."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(vm.commitReorderLevel(QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(vm.reorderLevelMessage(), QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(f.product->reorderLevel(), 3) << c.typed;
        // Kept in the field to be corrected.
        EXPECT_EQ(vm.reorderLevelText(), QString::fromUtf8(c.typed));
    }
    // A number that reads is written and clears the message.
    EXPECT_TRUE(vm.commitReorderLevel(QStringLiteral("7")));
    EXPECT_EQ(f.product->reorderLevel(), 7);
    EXPECT_TRUE(vm.reorderLevelMessage().isEmpty());
}

TEST(ProductEditorViewModel, TaxableToggleKeepsTheGroupAndRestoresItsRate)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // Standard is 15% + 2.5% + 2.5% = 20%; Flat holds a single 5% tax.
    auto* standard = makeGroup(f.store.ctx, "Standard", {{"VAT", 0.15}, {"NHIL", 0.025}, {"GETFund Levy", 0.025}}, 0);
    auto* zero = makeGroup(f.store.ctx, "Flat", {{"Levy", 0.05}}, 1);
    f.store.ctx.save();
    vm.setTaxGroups({standard, zero});

    // 0.125 is no group's rate, so an ungrouped "Tax 12.5%" choice comes first and is the one
    // selected.
    f.product->setIsTaxable(true);
    f.product->setTaxRate(0.125);
    EXPECT_EQ(vm.taxChoices(), (QStringList{"Tax 12.5%", "Standard — 20%", "Flat — 5%"}));
    EXPECT_EQ(vm.selectedTaxChoice(), 0);

    // Choosing Standard sets the group and its total rate of 0.2, and the ungrouped choice is gone
    // from the list.
    vm.chooseTaxChoice(1);
    EXPECT_EQ(f.product->taxGroup(), standard);
    EXPECT_DOUBLE_EQ(f.product->taxRate(), 0.2);
    EXPECT_EQ(vm.taxChoices(), (QStringList{"Standard — 20%", "Flat — 5%"})) << "no way back to an ungrouped rate";
    EXPECT_EQ(vm.selectedTaxChoice(), 0);
    EXPECT_EQ(vm.taxBreakdown(), QStringLiteral("VAT (15%) + NHIL (2.5%) + GETFund Levy (2.5%) = 20%"));

    // Switching taxable off zeroes the rate but keeps the group, so switching it back on restores
    // 0.2.
    vm.setTaxable(false);
    EXPECT_FALSE(f.product->isTaxable());
    EXPECT_EQ(f.product->taxRate(), 0.0);
    EXPECT_EQ(f.product->taxGroup(), standard);
    vm.setTaxable(true);
    EXPECT_DOUBLE_EQ(f.product->taxRate(), 0.2);

    // With the ungrouped choice gone, index 1 is now Flat.
    vm.chooseTaxChoice(1);
    EXPECT_EQ(f.product->taxGroup(), zero);
    EXPECT_TRUE(vm.taxBreakdown().isEmpty()) << "a single tax has no breakdown";
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductEditorViewModel, SwitchingTaxableOnWithoutAGroupSetsUpTheDefaultTaxes)
{
    EditorFixture f;
    // Untaxable and saved, with no taxes yet in the store.
    f.product->setIsTaxable(false);
    f.store.ctx.save();
    ASSERT_EQ(f.store.ctx.count<Tax>(), 0);
    // Switching taxable on creates three taxes and a group, and the rate becomes that group's
    // total; all of it is saved.
    f.editor->setTaxable(true);
    EXPECT_TRUE(f.product->isTaxable());
    ASSERT_NE(f.product->taxGroup(), nullptr);
    EXPECT_DOUBLE_EQ(f.product->taxRate(), TaxSetup::totalRate(*f.product->taxGroup()));
    EXPECT_EQ(f.store.ctx.count<Tax>(), 3);
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductEditorViewModel, PickersSelectByIdAndByName)
{
    EditorFixture f;
    auto& vm = *f.editor;
    auto* food = f.store.ctx.create<Category>(QStringLiteral("Food"), QStringLiteral("#111111"), qint64(0));
    auto* drink = f.store.ctx.create<Category>(QStringLiteral("Drink"), QStringLiteral("#222222"), qint64(1));
    auto* acme = f.store.ctx.create<Supplier>(QStringLiteral("Acme"), "", "", "", "", true);
    auto* bolt = f.store.ctx.create<Supplier>(QStringLiteral("Bolt"), "", "", "", "", true);
    vm.setCategories({food, drink});
    vm.setSuppliers({acme, bolt});

    // Index 0 is None, and the other choices follow the order they were given in.
    EXPECT_EQ(vm.categoryChoices(), (QStringList{"None", "Food", "Drink"}));
    EXPECT_EQ(vm.selectedCategoryIndex(), 0);
    vm.chooseCategory(2);
    EXPECT_EQ(f.product->category(), drink);
    EXPECT_EQ(vm.selectedCategoryIndex(), 2);
    // None clears the category to null.
    vm.chooseCategory(0);
    EXPECT_EQ(f.product->category(), nullptr);

    EXPECT_EQ(vm.supplierChoices(), (QStringList{"None", "Acme", "Bolt"}));
    // The supplier is stored as text. A name that matches no supplier selects no index (-1) and is
    // kept as it is.
    f.product->setSupplier(QStringLiteral("Old Supplier Ltd"));
    EXPECT_EQ(vm.selectedSupplierIndex(), -1) << "a text naming no supplier selects nothing";
    EXPECT_EQ(f.product->supplier(), QStringLiteral("Old Supplier Ltd"));
    vm.chooseSupplier(1);
    EXPECT_EQ(f.product->supplier(), QStringLiteral("Acme"));
    // None empties the supplier text.
    vm.chooseSupplier(0);
    EXPECT_TRUE(f.product->supplier().isEmpty());
    EXPECT_EQ(f.saves, 0) << "the pickers do not save";

    // A newly created supplier or category is both selected and saved, which makes two saves,
    // unlike the pickers.
    vm.supplierCreated(bolt);
    EXPECT_EQ(f.product->supplier(), QStringLiteral("Bolt"));
    vm.categoryCreated(food);
    EXPECT_EQ(f.product->category(), food);
    EXPECT_EQ(f.saves, 2);
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductEditorViewModel, CostHistoryShowsFiveRowsAndAFooterBeyondThat)
{
    EditorFixture f;
    auto& vm = *f.editor;
    f.product->setSellingUnitRaw(QStringLiteral("kg"));
    // A delivery of 2.5 at a unit cost of 12 that took the cost from 10 to 12, made by the admin,
    // and a cost edit made with no user and no cost-before set.
    std::vector<InventoryMovement*> history;
    auto* delivery = f.store.ctx.create<InventoryMovement>(f.product, InventoryMovementType::stockIn, 2.5, 2.5, QString(), QString(),
                                                           nullptr, f.store.admin);
    delivery->setUnitCost(12.0);
    delivery->setCostBefore(10.0);
    delivery->setCostAfter(12.0);
    history.push_back(delivery);
    auto* edited = f.store.ctx.create<InventoryMovement>(f.product, InventoryMovementType::costChange, 0.0, 2.5, QString(), QString(),
                                                         nullptr, nullptr);
    edited->setCostAfter(3.0);
    history.push_back(edited);
    vm.setCostHistory(history);

    auto rows = vm.costHistoryRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, QStringLiteral("Delivery 2.5 kg at ₵12.00"));
    // The detail is the date and then the user's name; the row with no user has no " · " part.
    EXPECT_EQ(rows[0].detail, DateHelpers::abbreviatedDateTime(delivery->timestamp(), vm.locale()) + QStringLiteral(" · Ama Mensah"));
    EXPECT_EQ(rows[0].change, QStringLiteral("₵10.00 → ₵12.00"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Cost edited"));
    EXPECT_FALSE(rows[1].detail.contains(QStringLiteral(" · ")));
    // With no cost-before set, the row shows its earlier cost as ₵0.00.
    EXPECT_EQ(rows[1].change, QStringLiteral("₵0.00 → ₵3.00"));
    EXPECT_TRUE(vm.costHistoryFooter().isEmpty());

    // Five entries give five rows and no footer; six or twelve give five rows and a footer naming
    // the total.
    for (int n : {5, 6, 12}) {
        std::vector<InventoryMovement*> many(std::size_t(n), edited);
        vm.setCostHistory(many);
        EXPECT_EQ(vm.costHistoryRows().size(), 5u);
        EXPECT_EQ(vm.costHistoryFooter(),
                  n > 5 ? QStringLiteral("Latest 5 of %1. Reports → Cost Changes shows them all.").arg(n) : QString());
    }
}

TEST(ProductEditorViewModel, FailedSaveUndoesTheChangeAndIsReported)
{
    EditorFixture f;
    // Makes the next save fail: the rename is undone, the screen reports an error, and nothing is
    // left pending.
    f.store.ctx.failNextSaveAtStatement(1);
    f.editor->setName(QStringLiteral("Broken"));
    EXPECT_EQ(f.product->name(), QStringLiteral("Rice"));
    EXPECT_FALSE(f.screen.errorMessage().isEmpty());
    EXPECT_FALSE(f.store.ctx.hasChanges());

    f.store.ctx.failNextSaveAtStatement(1);
    f.editor->save();
    EXPECT_EQ(f.closes, 0) << "the editor stays open when Save fails";

    // The next save that succeeds clears the screen's message.
    f.editor->setName(QStringLiteral("Rice 1kg"));
    EXPECT_EQ(f.product->name(), QStringLiteral("Rice 1kg"));
    EXPECT_TRUE(f.screen.errorMessage().isEmpty()) << "success clears the message";
}

TEST(ProductEditorViewModel, NegativePricesAreRefusedWithTheFieldsMessage)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // Set first so that savesBefore counts only the saves the cases below make.
    vm.setSellingPrice(4.5);
    const int savesBefore = f.saves;
    struct Case {
        void (ProductEditorViewModel::*set)(double);
        QString (ProductEditorViewModel::*message)() const;
        const char* text;
    };
    const Case cases[] = {
        {&ProductEditorViewModel::setCostPrice, &ProductEditorViewModel::costPriceMessage, "The cost price can't be negative."},
        {&ProductEditorViewModel::setSellingPrice, &ProductEditorViewModel::sellingPriceMessage, "The selling price can't be negative."},
    };
    for (const Case& c : cases) {
        (vm.*c.set)(-0.01);
        EXPECT_EQ((vm.*c.message)(), QString::fromUtf8(c.text));
        (vm.*c.set)(0);
        EXPECT_TRUE((vm.*c.message)().isEmpty()) << "0 is a price";
    }
    EXPECT_EQ(f.product->costPrice(), 0.0);
    EXPECT_EQ(f.product->sellingPrice(), 0.0);
    EXPECT_EQ(f.saves, savesBefore + 2) << "only the accepted prices were saved";
    EXPECT_FALSE(f.store.ctx.hasChanges());
}

TEST(ProductEditorViewModel, ACodeAnotherProductHasIsRefusedNamingThatProduct)
{
    EditorFixture f;
    Product* hammer = f.store.product(QStringLiteral("Claw Hammer"));
    hammer->setSku(QStringLiteral("HW-001"));
    hammer->setBarcode(QStringLiteral("6001234500017"));
    f.store.ctx.save();
    auto& vm = *f.editor;

    // commitCodes saves "RC", and that saved code is what a refused SKU later falls back to.
    vm.setSku(QStringLiteral("RC"));
    vm.commitCodes();
    // " hw-00" belongs to no other product, so it is written with its blank as typed.
    vm.setSku(QStringLiteral(" hw-00"));
    EXPECT_EQ(f.product->sku(), QStringLiteral(" hw-00")) << "a free code is written as typed";
    // Ignoring case and blanks, " hw-001" is the hammer's SKU: it is refused, the message names
    // the trimmed code, and the product falls back to "RC".
    vm.setSku(QStringLiteral(" hw-001"));
    EXPECT_EQ(vm.skuMessage(), QStringLiteral("The SKU hw-001 already belongs to \u201CClaw Hammer\u201D.")) << "case and blanks do not count";
    EXPECT_EQ(f.product->sku(), QStringLiteral("RC")) << "the duplicate is never written; the code as last left comes back";
    EXPECT_EQ(vm.skuText(), QStringLiteral(" hw-001")) << "the field keeps what was typed";
    // The hammer's barcode is refused the same way, and the product's barcode stays empty.
    vm.setBarcode(QStringLiteral("6001234500017"));
    EXPECT_EQ(vm.barcodeMessage(), QStringLiteral("The barcode 6001234500017 already belongs to \u201CClaw Hammer\u201D."));
    EXPECT_EQ(f.product->barcode(), QString());

    vm.save();
    EXPECT_EQ(f.closes, 0) << "Save keeps the editor open while a code is refused";
    EXPECT_FALSE(vm.skuMessage().isEmpty());

    // A free SKU clears the message and is written.
    vm.setSku(QStringLiteral("HW-002"));
    EXPECT_TRUE(vm.skuMessage().isEmpty());
    EXPECT_EQ(f.product->sku(), QStringLiteral("HW-002"));
    vm.setBarcode(QString());
    EXPECT_TRUE(vm.barcodeMessage().isEmpty()) << "an empty barcode is no one's";
    vm.save();
    EXPECT_EQ(f.closes, 1);

    // A product keeps its own code; other products' empty codes do not count.
    EditorFixture g;
    // With a trailing blank, this is the product's own code, which is not counted as a clash.
    g.editor->setSku(QStringLiteral("RC-1"));
    g.editor->setSku(QStringLiteral("RC-1 "));
    EXPECT_TRUE(g.editor->skuMessage().isEmpty());
}

TEST(ProductEditorViewModel, AReorderLevelThatIsNoNumberStaysInItsFieldWithAMessage)
{
    EditorFixture f;
    auto& vm = *f.editor;
    // Unlike the commission, an empty reorder level is refused rather than cleared.
    const struct {
        const char* typed;
        QString message;
    } refused[] = {
        {"a dozen", QStringLiteral("Enter the reorder level as a number, like 5.")},
        {"", QStringLiteral("Enter the reorder level as a number, like 5.")},
        {"12kg", QStringLiteral("Enter the reorder level as a number, like 5.")},
        {"1,000", QStringLiteral("Type the amount without thousands separators, like 1000.00.")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        EXPECT_FALSE(vm.commitReorderLevel(QString::fromLatin1(r.typed)));
        EXPECT_EQ(vm.reorderLevelMessage(), r.message);
        EXPECT_EQ(vm.reorderLevelText(), QString::fromLatin1(r.typed)) << "the field keeps what was typed";
        // 5 is the level the fixture's product starts with, and none of the refused text changes
        // it.
        EXPECT_EQ(f.product->reorderLevel(), 5.0) << "nothing of it is written";
        // refusedMessage reports the refusal for the editor as a whole, the same text as the
        // field's own message.
        EXPECT_EQ(vm.refusedMessage(), r.message);
    }
    vm.save();
    EXPECT_EQ(f.closes, 0) << "Save keeps the editor open on a refused reorder level";

    EXPECT_TRUE(vm.commitReorderLevel(QStringLiteral("12")));
    EXPECT_TRUE(vm.reorderLevelMessage().isEmpty());
    EXPECT_TRUE(vm.refusedMessage().isEmpty());
    EXPECT_EQ(vm.reorderLevelText(), QStringLiteral("12"));
    EXPECT_EQ(f.product->reorderLevel(), 12.0);

    // A product that holds no stock shows no reorder level, so a refused one no longer waits.
    vm.commitReorderLevel(QStringLiteral("a dozen"));
    vm.setProductType(ProductType::service);
    EXPECT_TRUE(vm.refusedMessage().isEmpty());
    EXPECT_EQ(vm.reorderLevelText(), QStringLiteral("12"));
    vm.save();
    EXPECT_EQ(f.closes, 1);
}
