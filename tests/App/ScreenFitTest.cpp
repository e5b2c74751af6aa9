// The application's own window at the sizes a shop uses (the default 1280×800 and the smallest,
// 1100×720), with a store full of the things that made screens cramped: every named part of a
// screen or sheet is wholly visible. Set DRAVIK_LAYOUT_SHOTS to a folder to keep a picture of
// each case and of every section's screen, which is then checked whole as well, and of each step
// of the walk that shows every message.
#include "App/AppCommands.h"
#include "App/AppWindowShell.h"
#include "App/WindowClicks.h"
#include "Components/ApprovalSheet.h"
#include "Components/StatCard.h"
#include "Components/TwoLineLabel.h"
#include "Models/AuditEntry.h"
#include "Models/Category.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/TillShift.h"
#include "Services/AuthService.h"
#include "Services/MarketRegistry.h"
#include "Services/PurchaseOrderService.h"
#include "Services/SalesService.h"
#include "Services/TaskRunner.h"
#include "Utilities/Clock.h"
#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/PaymentSheetModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/RootView.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/POSWorkspaceView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/ProductTileDelegate.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/PurchaseOrders/PurchaseOrderDetailView.h"
#include "Views/PurchaseOrders/PurchaseOrdersView.h"
#include "support/FakeOutsideEffects.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTestSupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The application signed in as an administrator, over a store with a till open, a cart rung up
// and a little of everything the other screens list.
struct FitShell : AppWindowShell {
    // Set by fill() and used both to sign in and as the user on every sale and order it records.
    User* admin = nullptr;
    // Allowed credit with a limit of 2000. The on-account payment case uses this customer, and so
    // does the sale that fill charges to account.
    Customer* owing = nullptr;
    // Holds 640 points and a long hyphenated name, which the points payment case and the long-name
    // text case rely on.
    Customer* loyal = nullptr;
    // Put on every service line in ringUp, which is what makes the cart show its staff picker.
    StaffMember* staff = nullptr;

    // The store is filled before signing in, so the first screen the window shows already finds
    // all the records.
    explicit FitShell(QSize size)
    {
        fill(app->environment());
        showSignedIn(admin, size);
    }

    void fill(AppEnvironment& env)
    {
        ModelContext& ctx = env.modelContext();
        AppSettings* settings = env.loadOrCreateSettings();
        settings->setAppointmentsEnabled(true);
        // The account as a record: no case signs in with its password, and hashing one costs more
        // than a case takes.
        admin = ctx.create<User>(QStringLiteral("Ama Mensah"), QStringLiteral("ama"), QStringLiteral("h"), QStringLiteral("s"), UserRole::admin);
        auto* drinks = ctx.create<Category>(QStringLiteral("Food & Drink"), QStringLiteral("#FF9500"), qint64(0));
        // The SKU is "SKU-" plus the name's first three characters, so the cola gets "SKU-Coc".
        // Names that start alike share a SKU, and the products screen steps lean on that.
        const auto product = [&](const QString& name, double price, Category* category) {
            auto* p = ctx.create<Product>(QStringLiteral("SKU-") + name.left(3), QString(), name, category, price / 2, price, 0.0, 40.0, 5.0,
                                          QString(), true, ProductType::inventory, SellingUnit::each);
            return p;
        };
        Product* cola = product(QStringLiteral("Coca-Cola 500ml"), 7.5, drinks);
        Product* water = product(QStringLiteral("Voltic Mineral Water 1.5 Litre Bottle"), 6, drinks);
        Product* rice = product(QStringLiteral("Royal Aroma Jasmine Rice 5kg"), 120, nullptr);
        // Filler products at 12.5 each. They give the till more cart lines than its panel shows at
        // once when ringUp adds everything.
        for (const char* name : {"Milo 400g Tin", "Frytol Vegetable Oil 1L", "Ideal Milk", "Gino Tomato Paste", "Omo Detergent 1kg",
                                 "Titus Sardines", "Lipton Yellow Label Tea 100 Bags"})
            product(QString::fromLatin1(name), 12.5, nullptr);
        auto* haircut = ctx.create<Product>(QStringLiteral("SVC-1"), QString(), QStringLiteral("Haircut and Beard Trim"), nullptr, 0.0, 40.0,
                                            0.0, 0.0, 0.0, QString(), true, ProductType::service, SellingUnit::each);
        // Asking for staff puts a staff picker on this service's cart line.
        haircut->setAskForStaff(true);
        auto* esi = ctx.create<StaffMember>(QStringLiteral("Esi Owusu"), QString(), 0.1, true);
        staff = esi;
        // The shift that every sale below is recorded on, and later the session's current shift.
        TillShift* shift = ctx.create<TillShift>(admin, 200.0);
        owing = ctx.create<Customer>(QStringLiteral("Kwame Asante"), QStringLiteral("0244000000"), QString(), QString(), qint64(0));
        owing->setAllowCredit(true);
        owing->setCreditLimit(2000);
        loyal = ctx.create<Customer>(QStringLiteral("Abena Owusu-Ansah"), QStringLiteral("0201234567"), QString(), QString(), qint64(640));
        // Saved before the sales below, which work on these records.
        ctx.save();
        app->session().setSettings(settings);
        app->session().setCurrentTillShift(shift);

        // A sale partly refunded and one owed on account.
        Cart cart;
        cart.addOrIncrement(cola, 4);
        cart.addOrIncrement(rice, 1);
        // At shelf prices 4 × 7.5 + 120 = 150, so the cash tendered matches the cart.
        Sale* sold = env.salesService().checkout(cart, {{PaymentMethodType::cash, 150, 150, QString()}}, admin, shift, settings);
        // Refunds one unit of the sale's first item, which leaves the sale partly refunded.
        env.salesService().refund(*sold, {{*sold->items().begin(), 1}}, QStringLiteral("Dented"), admin, shift, PaymentMethodType::cash,
                                  *settings);
        Cart onAccount;
        onAccount.addOrIncrement(water, 3);
        onAccount.setCustomer(owing);
        // 3 waters at 6 each come to 18, all owed by the customer who is allowed credit.
        env.salesService().checkout(onAccount, {{PaymentMethodType::onAccount, 18, 0, QString()}}, admin, shift, settings);
        // A sale paid two ways, the fourth receipt of the day.
        Cart split;
        split.addOrIncrement(cola, 1);
        split.addOrIncrement(rice, 1);
        // The total is computed with the store's tax-inclusive setting, so card 20 plus cash
        // (total − 20) add up to exactly what the sale asks.
        const double splitTotal = split.calculation(settings->taxInclusivePricing()).total;
        env.salesService().checkout(split, {{PaymentMethodType::card, 20, 0, QString()}, {PaymentMethodType::cash, splitTotal - 20, splitTotal - 20, QString()}},
                                    admin, shift, settings);

        // Bookings through the day, audit entries with long details and two purchase orders.
        for (int i = 0; i < 4; ++i) {
            // Four bookings on one day at 9:00, 11:00, 13:00 and 15:00 UTC, all for the haircut
            // service and the one staff member.
            auto* a = ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(9 + 2 * i, 0), Qt::UTC), qint64(30));
            a->setServiceID(haircut->id());
            a->setServiceName(haircut->name());
            a->setStaffID(esi->id());
            a->setStaffName(esi->name());
            a->setCustomerName(owing->name());
        }
        // Six entries that differ only in the last digit of their reference, each with long
        // details, so the audit log has long rows to lay out.
        for (int i = 0; i < 6; ++i)
            ctx.create<AuditEntry>(AuditAction::priceChange, QStringLiteral("Kofi Boateng"), QStringLiteral("Ama Mensah"), 220.0,
                                   QStringLiteral("INV-20260302-000") + QString::number(i), QStringLiteral("Customer asked for the old shelf price"),
                                   QStringLiteral("Royal Aroma Jasmine Rice 5kg: ₵120.00 → ₵110.00 × 2, shelf label not yet changed"));
        auto* supplier = ctx.create<Supplier>(QStringLiteral("Accra Wholesale & Sons"), QString(), QString(), QString(), QString(), true);
        ctx.create<PurchaseOrder>(QStringLiteral("PO-0001"), supplier, supplier->name(), admin);
        // PO-0001 stays a draft, which the order detail cases fill. PO-0002 is marked sent through
        // its raw status.
        auto* sent = ctx.create<PurchaseOrder>(QStringLiteral("PO-0002"), supplier, supplier->name(), admin);
        sent->setStatusRaw(QStringLiteral("sent"));
        ctx.save();
    }

    // Returns the main window, not the section's screen, so callers search the whole window for
    // what they need.
    QWidget* open(AppSection section)
    {
        navigation()->select(section);
        settle();
        return &app->window();
    }

    // Every product in the cart: more lines than the panel shows at once, the first with a
    // changed price and a discount, the service with its staff picker.
    POSWorkspaceView* ringUp()
    {
        open(AppSection::pos);
        POSViewModel& vm = navigation()->posViewModel();
        Cart cart;
        // Every product present at this moment, two of each. A product created later, such as the
        // loose rice in quantitySheet, is not in this cart.
        for (Product* p : app->environment().modelContext().fetch(FetchDescriptor<Product>()))
            cart.addOrIncrement(p, 2);
        // The first line gets a changed price, recorded with the admin's name and a reason, and
        // then a discount of 1.5.
        cart.setPrice(cart.lines.front().id, 7, admin->name(), QStringLiteral("Promotion"));
        cart.setLineDiscount(cart.lines.front().id, 1.5);
        for (const CartLine& line : cart.lines)
            if (line.product->productType() == ProductType::service)
                cart.setStaff(line.id, staff);
        // The cart is built apart from the till and handed over in one go.
        vm.setCart(cart);
        settle();
        return app->window().findChild<POSWorkspaceView*>();
    }

    QWidget* paymentSheet(PaymentSheetModel::Mode mode, Customer* customer = nullptr)
    {
        // settle() runs events, and a screen or sheet may be rebuilt or deleted while they run.
        // Each QPointer is checked after it and gives null, which the test reports as a missing
        // window instead of a crash.
        const QPointer<POSWorkspaceView> pos = ringUp();
        if (!pos)
            return nullptr;
        if (customer) {
            // The cart is copied out, changed and written back, so the change takes effect through
            // setCart.
            Cart cart = navigation()->posViewModel().cart();
            cart.setCustomer(customer);
            navigation()->posViewModel().setCart(cart);
            settle();
        }
        if (!pos)
            return nullptr;
        pos->startCheckout();
        settle();
        const QPointer<PaymentSheetHost> sheet = pos ? pos->paymentSheet() : nullptr;
        if (!sheet)
            return nullptr;
        // The mode is set on the sheet's model after it opens, replacing whichever mode it opened
        // in.
        sheet->sheet().setMode(mode);
        settle();
        return sheet;
    }

    // A sheet that a button of a section's screen opens.
    QWidget* sheetFrom(AppSection section, const char* button, const char* sheet)
    {
        const QPointer<QWidget> window = open(section);
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        settle();
        // Null when the window has gone or no child bears the sheet's name.
        return window ? window->findChild<QWidget*>(QString::fromLatin1(sheet)) : nullptr;
    }

    // The amount asked for a product sold by weight.
    QWidget* quantitySheet()
    {
        const QPointer<POSWorkspaceView> pos = ringUp();
        // Created after ringUp, so it is not part of the big cart. Adding it alone is what makes
        // the till ask for its weight.
        auto* rice = app->environment().modelContext().create<Product>(QStringLiteral("SKU-LOOSE"), QString(), QStringLiteral("Loose Rice"),
                                                                         nullptr, 10.0, 18.0, 0.0, 50.0, 5.0, QString(), true,
                                                                         ProductType::inventory, SellingUnit::kg);
        navigation()->posViewModel().addToCart(rice);
        settle();
        return pos ? pos->quantitySheet() : nullptr;
    }

    // The draft order, its supplier chosen, with a line for every stocked product (long names
    // among them, one sold by weight), open in its detail; or that order sent and partly
    // received, with its deliveries.
    QWidget* purchaseOrderDetail(bool received = false)
    {
        AppEnvironment& env = app->environment();
        ModelContext& ctx = env.modelContext();
        PurchaseOrder* draft = nullptr;
        for (PurchaseOrder* order : ctx.fetch(FetchDescriptor<PurchaseOrder>()))
            if (order->number() == QStringLiteral("PO-0001"))
                draft = order;
        if (!draft)
            return nullptr;
        // Both extra products are created before the lines are added, so they get order lines too:
        // one with a long name and one sold by kg.
        ctx.create<Product>(QStringLiteral("SKU-FRY5"), QString(), QStringLiteral("Frytol Pure Vegetable Cooking Oil 5 Litre Jerrycan"), nullptr,
                            95.0, 140.0, 0.0, 3.0, 5.0, QString(), true, ProductType::inventory, SellingUnit::each);
        ctx.create<Product>(QStringLiteral("SKU-SUG"), QString(), QStringLiteral("Loose Brown Sugar"), nullptr, 9.0, 14.0, 0.0, 3.0, 5.0, QString(),
                            true, ProductType::inventory, SellingUnit::kg);
        for (Product* p : ctx.fetch(FetchDescriptor<Product>()))
            if (p->productType() == ProductType::inventory)
                env.purchaseOrderService().addLine(*draft, *p, p->sellingUnit() == SellingUnit::kg ? 1250.125 : 1250, 1234.5, true);
        draft->setNotes(QStringLiteral("Deliver to the back door before 9 a.m., and call Ama when the lorry leaves Tema."));
        ctx.save();
        if (received) {
            // The order must be marked sent before a delivery is received. Each line then gets
            // 1000 (1000.125 for the kg product), less than ordered, so the order ends partly
            // received.
            env.purchaseOrderService().markSent(*draft);
            std::vector<ReceiveLineInput> delivery;
            for (PurchaseOrderLine* line : draft->lines())
                delivery.push_back({line, line->productName() == QStringLiteral("Loose Brown Sugar") ? 1000.125 : 1000.0, 1234.5});
            env.purchaseOrderService().receive(*draft, delivery, admin);
        }
        QWidget* window = open(AppSection::purchaseOrders);
        const QPointer<PurchaseOrdersView> screen = window->findChild<PurchaseOrdersView*>();
        if (!screen)
            return nullptr;
        // Selecting the draft by id opens its detail pane, which is what the case checks.
        screen->viewModel().select(draft->id());
        settle();
        return screen ? screen->detail() : nullptr;
    }

    QWidget* approvalAfterAWrongPin()
    {
        // A PIN is set on the admin, and a different one is typed below, so approving fails and
        // the sheet shows its error label.
        app->environment().authService().setPin(QStringLiteral("1234"), *admin);
        ApprovalRequest request;
        request.action = AuditAction::discount;
        request.summary = QStringLiteral("Line discount of 25% on Royal Aroma Jasmine Rice 5kg, over the 10% limit");
        request.needsPIN = true;
        request.askReason = true;
        // perform does nothing, so even an approval that went through would change no data.
        request.perform = [](User*, const QString&) {};
        const QPointer<ApprovalSheet> sheet = new ApprovalSheet(request, &app->environment(), &app->window());
        // The sheet deletes itself when closed. That is why the QPointer is checked after settle.
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
        settle();
        if (!sheet)
            return nullptr;
        // The reason is filled first so that the wrong PIN, rather than a missing reason, is what
        // the sheet refuses.
        QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("approvalReasonField")), QStringLiteral("Regular customer"));
        QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("adminPinField")), QStringLiteral("9999"));
        QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("approveButton")), Qt::LeftButton);
        settle();
        return sheet;
    }
};

