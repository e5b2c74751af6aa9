// The till's questions say what their answer does, and a question that tells the cart's items or
// total follows the cart while it is open: an item scanned meanwhile goes into the sale, and what
// it shows is the cart as it is now.
#include "App/DesktopPlatformServices.h"
#include "App/TillWindow.h"
#include "Components/ApprovalSheet.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "support/ScreenTestSupport.h"
#include "support/ShownWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// The till with two sales held, "Hold #1" (rice) and "Hold #2" (oil), and sardines to scan.
struct TillQuestions : TillWindow {
    inline static const QString sardinesCode = QStringLiteral("6001234500017");
    Product* rice = nullptr;
    Product* oil = nullptr;
    Product* sardines = nullptr;
    HeldSale* riceSale = nullptr;
    HeldSale* oilSale = nullptr;

    void SetUp() override
    {
        s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
        rice = s.product(QStringLiteral("Rice"), 10);
        rice->setBarcode(QStringLiteral("6001001"));
        oil = s.product(QStringLiteral("Oil"), 200);
        sardines = s.product(QStringLiteral("Sardines"), 12.5);
        sardines->setBarcode(sardinesCode);
        Cart first;
        first.addOrIncrement(rice, 1);
        riceSale = s.sales().hold(first, s.cashier, QString());
        Cart second;
        second.addOrIncrement(oil, 1);
        oilSale = s.sales().hold(second, s.cashier, QString());
        open();
        workspace->setKeyClock([this] { return now; });
    }

