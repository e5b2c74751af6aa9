/*
 * Tests POSViewModel, the till screen's state, over a CheckoutTestStore that supplies a session, a
 * context and an environment. Checkout either records a Sale and empties the cart, or throws and
 * leaves the cart and its signals untouched. Refusals that do not throw set errorMessage instead.
 * The other tests cover grid filtering, scanning search text into the cart, measured amounts,
 * staff checks, holding and recalling, ringing up appointments, the cash drawer rule, change
 * signals and searchNarrows.
 */
#include "ViewModels/POSViewModel.h"

#include "Models/AuditEntry.h"
#include "Models/Category.h"
#include "Models/HeldSale.h"
#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Services/CheckoutTestStore.h"
#include "Services/SalesError.h"
#include "Services/StaffError.h"
#include "Services/StaffService.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

struct POSFixture : ::testing::Test {
    CheckoutTestStore s;
    // Built on the store's session, so each test sees the store's settings, user and till shift.
    POSViewModel vm{s.session};

    Product* item(const QString& name, const QString& sku, const QString& barcode, SellingUnit unit = SellingUnit::each)
    {
        // Each item is an inventory product with the same fixed figures; only name, SKU, barcode
        // and unit vary.
        Product* p = s.product(name, 10, 100, 0, ProductType::inventory, unit);
        p->setSku(sku);
        p->setBarcode(barcode);
        // Saved so each product's SKU and barcode are in the store before the test uses it.
        s.ctx.save();
        return p;
    }
};

TEST_F(POSFixture, FiltersTheGridByCategoryAndSearchText)
{
    auto* drinks = s.ctx.create<Category>(QStringLiteral("Drinks"), QString(), 0);
    Product* cola = item("Cola", "SKU-9", "ABC123");
    cola->setCategory(drinks);
    Product* rice = item("Rice bag", "R-1", "555");
    Product* off = item("Old cola", "OC", "1");
    off->setIsActive(false);
    const std::vector<Product*> all{cola, rice, off};
    // The inactive product is left out and the rest keep their input order.
    EXPECT_EQ(vm.filteredProducts(all), (std::vector<Product*>{cola, rice}));
    vm.setSearchText(QStringLiteral("abc"));
    // "abc" misses barcode "ABC123" because barcodes compare case-sensitively, while "sku" finds
    // "SKU-9" ignoring case.
    EXPECT_TRUE(vm.filteredProducts(all).empty());  // barcodes are matched as stored
    vm.setSearchText(QStringLiteral("sku"));
    EXPECT_EQ(vm.filteredProducts(all), (std::vector<Product*>{cola}));
    vm.setSearchText(QStringLiteral(" "));
    // A single space matches "Rice bag" through the space in its name.
    EXPECT_EQ(vm.filteredProducts(all), (std::vector<Product*>{rice}));
    vm.setSearchText(QString());
    vm.setSelectedCategoryID(drinks->id());
    EXPECT_EQ(vm.filteredProducts(all), (std::vector<Product*>{cola}));
}

TEST_F(POSFixture, ScanningMatchesBarcodesExactlyAndSkusIgnoringCase)
{
    Product* first = item("Alpha", "123", "X");
    Product* second = item("Beta", "B", "123");
    Product* cola = item("Cola", "SKU-9", "ABC123");
    const std::vector<Product*> all{first, second, cola};
    vm.setSearchText(QStringLiteral("123"));
    // "123" is both Alpha's SKU and Beta's barcode, and the cart gets Alpha. A match also clears
    // the search text.
    vm.submitSearch(all);
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(vm.cart().lines[0].product, first);
    EXPECT_TRUE(vm.searchText().isEmpty());

    vm.setSearchText(QStringLiteral(" sku-9 \n"));
    vm.submitSearch(all);
    vm.setSearchText(QStringLiteral("SKU-9"));
    vm.submitSearch(all);
    EXPECT_EQ(vm.cart().lines[1].quantity, 2);

    vm.setSearchText(QStringLiteral("abc123"));
    vm.submitSearch(all);
    // With no match, the text stays and no error is set.
    EXPECT_EQ(vm.searchText(), QStringLiteral("abc123"));  // no match: nothing changes
    vm.setSearchText(QStringLiteral(" "));
    vm.submitSearch(all);
    EXPECT_EQ(vm.searchText(), QStringLiteral(" "));
    EXPECT_FALSE(vm.errorMessage().has_value());

    cola->setIsActive(false);
    vm.setSearchText(QStringLiteral("ABC123"));
    vm.submitSearch(all);
    // An inactive match is refused with a message and the cart is left alone.
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Cola is inactive and cannot be sold."));
    EXPECT_EQ(vm.cart().lines[1].quantity, 2);
}