struct FitCase {
    // Names the case in failure messages and in the picture's file name.
    std::string name;
    std::function<QWidget*(FitShell&)> open;
    // Object names of the widgets to check in what `open` gives; every one found is checked.
    std::vector<const char*> widgets;
    // Scroll areas among them may scroll (a list screen); a sheet shows everything at once.
    bool mayScroll = false;
    // In the smallest window a sheet that holds more than usual may scroll, as long as nothing
    // is cut sideways.
    bool scrollsInTheSmallest = false;
};

// Empty when the variable is unset. That turns off both the pictures and the extra section cases.
QString shotFolder() { return qEnvironmentVariable("DRAVIK_LAYOUT_SHOTS"); }

std::vector<FitCase> fitCases()
{
    using Mode = PaymentSheetModel::Mode;
    // Each case lists its name, opener, widget names, mayScroll and scrollsInTheSmallest in that
    // order. Only payment-points sets the last field, so only its sheet may scroll in the 1100×720
    // window.
    return {
        {"pos", [](FitShell& s) { return s.ringUp()->window(); }, {"posSearchField", "cartPanel", "lineName", "staffPicker"}, true},
        {"payment-cash", [](FitShell& s) { return s.paymentSheet(Mode::cash); }, {"paymentSheet"}},
        {"payment-split", [](FitShell& s) { return s.paymentSheet(Mode::split); }, {"paymentSheet", "splitRemainingValue"}},
        {"payment-points", [](FitShell& s) { return s.paymentSheet(Mode::cash, s.loyal); }, {"paymentSheet", "loyaltySection", "cashKeypad"}, false, true},
        {"payment-account", [](FitShell& s) { return s.paymentSheet(Mode::onAccount, s.owing); }, {"paymentSheet", "willOweValue"}},
        {"approval-wrong-pin", [](FitShell& s) { return s.approvalAfterAWrongPin(); }, {"approvalSheet", "approvalErrorLabel"}},
        {"appointments", [](FitShell& s) { return s.open(AppSection::appointments); }, {"appointmentRowTimes", "appointmentRowBadge"}, true},
        {"audit-log", [](FitShell& s) { return s.open(AppSection::auditLog); }, {"auditLogView"}, true},
        {"quantity-entry", [](FitShell& s) { return s.quantitySheet(); }, {"quantityEntrySheet"}},
        {"new-appointment", [](FitShell& s) { return s.sheetFrom(AppSection::appointments, "newAppointmentButton", "newAppointmentSheet"); },
         {"newAppointmentSheet"}},
        {"accounting-export", [](FitShell& s) { return s.sheetFrom(AppSection::reports, "accountingExportButton", "accountingExportSheet"); },
         {"accountingExportSheet"}, true},
        {"products", [](FitShell& s) { return s.open(AppSection::products); }, {"productSearchField", "productsListPane"}, true},
        {"purchase-orders", [](FitShell& s) { return s.open(AppSection::purchaseOrders); }, {"purchaseOrderSearchField", "allOrdersButton"}, true},
        {"purchase-order-detail", [](FitShell& s) { return s.purchaseOrderDetail(); },
         {"purchaseOrderDetail", "supplierPicker", "orderNotesField", "lineProductName", "lineAmountLabel", "removeLineButton", "orderValueLabel",
          "saveOrderButton"},
         true},
        {"purchase-order-received", [](FitShell& s) { return s.purchaseOrderDetail(true); },
         {"purchaseOrderDetail", "orderNotesField", "lineProductName", "lineReceivedLabel", "lineAmountLabel", "orderValueLabel", "deliveryTitle",
          "deliveryCostLine", "saveOrderButton"},
         true},
        {"settings", [](FitShell& s) { return s.open(AppSection::settings); }, {"moveProductsButton"}, true},
        {"reports", [](FitShell& s) { return s.open(AppSection::reports); }, {"reportsView"}, true},
        {"sign-in-pin",
         [](FitShell& s) -> QWidget* {
             QMainWindow& window = s.app->window();
             // Signing out shows the sign-in screen, and the PIN mode button switches it to the
             // PIN pad that the case checks.
             QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("signOutButton")), Qt::LeftButton);
             s.settle();
             auto* pin = window.findChild<QPushButton*>(QStringLiteral("pinModeButton"));
             if (!pin)
                 return nullptr;
             QTest::mouseClick(pin, Qt::LeftButton);
             s.settle();
             return &window;
         },
         {"pinField", "pinPad", "signInButton"}},
    };
}

