// While no till shift is open the workspace shows only "Till is closed", and nothing enters the
// cart it does not show: every way of adding a product, by the keyboard, the Sale menu or the
// view models' own commands, adds nothing and says why, and Pay opens no payment sheet. A cart
// left from before the shift closed stays as it was for the next shift, and a booked appointment
// is still rung up. One case per command, on the till's own window at 1100x720.
#include "App/TillWindow.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Models/Staff.h"
#include "Services/StaffService.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "ViewModels/ProductBrowserModel.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/ProductBrowserView.h"
#include "Views/POS/QuantityEntrySheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

struct TillClosedSellsNothing;

struct ClosedTillCase {
    const char* name;
    // A line of Rice rung up before the shift closed.
    bool cartLeftOver;
    std::function<void(TillClosedSellsNothing&)> act;
    // What a closed till still allows instead of a refusal (a cart left over, an appointment rung
    // up); none: refused.
    std::function<void(TillClosedSellsNothing&)> stillAllowed = {};
};

void PrintTo(const ClosedTillCase& c, std::ostream* os) { *os << c.name; }

struct TillClosedSellsNothing : TillWindow, ::testing::WithParamInterface<ClosedTillCase> {
    Product* rice = nullptr;
    Product* oil = nullptr;
    Product* sugar = nullptr;
    HeldSale* held = nullptr;
    Cart leftOver;

    static QString refusal() { return QStringLiteral("Heads up: No open till shift. Open the till before selling."); }

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Rice"), 10);
        rice->setBarcode(QStringLiteral("6001001"));
        oil = s.product(QStringLiteral("Oil"), 200);
        oil->setBarcode(QStringLiteral("6001002"));
        sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
        open();
        window.resize(1100, 720);
        settle();
        // A sale of Oil held during the shift, and maybe a line of Rice still in the cart.
        press(Qt::Key_F, Qt::ControlModifier);
        typeIntoFocus(QStringLiteral("6001002"));
        press(Qt::Key_Return);
        press(Qt::Key_H, Qt::ControlModifier);
        held = workspace->model().heldSale(workspace->model().heldSales().idAt(0));
        ASSERT_NE(held, nullptr);
        if (GetParam().cartLeftOver) {
            typeIntoFocus(QStringLiteral("6001001"));
            press(Qt::Key_Return);
        }
        leftOver = vm.cart();
        ASSERT_EQ(leftOver.lines.size(), GetParam().cartLeftOver ? 1u : 0u);
        // The shift is closed (on the till screen); the workspace shows only its notice.
        s.session.setCurrentTillShift(nullptr);
        settle();
        ASSERT_TRUE(workspace->findChild<QWidget*>(QStringLiteral("tillClosedState"))->isVisible());
        presenter.shown.clear();
    }

    void type(const QString& text)
    {
        typeIntoFocus(text);
        settle();
    }
    ProductBrowserModel& browser() const { return workspace->findChild<ProductBrowserView*>()->model(); }
    QAbstractButton* cartButton(const char* name) const { return workspace->cartPanel()->findChild<QAbstractButton*>(QString::fromLatin1(name)); }
    Appointment* booking()
    {
        auto* cut = s.product(QStringLiteral("Haircut"), 30, 0, 0, ProductType::service);
        auto* appointment = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
        appointment->setServiceID(cut->id());
        s.ctx.save();
        return appointment;
    }
};