TEST_F(POSFixture, MeasuredProductsWaitForTheirAmount)
{
    Product* beef = item("Beef", "B1", "77", SellingUnit::kg);
    vm.setSearchText(QStringLiteral("77"));
    // A product sold by kg is not added on scan; it waits as pendingMeasuredProduct for its
    // amount.
    vm.submitSearch({beef});
    EXPECT_EQ(vm.pendingMeasuredProduct(), beef);
    EXPECT_TRUE(vm.cart().lines.empty());
    // An amount of 0 clears the pending product and adds no line.
    vm.addMeasured(beef, 0);
    EXPECT_EQ(vm.pendingMeasuredProduct(), nullptr);
    EXPECT_TRUE(vm.cart().lines.empty());
    // An amount that rounds to nothing is refused with the quantity message.
    vm.addMeasured(beef, 0.0004);
    EXPECT_TRUE(vm.cart().lines.empty());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Quantity must be greater than zero."));
    vm.addMeasured(beef, 1.5);
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].quantity, 1.5);
    vm.setEditingQuantityLineID(vm.cart().lines[0].id);
    // Setting a quantity also ends the quantity edit on that line.
    vm.setQuantity(vm.cart().lines[0].id, 2.0006);
    EXPECT_FALSE(vm.editingQuantityLineID().has_value());
    EXPECT_DOUBLE_EQ(vm.cart().lines[0].quantity, 2.001);
}

TEST_F(POSFixture, ACheckoutRecordsTheSaleAndEmptiesTheCartOrChangesNothing)
{
    Product* rice = item("Rice", "R", "1");
    vm.addToCart(rice);
    vm.addToCart(rice);
    const Cart before = vm.cart();
    QSignalSpy cartChanges(&vm, &POSViewModel::cartChanged);
    // A 5 card tender is refused with a SalesError; the cart is unchanged and cartChanged never
    // fires.
    EXPECT_THROW(vm.checkout({CheckoutTestStore::card(5)}, s.env), SalesError);
    EXPECT_EQ(vm.cart(), before);
    EXPECT_EQ(vm.lastCompletedSale(), nullptr);
    EXPECT_EQ(cartChanges.count(), 0);

    Cart priced = vm.cart();
    priced.setPrice(priced.lines[0].id, 9, QStringLiteral("Ama Mensah"), QStringLiteral("Dent"));
    vm.setCart(priced);
    // After the price is set to 9, the two units cost 18, which the card tender covers exactly.
    Sale* sale = vm.checkout({CheckoutTestStore::card(18)}, s.env);
    EXPECT_EQ(vm.lastCompletedSale(), sale);
    EXPECT_TRUE(vm.cart().lines.empty());
    // The price change is written as one audit entry, taken from the cart as it stood at checkout.
    EXPECT_EQ(s.ctx.count<AuditEntry>(), 1);  // the price change, from the cart as it was

    // Without settings: the sale service's own message, not the empty-cart one.
    s.session.setSettings(nullptr);
    vm.addToCart(rice);
    EXPECT_EQ(CheckoutTestStore::failure<SalesError>([&] { vm.checkout({CheckoutTestStore::card(10)}, s.env); }),
              SalesError(SalesError::Kind::noSettings).message());
    EXPECT_EQ(vm.lastCompletedSale(), sale);
}

TEST_F(POSFixture, TheStaffCheckComesFirstWhenStaffExist)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    cut->setAskForStaff(true);
    vm.addToCart(cut);
    // With no staff members, a line that asks for staff goes through without anyone chosen.
    EXPECT_NE(vm.checkout({CheckoutTestStore::card(40)}, s.env), nullptr);
    s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    s.ctx.save();
    vm.addToCart(cut);
    // Once a staff member exists, the unassigned line stops the pay with a StaffError and stays in
    // the cart.
    EXPECT_EQ(CheckoutTestStore::failure<StaffError>([&] { vm.checkout({CheckoutTestStore::card(40)}, s.env); }),
              QStringLiteral("Choose who did Haircut — click Who? on the line."));
    EXPECT_EQ(vm.cart().lines.size(), 1u);
}