// Every section's screen as a whole.
std::vector<FitCase> sectionCases()
{
    std::vector<FitCase> out;
    for (AppSection section : AppSections::allCases()) {
        // No widget names are listed, so the test checks the screen it returns as a whole.
        // mayScroll is true because screens list things.
        out.push_back({AppSections::rawValue(section).toStdString(), [section](FitShell& s) { s.open(section); return s.navigation()->currentScreen(); }, {}, true});
    }
    return out;
}

// Every widget of the name under `top`, and `top` itself when it bears the name.
QList<QWidget*> named(QWidget* top, const char* name)
{
    QList<QWidget*> out;
    const QString n = QString::fromLatin1(name);
    // `top` is included so that a case whose opener returns the named widget itself still finds
    // it; findChildren searches only below it.
    if (top->objectName() == n)
        out << top;
    out << top->findChildren<QWidget*>(n);
    return out;
}

// A sheet hangs in its window: it may be no larger than the window's content.
QString sheetOverflow(QWidget* top, const QMainWindow& window)
{
    // Only separate top-level windows are measured. The main window itself and any widget inside
    // it give an empty result.
    if (top == &window || !top->isWindow())
        return {};
    const QSize room = window.centralWidget()->size();
    // Compared with the central widget's size, not the whole window's. A sheet 700 high over a
    // central area 680 high fails, even though the window may be taller.
    if (top->width() > room.width() || top->height() > room.height())
        return LayoutCheck::describe(top) + QStringLiteral(" is %1×%2 in a window with %3×%4 of room")
                                                .arg(top->width())
                                                .arg(top->height())
                                                .arg(room.width())
                                                .arg(room.height());
    return {};
}

} // namespace

struct ScreenFit : ::testing::TestWithParam<QSize> {};

TEST_P(ScreenFit, EveryNamedPartOfTheScreensAndSheetsIsWhollyVisible)
{
    // The section cases are added only when pictures are being saved. A normal run checks just the
    // fit cases.
    const QSize size = GetParam();
    std::vector<FitCase> cases = fitCases();
    if (!shotFolder().isEmpty())
        for (FitCase& c : sectionCases())
            cases.push_back(c);
    for (const FitCase& c : cases) {
        // A fresh shell for each case, because openers change data and open windows that the next
        // case must not inherit.
        FitShell shell(size);
        // ASSERT stops the whole test at the first case whose window came out another size, since
        // every later check would measure the wrong room.
        ASSERT_EQ(shell.app->window().size(), size) << c.name;
        QWidget* top = c.open(shell);
        ASSERT_NE(top, nullptr) << c.name;
        if (!shotFolder().isEmpty())
            LayoutCheck::saveShot(top->window(), QDir(shotFolder()).filePath(QStringLiteral("%1-%2x%3.png").arg(QString::fromStdString(c.name)).arg(size.width()).arg(size.height())));
        // Comparing the description with an empty string makes a failure print what overflowed.
        EXPECT_EQ(sheetOverflow(top, shell.app->window()).toStdString(), "") << c.name;
        // With no names listed, the whole opened widget is checked for cut parts.
        if (c.widgets.empty()) {
            EXPECT_EQ(LayoutCheck::whatIsCut(top, c.mayScroll).toStdString(), "") << c.name << " at " << size.width() << "×" << size.height();
        }
        for (const char* name : c.widgets) {
            const QList<QWidget*> found = named(top, name);
            EXPECT_FALSE(found.isEmpty()) << c.name << ": no " << name;
            // scrollsInTheSmallest loosens the check only at exactly 1100×720. At 1280×800 the
            // same sheet must fit without scrolling.
            const bool mayScroll = c.mayScroll || (c.scrollsInTheSmallest && size == QSize(1100, 720));
            for (QWidget* w : found)
                EXPECT_EQ(LayoutCheck::whatIsCut(w, mayScroll).toStdString(), "") << c.name << " at " << size.width() << "×" << size.height();
        }
    }
}

