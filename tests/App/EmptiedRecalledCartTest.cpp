// A held sale taken back into the till's cart ends only with its own sale, a new hold of its cart
// or a discard. Once that cart has no lines left, however they went, it is no longer the held
// sale's: the held sale is offered again as it was held, the cart is a fresh one with nothing of
// it, and what is rung up next is a sale of its own that leaves the held sale active.
#include "App/TillWindow.h"
#include "Models/Customer.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/ReceiptView.h"
#include "support/StoreReadBack.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

struct EmptiedRecalledCart;

struct LinesGone {
    const char* name;
    // Takes every line out of the cart on the till, one by one.
    std::function<void(EmptiedRecalledCart&)> takeOut;
};

void PrintTo(const LinesGone& c, std::ostream* os) { *os << c.name; }

// The till with one sale held for Ama: a bag of rice and two bottles of oil, ₵5.00 off approved.
struct EmptiedRecalledCart : TillWindow, ::testing::WithParamInterface<LinesGone> {
    Product* rice = nullptr;
    Product* oil = nullptr;
    Product* sugar = nullptr;
    Customer* ama = nullptr;
    HeldSale* held = nullptr;

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Rice"), 10);
        oil = s.product(QStringLiteral("Oil"), 200);
        sugar = s.product(QStringLiteral("Sugar"), 12);
        sugar->setBarcode(QStringLiteral("6001003"));
        ama = s.customer(QStringLiteral("Ama"), 500);
        Cart cart;
        cart.addOrIncrement(rice, 1);
        cart.addOrIncrement(oil, 2);
        cart.setCustomer(ama);
        cart.saleDiscount = 5;
        cart.recordDiscountApproval(QStringLiteral("Admin"), QStringLiteral("loyal customer"));
        held = s.sales().hold(cart, s.cashier, QString());
        open();
        workspace->setKeyClock([this] { return now; });
    }

    template <class T = QWidget> T* shownIn(QWidget* root, const char* name) const
    {
        for (T* w : root->findChildren<T*>(QString::fromLatin1(name)))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    void click(QWidget* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    QString heldSalesButton() const { return workspace->findChild<QAbstractButton*>(QStringLiteral("heldSalesButton"))->text(); }
    QWidget* heldRow() const
    {
        HeldSalesView* sheet = workspace->heldSalesSheet();
        if (!sheet)
            return nullptr;
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
            if (row->isVisible() && row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->text() == held->label())
                return row;
        return nullptr;
    }
    void recall()
    {
        click(workspace->findChild<QWidget*>(QStringLiteral("heldSalesButton")));
        QWidget* row = heldRow();
        ASSERT_NE(row, nullptr) << "the held sale is listed";
        click(shownIn(row, "recallHeldSaleButton"));
        windowBack();
    }
    CartLineRow* firstRow() const
    {
        const std::vector<CartLineRow*> rows = workspace->cartPanel()->rows();
        return rows.empty() ? nullptr : rows.front();
    }
    // The first line's menu opened under its button; none when the cart has no line. Guarded: it
    // goes with its row.
    QPointer<QMenu> openLineMenu()
    {
        CartLineRow* row = firstRow();
        if (!row)
            return nullptr;
        const QPointer<QMenu> menu = row->findChild<QMenu*>(QStringLiteral("lineMenu"));
        auto* button = row->findChild<QWidget*>(QStringLiteral("lineMenuButton"));
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        settle();
        return menu;
    }
    // The window system gives the window back its activation once a menu or a sheet has gone.
    void windowBack()
    {
        settle();
        if (!QApplication::activePopupWidget() && !QApplication::activeModalWidget())
            QApplication::setActiveWindow(&window);
        settle();
    }
    // Each line in turn, taken out by `one`, until none is left (at most as many turns as items).
    void eachLine(const std::function<void(CartLineRow&)>& one)
    {
        for (int turn = 0; turn < 5 && firstRow(); ++turn)
            one(*firstRow());
        ASSERT_TRUE(vm.cart().lines.empty());
    }
    QString storedStatus() const { return StoreReadBack(s.dir.path()).find<HeldSale>(held->id())->statusRaw(); }
};

namespace {

const LinesGone kLinesGone[] = {
    {"each line's Remove clicked in its menu",
     [](EmptiedRecalledCart& f) {
         f.eachLine([&f](CartLineRow&) {
             const QPointer<QMenu> menu = f.openLineMenu();
             ASSERT_NE(menu, nullptr);
             QAction* remove = menu->findChild<QAction*>(QStringLiteral("removeLineAction"));
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
             f.windowBack();
         });
     }},
    {"each line's Remove chosen with the keys in its menu",
     [](EmptiedRecalledCart& f) {
         f.eachLine([&f](CartLineRow&) {
             const QPointer<QMenu> menu = f.openLineMenu();
             ASSERT_NE(menu, nullptr);
             QAction* remove = menu->findChild<QAction*>(QStringLiteral("removeLineAction"));
             // The open menu has the keys.
             for (int i = 0; i < 6 && menu && menu->activeAction() != remove; ++i)
                 QTest::keyClick(TillWindow::keyboard(), Qt::Key_Down);
             QTest::keyClick(TillWindow::keyboard(), Qt::Key_Return);
             f.windowBack();
         });
     }},
    {"the quantities stepped down to 0 with the minus",
     [](EmptiedRecalledCart& f) { f.eachLine([&f](CartLineRow& row) { f.click(f.shownIn(&row, "minusButton")); }); }},
    {"the quantities set to 0",
     [](EmptiedRecalledCart& f) {
         while (!f.vm.cart().lines.empty())
             f.vm.setQuantity(f.vm.cart().lines.front().id, 0);
         f.settle();
     }},
    {"a cart of no lines put on the till with the rest kept",
     [](EmptiedRecalledCart& f) {
         Cart cart = f.vm.cart();
         cart.lines.clear();
         f.vm.setCart(cart);
         f.settle();
     }},
};

} // namespace

TEST_P(EmptiedRecalledCart, TheHeldSaleIsOfferedAgainAndTheNextSaleIsItsOwn)
{
    recall();
    ASSERT_EQ(vm.recalledHeldSaleID(), held->id());
    ASSERT_EQ(vm.cart().lines.size(), 2u);
    ASSERT_EQ(vm.cart().customer(), ama);
    ASSERT_EQ(heldSalesButton(), QStringLiteral("Held Sales")) << "not offered while its cart is on the till";

    GetParam().takeOut(*this);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(vm.recalledHeldSaleID(), std::nullopt) << "the till forgets the held sale";
    EXPECT_TRUE(vm.cart() == Cart()) << "a fresh cart: no customer, discount, points or approval of the held sale";
    EXPECT_EQ(heldSalesButton(), QStringLiteral("Held Sales (1)"));

    // The next customer's sugar, scanned and paid in cash.
    press(Qt::Key_F, Qt::ControlModifier);
    scan(QStringLiteral("6001003"));
    ASSERT_EQ(vm.cart().lines.size(), 1u);
    click(workspace->findChild<QWidget*>(QStringLiteral("payButton")));
    typeIntoFocus(QStringLiteral("20"));
    press(Qt::Key_Return);
    Sale* sale = vm.lastCompletedSale();
    ASSERT_NE(sale, nullptr);
    ASSERT_EQ(sale->items().size(), 1u) << "the sale holds only the new item";
    EXPECT_EQ(sale->items()[0]->product(), sugar);
    EXPECT_EQ(sale->items()[0]->quantity(), 1);
    EXPECT_EQ(sale->customer(), nullptr);
    EXPECT_EQ(sale->total(), 12);
    if (workspace->receiptSheet())
        workspace->receiptSheet()->reject();
    settle();

    EXPECT_EQ(storedStatus(), QStringLiteral("active")) << "its items were never sold";
    EXPECT_EQ(StoreReadBack(s.dir.path()).count<Sale>(), 1);
    EXPECT_EQ(heldSalesButton(), QStringLiteral("Held Sales (1)"));
    click(workspace->findChild<QWidget*>(QStringLiteral("heldSalesButton")));
    const QPointer<QWidget> row = heldRow();
    ASSERT_NE(row, nullptr) << "listed in Held Sales";
    const QString detail = row->findChild<QLabel*>(QStringLiteral("heldSaleDetail"))->text();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("2 item(s) · "))) << detail.toStdString();
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("heldSaleAmount"))->text(), QStringLiteral("₵410.00"));

    // Recalled again, it is as it was held.
    click(shownIn(row, "recallHeldSaleButton"));
    ASSERT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_EQ(vm.cart().lines[0].product, rice);
    EXPECT_EQ(vm.cart().lines[1].quantity, 2);
    EXPECT_EQ(vm.cart().customer(), ama);
    EXPECT_EQ(vm.cart().saleDiscount, 5);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, EmptiedRecalledCart, ::testing::ValuesIn(kLinesGone),
                         [](const ::testing::TestParamInfo<LinesGone>& info) { return tillCaseName(info.param.name); });
