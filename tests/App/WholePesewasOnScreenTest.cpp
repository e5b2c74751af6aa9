// Cash is typed and keyed in whole pesewas on every screen where it changes hands: a third decimal
// typed stays in its field with the decimals message beside it, the field keeps the keyboard, and
// the screen's action stores nothing; the cash keypad does not take a third decimal at all. Then
// every button that sets an amount selects it, so the next key typed or keyed starts a new amount.
// English and German (decimal comma).
#include "App/TillWindow.h"
#include "Components/MessageLabel.h"
#include "Components/NumericKeypad.h"
#include "Models/CashMovement.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Utilities/LocaleSwitch.h"
#include "Views/Customers/ReceiveAccountPaymentSheet.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/Till/TillManagementView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

const QString kDecimals = QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like 10.50.");
const QString kDecimalsGerman = QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like 10,50.");

} // namespace

// Where a cash field stands.
enum class CashPlace { cashTendered, splitAmountCash, splitAmountCard, splitTendered, openingFloat, payIn, payOut, countedCash, accountPayment };

// The screen a cash field stands on, as a person finds it: the field, its message, the action
// that would take what it holds, and how many records that action has stored.
struct CashScreenFixture : TillWindow {
    std::optional<LocaleSwitch> german;
    std::unique_ptr<TillManagementView> till;
    std::unique_ptr<ReceiveAccountPaymentSheet> accountSheet;
    Customer* ama = nullptr;
    // Guarded: a screen that took the amount may have closed.
    QPointer<QWidget> screen;
    QPointer<QLineEdit> field;
    QPointer<MessageLabel> message;
    QPointer<QAbstractButton> action;
    std::function<qsizetype()> stored;

    void TearDown() override
    {
        till.reset();
        accountSheet.reset();
        TillWindow::TearDown();
    }

    template <class T> T* in(QWidget* w, const char* name) { return w ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr; }

    PaymentSheetHost* openPaymentSheet(double price)
    {
        vm.addToCart(s.product(QStringLiteral("Rice"), price));
        open();
        window.resize(1100, 720);
        settle();
        QTest::mouseClick(workspace->cartPanel()->findChild<QAbstractButton*>(QStringLiteral("payButton")), Qt::LeftButton);
        settle();
        PaymentSheetHost* sheet = workspace->paymentSheet();
        screen = sheet;
        message = in<MessageLabel>(sheet, "paymentErrorLabel");
        action = in<QAbstractButton>(sheet, "completeSaleButton");
        stored = [this] { return s.ctx.count<Sale>(); };
        return sheet;
    }
    void openSplit(int row, const char* name)
    {
        const QPointer<PaymentSheetHost> sheet = openPaymentSheet(100);
        if (!sheet)
            return;
        for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>(QStringLiteral("paymentModeButton")))
            if (b->text() == QStringLiteral("Split"))
                QTest::mouseClick(b, Qt::LeftButton);
        settle();
        if (!sheet)
            return;
        const QList<QWidget*> rows = sheet->findChildren<QWidget*>(QStringLiteral("splitRow"));
        field = rows.size() > row ? in<QLineEdit>(rows[row], name) : nullptr;
    }
    void openTill(bool withShift)
    {
        if (!withShift) {
            s.ctx.remove(s.shift);
            s.ctx.save();
            s.shift = nullptr;
            s.session.setCurrentTillShift(nullptr);
        }
        till = std::make_unique<TillManagementView>(&s.env, s.session);
        showActive(*till);
        settle();
        screen = till.get();
        message = in<MessageLabel>(screen, "tillErrorLabel");
    }
    void openAccountPayment()
    {
        ama = s.customer(QStringLiteral("Ama"));
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV-1"), s.cashier, ama, s.shift);
        s.ctx.create<Payment>(PaymentMethodType::onAccount, 500.0, 500.0, 0.0, QString())->setSale(sale);
        s.ctx.save();
        accountSheet = std::make_unique<ReceiveAccountPaymentSheet>(*ama, 500, &s.env, &s.session);
        showActive(*accountSheet);
        settle();
        screen = accountSheet.get();
        field = in<QLineEdit>(screen, "paymentAmountField");
        message = in<MessageLabel>(screen, "paymentError");
        action = in<QAbstractButton>(screen, "recordPaymentButton");
        stored = [this] { return s.ctx.count<CustomerPayment>(); };
    }

    void openAt(CashPlace place)
    {
        switch (place) {
        case CashPlace::cashTendered: field = in<QLineEdit>(openPaymentSheet(100), "cashTenderedField"); break;
        case CashPlace::splitAmountCash: openSplit(0, "splitAmountField"); break;
        case CashPlace::splitAmountCard: openSplit(1, "splitAmountField"); break;
        case CashPlace::splitTendered: openSplit(0, "splitTenderedField"); break;
        case CashPlace::openingFloat:
            openTill(false);
            field = in<QLineEdit>(screen, "openingFloatField");
            action = in<QAbstractButton>(screen, "openTillButton");
            stored = [this] { return s.ctx.count<TillShift>(); };
            break;
        case CashPlace::payIn:
        case CashPlace::payOut:
            openTill(true);
            if (place == CashPlace::payOut)
                QTest::mouseClick(in<QAbstractButton>(screen, "paidOutChoice"), Qt::LeftButton);
            field = in<QLineEdit>(screen, "payAmountField");
            action = in<QAbstractButton>(screen, "recordMovementButton");
            stored = [this] { return s.ctx.count<CashMovement>(); };
            break;
        case CashPlace::countedCash:
            openTill(true);
            field = in<QLineEdit>(screen, "countedCashField");
            action = in<QAbstractButton>(screen, "closeTillButton");
            stored = [this] { return qsizetype(s.shift->isClosed() ? 1 : 0); };
            break;
        case CashPlace::accountPayment: openAccountPayment(); break;
        }
        ASSERT_NE(field, nullptr);
        ASSERT_NE(message, nullptr);
        ASSERT_NE(action, nullptr);
        // The person taps the field and types over what it holds.
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), field);
    }
};