namespace {

using C = TillClosedSellsNothing;

const std::vector<ClosedTillCase>& closedTillCommands()
{
    static const std::vector<ClosedTillCase> cases{
        {"A scan and Return", false, [](C& f) { f.type(QStringLiteral("6001001")); f.press(Qt::Key_Return); }},
        {"A scan and Return over a cart left from the shift", true, [](C& f) { f.type(QStringLiteral("6001001")); f.press(Qt::Key_Return); }},
        {"Find Product, a barcode and Return", true,
         [](C& f) { f.press(Qt::Key_F, Qt::ControlModifier); f.type(QStringLiteral("6001002")); f.press(Qt::Key_Return); }},
        {"Find Product, a code and Return", false,
         [](C& f) { f.press(Qt::Key_F, Qt::ControlModifier); f.type(QStringLiteral("SKU-Oil")); f.press(Qt::Key_Return); }},
        {"The search's Return", false,
         [](C& f) {
             f.vm.setSearchText(QStringLiteral("6001001"));
             f.browser().submitSearch();
             f.settle();
         }},
        {"A product's tile", false, [](C& f) { f.browser().addToCart(f.rice); f.settle(); }},
        {"A weighed product's tile", true,
         [](C& f) {
             f.browser().addToCart(f.sugar);
             f.settle();
             EXPECT_EQ(f.workspace->quantitySheet(), nullptr) << "no amount is asked";
         }},
        {"A weighed product's amount confirmed", false, [](C& f) { f.vm.addMeasured(f.sugar, 1.5); f.settle(); }},
        {"Recall Held Sale, Return", false,
         [](C& f) {
             f.press(Qt::Key_R, Qt::ControlModifier);
             ASSERT_NE(f.workspace->heldSalesSheet(), nullptr);
             f.press(Qt::Key_Return);
         }},
        {"Recall Held Sale over a cart left from the shift, Return", true,
         [](C& f) {
             f.press(Qt::Key_R, Qt::ControlModifier);
             ASSERT_NE(f.workspace->heldSalesSheet(), nullptr);
             f.press(Qt::Key_Return);
             EXPECT_TRUE(f.presenter.asked.isEmpty()) << "nothing to replace the cart with";
         }},
        {"A held sale recalled", false, [](C& f) { f.vm.recall(f.held, f.s.env); f.settle(); }},
        {"Complete Sale", true, [](C& f) { f.press(Qt::Key_Return, Qt::ControlModifier); }},
        {"Pay", true, [](C& f) { f.cartButton("payButton")->click(); f.settle(); }},
        {"Pay, as the workspace's model", true, [](C& f) { EXPECT_FALSE(f.workspace->model().startCheckout()); f.settle(); }},
        {"Payments handed over", true, [](C& f) { f.workspace->completeSale({CheckoutTestStore::cash(10, 10)}); f.settle(); }},
        // As specified: an appointment is rung up into the cart, to be sold once the till opens.
        {"An appointment rung up", false, [](C& f) { f.vm.ringUp(*f.booking(), f.s.env); f.settle(); },
         [](C& f) {
             ASSERT_EQ(f.vm.cart().lines.size(), 1u);
             EXPECT_EQ(f.vm.cart().lines[0].product->name().toStdString(), "Haircut");
             EXPECT_TRUE(f.presenter.shown.isEmpty());
         }},
        {"An appointment rung up over a cart left from the shift", true, [](C& f) { f.vm.ringUp(*f.booking(), f.s.env); f.settle(); },
         [](C& f) {
             EXPECT_EQ(f.vm.cart(), f.leftOver);
             EXPECT_EQ(f.presenter.shown,
                       QStringList{QStringLiteral("Heads up: Finish or hold the sale in progress first, then Ring Up the appointment.")});
         }},
    };
    return cases;
}

} // namespace

TEST_P(TillClosedSellsNothing, NothingEntersTheHiddenCartAndTheCashierIsToldWhy)
{
    GetParam().act(*this);
    ASSERT_FALSE(HasFatalFailure());
    settle();

    EXPECT_FALSE(workspace->paymentSheet() && workspace->paymentSheet()->isVisible()) << "no payment sheet";
    EXPECT_EQ(workspace->model().heldSaleCount(), 1) << "the held sale stays held";
    EXPECT_TRUE(workspace->findChild<QWidget*>(QStringLiteral("tillClosedState"))->isVisible());
    if (GetParam().stillAllowed) {
        GetParam().stillAllowed(*this);
        return;
    }
    EXPECT_EQ(vm.cart(), leftOver) << "nothing entered the cart";
    EXPECT_EQ(presenter.shown, QStringList{refusal()});

    // The next shift starts with only what was left from the last.
    s.session.setCurrentTillShift(s.shift);
    settle();
    EXPECT_EQ(workspace->cartPanel()->rows().size(), leftOver.lines.size());
}

INSTANTIATE_TEST_SUITE_P(EveryWayToAddAProduct, TillClosedSellsNothing, ::testing::ValuesIn(closedTillCommands()),
                         [](const ::testing::TestParamInfo<ClosedTillCase>& info) { return tillCaseName(info.param.name); });