TEST_F(POSFixture, HoldingAndRecalling)
{
    Product* rice = item("Rice", "R", "1");
    // Holding an empty cart throws.
    EXPECT_THROW(vm.holdCurrentSale(s.env), SalesError);
    vm.addToCart(rice);
    vm.holdCurrentSale(s.env);
    EXPECT_TRUE(vm.cart().lines.empty());
    HeldSale* held = s.ctx.first<HeldSale>();
    vm.setPendingRecall(held);
    vm.recall(held, s.env);
    EXPECT_EQ(vm.pendingRecall(), nullptr);
    EXPECT_EQ(vm.cart().lines.size(), 1u);
    // Held until its cart is sold, held again or thrown away: nothing is written yet.
    EXPECT_EQ(held->statusRaw(), QStringLiteral("active"));
    EXPECT_EQ(vm.recalledHeldSaleID(), held->id());
    EXPECT_FALSE(s.ctx.hasChanges());
    vm.checkout({CheckoutTestStore::cash(10, 10)}, s.env);
    EXPECT_EQ(held->statusRaw(), QStringLiteral("recalled"));
    EXPECT_EQ(vm.recalledHeldSaleID(), std::nullopt);
    EXPECT_FALSE(s.ctx.hasChanges());

    // Sold once: a second recall is refused and the cart stays.
    vm.recall(held, s.env);
    EXPECT_TRUE(vm.cart().lines.empty());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This held sale was already recalled or cancelled."));
}

TEST_F(POSFixture, RingingUpNeedsAnEmptyCart)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    booking->setServiceID(cut->id());
    s.ctx.save();
    Cart onlyCustomer;
    onlyCustomer.setCustomer(s.customer("Kofi"));
    vm.setCart(onlyCustomer);
    // A cart holding only a customer counts as empty. Ring Up replaces it with the appointment's
    // cart, whose customer is null.
    vm.ringUp(*booking, s.env);
    EXPECT_EQ(vm.cart().appointmentID, booking->id());
    EXPECT_EQ(vm.cart().customer(), nullptr);
    auto* other = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC), 30);
    other->setServiceID(cut->id());
    s.ctx.save();
    const Cart inProgress = vm.cart();
    // A cart already tied to an appointment blocks ringing up another one.
    vm.ringUp(*other, s.env);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Finish or hold the sale in progress first, then Ring Up the appointment."));
    EXPECT_EQ(vm.cart(), inProgress);
    vm.setCart(Cart());
    booking->setStatusRaw(QStringLiteral("completed"));
    vm.ringUp(*booking, s.env);
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This appointment is Completed, so it can't be rung up."));
}

TEST_F(POSFixture, ABookingIsNeverInTwoSales)
{
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    booking->setServiceID(cut->id());
    s.ctx.save();

    // Already in the cart: the same sale stays, with whatever the cashier added to it.
    vm.ringUp(*booking, s.env);
    vm.addToCart(item("Shampoo", "SH", "9"));
    const Cart inProgress = vm.cart();
    // Ringing up the booking already in the cart keeps that cart, with its added line, and sets no
    // error.
    vm.ringUp(*booking, s.env);
    EXPECT_EQ(vm.cart(), inProgress);
    EXPECT_FALSE(vm.errorMessage().has_value());

    // Parked: Ring Up brings the held sale back instead of a second cart for the booking.
    vm.holdCurrentSale(s.env);
    HeldSale* held = s.ctx.first<HeldSale>();
    ASSERT_NE(held, nullptr);
    // With the booking's sale on hold, Ring Up recalls it instead of opening a second cart.
    vm.ringUp(*booking, s.env);
    EXPECT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_EQ(vm.cart().appointmentID, booking->id());
    EXPECT_EQ(held->statusRaw(), QStringLiteral("active"));
    EXPECT_EQ(vm.recalledHeldSaleID(), held->id());

    // Once sold, the booking is completed and cannot be rung up again; its held sale ends with it.
    vm.checkout({CheckoutTestStore::cash(50, 50)}, s.env);
    // Checkout completes the booking and marks its held sale recalled.
    EXPECT_EQ(booking->statusRaw(), QStringLiteral("completed"));
    EXPECT_EQ(held->statusRaw(), QStringLiteral("recalled"));
    vm.ringUp(*booking, s.env);
    EXPECT_TRUE(vm.cart().lines.empty());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This appointment is Completed, so it can't be rung up."));
}

