/*
 * Tests the stock adjustment view model, first through its static helpers and then through whole
 * screens built on a temporary store. The helpers read quantities by selling unit, read unit
 * costs, word quantity messages, and preview the averaged cost price. The screen tests cover the
 * starting field values and when a cost preview is offered. They also cover refusing bad input
 * with the message for the field at fault, recording a movement for each mode, refusing service
 * products, undoing a failed save, and clearing a message once its field is corrected. A
 * German-locale test checks that typed figures follow that locale's decimal comma.
 */
#include "ViewModels/StockAdjustmentViewModel.h"

#include "Models/AppSettings.h"
#include "Models/InventoryMovement.h"
#include "Models/POSSchema.h"
#include "Models/Product.h"
#include "Models/User.h"
#include "Persistence/ModelContainer.h"
#include "Services/AppEnvironment.h"
#include "Services/SessionStore.h"
#include "Utilities/LocaleSwitch.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Members are built in declaration order: the directory before the container that opens inside it,
// the container before its main context, and the context before the environment that wraps it.
struct StockSheetStore {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();
    SessionStore session;
    AppEnvironment env{ctx};

    Product* product(const QString& name, double stock, double cost, SellingUnit unit = SellingUnit::each,
                     ProductType type = ProductType::inventory, const QString& supplier = QString())
    {
        // Passes the name's first three letters, upper-cased, plus the cost and twice the cost.
        // The save means each test starts with no pending changes, which the hasChanges checks
        // rely on.
        auto* p = ctx.create<Product>(name.left(3).toUpper(), QString(), name, nullptr, cost, cost * 2, 0.0, stock, 5.0, supplier, true,
                                      type, unit);
        ctx.save();
        return p;
    }
    std::vector<InventoryMovement*> movements() { return ctx.fetch<InventoryMovement>(); }
};

// Shorthand that reads UTF-8 test text as a quantity for the given unit.
std::optional<double> q(const char* text, SellingUnit unit)
{
    return StockAdjustmentViewModel::readQuantity(QString::fromUtf8(text), unit);
}

} // namespace

// Each, g and ml take only whole numbers, while kg, litre, metre and hour take fractions. Either
// mark works as a decimal point, and a value is rounded to three places before it is judged.
// Surrounding blanks are trimmed, zero and negatives are refused, and so are values above one
// billion.
TEST(StockAdjustmentParsing, QuantitiesFollowTheSellingUnit)
{
    struct Case {
        const char* text;
        SellingUnit unit;
        std::optional<double> quantity;
    };
    const Case cases[] = {
        {"2", SellingUnit::each, 2.0},
        {" 2\t", SellingUnit::each, 2.0},
        {"2.", SellingUnit::each, 2.0},
        {"+3", SellingUnit::each, 3.0},
        {"1e3", SellingUnit::each, 1000.0},
        {"2.0004", SellingUnit::each, 2.0}, // judged on the value rounded to three places
        {"2.5", SellingUnit::each, std::nullopt},
        {"2.5", SellingUnit::g, std::nullopt},
        {"2.5", SellingUnit::ml, std::nullopt},
        {"2.5", SellingUnit::kg, 2.5},
        {"2,5", SellingUnit::kg, 2.5},
        {".75", SellingUnit::litre, 0.75},
        {"1.25", SellingUnit::metre, 1.25},
        {"0,5", SellingUnit::hour, 0.5},
        {"1.2345", SellingUnit::kg, 1.235},
        {"0.0005", SellingUnit::kg, 0.001},
        {"0.0004", SellingUnit::kg, std::nullopt}, // rounds to nothing
        {"0", SellingUnit::each, std::nullopt},
        {"0", SellingUnit::kg, std::nullopt},
        {"-1", SellingUnit::kg, std::nullopt},
        {"", SellingUnit::each, std::nullopt},
        {"   ", SellingUnit::kg, std::nullopt},
        {"abc", SellingUnit::each, std::nullopt},
        {"2kg", SellingUnit::kg, std::nullopt},
        {"2 5", SellingUnit::each, std::nullopt},
        {"1,5,0", SellingUnit::kg, std::nullopt},
        {"1,000", SellingUnit::each, std::nullopt}, // grouped thousands, not 1
        {"1.000.000", SellingUnit::each, std::nullopt},
        {"1,500", SellingUnit::kg, std::nullopt},
        {"1.500", SellingUnit::kg, 1.5},
        {"nan", SellingUnit::kg, std::nullopt},
        {"inf", SellingUnit::kg, std::nullopt},
        {"1e400", SellingUnit::kg, std::nullopt},
        {"1000000001", SellingUnit::each, std::nullopt}, // absurd
        {"1e9", SellingUnit::each, 1e9},
        {"999999999", SellingUnit::each, 999999999.0},
    };
    // ASSERT on presence comes before the value check, so the optional is only dereferenced when
    // both sides hold a value.
    for (const auto& c : cases) {
        const auto got = q(c.text, c.unit);
        ASSERT_EQ(got.has_value(), c.quantity.has_value()) << c.text << " " << SellingUnits::shortName(c.unit).toStdString();
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.quantity) << c.text;
        }
    }
}