struct ScreenCashCase {
    const char* name;
    CashPlace place;
    bool german;
    bool keypad;
};

void PrintTo(const ScreenCashCase& c, std::ostream* os) { *os << c.name; }

struct WholePesewasOnScreen : CashScreenFixture, ::testing::WithParamInterface<ScreenCashCase> {
    void SetUp() override
    {
        if (GetParam().german)
            german.emplace();
        openAt(GetParam().place);
    }
};

TEST_P(WholePesewasOnScreen, AThirdDecimalIsRefusedInItsFieldAndNothingIsStored)
{
    const ScreenCashCase& c = GetParam();
    const QString mark = c.german ? QStringLiteral(",") : QStringLiteral(".");
    const qsizetype before = stored();
    if (c.keypad) {
        const QPointer<NumericKeypad> keypad = in<NumericKeypad>(screen, "cashKeypad");
        ASSERT_NE(keypad, nullptr);
        for (const char* key : {"1", "0", "0", ".", "0", "0", "5"}) {
            ASSERT_NE(keypad, nullptr) << "the keypad is still there";
            QTest::mouseClick(keypad->keyButton(QString::fromLatin1(key)), Qt::LeftButton);
            settle();
        }
        // The third decimal is not taken: the field holds whole pesewas and nothing is refused.
        ASSERT_FALSE(field.isNull() || message.isNull()) << "the screen closed";
        EXPECT_EQ(field->text(), QStringLiteral("100") + mark + QStringLiteral("00"));
        EXPECT_FALSE(message->hasMessage()) << message->message().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), field);
        return;
    }
    const QString typed = QStringLiteral("100") + mark + QStringLiteral("005");
    typeIntoFocus(typed);
    settle();
    // Refused as it is typed: the text stays, the message stands, the keyboard stays.
    ASSERT_FALSE(field.isNull() || message.isNull() || action.isNull()) << "the screen closed";
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(message->message(), c.german ? kDecimalsGerman : kDecimals);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // The screen's action takes nothing from it, and the keyboard goes back to the field.
    QTest::mouseClick(action, Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(), before);
    ASSERT_FALSE(screen.isNull() || field.isNull() || message.isNull()) << "the screen closed";
    EXPECT_EQ(field->text(), typed);
    EXPECT_EQ(message->message(), c.german ? kDecimalsGerman : kDecimals);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(screen->isVisible());
    // Return in the field does no more.
    press(Qt::Key_Return);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Corrected to two decimals, the message goes.
    press(Qt::Key_Backspace);
    ASSERT_FALSE(message.isNull()) << "the screen closed";
    EXPECT_FALSE(message->hasMessage()) << message->message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCashField, WholePesewasOnScreen,
                         ::testing::ValuesIn(std::vector<ScreenCashCase>{
                             {"Cash Tendered typed", CashPlace::cashTendered, false, false},
                             {"Cash Tendered typed German", CashPlace::cashTendered, true, false},
                             {"Cash Tendered keypad", CashPlace::cashTendered, false, true},
                             {"Cash Tendered keypad German", CashPlace::cashTendered, true, true},
                             {"split cash amount", CashPlace::splitAmountCash, false, false},
                             {"split card amount German", CashPlace::splitAmountCard, true, false},
                             {"split cash tendered", CashPlace::splitTendered, false, false},
                             {"opening float", CashPlace::openingFloat, false, false},
                             {"opening float German", CashPlace::openingFloat, true, false},
                             {"pay in", CashPlace::payIn, false, false},
                             {"pay out German", CashPlace::payOut, true, false},
                             {"counted cash", CashPlace::countedCash, false, false},
                             {"counted cash German", CashPlace::countedCash, true, false},
                             {"account payment", CashPlace::accountPayment, false, false},
                             {"account payment German", CashPlace::accountPayment, true, false},
                         }),
                         [](const ::testing::TestParamInfo<ScreenCashCase>& info) { return tillCaseName(info.param.name); });