    // Recall clicked on the held sale's row in Held Sales.
    void recall(const HeldSale* held)
    {
        QTest::mouseClick(workspace->findChild<QWidget*>(QStringLiteral("heldSalesButton")), Qt::LeftButton);
        settle();
        const QPointer<HeldSalesView> sheet = workspace->heldSalesSheet();
        ASSERT_NE(sheet, nullptr);
        QWidget* recallButton = nullptr;
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
            if (row->isVisible() && row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->text() == held->label())
                recallButton = row->findChild<QWidget*>(QStringLiteral("recallHeldSaleButton"));
        ASSERT_NE(recallButton, nullptr) << held->label().toStdString() << " is listed";
        QTest::mouseClick(recallButton, Qt::LeftButton);
        settle();
    }
    void click(const char* name)
    {
        const QPointer<QWidget> w = shownWidget(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The sale's discount typed in the cart's totals, then Return.
    void saleDiscount(const QString& amount)
    {
        click("saleDiscountField");
        typeByHand(amount, true);
    }
    // A sale rung up afresh: the rice scanned.
    void ringUpRice()
    {
        press(Qt::Key_F, Qt::ControlModifier);
        scan(QStringLiteral("6001001"));
        ASSERT_EQ(vm.cart().lines.size(), 1u);
    }
};

// "Replace the current cart?" tells what happens to the cart it replaces: the items of a sale
// rung up afresh are discarded; a cart taken from a held sale puts that one back in Held Sales.
TEST_F(TillQuestions, ReplacingTheCartSaysWhatBecomesOfIt)
{
    struct Case {
        const char* name;
        std::function<void(TillQuestions&)> cartOnTheTill;
        QString asked;
    };
    const std::vector<Case> cases{
        {"a sale rung up afresh", [](TillQuestions& f) { f.ringUpRice(); },
         QStringLiteral("Replace the current cart?: Recalling \"Hold #2\" will discard the 1 item(s) in the cart now. Hold the current sale "
                        "first if you want to keep it.")},
        {"a cart taken from a held sale", [](TillQuestions& f) { f.recall(f.riceSale); },
         QStringLiteral("Replace the current cart?: Recalling \"Hold #2\" puts \"Hold #1\" back in Held Sales as it was held. Changes made "
                        "to it here are not kept: hold the current sale first if you want to keep them.")},
    };
    ASSERT_EQ(riceSale->label(), QStringLiteral("Hold #1"));
    ASSERT_EQ(oilSale->label(), QStringLiteral("Hold #2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.asked.clear();
        presenter.answer = false;
        c.cartOnTheTill(*this);
        if (HasFatalFailure())
            return;
        recall(oilSale);
        ASSERT_EQ(presenter.asked.size(), 1);
        EXPECT_EQ(presenter.asked[0], c.asked);
        // Declined: the cart stays; thrown away with the bin for the next case.
        ASSERT_EQ(vm.cart().lines.size(), 1u);
        EXPECT_EQ(vm.cart().lines[0].product, rice);
        vm.discardCart(s.env);
        if (riceSale->statusRaw() != QLatin1String("active")) {
            Cart again;
            again.addOrIncrement(rice, 1);
            riceSale = s.sales().hold(again, s.cashier, QString());
        }
        settle();
    }
}

struct CartQuestion {
    const char* name;
    // What comes before, with the rice in the cart; none for nothing.
    std::function<void(TillQuestions&)> before;
    // Opens the question over the till, the rice in the cart; a question that waits for its
    // answer returns once it has been answered.
    std::function<void(TillQuestions&)> ask;
    // What it says of the cart as it opens, and once the sardines are scanned too.
    QString opens;
    QString scanned;
    // What is left to close once the question has been declined.
    std::function<void(TillQuestions&)> afterwards;
};

void PrintTo(const CartQuestion& c, std::ostream* os) { *os << c.name; }

struct TillQuestionFollowsTheCart : TillQuestions, ::testing::WithParamInterface<CartQuestion> {};

namespace {

const CartQuestion kCartQuestions[] = {
    {"Start a new sale?", {}, [](TillQuestions& f) { f.press(Qt::Key_N, Qt::ControlModifier); },
     QStringLiteral("The 1 item(s) in the cart now will be discarded. Hold the current sale first if you want to keep it."),
     QStringLiteral("The 2 item(s) in the cart now will be discarded. Hold the current sale first if you want to keep it."), {}},
    {"Replace the current cart?", {}, [](TillQuestions& f) { f.recall(f.oilSale); },
     QStringLiteral("Recalling \"Hold #2\" will discard the 1 item(s) in the cart now. Hold the current sale first if you want to keep it."),
     QStringLiteral("Recalling \"Hold #2\" will discard the 2 item(s) in the cart now. Hold the current sale first if you want to keep it."), {}},
    {"Approval of the sale's discount", {},
     [](TillQuestions& f) {
         f.saleDiscount(QStringLiteral("5"));
     },
     QStringLiteral("₵5.00 off a ₵10.00 sale"), QStringLiteral("₵5.00 off a ₵22.50 sale"), {}},
    {"Approval of the sale's discount at Pay",
     [](TillQuestions& f) {
         // ₵5.00 off two bags of rice approved; one bag taken off, the approval no longer covers it.
         f.scan(QStringLiteral("6001001"));
         f.saleDiscount(QStringLiteral("5"));
         f.click("adminPinField");
         f.typeByHand(QStringLiteral("1234"), true);
         ASSERT_EQ(f.vm.cart().discountApprovedForGross, 20);
         f.click("minusButton");
         ASSERT_EQ(f.vm.cart().lines[0].quantity, 1);
     },
     [](TillQuestions& f) {
         f.click("payButton");
         f.typeByHand(QStringLiteral("20"), true);
     },
     QStringLiteral("₵5.00 off a ₵10.00 sale"), QStringLiteral("₵5.00 off a ₵22.50 sale"),
     [](TillQuestions& f) {
         ASSERT_NE(f.workspace->paymentSheet(), nullptr) << "the payment sheet stays open";
         f.workspace->paymentSheet()->reject();
         f.settle();
     }},
    {"Reminder of the customer's points at Pay",
     [](TillQuestions& f) {
         // Ama's 1,000 points are worth ₵50.00, more than the sale.
         f.s.customer(QStringLiteral("Ama"), 1000);
         f.click("customerButton");
         f.typeByHand(QStringLiteral("Ama"), true);
         ASSERT_NE(f.vm.cart().customer(), nullptr);
         QApplication::setActiveWindow(&f.window);
         f.settle();
     },
     [](TillQuestions& f) {
         f.click("payButton");
         f.typeByHand(QStringLiteral("30"), true);
     },
     QStringLiteral("They can take up to ₵10.00 off this sale."), QStringLiteral("They can take up to ₵22.50 off this sale."),
     [](TillQuestions& f) {
         ASSERT_NE(f.workspace->paymentSheet(), nullptr) << "the payment sheet stays open";
         f.workspace->paymentSheet()->reject();
         f.settle();
     }},
};

} // namespace

TEST_P(TillQuestionFollowsTheCart, AnItemScannedWhileItIsOpenIsCounted)
{
    const CartQuestion& c = GetParam();
    // The desktop's own question, over the till's window.
    DesktopPlatformServices desktop;
    desktop.setParentWindow(&window);
    struct Restore {
        TillQuestions& f;
        AlertPresenter* alerts;
        ~Restore()
        {
            f.s.env.setMessagePresenter(&f.presenter);
            f.s.env.setAlertPresenter(alerts);
        }
    } restore{*this, s.env.alertPresenter()};
    s.env.setMessagePresenter(&desktop);
    s.env.setAlertPresenter(&desktop);
    ringUpRice();
    if (c.before)
        c.before(*this);
    if (HasFatalFailure())
        return;

    QString opened;
    QString afterScan;
    bool done = false;
    {
        // Once the question is open: read it, scan the sardines and read it again; the closer then
        // declines it.
        const auto isQuestion = [](QWidget* open) { return qobject_cast<QMessageBox*>(open) || qobject_cast<ApprovalSheet*>(open); };
        const auto readScanAndReadAgain = [&](QWidget* asked) {
            done = true;
            // Guarded: the question may close and delete itself while the events turn.
            const QPointer<QWidget> open = asked;
            // As the window system does: the question has the keyboard.
            if (QApplication::activeWindow() != open) {
                QApplication::setActiveWindow(open);
                settle();
            }
            // What it says: a message box's text and its informative text, an approval's summary.
            const auto shown = [open] {
                if (!open)
                    return QStringLiteral("<the question has gone>");
                QStringList said;
                for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel", "approvalSummary"})
                    if (auto* label = open->findChild<QLabel*>(QString::fromLatin1(name)))
                        said << label->text();
                return said.join(QLatin1Char('\n'));
            };
            opened = shown();
            scan(sardinesCode);
            afterScan = shown();
        };
        ModalCloser answer(readScanAndReadAgain, isQuestion);
        c.ask(*this);
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 2000 && !done; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        settle();
    }

    ASSERT_TRUE(done);
    EXPECT_TRUE(opened.contains(c.opens)) << opened.toStdString();
    EXPECT_TRUE(afterScan.contains(c.scanned)) << "the scanned item is counted: " << afterScan.toStdString();
    // Declined: the cart keeps both items.
    ASSERT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_EQ(vm.cart().lines[1].product, sardines);
    if (c.afterwards)
        c.afterwards(*this);
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, TillQuestionFollowsTheCart, ::testing::ValuesIn(kCartQuestions),
                         [](const ::testing::TestParamInfo<CartQuestion>& info) { return tillCaseName(info.param.name); });

// An item scanned while a discount waits for its approval goes into the sale and stays there once
// the discount is approved: the approval gives the discount to the sale as it is then.
TEST_F(TillQuestions, AnItemScannedWhileADiscountWaitsForApprovalStaysOnceApproved)
{
    struct Case {
        const char* name;
        std::function<void(TillQuestions&)> discount;
        double saleDiscount;
        double riceDiscount;
    };
    const std::vector<Case> cases{
        {"the sale's discount", [](TillQuestions& f) { f.saleDiscount(QStringLiteral("5")); }, 5, 0},
        {"a line's discount",
         [](TillQuestions& f) {
             f.workspace->cartPanel()->openDiscountPopover(f.vm.cart().lines[0].id);
             f.settle();
             ScreenTest::retype(shownWidget<QLineEdit>(QStringLiteral("lineDiscountPopoverField")), QStringLiteral("4"));
             f.click("lineDiscountPopoverApply");
         },
         0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vm.setCart(Cart());
        // The window system gives the window back its activation once a sheet has gone.
        QApplication::setActiveWindow(&window);
        settle();
        ringUpRice();
        c.discount(*this);
        const QPointer<ApprovalSheet> sheet = qobject_cast<ApprovalSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr) << "the discount waits for approval";
        QApplication::setActiveWindow(sheet);
        settle();
        click("adminPinField");
        scan(sardinesCode);
        ASSERT_EQ(vm.cart().lines.size(), 2u);
        typeByHand(QStringLiteral("1234"), true);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "approved";
        ASSERT_EQ(vm.cart().lines.size(), 2u) << "the scanned item stays";
        EXPECT_EQ(vm.cart().lines[1].product, sardines);
        EXPECT_EQ(vm.cart().saleDiscount, c.saleDiscount);
        EXPECT_EQ(vm.cart().lines[0].lineDiscount, c.riceDiscount);
        EXPECT_EQ(vm.cart().discountApprovedForGross, 22.5);
    }
}