// Unit costs take either decimal mark but refuse grouping, trailing text, a currency sign and very
// large values. Negatives parse here and are refused later by apply, and four decimals are kept as
// typed.
TEST(StockAdjustmentParsing, UnitCostsTakeEitherDecimalMarkButNoGrouping)
{
    struct Case {
        const char* text;
        std::optional<double> cost;
    };
    const Case cases[] = {
        {"2.50", 2.5}, {" 3 ", 3.0}, {"0.00", 0.0}, {"-1", -1.0}, {"2,50", 2.5}, {"1,250", std::nullopt}, {"", std::nullopt},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"3.00x", std::nullopt}, {"2e12", std::nullopt}, {"₵3", std::nullopt}, {"4.3333", 4.3333},
    };
    for (const auto& c : cases) {
        const auto got = StockAdjustmentViewModel::readUnitCost(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.cost.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.cost) << c.text;
        }
    }
}

// Fractional units name their short unit name in the message. Whole-number units share one
// message.
TEST(StockAdjustmentParsing, QuantityMessagesNameTheUnit)
{
    EXPECT_EQ(StockAdjustmentViewModel::quantityMessage(SellingUnit::kg), QStringLiteral("Enter an amount in kg, e.g. 2.5."));
    EXPECT_EQ(StockAdjustmentViewModel::quantityMessage(SellingUnit::litre), QStringLiteral("Enter an amount in L, e.g. 2.5."));
    EXPECT_EQ(StockAdjustmentViewModel::quantityMessage(SellingUnit::hour), QStringLiteral("Enter an amount in hr, e.g. 2.5."));
    for (SellingUnit u : {SellingUnit::each, SellingUnit::g, SellingUnit::ml})
        EXPECT_EQ(StockAdjustmentViewModel::quantityMessage(u), QStringLiteral("Enter a whole number."));
}