// A button that sets an amount, then keys: the amount the keys make (with no key, the amount the
// button wrote, as the field reads it in the locale) and, on the payment sheet, the change due for it.
struct AmountButtonCase {
    const char* name;
    // The sale's total; 0 for the Receive Payment sheet of a customer owing ₵500.00.
    double total;
    // The button's label.
    const char* button;
    bool german;
    // Keys on the keypad, or typed on the keyboard.
    bool keypad;
    QStringList keys;
    const char* amount;
    // Change Due on the payment sheet; what is recorded on the account.
    const char* result;
};

void PrintTo(const AmountButtonCase& c, std::ostream* os) { *os << c.name; }

struct AmountButtons : CashScreenFixture, ::testing::WithParamInterface<AmountButtonCase> {
    void SetUp() override
    {
        if (GetParam().german)
            german.emplace();
        if (GetParam().total > 0) {
            field = in<QLineEdit>(openPaymentSheet(GetParam().total), "cashTenderedField");
        } else {
            openAccountPayment();
        }
        ASSERT_NE(field, nullptr);
    }
    QAbstractButton* button(const QString& label) const
    {
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == label)
                return b;
        return nullptr;
    }
};

TEST_P(AmountButtons, TheAmountAButtonSetsIsSelectedAndTheNextKeyStartsANewOne)
{
    const AmountButtonCase& c = GetParam();
    QAbstractButton* b = button(QString::fromUtf8(c.button));
    ASSERT_NE(b, nullptr) << c.button;
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    ASSERT_FALSE(screen.isNull() || field.isNull()) << "the screen closed";
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), field->text());
    for (const QString& key : c.keys) {
        if (c.keypad) {
            ASSERT_FALSE(screen.isNull()) << "the screen closed";
            QTest::mouseClick(in<NumericKeypad>(screen, "cashKeypad")->keyButton(key), Qt::LeftButton);
        } else {
            typeIntoFocus(key);
        }
        settle();
    }
    ASSERT_FALSE(screen.isNull() || field.isNull()) << "the screen closed";
    EXPECT_EQ(field->text().toStdString(), c.amount);
    if (c.total > 0) {
        EXPECT_EQ(in<QLabel>(screen, "changeDueLabel")->text().toStdString(), c.result);
        return;
    }
    QTest::mouseClick(in<QAbstractButton>(screen, "recordPaymentButton"), Qt::LeftButton);
    settle();
    ASSERT_EQ(s.ctx.count<CustomerPayment>(), 1);
    EXPECT_EQ(s.ctx.fetch<CustomerPayment>().at(0)->amount(), QString::fromUtf8(c.result).toDouble());
}

INSTANTIATE_TEST_SUITE_P(EveryAmountButton, AmountButtons,
                         ::testing::ValuesIn(std::vector<AmountButtonCase>{
                             {"exact amount then keypad", 110, "₵110.00", false, true, {"1", "2", "0"}, "120", "₵10.00"},
                             {"exact amount then typed", 110, "₵110.00", false, false, {"1", "2", "0"}, "120", "₵10.00"},
                             {"exact amount then keypad German", 110, "₵110.00", true, true, {"1", "2", "0", ".", "5"}, "120,5", "₵10.50"},
                             {"exact amount of pesewas then keypad", 3.40, "₵3.40", false, true, {"5"}, "5", "₵1.60"},
                             {"five then keypad", 3.40, "₵5.00", false, true, {"1", "0"}, "10", "₵6.60"},
                             {"ten then typed German", 3.40, "₵10.00", true, false, {"2", "0", ",", "5"}, "20,5", "₵17.10"},
                             {"twenty then keypad", 3.40, "₵20.00", false, true, {"5", "0"}, "50", "₵46.60"},
                             {"full balance then typed", 0, "Full balance", false, false, {"1", "2", "0"}, "120", "120"},
                             {"full balance then typed German", 0, "Full balance", true, false, {"1", "2", "0", ",", "5"}, "120,5", "120.5"},
                             // No key after the button: the amount as the field reads it in the locale.
                             {"exact amount German", 110, "₵110.00", true, true, {}, "110,00", "₵0.00"},
                             {"exact amount of pesewas German", 3.40, "₵3.40", true, false, {}, "3,40", "₵0.00"},
                             {"twenty German", 3.40, "₵20.00", true, false, {}, "20,00", "₵16.60"},
                             {"exact amount", 110, "₵110.00", false, true, {}, "110.00", "₵0.00"},
                             {"full balance German", 0, "Full balance", true, false, {}, "500,00", "500"},
                             {"full balance", 0, "Full balance", false, false, {}, "500.00", "500"},
                         }),
                         [](const ::testing::TestParamInfo<AmountButtonCase>& info) { return tillCaseName(info.param.name); });
