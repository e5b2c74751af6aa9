// The till's questions say what their answer does, and a question that counts the cart's items
// follows the cart while it is open: an item scanned meanwhile goes into the sale, and the count
// shown is the cart's as it is now.
#include "App/DesktopPlatformServices.h"
#include "App/TillWindow.h"
#include "Models/HeldSale.h"
#include "Models/Product.h"
#include "Views/POS/HeldSalesView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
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
        HeldSalesView* sheet = workspace->heldSalesSheet();
        ASSERT_NE(sheet, nullptr);
        QWidget* recallButton = nullptr;
        for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("heldSaleRow")))
            if (row->isVisible() && row->findChild<QLabel*>(QStringLiteral("heldSaleLabel"))->text() == held->label())
                recallButton = row->findChild<QWidget*>(QStringLiteral("recallHeldSaleButton"));
        ASSERT_NE(recallButton, nullptr) << held->label().toStdString() << " is listed";
        QTest::mouseClick(recallButton, Qt::LeftButton);
        settle();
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
    // Opens the question over the till; returns once it has been answered.
    std::function<void(TillQuestions&)> ask;
    // What it says of the cart, for a number of items.
    std::function<QString(int)> says;
};

void PrintTo(const CartQuestion& c, std::ostream* os) { *os << c.name; }

struct TillQuestionFollowsTheCart : TillQuestions, ::testing::WithParamInterface<CartQuestion> {};

namespace {

const CartQuestion kCartQuestions[] = {
    {"Start a new sale?", [](TillQuestions& f) { f.press(Qt::Key_N, Qt::ControlModifier); },
     [](int items) {
         return QStringLiteral("The ") + QString::number(items)
                + QStringLiteral(" item(s) in the cart now will be discarded. Hold the current sale first if you want to keep it.");
     }},
    {"Replace the current cart?", [](TillQuestions& f) { f.recall(f.oilSale); },
     [](int items) {
         return QStringLiteral("Recalling \"Hold #2\" will discard the ") + QString::number(items)
                + QStringLiteral(" item(s) in the cart now. Hold the current sale first if you want to keep it.");
     }},
};

} // namespace

TEST_P(TillQuestionFollowsTheCart, AnItemScannedWhileItIsOpenIsCounted)
{
    const CartQuestion& c = GetParam();
    // The desktop's own question, over the till's window.
    DesktopPlatformServices desktop;
    desktop.setParentWindow(&window);
    s.env.setMessagePresenter(&desktop);
    struct Restore {
        TillQuestions& f;
        ~Restore() { f.s.env.setMessagePresenter(&f.presenter); }
    } restore{*this};
    ringUpRice();

    QString opened;
    QString afterScan;
    bool seen = false;
    // Once the question is open: read it, scan the sardines, read it again and decline it. A
    // window that is not the question, or none after a good while, is closed so the test fails
    // instead of waiting for ever.
    QTimer answer;
    answer.setInterval(5);
    int turns = 0;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* open = QApplication::activeModalWidget();
        auto* box = qobject_cast<QMessageBox*>(open);
        if (!box && ++turns < 2000)
            return;
        answer.stop();
        if (!box) {
            if (open)
                open->close();
            return;
        }
        seen = true;
        // As the window system does: the question has the keyboard.
        if (QApplication::activeWindow() != box) {
            QApplication::setActiveWindow(box);
            settle();
        }
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        opened = text ? text->text() : QString();
        scan(sardinesCode);
        afterScan = text ? text->text() : QString();
        box->escapeButton()->click();
    });
    answer.start();
    c.ask(*this);
    answer.stop();

    ASSERT_TRUE(seen) << "the question opened";
    EXPECT_EQ(opened, c.says(1));
    EXPECT_EQ(afterScan, c.says(2)) << "the scanned item is counted";
    // Declined: the cart keeps both items.
    ASSERT_EQ(vm.cart().lines.size(), 2u);
    EXPECT_EQ(vm.cart().lines[1].product, sardines);
}

INSTANTIATE_TEST_SUITE_P(EveryQuestion, TillQuestionFollowsTheCart, ::testing::ValuesIn(kCartQuestions),
                         [](const ::testing::TestParamInfo<CartQuestion>& info) { return tillCaseName(info.param.name); });