// The preview averages by weight: (stock × cost + quantity × unit cost) ÷ (stock + quantity). For
// example, (10 × 2 + 5 × 3) ÷ 15 = 2.333…, shown as ₵2.33. With stock at or below zero, the
// delivery's own cost is used.
TEST(StockAdjustmentParsing, CostPreviewTexts)
{
    struct Case {
        double stock, cost, quantity, unitCost;
        SellingUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {10, 5, 10, 7, SellingUnit::each, "New cost price ₵6.00 — 10 on hand at ₵5.00 + 10 delivered at ₵7.00."},
        {10, 2, 5, 3, SellingUnit::each, "New cost price ₵2.33 — 10 on hand at ₵2.00 + 5 delivered at ₵3.00."},
        {2.5, 10, 1.5, 12, SellingUnit::kg, "New cost price ₵10.75 — 2.5 kg on hand at ₵10.00 + 1.5 kg delivered at ₵12.00."},
        {4, 3, 4, 0, SellingUnit::each, "New cost price ₵1.50 — 4 on hand at ₵3.00 + 4 delivered at ₵0.00."},
        {0, 9, 3, 4.56789, SellingUnit::each, "New cost price ₵4.57 — nothing on hand, so it's the delivery's cost."},
        {-3, 9, 3, 2, SellingUnit::kg, "New cost price ₵2.00 — nothing on hand, so it's the delivery's cost."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StockAdjustmentViewModel::costPreviewText(c.stock, c.cost, c.quantity, c.unitCost, c.unit), QString::fromUtf8(c.text));
    // newCostPrice rounds to four places: 35 ÷ 15 gives 2.3333, and with negative stock the
    // delivery cost 4.56789 gives 4.5679.
    EXPECT_DOUBLE_EQ(StockAdjustmentViewModel::newCostPrice(10, 2, 5, 3), 2.3333);
    EXPECT_DOUBLE_EQ(StockAdjustmentViewModel::newCostPrice(-3, 1, 2, 4.56789), 4.5679);
}

// A new screen opens in Stock In mode, taking the supplier from the product and showing its cost
// price to two places, so 2.675 shows as "2.68". The cost label names the unit only when the unit
// has a short name.
TEST(StockAdjustmentViewModelTest, StartsAsAStockInWithTheProductsSupplierAndCost)
{
    StockSheetStore s;
    auto* rice = s.product("Rice", 4, 2.675, SellingUnit::kg, ProductType::inventory, "Acme");
    auto* pens = s.product("Pens", 4, 0, SellingUnit::each);
    StockAdjustmentViewModel vm(*rice, &s.env, &s.session);
    EXPECT_EQ(vm.mode(), StockAdjustmentViewModel::Mode::stockIn);
    EXPECT_EQ(vm.title(), QStringLiteral("Adjust Stock — Rice"));
    EXPECT_EQ(vm.supplier(), QStringLiteral("Acme"));
    EXPECT_EQ(vm.unitCostText(), QStringLiteral("2.68"));
    EXPECT_EQ(vm.quantityLabel(), QStringLiteral("Quantity"));
    EXPECT_EQ(vm.unitText(), QStringLiteral("kg"));
    EXPECT_EQ(vm.unitCostLabel(), QStringLiteral("Unit Cost (per kg)"));
    EXPECT_EQ(vm.currencySymbol(), QStringLiteral("₵"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    // Adjust mode asks for the final count rather than a change, and hides the delivery fields.
    vm.setMode(StockAdjustmentViewModel::Mode::adjust);
    EXPECT_EQ(vm.quantityLabel(), QStringLiteral("New Quantity"));
    EXPECT_FALSE(vm.showsDeliveryFields());

    StockAdjustmentViewModel piecesVm(*pens, &s.env, &s.session);
    EXPECT_EQ(piecesVm.unitCostText(), QStringLiteral("0.00"));
    EXPECT_EQ(piecesVm.unitCostLabel(), QStringLiteral("Unit Cost"));
    EXPECT_EQ(piecesVm.unitText(), QString());

    // The settings are attached after the screen was built, and it reports the new symbol, so the
    // symbol is read at call time.
    auto* settings = s.ctx.create<AppSettings>();
    settings->setCurrencySymbol(QStringLiteral("$"));
    s.session.setSettings(settings);
    EXPECT_EQ(piecesVm.currencySymbol(), QStringLiteral("$"));
}

TEST(StockAdjustmentViewModelTest, PreviewOnlyWhileQuantityAndCostAreAcceptable)
{
    StockSheetStore s;
    auto* p = s.product("Soap", 10, 5);
    StockAdjustmentViewModel vm(*p, &s.env, &s.session);
    // The unit cost is prefilled from the product, but with no quantity yet there is no preview.
    EXPECT_FALSE(vm.costPreview());
    vm.setQuantityText(QStringLiteral("10"));
    vm.setUnitCostText(QStringLiteral("7.00"));
    ASSERT_TRUE(vm.costPreview());
    EXPECT_EQ(*vm.costPreview(), QStringLiteral("New cost price ₵6.00 — 10 on hand at ₵5.00 + 10 delivered at ₵7.00."));
    // A negative cost parses as a number but still gives no preview, the same as grouped, empty or
    // wordy text.
    for (const char* cost : {"7,000", "-1", "", "seven"}) {
        vm.setUnitCostText(QString::fromUtf8(cost));
        EXPECT_FALSE(vm.costPreview()) << cost;
    }
    vm.setUnitCostText(QStringLiteral("7"));
    for (const char* qty : {"2.5", "0", "", "x"}) {
        vm.setQuantityText(QString::fromUtf8(qty));
        EXPECT_FALSE(vm.costPreview()) << qty;
    }
}

// Each case leaves apply returning false with the field's message, and emits no applied signal.
// Stock is untouched, no movement is made and nothing is pending.
TEST(StockAdjustmentViewModelTest, ApplyRefusesBadInputWithTheFieldsMessage)
{
    struct Case {
        StockAdjustmentViewModel::Mode mode;
        SellingUnit unit;
        const char* quantity;
        const char* unitCost;
        const char* message;
    };
    using M = StockAdjustmentViewModel::Mode;
    const Case cases[] = {
        {M::stockIn, SellingUnit::each, "2.5", "1.00", "Enter a whole number."},
        {M::stockIn, SellingUnit::g, "", "1.00", "Enter a whole number."},
        {M::stockOut, SellingUnit::kg, "0", "1.00", "Enter an amount in kg, e.g. 2.5."},
        {M::stockOut, SellingUnit::litre, "-2", "1.00", "Enter an amount in L, e.g. 2.5."},
        {M::adjust, SellingUnit::each, "0.0", "1.00", "Enter a whole number."},
        {M::adjust, SellingUnit::each, "00", "1.00", "Enter a whole number."},
        {M::adjust, SellingUnit::kg, "0.0", "1.00", "Enter an amount in kg, e.g. 2.5."},
        {M::adjust, SellingUnit::kg, "nan", "1.00", "Enter an amount in kg, e.g. 2.5."},
        {M::stockIn, SellingUnit::kg, "1", "2.50x", "Enter what each unit of the delivery cost (0 or more)."},
        {M::stockIn, SellingUnit::kg, "1", "1e400", "Enter what each unit of the delivery cost (0 or more)."},
        {M::stockIn, SellingUnit::kg, "1", "1,250", "Type the amount without thousands separators, like 1000.00."},
        {M::stockIn, SellingUnit::each, "1,000", "1.00", "Type the amount without thousands separators, like 1000.00."},
        {M::stockOut, SellingUnit::each, "1.000.000", "1.00", "Type the amount without thousands separators, like 1000.00."},
        {M::adjust, SellingUnit::kg, "1,000.5", "1.00", "Type the amount without thousands separators, like 1000.00."},
        {M::adjust, SellingUnit::kg, "inf", "1.00", "Enter an amount in kg, e.g. 2.5."},
        {M::stockOut, SellingUnit::each, "1e400", "1.00", "Enter a whole number."},
        {M::stockIn, SellingUnit::kg, "1", "-1", "Enter what each unit of the delivery cost (0 or more)."},
        {M::stockIn, SellingUnit::kg, "1", "", "Enter what each unit of the delivery cost (0 or more)."},
        {M::stockIn, SellingUnit::kg, "1", "inf", "Enter what each unit of the delivery cost (0 or more)."},
    };
    // A fresh store per case keeps one case's product and pending state from reaching the next.
    for (const auto& c : cases) {
        StockSheetStore s;
        auto* p = s.product("Flour", 10, 1, c.unit);
        StockAdjustmentViewModel vm(*p, &s.env, &s.session);
        QSignalSpy applied(&vm, &StockAdjustmentViewModel::applied);
        vm.setMode(c.mode);
        vm.setQuantityText(QString::fromUtf8(c.quantity));
        vm.setUnitCostText(QString::fromUtf8(c.unitCost));
        EXPECT_FALSE(vm.apply()) << c.quantity << " " << c.unitCost;
        EXPECT_EQ(vm.errorMessage(), QString::fromUtf8(c.message)) << c.quantity << " " << c.unitCost;
        EXPECT_EQ(applied.count(), 0);
        EXPECT_DOUBLE_EQ(p->stockQuantity(), 10);
        EXPECT_TRUE(s.movements().empty());
        EXPECT_FALSE(s.ctx.hasChanges());
    }
}

// Stock In adds the amount, Stock Out subtracts it and may take stock below zero, and Adjust
// stores the difference from the old count. A supplier that is blank after trimming keeps the type
// as stockIn. A real one is trimmed, stored, and makes the movement a supplier delivery.
TEST(StockAdjustmentViewModelTest, ApplyRecordsEachModeThroughTheStockService)
{
    struct Case {
        StockAdjustmentViewModel::Mode mode;
        SellingUnit unit;
        const char* quantity;
        const char* supplier;
        double stockAfter;
        double change;
        const char* type;
        const char* savedSupplier;
    };
    using M = StockAdjustmentViewModel::Mode;
    const Case cases[] = {
        {M::stockIn, SellingUnit::kg, " 2,5 ", "", 12.5, 2.5, "stockIn", ""},
        {M::stockIn, SellingUnit::each, "3", "   ", 13, 3, "stockIn", ""},
        {M::stockIn, SellingUnit::each, "3", " Acme Ltd\n", 13, 3, "supplierDelivery", "Acme Ltd"},
        {M::stockOut, SellingUnit::each, "12", "Acme", -2, -12, "stockOut", ""},
        {M::adjust, SellingUnit::each, " 0 ", "", 0, -10, "adjustment", ""},
        {M::adjust, SellingUnit::kg, "7.25", "", 7.25, -2.75, "adjustment", ""},
        {M::adjust, SellingUnit::each, "10", "", 10, 0, "adjustment", ""},
    };
    for (const auto& c : cases) {
        StockSheetStore s;
        // A cashier is made the session's current user so the movement's performer can be checked.
        auto* cashier = s.ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
        s.session.setCurrentUser(cashier);
        auto* p = s.product("Sugar", 10, 2, c.unit);
        StockAdjustmentViewModel vm(*p, &s.env, &s.session);
        QSignalSpy applied(&vm, &StockAdjustmentViewModel::applied);
        vm.setMode(c.mode);
        vm.setQuantityText(QString::fromUtf8(c.quantity));
        // The unit cost is left at its prefilled 2.00, the product's own cost, so no case here
        // fails on the cost field.
        vm.setSupplier(QString::fromUtf8(c.supplier));
        vm.setReason(QStringLiteral(" counted "));
        ASSERT_TRUE(vm.apply()) << c.quantity << ": " << vm.errorMessage().toStdString();
        EXPECT_EQ(applied.count(), 1);
        EXPECT_TRUE(vm.errorMessage().isEmpty());
        EXPECT_DOUBLE_EQ(p->stockQuantity(), c.stockAfter);
        EXPECT_FALSE(s.ctx.hasChanges()) << "saved";
        auto moves = s.movements();
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(moves[0]->typeRaw(), QString::fromUtf8(c.type));
        EXPECT_DOUBLE_EQ(moves[0]->quantityChange(), c.change);
        EXPECT_EQ(moves[0]->supplier(), QString::fromUtf8(c.savedSupplier));
        EXPECT_EQ(moves[0]->reason(), QStringLiteral(" counted ")) << "the reason is stored as typed";
        EXPECT_EQ(moves[0]->performedBy(), cashier);
    }
}

// Five delivered at 3.00 onto ten held at 2.00 gives (20 + 15) ÷ 15 = 2.3333. The movement keeps
// the delivery cost and the cost price from before and after.
TEST(StockAdjustmentViewModelTest, DeliveryMovesTheCostPriceToTheWeightedAverage)
{
    StockSheetStore s;
    auto* p = s.product("Oil", 10, 2);
    StockAdjustmentViewModel vm(*p, &s.env, &s.session);
    vm.setQuantityText(QStringLiteral("5"));
    vm.setUnitCostText(QStringLiteral("3.00"));
    ASSERT_TRUE(vm.apply());
    EXPECT_DOUBLE_EQ(p->costPrice(), 2.3333);
    auto moves = s.movements();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->unitCost(), std::optional<double>(3.0));
    EXPECT_EQ(moves[0]->costBefore(), std::optional<double>(2.0));
    EXPECT_EQ(moves[0]->costAfter(), std::optional<double>(2.3333));
}

TEST(StockAdjustmentViewModelTest, ServiceRefusalShowsItsMessageAndChangesNothing)
{
    StockSheetStore s;
    // A service product carries no stock, so every mode must refuse it with a message that names
    // the product.
    auto* p = s.product("Haircut", 0, 0, SellingUnit::each, ProductType::service);
    for (auto mode : StockAdjustmentViewModel::allModes()) {
        StockAdjustmentViewModel vm(*p, &s.env, &s.session);
        vm.setMode(mode);
        vm.setQuantityText(QStringLiteral("1"));
        EXPECT_FALSE(vm.apply());
        EXPECT_EQ(vm.errorMessage(),
                  QStringLiteral("Haircut isn't an Inventory Item, so its stock isn't counted. Change its type in Products to track stock."));
        EXPECT_TRUE(s.movements().empty());
        EXPECT_FALSE(s.ctx.hasChanges());
    }
}

// A failed save undoes only this operation. Stock, cost price and movements return to their
// earlier state, while another product's unsaved rename survives.
TEST(StockAdjustmentViewModelTest, FailedSaveIsShownAndTheOperationIsUndone)
{
    for (auto mode : StockAdjustmentViewModel::allModes()) {
        StockSheetStore s;
        auto* p = s.product("Salt", 10, 2);
        auto* other = s.product("Pepper", 1, 1);
        other->setName(QStringLiteral("Black pepper")); // another screen's pending edit
        StockAdjustmentViewModel vm(*p, &s.env, &s.session);
        vm.setMode(mode);
        vm.setQuantityText(QStringLiteral("4"));
        vm.setUnitCostText(QStringLiteral("6.00"));
        // Makes the save that apply performs fail.
        s.ctx.failNextSaveAtStatement(1);
        EXPECT_FALSE(vm.apply()) << StockAdjustmentViewModel::label(mode).toStdString();
        EXPECT_FALSE(vm.errorMessage().isEmpty());
        EXPECT_DOUBLE_EQ(p->stockQuantity(), 10);
        EXPECT_DOUBLE_EQ(p->costPrice(), 2);
        EXPECT_TRUE(s.movements().empty());
        EXPECT_EQ(other->name(), QStringLiteral("Black pepper"));

        // A second attempt records the change once.
        ASSERT_TRUE(vm.apply()) << vm.errorMessage().toStdString();
        EXPECT_EQ(s.movements().size(), 1u);
    }
}

TEST(StockAdjustmentViewModelTest, WithoutAnEnvironmentApplyDoesNothing)
{
    StockSheetStore s;
    auto* p = s.product("Tea", 3, 1);
    // With no environment, apply returns false before reading any field, so the bad quantity
    // raises no message.
    StockAdjustmentViewModel vm(*p, nullptr, &s.session);
    vm.setQuantityText(QStringLiteral("x"));
    EXPECT_FALSE(vm.apply());
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_DOUBLE_EQ(p->stockQuantity(), 3);
}

TEST(StockAdjustmentViewModelTest, ModeLabelsInPickerOrder)
{
    QStringList labels;
    for (auto m : StockAdjustmentViewModel::allModes())
        labels << StockAdjustmentViewModel::label(m);
    EXPECT_EQ(labels, (QStringList{"Stock In", "Stock Out", "Adjust"}));
    EXPECT_EQ(StockAdjustmentViewModel::modeFromLabel(QStringLiteral("Stock Out")), StockAdjustmentViewModel::Mode::stockOut);
    // Labels map back to modes only on an exact, case-sensitive match, and an unknown label yields
    // an empty result.
    EXPECT_FALSE(StockAdjustmentViewModel::modeFromLabel(QStringLiteral("stock out")));
}

TEST(StockAdjustmentViewModelTest, AFieldsMessageGoesOnceTheFieldIsCorrected)
{
    StockSheetStore s;
    auto* p = s.product("Flour", 10, 1, SellingUnit::kg);
    StockAdjustmentViewModel vm(*p, &s.env, &s.session);
    vm.setQuantityText(QStringLiteral("-1"));
    EXPECT_FALSE(vm.apply());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter an amount in kg, e.g. 2.5."));
    vm.setReason(QStringLiteral("count"));
    // A message belongs to one field: editing another field leaves it, and correcting the quantity
    // clears it.
    EXPECT_FALSE(vm.errorMessage().isEmpty()) << "another field does not correct the quantity";
    vm.setQuantityText(QStringLiteral("2.5"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());

    vm.setUnitCostText(QStringLiteral("2.50x"));
    EXPECT_FALSE(vm.apply());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter what each unit of the delivery cost (0 or more)."));
    vm.setMode(StockAdjustmentViewModel::Mode::adjust);
    // Changing mode also keeps the cost message until the cost itself is corrected.
    EXPECT_FALSE(vm.errorMessage().isEmpty()) << "switching the mode keeps the message";
    vm.setMode(StockAdjustmentViewModel::Mode::stockIn);
    vm.setUnitCostText(QStringLiteral("2.50"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
}

TEST(StockAdjustmentViewModelTest, AServiceMessageStaysUntilReplaced)
{
    StockSheetStore s;
    auto* p = s.product("Haircut", 0, 0, SellingUnit::each, ProductType::service);
    StockAdjustmentViewModel vm(*p, &s.env, &s.session);
    vm.setQuantityText(QStringLiteral("1"));
    EXPECT_FALSE(vm.apply());
    const QString refusal = vm.errorMessage();
    ASSERT_FALSE(refusal.isEmpty());
    // The refusal of a service is tied to no field, so a new quantity leaves it in place until
    // another message replaces it.
    vm.setQuantityText(QStringLiteral("2"));
    EXPECT_EQ(vm.errorMessage(), refusal);
}

TEST(StockAdjustmentViewModelTest, TypedFiguresMeanWhatWasTypedWhereTheDecimalMarkIsAComma)
{
    LocaleSwitch german;
    const QString thousands = QStringLiteral("Type the amount without thousands separators, like 1000,00.");
    // "1.000" is a thousand in German: refused with the thousands message, its example written the
    // German way, never taken as 1.
    struct Refused {
        SellingUnit unit;
        const char* quantity;
        const char* unitCost;
    };
    // In this locale a point with three digits after it is thousands grouping, whether it is in a
    // quantity or in a cost.
    for (const Refused& c : {Refused{SellingUnit::each, "1.000", "1,00"}, Refused{SellingUnit::kg, "2.500", "1,00"},
                             Refused{SellingUnit::kg, "1", "4.500"}}) {
        StockSheetStore s;
        auto* p = s.product("Flour", 10, 1, c.unit);
        StockAdjustmentViewModel vm(*p, &s.env, &s.session);
        vm.setQuantityText(QString::fromUtf8(c.quantity));
        vm.setUnitCostText(QString::fromUtf8(c.unitCost));
        EXPECT_FALSE(vm.apply()) << c.quantity << " " << c.unitCost;
        EXPECT_EQ(vm.errorMessage(), thousands) << c.quantity << " " << c.unitCost;
        EXPECT_DOUBLE_EQ(p->stockQuantity(), 10);
    }
    // The cost field starts in the locale's notation, and a decimal comma reads.
    StockSheetStore s;
    auto* p = s.product("Sugar", 10, 2.5, SellingUnit::kg);
    StockAdjustmentViewModel vm(*p, &s.env, &s.session);
    // The prefilled cost uses the decimal comma. The delivery of 1.5 at the product's own 2.50
    // brings stock from 10 to 11.5 and leaves the averaged cost at 2.5.
    EXPECT_EQ(vm.unitCostText(), QStringLiteral("2,50"));
    vm.setQuantityText(QStringLiteral("1,5"));
    ASSERT_TRUE(vm.apply()) << vm.errorMessage().toStdString();
    EXPECT_DOUBLE_EQ(p->stockQuantity(), 11.5);
    EXPECT_DOUBLE_EQ(p->costPrice(), 2.5);
}