TEST_P(ScreenFit, ThePointOfSaleGridFillsItsWidthWithColumnsOfTiles)
{
    const QSize size = GetParam();
    FitShell shell(size);
    QWidget* window = shell.open(AppSection::pos);
    auto* grid = window->findChild<QListView*>(QStringLiteral("productGrid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    // At least four tiles are needed, so a first row can hold several of them.
    const int tiles = grid->model()->rowCount();
    ASSERT_GE(tiles, 4);
    // The tiles of the first row, as drawn.
    const QRect first = grid->visualRect(grid->model()->index(0, 0));
    int columns = 0;
    // Tiles that share the first tile's top make up the first row, so they are the columns. Every
    // tile must also lie inside the viewport sideways.
    for (int r = 0; r < tiles; ++r) {
        const QRect tile = grid->visualRect(grid->model()->index(r, 0));
        EXPECT_TRUE(tile.left() >= 0 && tile.right() < grid->viewport()->width()) << "tile " << r << " is cut sideways";
        if (tile.top() == first.top())
            ++columns;
    }
    const int cell = grid->gridSize().width();
    // The room leaves out the vertical scrollbar's width, so the columns must fit whether or not
    // the bar shows.
    const int room = grid->width() - grid->verticalScrollBar()->sizeHint().width();
    const int strip = room - columns * cell;
    EXPECT_GE(columns, 2) << size.width() << "×" << size.height();
    // What is left after the columns must be less than one cell, or another column would have
    // fitted. With room 900 and cell 200, 4 columns leave 100 and pass; 3 would leave 300 and
    // fail.
    EXPECT_LT(strip, cell) << columns << " column(s) of " << cell << " px leave " << strip << " px of " << room << " empty";
    // A cell less its spacing is the tile's drawn width, which must not fall below the delegate's
    // minimum.
    EXPECT_GE(cell - ProductTileDelegate::spacing, ProductTileDelegate::minimumTileWidth);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenFit, ::testing::Values(QSize(1280, 800), QSize(1100, 720)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST(WindowMinimum, TheWindowOpensAt1280By800AndGoesNoSmallerThan1100By720)
{
    FitShell shell(QSize(1280, 800));
    QMainWindow& window = shell.app->window();
    EXPECT_EQ(window.size(), QSize(1280, 800));
    EXPECT_EQ(window.minimumSize(), QSize(1100, 720));
    // Qt clamps a resize to the widget's minimumSize, so asking for 1024×700 leaves the window at
    // 1100×720.
    window.resize(1024, 700);
    shell.settle();
    EXPECT_EQ(window.size(), QSize(1100, 720)) << "a window dragged smaller stops at its minimum";

    // No section asks for more room than the smallest window gives, so none is squeezed there.
    for (AppSection section : AppSections::allCases()) {
        shell.open(section);
        // The central widget's minimumSizeHint is the least room the open section's layout asks
        // for.
        const QSize need = window.centralWidget()->minimumSizeHint();
        const QSize room = window.centralWidget()->size();
        EXPECT_TRUE(need.width() <= room.width() && need.height() <= room.height())
            << AppSections::rawValue(section).toStdString() << " needs " << need.width() << "×" << need.height() << " of " << room.width()
            << "×" << room.height();
    }
}

// Texts fit their tiles and buttons at the sizes a shop uses: a figure is read to the pesewa, a
// name with its points whole.

namespace {

// Large figures: one product holds all the stock, worth ₵504,277,579.24, and a sale today of
// nearly ten million in cash.
void bigFigures(FitShell& s)
{
    AppEnvironment& env = s.app->environment();
    ModelContext& ctx = env.modelContext();
    // Every existing product's stock is zeroed, so the stock value comes only from the product
    // created below.
    for (Product* p : ctx.fetch(FetchDescriptor<Product>()))
        p->setStockQuantity(0);
    // Its first price-like figure times the 2 in stock gives 2 × 252,138,789.62 = 504,277,579.24,
    // the figure the cases expect to read.
    auto* excavator = ctx.create<Product>(QStringLiteral("SKU-EXC"), QString(), QStringLiteral("Excavator"), nullptr, 252138789.62, 9876543.21,
                                          0.0, 2.0, 1.0, QString(), true, ProductType::inventory, SellingUnit::each);
    ctx.save();
    Cart cart;
    cart.addOrIncrement(excavator, 1);
    TillShift* shift = s.app->session().currentTillShift();
    // Paid in cash at the product's selling figure, which fills the till's and the dashboard's
    // cash figures.
    env.salesService().checkout(cart, {{PaymentMethodType::cash, 9876543.21, 9876543.21, QString()}}, s.admin, shift,
                                env.loadOrCreateSettings());
    // Stock is set after the checkout, so whatever the sale did to it, the product ends with 2.
    excavator->setStockQuantity(2);
    ctx.save();
    s.settle();
}

// The figure a stat card shows, whole, or what a button reads.
QString fitText(const QWidget* w)
{
    // Anything that is not a card, button or label gives an empty string, which can never equal a
    // non-empty `reads`.
    if (const auto* card = qobject_cast<const StatCard*>(w))
        return card->value();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return LayoutCheck::shownText(button->text());
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    return {};
}

struct TextFitCase {
    std::string what;
    // Brings the tile or button on and gives it.
    std::function<QWidget*(FitShell&)> show;
    // What it must read, whole; empty for a figure only checked to fit.
    QString reads;
};

// Takes the first visible widget with the name, because hidden screens may hold widgets with the
// same name. Null when none is on show.
QWidget* fitNamed(FitShell& s, const char* name)
{
    for (QWidget* w : s.app->window().findChildren<QWidget*>(QString::fromLatin1(name)))
        if (w->isVisible())
            return w;
    return nullptr;
}

// The cart with this customer on it, at the till.
QWidget* cartCustomer(FitShell& s, Customer* customer)
{
    // ringUp opens the till with the full cart. The customer is then set on a copy of it and
    // written back.
    s.ringUp();
    Cart cart = s.navigation()->posViewModel().cart();
    cart.setCustomer(customer);
    s.navigation()->posViewModel().setCart(cart);
    s.settle();
    return fitNamed(s, "customerButton");
}

// Every stat card of the section's screen, one after another.
std::vector<TextFitCase> textFitCases()
{
    return {
        {"the cart's customer with points",
         [](FitShell& s) {
             // 50 points and a short name, a smaller counterpart to the long-named customer with
             // 640 points.
             auto* kofi = s.app->environment().modelContext().create<Customer>(QStringLiteral("Kofi Mensah"), QStringLiteral("0244111222"),
                                                                                QString(), QString(), qint64(50));
             return cartCustomer(s, kofi);
         },
         QStringLiteral("Kofi Mensah · 50 pts")},
        {"a customer with a long name", [](FitShell& s) { return cartCustomer(s, s.loyal); }, QStringLiteral("Abena Owusu-Ansah · 640 pts")},
        {"held sales",
         [](FitShell& s) {
             s.ringUp();
             // The held count is set straight on the panel with no held sales behind it, just to
             // get a two-digit count into the button.
             s.app->window().findChild<CartPanelView*>()->setHeldSaleCount(12);
             return fitNamed(s, "heldSalesButton");
         },
         QStringLiteral("Held Sales (12)")},
        {"the inventory's stock value",
         [](FitShell& s) {
             bigFigures(s);
             s.open(AppSection::inventory);
             return fitNamed(s, "stockValueCard");
         },
         QStringLiteral("₵504,277,579.24")},
        {"the inventory's low stock", [](FitShell& s) { s.open(AppSection::inventory); return fitNamed(s, "lowStockCard"); }, QString()},
        {"a product's stock value",
         [](FitShell& s) -> QWidget* {
             bigFigures(s);
             s.open(AppSection::inventory);
             auto* list = s.app->window().findChild<QAbstractItemView*>(QStringLiteral("inventoryList"));
             // The product is found by its display text and clicked at its row's centre, which
             // opens its stock value card.
             const QModelIndexList rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Excavator"));
             if (rows.isEmpty())
                 return nullptr;
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.front()).center());
             s.settle();
             return fitNamed(s, "productStockValueCard");
         },
         QStringLiteral("₵504,277,579.24")},
        {"the till's cash sales", [](FitShell& s) { bigFigures(s); s.open(AppSection::till); return fitNamed(s, "cashSalesFigure"); }, QString()},
        {"the till's expected cash", [](FitShell& s) { bigFigures(s); s.open(AppSection::till); return fitNamed(s, "expectedCashFigure"); },
         QString()},
        {"the dashboard's cards", [](FitShell& s) { bigFigures(s); s.open(AppSection::dashboard); return fitNamed(s, "dashboardView"); }, QString()},
        {"New from Low Stock", [](FitShell& s) { bigFigures(s); s.open(AppSection::purchaseOrders); return fitNamed(s, "newFromLowStockButton"); },
         QString()},
        {"an order's low-stock button",
         [](FitShell& s) -> QWidget* {
             ModelContext& ctx = s.app->environment().modelContext();
             // Every product is out of stock and from the draft's supplier, so the draft's
             // low-stock button offers all of them.
             for (Product* p : ctx.fetch(FetchDescriptor<Product>())) {
                 p->setStockQuantity(0);
                 p->setSupplier(QStringLiteral("Accra Wholesale & Sons"));
             }
             ctx.save();
             // The draft is selected by its number, and its detail pane holds the button.
             auto* screen = s.open(AppSection::purchaseOrders)->findChild<PurchaseOrdersView*>();
             for (PurchaseOrder* order : ctx.fetch(FetchDescriptor<PurchaseOrder>()))
                 if (order->number() == QStringLiteral("PO-0001"))
                     screen->viewModel().select(order->id());
             s.settle();
             return screen->detail() ? screen->detail()->findChild<QWidget*>(QStringLiteral("addLowStockButton")) : nullptr;
         },
         QString()},
    };
}

} // namespace

TEST_P(ScreenFit, TextsFitTheirTilesAndButtons)
{
    const QSize size = GetParam();
    for (const TextFitCase& c : textFitCases()) {
        FitShell shell(size);
        // A QPointer, because settle() may delete the shown widget; a deleted one reads as null
        // and fails the assert.
        const QPointer<QWidget> shown = c.show(shell);
        shell.settle();
        ASSERT_NE(shown, nullptr) << c.what;
        if (!shotFolder().isEmpty())
            LayoutCheck::saveShot(&shell.app->window(), QDir(shotFolder()).filePath(QStringLiteral("text-%1-%2x%3.png").arg(QString::fromStdString(c.what)).arg(size.width()).arg(size.height())));
        // An empty `reads` means the widget is only checked for fit.
        if (!c.reads.isEmpty()) {
            EXPECT_EQ(fitText(shown), c.reads) << c.what;
        }
        // A screen checks every stat card on it.
        QList<QWidget*> checked{shown};
        // The shown widget and each stat card below it are checked; the cards matter when a case
        // returns a whole screen.
        for (StatCard* card : shown->findChildren<StatCard*>())
            checked << card;
        for (QWidget* w : checked)
            EXPECT_EQ(LayoutCheck::whatIsCut(w, true).toStdString(), "") << c.what << " at " << size.width() << "×" << size.height();
    }
}

// What a person reads on a widget or a menu item: a button, menu item, check box, group box or a
// label naming a field takes "&" as the mark of a mnemonic; any other label shows it as written.
QString seenText(const QObject* o)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(o))
        return LayoutCheck::shownText(b->text());
    if (const auto* a = qobject_cast<const QAction*>(o))
        return LayoutCheck::shownText(a->text());
    if (const auto* g = qobject_cast<const QGroupBox*>(o))
        return LayoutCheck::shownText(g->title());
    if (const auto* l = qobject_cast<const QLabel*>(o))
        return l->buddy() ? LayoutCheck::shownText(l->text()) : l->text();
    if (const auto* t = qobject_cast<const TwoLineLabel*>(o))
        return t->text();
    // Anything else gives "<" + its class name + ">", for example "<QWidget>", so it still shows
    // up in the failure's list instead of vanishing.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(o->metaObject()->className()));
}

// Works for both widgets and QActions, since seenText takes any QObject.
template <class T> QStringList seenTexts(const QList<T*>& objects)
{
    QStringList out;
    for (const T* o : objects)
        out << seenText(o);
    return out;
}

// Every widget of the name under `root`, as seen.
QStringList seenOn(const QWidget* root, const char* name) { return seenTexts(root->findChildren<QWidget*>(QString::fromLatin1(name))); }