// Renames the staff table under an open container. activeStaff throws StoreError, and checkout
// lets it through rather than skip the staff check, so no sale is made and the cart is unchanged.
TEST(POSViewModelStaff, AnUnreadableStaffListStopsThePayInsteadOfSkippingTheStaffCheck)
{
    TempStoreDir dir;
    {
        auto container = ModelContainer::open(dir.path(), POSSchema::all());
        ModelContext& ctx = container->mainContext();
        ctx.create<AppSettings>();
        User* kofi = ctx.create<User>(QStringLiteral("Kofi"), QStringLiteral("kofi"), QStringLiteral("h"), QStringLiteral("s"), UserRole::cashier);
        ctx.create<TillShift>(kofi, 0.0);
        auto* cut = ctx.create<Product>(QStringLiteral("CUT"), QString(), QStringLiteral("Haircut"), nullptr, 0.0, 40.0, 0.0, 0.0, 0.0,
                                        QString(), true, ProductType::service, SellingUnit::each);
        cut->setAskForStaff(true);
        ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
        ctx.save();
    }
    // Reopened after the inner block has closed the first container.
    auto container = ModelContainer::open(dir.path(), POSSchema::all());
    // The staff table goes away underneath before the till first asks for it.
    execSql(dir.path(), QStringLiteral("ALTER TABLE StaffMember RENAME TO Elsewhere"));
    ModelContext& ctx = container->mainContext();
    AppEnvironment env(ctx);
    SessionStore session;
    session.setSettings(ctx.first<AppSettings>());
    session.setCurrentUser(ctx.first<User>());
    session.setCurrentTillShift(ctx.first<TillShift>());
    POSViewModel vm{session};
    Cart cart;
    cart.addOrIncrement(ctx.first<Product>(), 1);
    vm.setCart(cart);
    EXPECT_THROW(env.staffService().activeStaff(), StoreError);
    EXPECT_THROW(vm.checkout({CheckoutTestStore::cash(40, 40)}, env), StoreError);
    EXPECT_EQ(ctx.count<Sale>(), 0);
    EXPECT_EQ(vm.cart(), cart);
}

TEST_F(POSFixture, TheDrawerOpensForAnyCashTender)
{
    AppSettings settings;
    // Any cash tender opens the drawer, even one of zero. There must be settings and the cash-sale
    // setting must be on.
    EXPECT_TRUE(POSViewModel::shouldOpenDrawer(&settings, {CheckoutTestStore::card(10), CheckoutTestStore::cash(0, 0)}));
    EXPECT_FALSE(POSViewModel::shouldOpenDrawer(&settings, {CheckoutTestStore::card(10)}));
    EXPECT_FALSE(POSViewModel::shouldOpenDrawer(&settings, {}));
    EXPECT_FALSE(POSViewModel::shouldOpenDrawer(nullptr, {CheckoutTestStore::cash(1, 1)}));
    settings.setCashDrawerOpenOnCashSale(false);
    EXPECT_FALSE(POSViewModel::shouldOpenDrawer(&settings, {CheckoutTestStore::cash(1, 1)}));
}

TEST_F(POSFixture, EqualValuesNotifyNobody)
{
    QSignalSpy search(&vm, &POSViewModel::searchTextChanged);
    QSignalSpy cart(&vm, &POSViewModel::cartChanged);
    vm.setSearchText(QStringLiteral("a"));
    vm.setSearchText(QStringLiteral("a"));
    // Setting the cart to an equal value emits nothing.
    vm.setCart(vm.cart());
    EXPECT_EQ(search.count(), 1);
    EXPECT_EQ(cart.count(), 0);
}

TEST_F(POSFixture, ASearchThatOnlyGrewNarrowsWhatPassed)
{
    struct NarrowCase {
        const char* before;
        const char* now;
        bool narrows;
    };
    // Each case sets the new text, then asks whether it narrows the old one. An empty start
    // narrows to anything. "ce" inside "rice" narrows. Shortening, a changed letter, a changed
    // case or clearing does not. The accented and Greek rows give false even where the old text is
    // contained in the new one.
    const std::vector<NarrowCase> cases{
        {"", "6", true},          {"600", "6001", true},  {"ric", "rice", true}, {"Ric", "Rice", true}, {"ce", "rice", true},
        {"6001", "600", false},   {"rice", "rich", false}, {"ric", "RICE", false}, {"caf", "café", false}, {"café", "cafés", true},
        {"ΟΔΟΣ", "ΟΔΟΣΑ", false}, {"6001", "", false},
    };
    for (const NarrowCase& c : cases) {
        vm.setSearchText(QString::fromUtf8(c.now));
        EXPECT_EQ(vm.searchNarrows(QString::fromUtf8(c.before)), c.narrows) << c.before << " -> " << c.now;
    }
}
