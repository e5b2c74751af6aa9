// After every action at the till, by the mouse or the keyboard, and every sheet, popover or
// notice closed in any way, the scan field has the keyboard with its text selected, so the next
// scan replaces the search and goes into the cart. One case per action, on the till's own window
// at 1100x720.
#include "App/TillWindow.h"
#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Staff.h"
#include "Services/DeviceNotices.h"
#include "Views/POS/CartLineRow.h"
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
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

struct ScanAfterEveryAction;

struct TillActionCase {
    const char* name;
    std::function<void(ScanAfterEveryAction&)> act;
};

void PrintTo(const TillActionCase& c, std::ostream* os) { *os << c.name; }

struct ScanAfterEveryAction : TillWindow, ::testing::WithParamInterface<TillActionCase> {
    Product* rice = nullptr;
    Product* sugar = nullptr;
    Product* haircut = nullptr;

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Rice"), 10);
        rice->setBarcode(QStringLiteral("6001001"));
        s.product(QStringLiteral("Oil"), 200)->setBarcode(QStringLiteral("6001002"));
        sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
        haircut = s.product(QStringLiteral("Haircut"), 30, 0, 0, ProductType::service);
        haircut->setAskForStaff(true);
        s.customer(QStringLiteral("Bank Road Stores"));
        // No Sale asks only a reason of the cashier and opens the (fake) drawer.
        s.settings->setCashDrawerEnabled(true);
        s.settings->setApproveNoSale(false);
        open();
        window.resize(1100, 720);
        settle();
        // A sale under way: Oil and Rice in the cart, "Oil" typed in the search.
        press(Qt::Key_F, Qt::ControlModifier);
        type(QStringLiteral("6001002"));
        press(Qt::Key_Return);
        type(QStringLiteral("6001001"));
        press(Qt::Key_Return);
        type(QStringLiteral("Oil"));
        ASSERT_EQ(vm.cart().lines.size(), 2u);
    }

    QString focusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("<none>"); }
    QLineEdit* search() const { return workspace->findChild<QLineEdit*>(QStringLiteral("posSearchField")); }
    void type(const QString& text)
    {
        typeIntoFocus(text);
        settle();
    }
    double quantityOf(const Product* product) const
    {
        for (const CartLine& line : vm.cart().lines)
            if (line.product == product)
                return line.quantity;
        return 0;
    }
    // A shown widget of that name anywhere in the application's windows (sheets and popovers too).
    template <class T = QWidget> T* shown(const QString& name) const
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (T* w : top->findChildren<T*>(name))
                if (w->isVisible())
                    return w;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                if (auto* t = qobject_cast<T*>(top))
                    return t;
        return nullptr;
    }
    void click(const QString& name)
    {
        QWidget* w = shown(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // A row's button of the cart line of that product.
    void clickOnLine(const Product* product, const QString& name)
    {
        QWidget* row = lineRow(product);
        ASSERT_NE(row, nullptr);
        auto* button = row->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    CartLine line(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l;
        return {};
    }
    CartLineRow* lineRow(const Product* product) const
    {
        const CartLine* line = nullptr;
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
        QTimer::singleShot(0, button, [actionName] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->objectName() == actionName || action->text() == actionName) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    return;
                }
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
        if (!QApplication::activeModalWidget() && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(&window);
        settle();
    }
    void clickTile(int row)
    {
        auto* grid = workspace->findChild<QListView*>(QStringLiteral("productGrid"));
        ASSERT_GT(grid->model()->rowCount(), row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
        settle();
    }
    // Pay, ₵500 handed over and Return: the sale is recorded and its receipt shows.
    void payInCash()
    {
        click("payButton");
        type(QStringLiteral("500"));
        key(Qt::Key_Return);
        EXPECT_NE(vm.lastCompletedSale(), nullptr);
    }
    void addSugar(double kg) { vm.addMeasured(sugar, kg); settle(); }
    void addHaircut()
    {
        s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
        s.ctx.save();
        vm.addToCart(haircut);
        settle();
    }
};

namespace {

using F = ScanAfterEveryAction;

const std::vector<TillActionCase>& tillActions()
{
    static const std::vector<TillActionCase> cases{
        // The cart panel's header.
        {"Held Sales, closed with Close", [](F& f) { f.click("heldSalesButton"); f.click("closeHeldSalesButton"); }},
        {"Held Sales, closed with Escape", [](F& f) { f.click("heldSalesButton"); f.key(Qt::Key_Escape); }},
        {"Held Sales, a sale recalled", [](F& f) { f.click("holdButton"); f.click("heldSalesButton"); f.click("recallHeldSaleButton"); }},
        {"Held Sales, a sale recalled over the cart, which is kept",
         [](F& f) {
             f.click("holdButton");
             f.backToTheWindow();
             f.key(Qt::Key_F, Qt::ControlModifier);
             f.type(QStringLiteral("6001002"));
             f.key(Qt::Key_Return);
             f.type(QStringLiteral("Oil"));
             f.click("heldSalesButton");
             f.click("recallHeldSaleButton");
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
             auto* list = f.shown<QListView>(QStringLiteral("customerList"));
             ASSERT_NE(list, nullptr);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
             f.settle();
             f.key(Qt::Key_Escape);
         }},
        {"Customer picker, Clear Customer then Escape",
         [](F& f) {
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
             EXPECT_EQ(f.line(f.rice).lineDiscount, 1);
         }},
        {"Line menu, Line Discount, Return", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.type(QStringLiteral("1")); f.key(Qt::Key_Return); }},
        {"Line menu, Line Discount, Cancel", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.click("lineDiscountPopoverCancel"); }},
        {"Line menu, Line Discount, Escape", [](F& f) { f.lineMenu(f.rice, "lineDiscountAction"); f.key(Qt::Key_Escape); }},
        {"Line menu, Change Price, approval cancelled",
         [](F& f) {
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
             ASSERT_NE(f.shown(QStringLiteral("approvalSheet")), nullptr);
             f.key(Qt::Key_Escape);
         }},
        {"Who did it, a member chosen",
         [](F& f) {
             f.addHaircut();
             QWidget* row = f.lineRow(f.haircut);
             ASSERT_NE(row, nullptr);
             f.chooseFromMenu(row->findChild<QAbstractButton*>(QStringLiteral("staffPicker")), QStringLiteral("Esi"));
             EXPECT_EQ(f.line(f.haircut).staffName.toStdString(), "Esi");
         }},
        // The totals.
        {"Sale discount typed, Return",
         [](F& f) {
             f.click("saleDiscountField");
             f.type(QStringLiteral("2"));
             f.key(Qt::Key_Return);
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
             EXPECT_EQ(f.drawer.prepared, 1);
         }},
        {"Pay, Cancel", [](F& f) { f.click("payButton"); f.click("paymentCancelButton"); }},
        {"Pay, Escape", [](F& f) { f.click("payButton"); f.key(Qt::Key_Escape); }},
        {"Pay, the sale completed and its receipt closed",
         [](F& f) {
             f.payInCash();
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
             f.s.env.deviceNotices().post(QStringLiteral("INV-1"), QStringLiteral("The receipt didn't print."));
             f.settle();
             f.click("deviceNoticeCloseButton");
         }},
        // The Sale menu's commands.
        {"Hold Sale (Ctrl+H)", [](F& f) { f.key(Qt::Key_H, Qt::ControlModifier); }},
        {"Recall Held Sale (Ctrl+R), Escape", [](F& f) { f.key(Qt::Key_R, Qt::ControlModifier); f.key(Qt::Key_Escape); }},
        {"Sale Discount (Ctrl+D), Return", [](F& f) { f.key(Qt::Key_D, Qt::ControlModifier); f.type(QStringLiteral("1")); f.key(Qt::Key_Return); }},
        {"Complete Sale (Ctrl+Return), Escape", [](F& f) { f.key(Qt::Key_Return, Qt::ControlModifier); f.key(Qt::Key_Escape); }},
        {"New Sale (Ctrl+N), kept", [](F& f) { f.key(Qt::Key_N, Qt::ControlModifier); }},
        {"Print Last Receipt (Ctrl+P) after a sale, Escape",
         [](F& f) {
             f.payInCash();
             f.key(Qt::Key_Escape);
             f.backToTheWindow();
             f.key(Qt::Key_P, Qt::ControlModifier);
             f.key(Qt::Key_Escape);
         }},
    };
    return cases;
}

} // namespace

TEST_P(ScanAfterEveryAction, TheScanFieldHasTheKeyboardAndTheNextScanGoesIntoTheCart)
{
    GetParam().act(*this);
    ASSERT_FALSE(HasFatalFailure());
    backToTheWindow();

    EXPECT_EQ(focusName().toStdString(), "posSearchField");
    EXPECT_EQ(search()->selectedText().toStdString(), search()->text().toStdString()) << "the search is selected, so a scan replaces it";

    const double before = quantityOf(rice);
    typeIntoFocus(QStringLiteral("6001001"));
    press(Qt::Key_Return);
    EXPECT_EQ(quantityOf(rice), before + 1) << "the scan went into the cart";
}

INSTANTIATE_TEST_SUITE_P(EveryTillAction, ScanAfterEveryAction, ::testing::ValuesIn(tillActions()),
                         [](const ::testing::TestParamInfo<TillActionCase>& info) { return tillCaseName(info.param.name); });
