// After every action at the till, by the mouse or the keyboard, every tap on a part of it that is
// not a text field, and every sheet, popover or notice closed in any way, the scan field has the
// keyboard with its text selected, so the next scan replaces the search and goes into the cart; a
// scan while the receipt of the sale just made shows goes into the new sale. One case per action,
// on the till's own window at 1100x720.
#include "App/TillWindow.h"
#include "App/WindowClicks.h"
#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Staff.h"
#include "Services/DeviceNotices.h"
#include "Views/POS/CartLineRow.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <gtest/gtest.h>

// Declared ahead because each case's action takes the fixture, and the fixture in turn takes the
// case as its test parameter.
struct ScanAfterEveryAction;

// One action at the till: its name names the test and its trace, and act runs it on a fresh
// fixture with the sale from SetUp under way.
struct TillActionCase {
    const char* name;
    std::function<void(ScanAfterEveryAction&)> act;
};

// Google Test prints a parameter with PrintTo, so a failing case shows its name rather than the
// bytes of the struct and its std::function.
void PrintTo(const TillActionCase& c, std::ostream* os) { *os << c.name; }

// Each parameter runs on its own fixture, so a case starts from SetUp's cart and search, whatever
// the case before it left behind.
struct ScanAfterEveryAction : TillWindow, ::testing::WithParamInterface<TillActionCase> {
    // Scanned as 6001001 by SetUp and by the end of every case; its quantity is what the last
    // check counts.
    Product* rice = nullptr;
    // Sold by the kg, for the cases on a weighed line's amount and on a weighed product's tile.
    Product* sugar = nullptr;
    // A service that asks who did it, for the case that picks the staff member from the line's
    // menu.
    Product* haircut = nullptr;

    void SetUp() override
    {
        // The rice is made first, so it is the first product in the grid order only if the grid
        // keeps the order they were made in; the cases rely on its barcode, not on that order.
        rice = s.product(QStringLiteral("Rice"), 10);
        rice->setBarcode(QStringLiteral("6001001"));
        // The oil is not kept: it is reached only by scanning 6001002 and by the "Oil" typed into
        // the search.
        s.product(QStringLiteral("Oil"), 200)->setBarcode(QStringLiteral("6001002"));
        sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
        // The two zeros and the type are passed as they stand; only the service type and the staff
        // question matter to the cases.
        haircut = s.product(QStringLiteral("Haircut"), 30, 0, 0, ProductType::service);
        haircut->setAskForStaff(true);
        // The only customer, so "road" and Return chooses it, and the customer list's first row is
        // it.
        s.customer(QStringLiteral("Bank Road Stores"));
        // No Sale asks only a reason of the cashier and opens the (fake) drawer.
        s.settings->setCashDrawerEnabled(true);
        // The "No Sale, the drawer opened" case counts on this: it types a reason, clicks
        // approveButton and expects the fake drawer prepared once, with no PIN asked.
        s.settings->setApproveNoSale(false);
        open();
        // The size is set before the cases measure anything, since several tap a point found from
        // a viewport's width or height.
        window.resize(1100, 720);
        // Settled so the new size is laid out before any geometry is read.
        settle();
        // A sale under way: Oil and Rice in the cart, "Oil" typed in the search.
        press(Qt::Key_F, Qt::ControlModifier);
        // Typed then Return, as a scanner does: the oil goes in first, the rice second.
        type(QStringLiteral("6001002"));
        press(Qt::Key_Return);
        type(QStringLiteral("6001001"));
        press(Qt::Key_Return);
        // Left typed and not selected, so the final check can tell whether the action itself
        // selected the search again.
        type(QStringLiteral("Oil"));
        // A fatal failure in SetUp makes Google Test skip the body, so no case runs without both
        // lines in the cart.
        ASSERT_EQ(vm.cart().lines.size(), 2u);
    }

    // Clears the registered screen factory only after the base teardown, and only for cases that
    // registered one, so later cases get the plain till.
    void TearDown() override
    {
        TillWindow::TearDown();
        // Set by openInNavigation before anything there can fail, so a case that stops early is
        // still cleaned up.
        if (inSidebar)
            SectionScreens::clear();
    }