TEST(MnemonicTexts, TitlesHoldingAnAmpersandShowIt)
{
    FitShell shell(QSize(1280, 800));
    AppEnvironment& env = shell.app->environment();
    ModelContext& ctx = env.modelContext();
    QWidget* window = &shell.app->window();
    // Every kind of record whose name reaches a title, each named with an "&".
    auto* smith = ctx.create<Customer>(QStringLiteral("Smith & Sons"), QString(), QString(), QString(), qint64(0));
    ctx.create<TaxGroup>(QStringLiteral("Food & Drink Levy"), std::vector<Tax*>{}, qint64(9));
    ctx.create<Tax>(QStringLiteral("Roads & Bridges"), 0.01, false, qint64(9));
    auto* volta = ctx.create<Supplier>(QStringLiteral("Volta Wholesale & Co"), QString(), QString(), QString(), QString(), true);
    auto* salt = ctx.create<Product>(QStringLiteral("SKU-S&P"), QString(), QStringLiteral("Salt & Pepper"), nullptr, 2.0, 4.0, 0.0, 1.0, 5.0,
                                     volta->name(), true, ProductType::inventory, SellingUnit::each);
    auto* order = ctx.create<PurchaseOrder>(QStringLiteral("PO-0003"), volta, volta->name(), shell.admin);
    auto* cut = ctx.create<Product>(QStringLiteral("SVC-C&S"), QString(), QStringLiteral("Cut & Style"), nullptr, 0.0, 6.0, 0.0, 0.0, 0.0, QString(),
                                    true, ProductType::service, SellingUnit::each);
    cut->setAskForStaff(true);
    auto* barbers = ctx.create<StaffMember>(QStringLiteral("Kwesi & Yaa"), QString(), 0.1, true);
    // The currency sign carries an "&" too, so the quick-cash amounts carry one.
    env.loadOrCreateSettings()->setCurrencySymbol(QStringLiteral("R&"));
    ctx.save();
    // The market is created after the shell was built, which is why the switch store menu case
    // refreshes the commands first.
    env.marketRegistry().createMarket(QStringLiteral("Mensah & Daughters"));

    struct Case {
        const char* where;
        std::function<QStringList()> seen;
        QString expected;
    };
    // The cases run in order on one shell and build on each other. The line cases read the cart
    // set by the cart's customer case, the quick cash case needs the till screen still open, and
    // the settings cases read the screen opened by the switch store button case.
    const std::vector<Case> cases = {
        // The point of sale: a category chip, the cart's customer and line, a line's staff and its menu.
        {"category chip", [&] { return seenOn(shell.open(AppSection::pos), "categoryChip"); }, QStringLiteral("Food & Drink")},
        {"cart's customer",
         [&] {
             Cart cart;
             cart.addOrIncrement(salt, 1);
             cart.addOrIncrement(cut, 1);
             cart.setStaff(cart.lines.back().id, barbers);
             cart.setCustomer(smith);
             shell.navigation()->posViewModel().setCart(cart);
             shell.settle();
             return seenOn(window, "customerButton");
         },
         QStringLiteral("Smith & Sons")},
        {"cart line's product", [&] { return seenOn(window, "lineName"); }, QStringLiteral("Salt & Pepper")},
        {"cart line's service", [&] { return seenOn(window, "lineName"); }, QStringLiteral("Cut & Style")},
        {"line's staff", [&] { return seenOn(window, "staffPicker"); }, QStringLiteral("Kwesi & Yaa")},
        {"staff menu",
         [&] {
             QStringList out;
             // Collects the menu actions of every staff picker that has a menu.
             for (const QPushButton* picker : window->findChildren<QPushButton*>(QStringLiteral("staffPicker")))
                 if (picker->menu())
                     out << seenTexts(picker->menu()->actions());
             return out;
         },
         QStringLiteral("Kwesi & Yaa")},
        // The payment sheet's quick cash, in the store's own currency sign.
        {"quick cash",
         [&] {
             const QPointer<POSWorkspaceView> pos = window->findChild<POSWorkspaceView*>();
             if (!pos)
                 return QStringList();
             pos->startCheckout();
             shell.settle();
             const QPointer<PaymentSheetHost> sheet = pos ? pos->paymentSheet() : nullptr;
             if (!sheet)
                 return QStringList();
             sheet->sheet().setMode(PaymentSheetModel::Mode::cash);
             shell.settle();
             if (!sheet)
                 return QStringList();
             const QStringList out = seenOn(sheet, "quickCashButton");
             // Rejecting the payment sheet closes it before the settings cases run.
             sheet->reject();
             shell.settle();
             return out;
         },
         QStringLiteral("R&10.00")},
        // Settings: a store to switch to, the backup box, a tax's tick box and the groups products move to.
        {"switch store button", [&] { return seenOn(shell.open(AppSection::settings), "switchStoreButton"); }, QStringLiteral("Switch & Relaunch")},
        {"group box", [&] { return seenTexts(window->findChildren<QGroupBox*>()); }, QStringLiteral("Backup & Restore")},
        {"settings section", [&] { return seenTexts(window->findChildren<QGroupBox*>()); }, QStringLiteral("Approvals & Audit Log")},
        {"tax tick box", [&] { return seenTexts(window->findChildren<QCheckBox*>()); }, QStringLiteral("Roads & Bridges (1%)")},
        {"move products menu",
         [&] {
             QStringList out;
             for (const QPushButton* move : window->findChildren<QPushButton*>(QStringLiteral("moveProductsButton")))
                 out << seenTexts(move->menu()->actions());
             return out;
         },
         QStringLiteral("Food & Drink Levy")},
        // The File menu's Switch Store.
        {"switch store menu",
         [&] {
             // Refreshed so that the market created after the shell started shows in the menu.
             shell.app->commands().refresh();
             return seenTexts(window->findChild<QMenu*>(QStringLiteral("switchStoreMenu"))->actions());
         },
         QStringLiteral("Mensah & Daughters")},
        // A purchase order of the supplier: the button that adds its low-stock products.
        {"low-stock button",
         [&] {
             shell.open(AppSection::purchaseOrders);
             const QPointer<PurchaseOrdersView> screen = window->findChild<PurchaseOrdersView*>();
             if (!screen)
                 return QStringList();
             // Selecting the order made above opens its detail pane, which holds the low-stock
             // button.
             screen->viewModel().select(order->id());
             shell.settle();
             return screen ? seenOn(screen->detail(), "addLowStockButton") : QStringList();
         },
         QStringLiteral("Add 1 Low-Stock Item(s) from Volta Wholesale & Co")},
        // The accounting export's button for the account names.
        {"accounting export",
         [&] {
             QTest::mouseClick(shell.open(AppSection::reports)->findChild<QPushButton*>(QStringLiteral("accountingExportButton")), Qt::LeftButton);
             shell.settle();
             // Null when the sheet did not open, which gives an empty list and fails the check.
             auto* sheet = window->findChild<QDialog*>(QStringLiteral("accountingExportSheet"));
             return sheet ? seenOn(sheet, "accountSettingsButton") : QStringList();
         },
         QStringLiteral("Account Names & Codes\u2026")},
    };
    // Each case's list only needs to contain its expected text. On failure everything seen is
    // printed, joined by " | ".
    for (const Case& c : cases) {
        const QStringList seen = c.seen();
        EXPECT_TRUE(seen.contains(c.expected)) << c.where << ": " << seen.join(QStringLiteral(" | ")).toStdString();
    }
}

// Nothing moves under the person's hand: on every screen, at the sizes a shop uses, each message
// and optional line comes and goes while every button and field stays where it was (its place in
// the window), and a message about a field stands right under it, in sight.

namespace {

// The widget's rectangle in the window's coordinates, so that widgets under different parents can
// be compared.
QRect roomRectIn(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// What is wrong with where a field's message stands: right under the field (or on its line, after
// it), inside the window; empty when nothing is.
QString roomBesideField(const QWidget* message, const QWidget* field)
{
    const QWidget* window = field->window();
    const QRect m = roomRectIn(message, window);
    const QRect f = roomRectIn(field, window);
    // Under means the message's top is no more than 1 px above the field's bottom and at most 12
    // px below it, and it overlaps the field sideways. With the field's bottom at 100, a top from
    // 99 to 112 passes and 113 fails.
    const bool under = m.top() >= f.bottom() - 1 && m.top() - f.bottom() <= 12 && m.left() < f.right() && m.right() > f.left();
    // After means the message starts at or past the field's right edge and overlaps the field's
    // rows.
    const bool after = m.left() >= f.right() && m.top() < f.bottom() && m.bottom() > f.top();
    if (!under && !after)
        return LayoutCheck::describe(message) + QStringLiteral(" stands at ") + LayoutCheck::rectText(m) + QStringLiteral(", away from ")
            + LayoutCheck::describe(field) + QStringLiteral(" at ") + LayoutCheck::rectText(f);
    // Only once the message is beside its field is it also checked to lie inside the window.
    if (!window->rect().contains(m))
        return LayoutCheck::describe(message) + QStringLiteral(" at ") + LayoutCheck::rectText(m) + QStringLiteral(" is out of the window");
    return {};
}

// Saves into and reads from the files it is told; an alert is noted and answered with its
// default button.
class RoomFiles : public FileDialogs, public AlertPresenter {
public:
    // Each chooser returns the path the step stored. When nothing is stored it returns no path.
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return open; }
    std::optional<QString> chooseFileToSave(const QString&, const QString&, const QStringList&) override { return save; }
    std::optional<QString> chooseFolder(const QString&) override { return folder; }
    // The alert's text is recorded and its default button returned at once, so no step waits on a
    // modal alert.
    int showAlert(const Alert& alert) override
    {
        alerts << alert.text;
        return alert.defaultButton;
    }
    std::optional<QString> open;
    std::optional<QString> save;
    std::optional<QString> folder;
    QStringList alerts;
};

// The application of the fit cases, with printers, a drawer and files that answer as each step
// asks.
struct RoomShell : FitShell {
    // These fakes are members, so they live as long as the shell. The constructor points the
    // application at them.
    FakeDocumentPrinter documents;
    FakeReceiptPrinter receipts;
    FakeCashDrawer drawer;
    RoomFiles files;
    QTemporaryDir folder;

    explicit RoomShell(QSize size) : FitShell(size)
    {
        AppEnvironment& env = app->environment();
        env.setDocumentPrinter(&documents);
        env.setReceiptPrinter(&receipts);
        env.setCashDrawer(&drawer);
        env.setFileDialogs(&files);
        env.setAlertPresenter(&files);
    }
    // The application goes before the fakes it uses.
    ~RoomShell() { app.reset(); }

    // The application afresh on a store nobody has set up: the first run's screen.
    void startAfresh()
    {
        // The old window's size is kept, so the first-run screen is checked at the same size as
        // every other screen.
        const QSize size = app->window().size();
        app.reset();
        // The new application works on freshStores, a store folder nothing has been written to.
        app = std::make_unique<DravikApp>(makeRegistry(freshStores));
        AppEnvironment& env = app->environment();
        env.setFileDialogs(&files);
        env.setAlertPresenter(&files);
        env.setMessagePresenter(&platform);
        app->show();
        app->window().resize(size);
        settle();
    }
    TempStoreDir freshStores;

    QWidget* window() const { return &app->window(); }
    ModelContext& context() const { return app->environment().modelContext(); }
    // The widget of the name on show, or else the first of the name (the screens kept hidden
    // use some of the same names).
    template <class T = QWidget> T* find(const char* name) const
    {
        const QList<T*> found = window()->findChildren<T*>(QString::fromLatin1(name));
        EXPECT_FALSE(found.isEmpty()) << "no " << name;
        for (T* w : found)
            if (w->isVisible())
                return w;
        return found.isEmpty() ? nullptr : found.front();
    }
    Product* product(const QString& name) const
    {
        for (Product* p : context().fetch(FetchDescriptor<Product>()))
            if (p->name() == name)
                return p;
        return nullptr;
    }

    // The product's taxes, or the note that it has none: whichever shows.
    QWidget* taxesOrNone() const
    {
        // When the taxes picker is not on show, the caption that says the product has no taxes
        // stands in its place.
        QWidget* taxes = find("productTaxesPicker");
        return taxes && taxes->isVisible() ? taxes : find("noTaxCaption");
    }

    // The controls as they stand, to compare with after each step.
    LayoutCheck::Placement before;
    // Scrolls the page the control is in until it is in sight, as a person does before using
    // it: the controls are where that left them.
    void bringIntoSight(const char* name)
    {
        QWidget* control = find(name);
        for (QWidget* a = control ? control->parentWidget() : nullptr; a; a = a->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(a)) {
                // A 60 px margin above and below. The baseline is taken again after scrolling, so
                // the scroll itself does not count as controls moving.
                area->ensureWidgetVisible(control, 0, 60);
                break;
            }
        settle();
        before = LayoutCheck::placementOf(window());
    }

