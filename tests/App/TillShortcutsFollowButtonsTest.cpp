// Each keyboard shortcut of the till does what its button or field on the till does, and nothing
// while that is disabled: Ctrl+H on an empty cart is the disabled Hold button, not a message.
#include "App/TillWindow.h"
#include "Models/Product.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <functional>
#include <gtest/gtest.h>

struct TillShortcutButtons;

struct TillShortcut {
    const char* name;
    QKeyCombination keys;
    // The button or field on the till that does the same.
    const char* control;
    // What the shortcut did when its control is enabled; empty when it did that.
    std::function<std::string(TillShortcutButtons&)> acted;
};

void PrintTo(const TillShortcut& c, std::ostream* os) { *os << c.name; }

// The till with one sale held, and the cart empty or holding a bag of rice.
struct TillShortcutButtons : TillWindow, ::testing::WithParamInterface<std::tuple<TillShortcut, bool>> {
    Product* rice = nullptr;

    void SetUp() override
    {
        rice = s.product(QStringLiteral("Rice"), 10);
        Cart held;
        held.addOrIncrement(rice, 2);
        s.sales().hold(held, s.cashier, QString());
        open();
        if (std::get<1>(GetParam())) {
            vm.addToCart(rice);
            settle();
        }
    }
    QString focusName() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); }
    // A window over the till: a sheet, a question or a message.
    QStringList sheetsShown() const
    {
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &window)
                names << w->objectName();
        return names;
    }
};

namespace {

using ShortcutTill = TillShortcutButtons;

std::string shortcutDid(bool ok, const char* what) { return ok ? std::string() : std::string(what); }

const std::vector<TillShortcut>& tillShortcuts()
{
    static const std::vector<TillShortcut> cases{
        {"New Sale Ctrl+N", Qt::CTRL | Qt::Key_N, "cancelSaleButton",
         [](ShortcutTill& f) { return shortcutDid(f.presenter.asked.size() == 1 && f.presenter.asked[0].startsWith(QStringLiteral("Start a new sale?")), "no question"); }},
        {"Find Product Ctrl+F", Qt::CTRL | Qt::Key_F, "posSearchField",
         [](ShortcutTill& f) { return shortcutDid(f.focusName() == QStringLiteral("posSearchField"), "the scan field has no keyboard"); }},
        {"Sale Discount Ctrl+D", Qt::CTRL | Qt::Key_D, "saleDiscountField",
         [](ShortcutTill& f) { return shortcutDid(f.focusName() == QStringLiteral("saleDiscountField"), "the discount field has no keyboard"); }},
        {"Complete Sale Ctrl+Return", Qt::CTRL | Qt::Key_Return, "payButton",
         [](ShortcutTill& f) { return shortcutDid(f.workspace->paymentSheet() && f.workspace->paymentSheet()->isVisible(), "no payment sheet"); }},
        {"Complete Sale Ctrl+Enter", Qt::CTRL | Qt::Key_Enter, "payButton",
         [](ShortcutTill& f) { return shortcutDid(f.workspace->paymentSheet() && f.workspace->paymentSheet()->isVisible(), "no payment sheet"); }},
        {"Hold Sale Ctrl+H", Qt::CTRL | Qt::Key_H, "holdButton",
         [](ShortcutTill& f) { return shortcutDid(f.workspace->model().heldSaleCount() == 2 && f.vm.cart().lines.empty(), "the sale was not held"); }},
        {"Recall Held Sale Ctrl+R", Qt::CTRL | Qt::Key_R, "heldSalesButton",
         [](ShortcutTill& f) { return shortcutDid(f.workspace->heldSalesSheet() && f.workspace->heldSalesSheet()->isVisible(), "no held sales"); }},
    };
    return cases;
}

} // namespace

TEST_P(TillShortcutButtons, TheShortcutDoesWhatItsControlDoesAndNothingWhileItIsDisabled)
{
    const TillShortcut& c = std::get<0>(GetParam());
    auto* control = workspace->findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(control, nullptr) << c.control;
    ASSERT_TRUE(control->isVisible()) << c.control;
    const bool enabled = control->isEnabled();
    const Cart before = vm.cart();
    // The keyboard starts elsewhere than the scan field, so going back to it shows.
    workspace->cartPanel()->setFocus();
    settle();

    press(c.keys.key(), c.keys.keyboardModifiers());

    if (enabled) {
        EXPECT_EQ(c.acted(*this), "") << c.name;
        EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QStringLiteral(" | ")).toStdString();
        return;
    }
    // Disabled: as a click on it, nothing; the keyboard goes back to the scan field.
    EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(presenter.asked.isEmpty()) << presenter.asked.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(sheetsShown().join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(vm.cart(), before);
    EXPECT_EQ(workspace->model().heldSaleCount(), 1);
    EXPECT_EQ(focusName().toStdString(), "posSearchField");
}

INSTANTIATE_TEST_SUITE_P(EveryTillShortcut, TillShortcutButtons, ::testing::Combine(::testing::ValuesIn(tillShortcuts()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TillShortcut, bool>>& info) {
                             return tillCaseName(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_cartWithLines" : "_emptyCart");
                         });