    // The till as the signed-in window shows it, beside the sidebar, with its own sale: the
    // workspace the navigation made.
    bool inSidebar = false;
    // Swaps the till's central widget for the navigation and points workspace at the screen the
    // navigation built, so every helper then acts on that till.
    void openInNavigation()
    {
        // Set before the registration so TearDown clears it even if an assertion below ends the
        // case.
        inSidebar = true;
        // The factory is registered before the navigation is made, so the navigation builds its
        // POS screen with it.
        SectionScreens::registerCartScreen(AppSection::pos, [](AppEnvironment& e, SessionStore& session, POSActionBus& b, POSViewModel& pos) {
            return new POSWorkspaceView(e, session, b, pos);
        });
        auto* navigation = new MainNavigationView(s.env, s.session, bus);
        window.setCentralWidget(navigation);
        settle();
        // qobject_cast gives null if the screen on show is not a till, which the assertion then
        // reports.
        workspace = qobject_cast<POSWorkspaceView*>(navigation->currentScreen());
        ASSERT_NE(workspace, nullptr);
        // The window regains activation, as after a sheet, so the keyboard goes where the till
        // puts it.
        backToTheWindow();
    }
    // The sale the till on show rings up.
    const POSViewModel& till() const { return workspace->model().viewModel(); }
    // A mouse click on the shown widget of that name, at `at` (its centre by default).
    void tap(const QString& name, std::optional<QPoint> at = std::nullopt)
    {
        // Held in a QPointer so a widget that deletes itself on a later event turn reads as null
        // rather than dangling.
        const QPointer<QWidget> w = shown(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // An absent widget is reported here with its name before tapOn is reached.
        tapOn(w, at);
    }
    // A tap at a given point inside the widget, for parts that have no name of their own, such as
    // margins and empty space.
    void tapOn(QWidget* w, std::optional<QPoint> at = std::nullopt)
    {
        ASSERT_NE(w, nullptr);
        // With no point given, value_or falls back to the widget's centre.
        QTest::mouseClick(w, Qt::LeftButton, {}, at.value_or(w->rect().center()));
        settle();
    }
    void tapOnLine(const Product* product, const QString& name)
    {
        // Null when the product has no line or no row shows that line.
        QWidget* row = lineRow(product);
        ASSERT_NE(row, nullptr);
        // tapOn's own assertion reports a row that has no child of that name.
        tapOn(row->findChild<QWidget*>(name));
    }
    // Something typed into the search, not selected: a scan now would be appended to it.
    void typeSearch(const QString& text)
    {
        // Ctrl+F goes to the search first; the text typed after it is what the check below finds
        // unselected.
        key(Qt::Key_F, Qt::ControlModifier);
        type(text);
        // Nothing selected here means the action that follows must select the search itself for
        // the final check to pass.
        ASSERT_EQ(search()->selectedText(), QString());
    }

    QString focusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>"); }
    // Looked up in the workspace on show each time, so after openInNavigation it is the sidebar
    // till's search.
    QLineEdit* search() const { return workspace->findChild<QLineEdit*>(QStringLiteral("posSearchField")); }
    void type(const QString& text)
    {
        // Keys go to whichever widget has the focus, so text lands in a sheet's field when one is
        // open.
        typeIntoFocus(text);
        settle();
    }
    // Reads the sale of the till on show, not vm, so the last check follows the sidebar's till
    // too; 0 when the product has no line.
    double quantityOf(const Product* product) const
    {
        for (const CartLine& line : till().cart().lines)
            if (line.product == product)
                return line.quantity;
        return 0;
    }
    // A shown widget of that name anywhere in the application's windows (sheets and popovers too).
    // Guarded: a sheet or pop-up may close and delete itself at the next turn of the event loop.
    template <class T = QWidget> QPointer<T> shown(const QString& name) const
    {
        // Named children come first; findChildren does not include the top-level widget itself, so
        // a sheet that is its own window is found by the second loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    return w;
        // Here qobject_cast filters the top level by type, as findChildren<T*> does for the
        // children above.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                if (auto* t = qobject_cast<T*>(top))
                    return t;
        // Null when nothing of that name is visible, which the callers assert on.
        return nullptr;
    }
    void click(const QString& name)
    {
        const QPointer<QWidget> w = shown(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // No position given, so QTest clicks the widget's centre.
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // A row's button of the cart line of that product.
    void clickOnLine(const Product* product, const QString& name)
    {
        QWidget* row = lineRow(product);
        ASSERT_NE(row, nullptr);
        // Only buttons match, so a label of the same name in the row is passed over.
        auto* button = row->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    // Reads vm; an absent product gives a default CartLine, whose fields the cases then compare.
    CartLine line(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l;
        return {};
    }
    // Finds the line by product, then the row by the line's id, since rows are matched by line and
    // not by product.
    CartLineRow* lineRow(const Product* product) const
    {
        const CartLine* line = nullptr;
        // The loop does not stop at the first match, so with two lines of one product the later
        // one is taken.
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                line = &l;
        if (!line)
            return nullptr;
        for (CartLineRow* row : workspace->cartPanel()->rows())
            if (row->lineID() == line->id)
                return row;
        return nullptr;
    }
    // Opens the menu of a button as a click does and clicks the named entry in it.
    void chooseFromMenu(QAbstractButton* button, const QString& actionName)
    {
        ASSERT_NE(button, nullptr);
        // The button is the timer's context object, so the timer is dropped if the button is
        // deleted first.
        QTimer::singleShot(0, button, [actionName] {
            // With no menu up, nothing is chosen and the case goes on to fail on its own checks.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->objectName() == actionName || action->text() == actionName) {
                    // A real click at the entry's centre, so the menu closes and returns focus as
                    // it does for a person.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
            // No entry matched: the menu is closed so the case does not wait on it.
            menu->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void lineMenu(const Product* product, const QString& actionName)
    {
        QWidget* row = lineRow(product);
        ASSERT_NE(row, nullptr);
        chooseFromMenu(row->findChild<QAbstractButton*>(QStringLiteral("lineMenuButton")), actionName);
    }
    // Where the keys go, as a person's would.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { press(k, mods); }
    // The window system gives the till's window back its activation once a sheet has gone.
    void backToTheWindow()
    {
        // Left alone while a sheet or pop-up is up, so the keyboard stays with it.
        if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(&window);
        settle();
    }
    void clickTile(int row)
    {
        auto* grid = workspace->findChild<QListView*>(QStringLiteral("productGrid"));
        // Fails, rather than clicking empty space, when the grid has no tile at that row.
        ASSERT_GT(grid->model()->rowCount(), row);
        // Tiles are items of the list view, so the click goes to its viewport at the item's
        // rectangle.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        settle();
    }
    // Pay, ₵500 handed over and Return: the sale is recorded and its receipt shows.
    void payInCash()
    {
        click("payButton");
        // ₵500 covers any cart these cases make; the amount is typed into the payment sheet, which
        // has the keyboard.
        type(QStringLiteral("500"));
        key(Qt::Key_Return);
        // EXPECT, not ASSERT, so a case that calls this from its lambda still goes on to the focus
        // checks.
        EXPECT_NE(vm.lastCompletedSale(), nullptr);
    }
    // The weighed line is added through the view model, not the screen, so only the action after
    // it is under test.
    void addSugar(double kg) { vm.addMeasured(sugar, kg); settle(); }
    void addHaircut()
    {
        // Saved before the line is added, so the line's staff picker lists her by name.
        s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
        s.ctx.save();
        vm.addToCart(haircut);
        settle();
    }
};

namespace {

using F = ScanAfterEveryAction;

// Built on the first call; ValuesIn reads them when the suite is instantiated.
const std::vector<TillActionCase>& tillActions()
{
    static const std::vector<TillActionCase> cases{
        // The cart panel's header.
        {"Held Sales, closed with Close", [](F& f) { f.click("heldSalesButton"); f.click("closeHeldSalesButton"); }},
        {"Held Sales, closed with Escape", [](F& f) { f.click("heldSalesButton"); f.key(Qt::Key_Escape); }},
        {"Held Sales, a sale recalled", [](F& f) { f.click("holdButton"); f.click("heldSalesButton"); f.click("recallHeldSaleButton"); }},
        {"Held Sales, a sale recalled over the cart, which is kept",
         [](F& f) {
             // The held sale leaves the cart empty; the window is given back before Ctrl+F because
             // holding may change what is active.
             f.click("holdButton");
             f.backToTheWindow();
             f.key(Qt::Key_F, Qt::ControlModifier);
             f.type(QStringLiteral("6001002"));
             f.key(Qt::Key_Return);
             f.type(QStringLiteral("Oil"));
             f.click("heldSalesButton");
             f.click("recallHeldSaleButton");
             // The cart on the till is not empty, so recalling asks once whether to replace it.
             EXPECT_EQ(f.presenter.asked.size(), 1);
         }},
        {"Held Sales, a sale cancelled then the sheet closed",
         [](F& f) { f.click("holdButton"); f.click("heldSalesButton"); f.click("cancelHeldSaleButton"); f.click("closeHeldSalesButton"); }},
        {"Cancel sale", [](F& f) { f.click("cancelSaleButton"); }},
        {"Customer picker, Escape", [](F& f) { f.click("customerButton"); f.key(Qt::Key_Escape); }},
        {"Customer picker, the only match chosen with Return",
         [](F& f) { f.click("customerButton"); f.type(QStringLiteral("road")); f.key(Qt::Key_Return); }},
        {"Customer picker, a customer clicked then Escape",
         [](F& f) {
             f.click("customerButton");
             // Guarded, as the picker may close and delete itself on a later turn.
             const QPointer<QListView> list = f.shown<QListView>(QStringLiteral("customerList"));
             ASSERT_NE(list, nullptr);
             // A click on the first row, Bank Road Stores, then Escape closes whatever is still
             // up.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             f.settle();
             f.key(Qt::Key_Escape);
         }},
        {"Customer picker, Clear Customer then Escape",
         [](F& f) {
             // A customer is chosen first; Clear Customer shows only when the sale has one.
             f.click("customerButton");
             f.type(QStringLiteral("road"));
             f.key(Qt::Key_Return);
             f.backToTheWindow();
             f.click("customerButton");
             f.click("clearCustomerButton");
             f.key(Qt::Key_Escape);
         }},
        // A line's controls.
        {"One more", [](F& f) { f.clickOnLine(f.rice, "plusButton"); }},
        {"One less", [](F& f) { f.clickOnLine(f.rice, "minusButton"); }},
        {"Line menu, Remove", [](F& f) { f.lineMenu(f.rice, "removeLineAction"); }},
        {"Line menu, Change Quantity, Return", [](F& f) { f.lineMenu(f.rice, "changeQuantityAction"); f.type(QStringLiteral("3")); f.key(Qt::Key_Return); }},
        {"Amount of a weighed line, Update", [](F& f) { f.addSugar(0.2); f.clickOnLine(f.sugar, "amountButton"); f.type(QStringLiteral("1")); f.click("quantityConfirmButton"); }},
        {"Amount of a weighed line, Cancel", [](F& f) { f.addSugar(0.2); f.clickOnLine(f.sugar, "amountButton"); f.click("quantityCancelButton"); }},
        {"Amount of a weighed line, Escape", [](F& f) { f.addSugar(0.2); f.clickOnLine(f.sugar, "amountButton"); f.key(Qt::Key_Escape); }},
        {"Amount of a weighed line, the sheet closed",
         [](F& f) {
             f.addSugar(0.2);
             f.clickOnLine(f.sugar, "amountButton");
             // Closed directly, neither by a button nor by a key, as the window system would close
             // it.
             ASSERT_NE(f.workspace->quantitySheet(), nullptr);
             f.workspace->quantitySheet()->close();
             f.settle();
         }},
        {"A weighed product's tile, its amount added with Return",
         [](F& f) { f.key(Qt::Key_F, Qt::ControlModifier); f.type(QStringLiteral("sugar")); f.clickTile(0); f.type(QStringLiteral("1.5")); f.key(Qt::Key_Return); }},
        {"Line menu, Line Discount, Apply",
         [](F& f) {
             f.lineMenu(f.rice, "lineDiscountAction");
             f.type(QStringLiteral("1"));
             f.click("lineDiscountPopoverApply");
             // A discount of 1 on the rice line shows that Apply took the amount typed.
             EXPECT_EQ(f.line(f.rice).lineDiscount, 1);
         }},
        {"Line menu, Line Discount, Return", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.type(QStringLiteral("1")); f.key(Qt::Key_Return); }},
        {"Line menu, Line Discount, Cancel", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.click("lineDiscountPopoverCancel"); }},
        {"Line menu, Line Discount, Escape", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.key(Qt::Key_Escape); }},
        {"Line menu, Change Price, approval cancelled",
         [](F& f) {
             // ₵8 for rice priced at ₵10 brings up the approval, which is then cancelled.
             f.lineMenu(f.rice, "changePriceAction");
             f.type(QStringLiteral("8"));
             f.key(Qt::Key_Return);
             f.click("approvalCancelButton");
         }},
        {"Line menu, Change Price, approval closed with Escape",
         [](F& f) {
             f.lineMenu(f.rice, "changePriceAction");
             f.type(QStringLiteral("8"));
             f.key(Qt::Key_Return);
             // Checked first, so Escape is known to close the approval and not reach the till
             // behind it.
             ASSERT_NE(f.shown(QStringLiteral("approvalSheet")), nullptr);
             f.key(Qt::Key_Escape);
         }},
        {"Who did it, a member chosen",
         [](F& f) {
             f.addHaircut();
             QWidget* row = f.lineRow(f.haircut);
             ASSERT_NE(row, nullptr);
             // Matched by the entry's text, the staff member's name.
             f.chooseFromMenu(row->findChild<QAbstractButton*>(QStringLiteral("staffPicker")), QStringLiteral("Esi"));
             EXPECT_EQ(f.line(f.haircut).staffName.toStdString(), "Esi");
         }},
        // The totals.
        {"Sale discount typed, Return",
         [](F& f) {
             f.click("saleDiscountField");
             f.type(QStringLiteral("2"));
             f.key(Qt::Key_Return);
             // Within the limit, so ₵2 applies at once with no approval sheet.
             EXPECT_EQ(f.vm.cart().saleDiscount, 2);
         }},
        {"Sale discount over the limit, approval cancelled",
         [](F& f) { f.click("saleDiscountField"); f.type(QStringLiteral("100")); f.key(Qt::Key_Return); f.click("approvalCancelButton"); }},
        {"Hold", [](F& f) { f.click("holdButton"); }},
        {"No Sale, Cancel", [](F& f) { f.click("noSaleButton"); f.click("approvalCancelButton"); }},
        {"No Sale, Escape", [](F& f) { f.click("noSaleButton"); f.key(Qt::Key_Escape); }},
        {"No Sale, the drawer opened",
         [](F& f) {
             f.click("noSaleButton");
             f.type(QStringLiteral("Change for a customer"));
             f.click("approveButton");
             // The fake drawer counts each opening; one means the reason was accepted.
             EXPECT_EQ(f.drawer.prepared, 1);
         }},
        {"Pay, Cancel", [](F& f) { f.click("payButton"); f.click("paymentCancelButton"); }},
        {"Pay, Escape", [](F& f) { f.click("payButton"); f.key(Qt::Key_Escape); }},
        {"Pay, the sale completed and its receipt closed",
         [](F& f) {
             f.payInCash();
             // Escape closes the receipt the completed sale showed.
             f.key(Qt::Key_Escape);
         }},
        {"Pay, the sale completed and its receipt closed with Done",
         [](F& f) {
             f.payInCash();
             f.click("doneButton");
         }},
        // The products.
        {"A tile clicked", [](F& f) { f.clickTile(0); }},
        {"A category chip", [](F& f) { f.click("categoryChip"); }},
        {"The search's clear button", [](F& f) { f.click("posSearchClearButton"); }},
        {"A device notice closed",
         [](F& f) {
             // A notice is posted so its close button shows.
             f.s.env.deviceNotices().post(QStringLiteral("INV-1"), QStringLiteral("The receipt didn't print."));
             f.settle();
             f.click("deviceNoticeCloseButton");
         }},
        // Taps on the parts of the till that are no text field.
        {"A line's name tapped", [](F& f) { f.tapOnLine(f.rice, "lineName"); }},
        {"A line's quantity tapped", [](F& f) { f.tapOnLine(f.rice, "quantityLabel"); }},
        {"A line's amount tapped", [](F& f) { f.tapOnLine(f.rice, "lineTotal"); }},
        {"A line's row tapped between its controls", [](F& f) { f.tapOn(f.lineRow(f.rice), QPoint(2, 2)); }},
        {"The cart's empty part below the lines tapped",
         [](F& f) {
             const QPointer<QScrollArea> lines = f.shown<QScrollArea>(QStringLiteral("cartLines"));
             ASSERT_NE(lines, nullptr);
             // Four pixels above the viewport's bottom, below the two lines.
             f.tapOn(lines->viewport(), QPoint(lines->viewport()->width() / 2, lines->viewport()->height() - 4));
         }},
        {"The empty cart tapped",
         [](F& f) {
             // Cancelling empties the cart, so its empty state shows; the search is then typed and
             // left unselected.
             f.click("cancelSaleButton");
             f.typeSearch(QStringLiteral("Oil"));
             f.tap("cartEmptyState");
         }},
        {"A disabled button tapped (Pay with an empty cart)",
         [](F& f) {
             // With the cart empty Pay is disabled, so the tap reaches a widget that does nothing.
             f.click("cancelSaleButton");
             f.typeSearch(QStringLiteral("Oil"));
             f.tap("payButton");
         }},
        {"The cart's title tapped", [](F& f) { f.tap("cartTitle"); }},
        {"The cart's header beside its buttons tapped", [](F& f) { f.tap("cartPanel", QPoint(4, 4)); }},
        {"The total tapped", [](F& f) { f.tap("totalValue"); }},
        {"The subtotal tapped", [](F& f) { f.tap("subtotalValue"); }},
        {"The totals' empty part tapped", [](F& f) { f.tap("cartTotals", QPoint(3, 3)); }},
        {"The product grid's empty space tapped",
         [](F& f) {
             const QPointer<QListView> grid = f.shown<QListView>(QStringLiteral("productGrid"));
             ASSERT_NE(grid, nullptr);
             // Near the bottom-right corner, below and beside the few tiles.
             f.tapOn(grid->viewport(), QPoint(grid->viewport()->width() - 6, grid->viewport()->height() - 6));
         }},
        {"The product grid's scroll bar tapped",
         [](F& f) {
             const QPointer<QListView> grid = f.shown<QListView>(QStringLiteral("productGrid"));
             ASSERT_NE(grid, nullptr);
             // The scroll bar takes the click itself and is no text field.
             f.tapOn(grid->verticalScrollBar());
         }},
        {"No products found tapped", [](F& f) { f.typeSearch(QStringLiteral("nothing like it")); f.tap("productsEmptyState"); }},
        {"The category strip's empty part tapped",
         [](F& f) {
             const QPointer<QScrollArea> strip = f.shown<QScrollArea>(QStringLiteral("categoryChipStrip"));
             ASSERT_NE(strip, nullptr);
             // Near the strip's right end, past the chips.
             f.tapOn(strip->viewport(), QPoint(strip->viewport()->width() - 4, 4));
         }},
        {"The scan box's margin tapped", [](F& f) { f.tap("posSearchBox", QPoint(3, 3)); }},
        {"The products and the cart's divider tapped",
         [](F& f) {
             const QPointer<QSplitter> splitter = f.shown<QSplitter>(QStringLiteral("posSplitter"));
             ASSERT_NE(splitter, nullptr);
             // QSplitter's handle 0 is never shown, so handle 1 is the one between the products
             // and the cart.
             f.tapOn(splitter->handle(1));
         }},
        {"A device notice's text tapped",
         [](F& f) {
             f.s.env.deviceNotices().post(QStringLiteral("INV-1"), QStringLiteral("The receipt didn't print."));
             f.settle();
             // The notice's text rather than its close button: the notice stays up.
             f.tap("deviceNoticeText");
         }},
        {"POS Workspace in the sidebar tapped while it shows",
         [](F& f) {
             f.openInNavigation();
             // An ASSERT inside openInNavigation only ends that function, so the case stops here
             // on it.
             ASSERT_FALSE(f.HasFatalFailure());
             f.typeSearch(QStringLiteral("Oil"));
             // The entry for the screen already on show: the till stays and must still give the
             // keyboard back.
             clickSidebarEntry(f.window, QStringLiteral("POS Workspace"));
             f.settle();
         }},
        {"The sidebar's empty part tapped while the till shows",
         [](F& f) {
             f.openInNavigation();
             ASSERT_FALSE(f.HasFatalFailure());
             f.typeSearch(QStringLiteral("Oil"));
             // The section list of the navigation, tapped below its last entry.
             auto* list = f.window.findChild<QListWidget*>(QStringLiteral("sectionList"));
             ASSERT_NE(list, nullptr);
             f.tapOn(list->viewport(), QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4));
         }},
        {"Customer picker, a customer clicked",
         [](F& f) {
             f.click("customerButton");
             const QPointer<QListView> list = f.shown<QListView>(QStringLiteral("customerList"));
             ASSERT_NE(list, nullptr);
             const QPointer<QWidget> picker = f.shown(QStringLiteral("customerPicker"));
             ASSERT_NE(picker, nullptr);
             // Taken before the choice so the picker can be compared after it reopens with Clear
             // Customer showing.
             const QRect listAt = list->geometry();
             const QSize pickerSize = picker->size();
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             f.settle();
             EXPECT_EQ(f.shown(QStringLiteral("customerPicker")), nullptr) << "the picker closed on the choice";
             ASSERT_NE(f.vm.cart().customer(), nullptr);
             EXPECT_EQ(f.vm.cart().customer()->name().toStdString(), "Bank Road Stores");
             // With a customer on the sale it shows Clear Customer, and nothing else moved.
             f.backToTheWindow();
             f.click("customerButton");
             ASSERT_NE(f.shown(QStringLiteral("clearCustomerButton")), nullptr);
             // The QPointers are null if the first picker was deleted, so a new one would fail
             // here.
             ASSERT_TRUE(list && picker) << "the picker is the one it was";
             EXPECT_EQ(list->geometry(), listAt);
             EXPECT_EQ(picker->size(), pickerSize);
             f.key(Qt::Key_Escape);
         }},
        // A sheet that is up when the next scan comes.
        {"Pay, the sale completed, and the next customer's first scan while its receipt shows",
         [](F& f) {
             f.payInCash();
             ASSERT_NE(f.workspace->receiptSheet(), nullptr);
             // Counted on the sale of the till on show, which the scan should add to once the
             // receipt closes.
             const double before = f.quantityOf(f.rice);
             f.type(QStringLiteral("6001001"));
             f.key(Qt::Key_Return);
             EXPECT_EQ(f.workspace->receiptSheet(), nullptr) << "the scan closed the receipt";
             EXPECT_EQ(f.quantityOf(f.rice), before + 1) << "and went into the new sale";
             // One line: the scanned rice, and nothing carried over from the sale just paid.
             EXPECT_EQ(f.till().cart().lines.size(), 1u);
         }},
        // The Sale menu's commands.
        {"Hold Sale (Ctrl+H)", [](F& f) { f.key(Qt::Key_H, Qt::ControlModifier); }},
        {"Recall Held Sale (Ctrl+R), Escape", [](F& f) { f.key(Qt::Key_R, Qt::ControlModifier); f.key(Qt::Key_Escape); }},
        {"Sale Discount (Ctrl+D), Return", [](F& f) { f.key(Qt::Key_D, Qt::ControlModifier); f.type(QStringLiteral("1")); f.key(Qt::Key_Return); }},
        {"Complete Sale (Ctrl+Return), Escape", [](F& f) { f.key(Qt::Key_Return, Qt::ControlModifier); f.key(Qt::Key_Escape); }},
        {"New Sale (Ctrl+N), kept", [](F& f) { f.key(Qt::Key_N, Qt::ControlModifier); }},
        {"Print Last Receipt (Ctrl+P) after a sale, Escape",
         [](F& f) {
             // A sale is made first so there is a last receipt to print; its receipt is closed and
             // the window given back before Ctrl+P.
             f.payInCash();
             f.key(Qt::Key_Escape);
             f.backToTheWindow();
             f.key(Qt::Key_P, Qt::ControlModifier);
             f.key(Qt::Key_Escape);
         }},
    };
    // Returned by reference to the static, which lives as long as the program.
    return cases;
}

} // namespace

TEST_P(ScanAfterEveryAction, TheScanFieldHasTheKeyboardAndTheNextScanGoesIntoTheCart)
{
    // Runs the case's action on this fixture.
    GetParam().act(*this);
    // An ASSERT inside the action's lambda only returns from the lambda, so its failure is checked
    // here.
    ASSERT_FALSE(HasFatalFailure());
    // Gives the window back its activation, as the window system does once sheets have gone.
    backToTheWindow();

    EXPECT_EQ(focusName().toStdString(), "posSearchField");
    // Selected text equal to the whole text means a scan replaces it; with an empty search both
    // are empty.
    EXPECT_EQ(search()->selectedText().toStdString(), search()->text().toStdString()) << "the search is selected, so a scan replaces it";

    // The scan is counted from the quantity now, since several actions change the rice's quantity
    // first.
    const double before = quantityOf(rice);
    typeIntoFocus(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(rice), before + 1) << "the scan went into the cart";
}

// Each case's name passes through tillCaseName to become its test name.
INSTANTIATE_TEST_SUITE_P(EveryTillAction, ScanAfterEveryAction, ::testing::ValuesIn(tillActions()),
                         [](const ::testing::TestParamInfo<TillActionCase>& info) { return tillCaseName(info.param.name); });