    void click(const char* name)
    {
        // A tick box is clicked on its box: a wide one's middle may lie past its title.
        if (auto* b = find<QAbstractButton>(name))
            QTest::mouseClick(b, Qt::LeftButton, {}, qobject_cast<QCheckBox*>(b) ? QPoint(8, b->height() / 2) : b->rect().center());
        settle();
    }
    // Types over what the field holds, as a person would, and takes it with Return.
    void enter(QLineEdit* field, const QString& text, bool commit = true)
    {
        if (!field)
            return;
        // With commit false the text is typed but Return is not pressed. Steps use that when a
        // button takes the text instead, or when the message shows while typing.
        ScreenTest::retype(field, text, commit);
        settle();
    }
    void enter(const char* name, const QString& text, bool commit = true) { enter(find<QLineEdit>(name), text, commit); }
    // Clicks the row showing this text in the list.
    void choose(const char* list, const QString& text)
    {
        clickListRow(find<QAbstractItemView>(list), text);
        settle();
    }
    // Adds one letter to the end of the field, as one keystroke, and the store fails to save it.
    void typeOneUnsaved(const char* name, QChar letter)
    {
        // Guarded: an editor may be made again while the events turn.
        const QPointer<QLineEdit> field = find<QLineEdit>(name);
        if (!field)
            return;
        // The cursor is put at the end so the one letter is appended rather than inserted.
        field->setFocus();
        field->end(false);
        settle();
        // Focusing and settling may have rebuilt the editor, so it is checked again before the
        // failure is armed.
        if (!field) {
            ADD_FAILURE() << name << " has gone";
            return;
        }
        // The failure is armed just before the keystroke, so the save that this letter starts is
        // the one that fails.
        context().failNextSaveAtStatement(1);
        QTest::keyClicks(field, QString(letter));
        settle();
    }
    // Clicks the button, and the store fails to save what it does.
    void clickUnsaved(const char* name)
    {
        // Settling first lets any save left from earlier run before the failure is armed, so the
        // failure hits the click's own save.
        settle();
        context().failNextSaveAtStatement(1);
        click(name);
    }
    // Whether the widget of the name is on show.
    bool showing(const char* name) const
    {
        const QWidget* w = find(name);
        return w && w->isVisible();
    }
    // Clicks the list's row at this place.
    void chooseRow(const char* list, int row)
    {
        clickListRow(find<QAbstractItemView>(list), row);
        settle();
    }
    // Picks the entry with this text, as a person does from the list.
    void pick(const char* name, const QString& text)
    {
        auto* box = find<QComboBox>(name);
        if (!box)
            return;
        // Matching by prefix, so "Accra" picks the supplier whose name starts with it.
        const int index = box->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << "no " << text.toStdString() << " in " << name;
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt emits only for a user's choice. It is
        // emitted here so the screen reacts as it would to a pick by hand.
        emit box->activated(index);
        settle();
    }
};

struct RoomStep {
    std::string what;
    // Brings the message or line on and gives it (it must then be on show), or none when the
    // step takes them away.
    std::function<QWidget*(RoomShell&)> show;
    // The field a message is about: it stands right under it, in sight.
    const char* field = nullptr;
};

struct RoomScreen {
    std::string name;
    // Opens the screen in the shell's window, at the state its steps start from.
    std::function<void(RoomShell&)> open;
    std::vector<RoomStep> steps;
};

// The store fails to save what the button does: the screen's own message tells it.
RoomStep failedSaveStep(const char* button, const char* band)
{
    // No field is named, so only the placement of controls is checked, not where the message
    // stands.
    return {"a failed save", [=](RoomShell& s) {
                s.clickUnsaved(button);
                return s.find(band);
            }};
}

// The field refuses what is typed, taken with Return or else with the button: its message stands
// right under it, the screen's own message does not say it again, and each message named in
// `still` stays until its field is corrected.
RoomStep refusedStep(std::string what, const char* field, const QString& text, const char* message, const char* band,
                     const char* button = nullptr, std::vector<const char*> still = {})
{
    return {std::move(what),
            [=](RoomShell& s) {
                // Without a button, Return takes the text. With one, the text is typed without
                // Return and the button is clicked instead.
                s.enter(field, text, !button);
                if (button)
                    s.click(button);
                EXPECT_FALSE(s.showing(band)) << "the screen's message says it again";
                for (const char* other : still)
                    EXPECT_TRUE(s.showing(other)) << other << " went before its field was corrected";
                return s.find(message);
            },
            field};
}

// The field put right: its message goes, each named in `still` stays.
RoomStep putRightStep(std::string what, const char* field, const QString& text, const char* message, std::vector<const char*> still = {})
{
    // Returns null, so the step shows nothing to place and only checks that controls stayed put.
    return {std::move(what), [=](RoomShell& s) -> QWidget* {
                s.enter(field, text);
                EXPECT_FALSE(s.showing(message)) << message;
                for (const char* other : still)
                    EXPECT_TRUE(s.showing(other)) << other;
                return nullptr;
            }};
}

std::vector<RoomScreen> roomScreens()
{
    // Each screen's steps run in order on one shell, so every step starts from what the step
    // before it left.
    return {
        {"products",
         [](RoomShell& s) {
             s.open(AppSection::products);
             s.choose("productsList", QStringLiteral("Coca-Cola 500ml"));
         },
         {
             {"the SKU message", [](RoomShell& s) { s.enter("productSkuField", QStringLiteral("SKU-Fry"), false); return s.find("productSkuMessage"); },
              "productSkuField"},
             {"the refusal at the top", [](RoomShell& s) { s.choose("productsList", QStringLiteral("Ideal Milk")); return s.find("productsErrorLabel"); }},
             {"the barcode message",
              [](RoomShell& s) {
                  // Another product takes this barcode first, so entering the same one here
                  // clashes.
                  s.product(QStringLiteral("Frytol Vegetable Oil 1L"))->setBarcode(QStringLiteral("6001234500017"));
                  s.context().save();
                  s.settle();
                  s.enter("productBarcodeField", QStringLiteral("6001234500017"), false);
                  return s.find("productBarcodeMessage");
              },
              "productBarcodeField"},
             {"the cost price message", [](RoomShell& s) { s.enter("costPriceEdit", QStringLiteral("1,000")); return s.find("costPriceMessage"); },
              "costPriceEdit"},
             {"the selling price message",
              [](RoomShell& s) { s.enter("sellingPriceEdit", QStringLiteral("1,000")); return s.find("sellingPriceMessage"); }, "sellingPriceEdit"},
             {"the reorder level message",
              [](RoomShell& s) {
                  s.bringIntoSight("reorderLevelField");
                  s.enter("reorderLevelField", QStringLiteral("a few"));
                  return s.find("reorderLevelMessage");
              },
              "reorderLevelField"},
             {"every message put right",
              [](RoomShell& s) -> QWidget* {
                  // "SKU-Coc" is the cola's own SKU from fill, so it is accepted, and the barcode
                  // is emptied.
                  s.enter("productSkuField", QStringLiteral("SKU-Coc"));
                  s.enter("productBarcodeField", QString());
                  s.enter("costPriceEdit", QStringLiteral("3.80"));
                  s.enter("sellingPriceEdit", QStringLiteral("7.60"));
                  s.enter("reorderLevelField", QStringLiteral("5"));
                  for (const char* message : {"productSkuMessage", "productBarcodeMessage", "costPriceMessage", "sellingPriceMessage",
                                              "reorderLevelMessage", "productsErrorLabel"})
                      EXPECT_FALSE(s.showing(message)) << message;
                  return nullptr;
              }},
             {"Taxable switched", [](RoomShell& s) { s.click("productTaxableToggle"); return s.taxesOrNone(); }},
             {"Taxable switched back", [](RoomShell& s) { s.click("productTaxableToggle"); return s.taxesOrNone(); }},
         }},
        {"a service",
         [](RoomShell& s) {
             s.open(AppSection::products);
             s.choose("productsList", QStringLiteral("Haircut and Beard Trim"));
         },
         {
             {"the commission message",
              [](RoomShell& s) {
                  s.bringIntoSight("commissionField");
                  s.enter("commissionField", QStringLiteral("lots"));
                  return s.find("commissionMessage");
              },
              "commissionField"},
         }},
        {"purchase orders",
         [](RoomShell& s) {
             // A product running low, for New from Low Stock.
             s.context().create<Product>(QStringLiteral("SKU-LOW"), QString(), QStringLiteral("Kivo Gari 1kg"), nullptr, 8.0, 12.0, 0.0, 1.0, 5.0,
                                         QStringLiteral("Accra Wholesale & Sons"), true, ProductType::inventory, SellingUnit::each);
             s.context().save();
             s.open(AppSection::purchaseOrders);
         },
         {
             {"New from Low Stock's result", [](RoomShell& s) { s.click("newFromLowStockButton"); return s.find("lowStockResultLabel"); }},
             {"another order chosen",
              [](RoomShell& s) -> QWidget* {
                  s.choose("purchaseOrderList", QStringLiteral("PO-0002"));
                  EXPECT_FALSE(s.showing("lowStockResultLabel")) << "the result stays once another order is chosen";
                  return nullptr;
              }},
         }},
        {"a purchase order",
         [](RoomShell& s) {
             ModelContext& ctx = s.context();
             // A supplier with a phone and an address, and a product of the order's supplier running low.
             ctx.create<Supplier>(QStringLiteral("Tema Traders"), QStringLiteral("0302 123 456"), QStringLiteral("orders@tematraders.com.gh"),
                                  QString(), QString(), true);
             ctx.create<Product>(QStringLiteral("SKU-LOW"), QString(), QStringLiteral("Kivo Gari 1kg"), nullptr, 8.0, 12.0, 0.0, 1.0, 5.0,
                                 QStringLiteral("Accra Wholesale & Sons"), true, ProductType::inventory, SellingUnit::each);
             PurchaseOrder* draft = nullptr;
             for (PurchaseOrder* order : ctx.fetch(FetchDescriptor<PurchaseOrder>()))
                 if (order->number() == QStringLiteral("PO-0001"))
                     draft = order;
             for (const QString& name : {QStringLiteral("Coca-Cola 500ml"), QStringLiteral("Ideal Milk")})
                 s.app->environment().purchaseOrderService().addLine(*draft, *s.product(name), 24, 5, true);
             ctx.save();
             s.open(AppSection::purchaseOrders);
             s.choose("purchaseOrderList", QStringLiteral("PO-0001"));
         },
         {
             {"another supplier's contact line", [](RoomShell& s) { s.pick("supplierPicker", QStringLiteral("Tema Traders")); return s.find("supplierContactLabel"); }},
             {"the needed-by date", [](RoomShell& s) { s.click("neededByToggle"); return s.find("neededByDate"); }},
             refusedStep("a line's Ordered refused", "lineQuantityField", QStringLiteral("lots"), "orderLineMessage", "orderErrorLabel"),
             putRightStep("the line's Ordered put right", "lineQuantityField", QStringLiteral("30"), "orderLineMessage"),
             refusedStep("a line's Unit Cost refused", "lineCostField", QStringLiteral("1,000"), "orderLineMessage", "orderErrorLabel"),
             {"the print's result",
              [](RoomShell& s) {
                  // The print is written into the test's temporary folder.
                  s.documents.saveAs = QDir(s.folder.path()).filePath(QStringLiteral("Purchase Order PO-0001 for Tema Traders Limited.pdf"));
                  s.click("printOrderButton");
                  return s.find("orderPrintStatusLabel");
              }},
             putRightStep("the line put right", "lineCostField", QStringLiteral("5"), "orderLineMessage"),
             {"a failed save of the notes",
              [](RoomShell& s) {
                  // One letter in the notes fails to save, and then the save button is clicked.
                  s.typeOneUnsaved("orderNotesField", QLatin1Char('s'));
                  s.click("saveOrderButton");
                  return s.find("orderErrorLabel");
              }},
             {"the supplier without a contact", [](RoomShell& s) { s.pick("supplierPicker", QStringLiteral("Accra")); return s.find("addLowStockButton"); }},
             {"sent", [](RoomShell& s) { s.click("markSentButton"); return s.find("receiveDeliveryButton"); }},
         }},
        {"settings", [](RoomShell& s) { s.open(AppSection::settings); },
         {
             {"a section's failed save",
              [](RoomShell& s) {
                  s.typeOneUnsaved("businessNameField", QLatin1Char('s'));
                  return s.find("businessMessage");
              }},
             {"a tax rate refused",
              [](RoomShell& s) {
                  s.bringIntoSight("taxRateField");
                  s.enter("taxRateField", QStringLiteral("1,000"));
                  return s.find("taxRowMessage");
              },
              "taxRateField"},
             {"the tax rate put right", [](RoomShell& s) -> QWidget* {
                  s.enter("taxRateField", QStringLiteral("12.5"));
                  EXPECT_FALSE(s.showing("taxRowMessage"));
                  return nullptr;
              }},
             {"a tax group's failed save",
              [](RoomShell& s) {
                  s.typeOneUnsaved("groupNameField", QLatin1Char('s'));
                  return s.find("taxesMessage");
              }},
             {"Test Print's result",
              [](RoomShell& s) {
                  s.bringIntoSight("testPrintButton");
                  s.receipts.printFailsWith = QStringLiteral("The printer is out of paper, its cover is open and it has stopped taking jobs");
                  s.click("testPrintButton");
                  return s.find("printerMessage");
              }},
             {"the printer list's problem",
              [](RoomShell& s) {
                  s.printers.failWith = QStringLiteral("lpstat: scheduler is not running");
                  s.click("refreshPrintersButton");
                  return s.find("printerListStatus");
              }},
             {"a printer not connected",
              [](RoomShell& s) {
                  s.printers.failWith.reset();
                  // One printer is listed, chosen, and then gone from a refreshed list. The chosen
                  // printer is then missing, which brings the not-connected warning.
                  s.printers.printers = {{QStringLiteral("Thermal80"), QStringLiteral("Thermal 80mm"), false}};
                  s.click("refreshPrintersButton");
                  s.pick("receiptPrinterPicker", QStringLiteral("Thermal 80mm"));
                  s.printers.printers.clear();
                  s.click("refreshPrintersButton");
                  return s.find("printerNotConnectedWarning");
              }},
             {"the logo refused",
              [](RoomShell& s) {
                  // A file named .png but holding text, so the logo upload refuses it.
                  const QString notAnImage = QDir(s.folder.path()).filePath(QStringLiteral("logo.png"));
                  QFile file(notAnImage);
                  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                  file.write("not a picture");
                  file.close();
                  s.files.open = notAnImage;
                  s.click("uploadLogoButton");
                  return s.find("logoErrorMessage");
              }},
             {"a failed save of the receipt's country code",
              [](RoomShell& s) {
                  s.bringIntoSight("countryCodeField");
                  s.typeOneUnsaved("countryCodeField", QLatin1Char('4'));
                  return s.find("receiptMessage");
              },
              "countryCodeField"},
             {"the drawer through the receipt printer",
              [](RoomShell& s) {
                  s.bringIntoSight("testDrawerButton");
                  // Clicked only when it is off, since a click when it is on would turn it off.
                  if (!s.find<QCheckBox>("drawerEnabledToggle")->isChecked())
                      s.click("drawerEnabledToggle");
                  s.pick("drawerConnectionPicker", QStringLiteral("Through the receipt printer"));
                  return s.find("drawerPinPicker");
              }},
             {"Test Drawer's result",
              [](RoomShell& s) {
                  s.drawer.failWith = QStringLiteral("The receipt printer did not answer when the drawer was kicked, so check its cable");
                  s.click("testDrawerButton");
                  return s.find("drawerMessage");
              }},
             {"no drawer connected", [](RoomShell& s) -> QWidget* {
                  // Returns null, so only the placement of controls is checked once the drawer's
                  // connection options go.
                  s.pick("drawerConnectionPicker", QStringLiteral("No drawer"));
                  return nullptr;
              }},
             {"the reorder threshold refused",
              [](RoomShell& s) {
                  s.bringIntoSight("reorderThresholdField");
                  s.enter("reorderThresholdField", QStringLiteral("a few"));
                  // Only the field's own message may speak of the refused value.
                  EXPECT_FALSE(s.showing("productsMessage")) << "the section's message says it again";
                  return s.find("reorderThresholdMessage");
              },
              "reorderThresholdField"},
             {"a loyalty rule refused",
              [](RoomShell& s) {
                  s.bringIntoSight("spendPerPointField");
                  // Loyalty must be on before its rule fields are used.
                  if (!s.find<QCheckBox>("loyaltyEnabledToggle")->isChecked())
                      s.click("loyaltyEnabledToggle");
                  s.enter("spendPerPointField", QStringLiteral("lots"));
                  return s.find("spendPerPointMessage");
              },
              "spendPerPointField"},
             {"a redemption value refused", [](RoomShell& s) {
                  s.bringIntoSight("redeemValueField");
                  s.enter("redeemValueField", QStringLiteral("1,000"));
                  // The earlier refusal of spend per point must still be on show.
                  EXPECT_TRUE(s.showing("spendPerPointMessage")) << "each refused field keeps its message until corrected";
                  return s.find("redemptionValueMessage");
              },
              "redeemValueField"},
             {"the minimum refused", [](RoomShell& s) {
                  s.bringIntoSight("minimumRedeemField");
                  s.enter("minimumRedeemField", QStringLiteral("lots"));
                  return s.find("minimumRedeemMessage");
              },
              "minimumRedeemField"},
             {"the discount limit refused",
              [](RoomShell& s) {
                  s.bringIntoSight("discountLimitField");
                  if (!s.find<QCheckBox>("approveDiscountsToggle")->isChecked())
                      s.click("approveDiscountsToggle");
                  s.enter("discountLimitField", QStringLiteral("half"));
                  return s.find("discountLimitMessage");
              },
              "discountLimitField"},
             {"a failed save of the services",
              [](RoomShell& s) {
                  s.bringIntoSight("openStaffButton");
                  // Bringing another control into sight scrolls the page and takes a new baseline
                  // before the failed save.
                  s.clickUnsaved("appointmentsToggle");
                  return s.find("servicesMessage");
              }},
             {"a failed save of the account names",
              [](RoomShell& s) {
                  s.bringIntoSight("xeroTaxRateField");
                  s.typeOneUnsaved("xeroTaxRateField", QLatin1Char('s'));
                  return s.find("accountingMessage");
              }},
             {"a failed save of the backup settings",
              [](RoomShell& s) {
                  s.bringIntoSight("settingsBackUpNowButton");
                  s.clickUnsaved("autoBackupOnTillCloseToggle");
                  return s.find("backupSettingsMessage");
              }},
             {"the backup folder gone",
              [](RoomShell& s) {
                  const QString folder = QDir(s.folder.path()).filePath(QStringLiteral("usb"));
                  // The folder is created, chosen and then deleted. Changing another backup
                  // setting afterwards brings the warning that the folder is gone.
                  QDir().mkpath(folder);
                  s.files.folder = folder;
                  s.click("chooseBackupFolderButton");
                  QDir(folder).removeRecursively();
                  s.click("keepOnlyNewestBackupsToggle");
                  return s.find("backupFolderWarning");
              }},
             {"a new user refused",
              [](RoomShell& s) {
                  s.bringIntoSight("createUserButton");
                  // Create is clicked with nothing typed into the user fields, and the case
                  // expects a refusal.
                  s.click("createUserButton");
                  return s.find("usersMessage");
              }},
         }},
        {"customers",
         [](RoomShell& s) {
             s.open(AppSection::customers);
             s.choose("customerList", QStringLiteral("Kwame Asante"));
         },
         {
             failedSaveStep("allowCreditToggle", "customerErrorLabel"),
             refusedStep("the credit limit refused", "creditLimitField", QStringLiteral("1,000"), "creditLimitMessage", "customerErrorLabel"),
             refusedStep("an email refused", "customerEmailField", QStringLiteral("kwame at home"), "customerEmailMessage", "customerErrorLabel",
                         "saveCustomerButton", {"creditLimitMessage"}),
             putRightStep("the limit put right", "creditLimitField", QStringLiteral("1500"), "creditLimitMessage", {"customerEmailMessage"}),
             putRightStep("the email put right", "customerEmailField", QStringLiteral("kwame@example.com"), "customerEmailMessage"),
             {"nothing refused", [](RoomShell& s) -> QWidget* {
                  EXPECT_FALSE(s.showing("customerErrorLabel"));
                  return nullptr;
              }},
         }},
        {"suppliers",
         [](RoomShell& s) {
             s.open(AppSection::suppliers);
             s.choose("supplierList", QStringLiteral("Accra Wholesale"));
         },
         {
             failedSaveStep("supplierActiveToggle", "supplierErrorLabel"),
             refusedStep("an email refused", "supplierEmailField", QStringLiteral("orders at accra"), "supplierEmailMessage", "supplierErrorLabel",
                         "saveSupplierButton"),
             putRightStep("the email put right", "supplierEmailField", QStringLiteral("orders@accra.example"), "supplierEmailMessage"),
         }},
        {"staff",
         [](RoomShell& s) {
             s.open(AppSection::staff);
             s.choose("staffList", QStringLiteral("Esi Owusu"));
         },
         {
             failedSaveStep("staffActiveToggle", "staffErrorLabel"),
             refusedStep("the commission refused", "staffCommissionField", QStringLiteral("lots"), "staffCommissionMessage", "staffErrorLabel"),
             putRightStep("the commission put right", "staffCommissionField", QStringLiteral("12"), "staffCommissionMessage"),
         }},
        {"the till", [](RoomShell& s) { s.ringUp(); },
         {
             {"the search's clear button", [](RoomShell& s) { s.enter("posSearchField", QStringLiteral("zz"), false); return s.find("posSearchClearButton"); }},
             {"the search cleared", [](RoomShell& s) -> QWidget* {
                  s.click("posSearchClearButton");
                  EXPECT_FALSE(s.showing("posSearchClearButton"));
                  return nullptr;
              }},
             {"a customer with points",
              [](RoomShell& s) {
                  Cart cart = s.navigation()->posViewModel().cart();
                  cart.setCustomer(s.loyal);
                  s.navigation()->posViewModel().setCart(cart);
                  return s.find("customerButton");
              }},
             {"the backup reminder closed", [](RoomShell& s) -> QWidget* {
                  // The reminder banner is expected on the till screen at this point, and its
                  // dismiss button must remove it.
                  EXPECT_TRUE(s.showing("backupReminderBanner"));
                  s.click("bannerDismissButton");
                  EXPECT_FALSE(s.showing("backupReminderBanner"));
                  return nullptr;
              }},
         }},
        {"inventory", [](RoomShell& s) { s.open(AppSection::inventory); },
         {
             {"a product chosen", [](RoomShell& s) {
                  s.choose("inventoryList", QStringLiteral("Ideal Milk"));
                  // Choosing a product brings its adjust stock button.
                  return s.find("adjustStockButton");
              }},
         }},
        {"reports", [](RoomShell& s) { s.open(AppSection::reports); },
         {
             {"an export that could not be written",
              [](RoomShell& s) {
                  // A path into a folder that does not exist, so writing the export fails.
                  s.files.save = QDir(s.folder.path()).filePath(QStringLiteral("no such folder/sales.csv"));
                  s.click("exportCSVButton");
                  return s.find("reportsErrorLabel");
              }},
         }},
        {"sales history", [](RoomShell& s) { s.open(AppSection::salesHistory); },
         {
             {"a sale chosen", [](RoomShell& s) {
                  // The first row is chosen, which brings the reprint button.
                  s.chooseRow("salesHistoryList", 0);
                  return s.find("reprintReceiptButton");
              }},
         }},
        {"refunds", [](RoomShell& s) { s.open(AppSection::refunds); },
         {
             {"a receipt not found", [](RoomShell& s) { s.enter("receiptNumberField", QStringLiteral("INV-20260302-9999")); return s.find("refundErrorLabel"); }},
         }},
        {"refunds of a sale paid one way",
         [](RoomShell& s) {
             s.open(AppSection::refunds);
             s.enter("receiptNumberField", QStringLiteral("INV-20260302-0001"));
         },
         {
             {"a sale paid two ways found",
              [](RoomShell& s) {
                  // Receipt 0004 is the sale fill paid by card and cash, so the label of tender
                  // methods appears.
                  s.enter("receiptNumberField", QStringLiteral("INV-20260302-0004"));
                  return s.find("refundTendersLabel");
              }},
             {"a line of it chosen, each method's part shown",
              [](RoomShell& s) {
                  // One Up key on the stepper raises the refund quantity, which makes each
                  // method's part of the refund show.
                  if (auto* stepper = qobject_cast<QAbstractSpinBox*>(s.find("refundQuantityStepper"))) {
                      stepper->setFocus();
                      QTest::keyClick(stepper, Qt::Key_Up);
                  }
                  return s.find("refundTendersLabel");
              }},
         }},
        {"appointments", [](RoomShell& s) { s.open(AppSection::appointments); },
         {
             {"a booking chosen", [](RoomShell& s) {
                  s.chooseRow("appointmentList", 0);
                  return s.find("appointmentEditor");
              }},
         }},
        {"till and shifts", [](RoomShell& s) { s.open(AppSection::till); },
         {
             {"a cash movement refused",
              [](RoomShell& s) {
                  // "lots" is not an amount, so recording the movement is refused.
                  s.enter("payAmountField", QStringLiteral("lots"), false);
                  s.click("recordMovementButton");
                  return s.find("tillErrorLabel");
              }},
         }},
        {"the dashboard", [](RoomShell& s) { s.open(AppSection::dashboard); },
         {
             {"a product running low",
              [](RoomShell& s) {
                  // Lowering the milk's stock is expected to put it on the low stock card.
                  s.product(QStringLiteral("Ideal Milk"))->setStockQuantity(2);
                  s.context().save();
                  s.settle();
                  return s.find("lowStockCard");
              }},
         }},
        {"the first run",
         [](RoomShell& s) { s.startAfresh(); },
         {
             {"passwords that don't match",
              [](RoomShell& s) {
                  // The two passwords differ, so creating the account is refused.
                  s.enter("businessNameField", QStringLiteral("Ama's Corner Shop"), false);
                  s.enter("adminNameField", QStringLiteral("Ama Mensah"), false);
                  s.enter("adminUsernameField", QStringLiteral("ama"), false);
                  s.enter("adminPasswordField", QStringLiteral("secret1"), false);
                  s.enter("confirmPasswordField", QStringLiteral("secret2"), false);
                  s.click("createAccountButton");
                  return s.find("firstRunErrorLabel");
              }},
         }},
        {"signing in",
         [](RoomShell& s) { s.click("signOutButton"); },
         {
             {"a wrong password",
              [](RoomShell& s) {
                  s.enter("usernameField", QStringLiteral("ama"), false);
                  // With Return, this password is taken and refused.
                  s.enter("passwordField", QStringLiteral("not the password"));
                  return s.find("loginErrorLabel");
              }},
         }},
    };
}

} // namespace

struct ScreenRoom : ::testing::TestWithParam<QSize> {};

TEST_P(ScreenRoom, NoButtonOrFieldMovesAsMessagesAndOptionalLinesComeAndGo)
{
    for (const RoomScreen& screen : roomScreens()) {
        // A fresh shell for each screen, so no screen inherits another's state.
        RoomShell shell(GetParam());
        screen.open(shell);
        shell.settle();
        QWidget* window = shell.window();
        // The baseline of control placements. Each step is compared with it, and it is only
        // retaken by bringIntoSight, so movement adds up over a screen's steps.
        shell.before = LayoutCheck::placementOf(window);
        // Fewer than five controls means the screen did not really open, and that screen's checks
        // stop.
        ASSERT_GE(shell.before.controls.size(), 5u) << screen.name;
        for (const RoomStep& step : screen.steps) {
            const QPointer<QWidget> asked = step.show(shell);
            // The QPointer is read before settling and again after it, so a widget deleted while
            // events ran is reported as gone rather than used.
            const bool showsSomething = asked;
            shell.settle();
            const std::string where = screen.name + ", " + step.what;
            EXPECT_EQ(bool(asked), showsSomething) << where << ": what it showed has gone";
            QWidget* shown = asked;
            if (shown) {
                EXPECT_TRUE(shown->isVisible()) << where << ": " << LayoutCheck::describe(shown).toStdString() << " is not on show";
                if (const auto* label = qobject_cast<const QLabel*>(shown)) {
                    // A message label on show must actually say something.
                    EXPECT_FALSE(label->text().isEmpty()) << where;
                }
            }
            if (!shotFolder().isEmpty()) {
                const QString shot = QStringLiteral("room-%1-%2x%3.png").arg(QString::fromStdString(where)).arg(GetParam().width()).arg(GetParam().height());
                LayoutCheck::saveShot(window, QDir(shotFolder()).filePath(shot));
            }
            // Controls are compared with the baseline, not with the step before, so a control that
            // drifted and came back still passes.
            const QString moves = LayoutCheck::movedBetween(shell.before, LayoutCheck::placementOf(window));
            EXPECT_TRUE(moves.isEmpty()) << where << ":\n" << moves.toStdString();
            // Only steps that name a field have their message checked for standing beside it.
            if (shown && step.field) {
                if (QWidget* field = shell.find(step.field)) {
                    const QString away = roomBesideField(shown, field);
                    EXPECT_TRUE(away.isEmpty()) << where << ": " << away.toStdString();
                }
            }
        }
    }
}

// The same two sizes as ScreenFit, the smallest first.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ScreenRoom, ::testing::Values(QSize(1100, 720), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });
