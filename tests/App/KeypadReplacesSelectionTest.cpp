// Every on-screen keypad treats a selected text as the keyboard does: a key pressed while the
// field's text (or part of it) is selected replaces the selection; with nothing selected the
// keypad's own rules stand. One case per keypad and selection, in English and in German (decimal
// comma), on the till's own sheets and the sign-in screen.
#include "App/TillWindow.h"
#include "Components/NumericKeypad.h"
#include "Models/Product.h"
#include "Utilities/LocaleSwitch.h"
#include "ViewModels/LoginViewModel.h"
#include "Views/Login/LoginView.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// Declared ahead because KeypadCase's select takes the fixture by reference while the fixture
// derives from WithParamInterface<KeypadCase>.
struct KeypadReplacesSelection;

struct KeypadCase {
    // Chooses which of the three open methods SetUp calls to find the field and its keypad.
    enum class Pad { quantity, cashTendered, pin };
    const char* name;
    Pad pad;
    // When true, SetUp switches to German before opening, so the expected texts use a decimal
    // comma ("1,25").
    bool german;
    // Typed into the field before (the quantity sheet opens on a line of 0.2 kg of ₵18.00 a kg).
    const char* typed;
    // What the person does in the field before the keys: selects, or moves the cursor.
    std::function<void(KeypadReplacesSelection&)> select;
    // Labels of keypad buttons, looked up with keyButton and clicked in order; kErase names the
    // erase key.
    QStringList keys;
    // Compared as std::string with the field's text after all keys.
    const char* expected;
    // The quantity sheet's line total after the keys.
    const char* lineTotal = nullptr;
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
void PrintTo(const KeypadCase& c, std::ostream* os) { *os << c.name; }

struct KeypadReplacesSelection : TillWindow, ::testing::WithParamInterface<KeypadCase> {
    // Emplaced only for German cases, so the switch lasts as long as the fixture.
    std::optional<LocaleSwitch> german;
    // Set only by openPinEntry; reset in TearDown before TillWindow's own teardown runs.
    std::unique_ptr<LoginView> login;
    // Guarded: a sheet's field and keypad go with the sheet.
    QPointer<QLineEdit> field;
    QPointer<NumericKeypad> keypad;

    void SetUp() override
    {
        // Before open(), so the window is built under the German locale.
        if (GetParam().german)
            german.emplace();
        open();
        window.resize(1100, 720);
        settle();
        switch (GetParam().pad) {
        case KeypadCase::Pad::quantity: openQuantitySheet(); break;
        case KeypadCase::Pad::cashTendered: openPaymentSheet(); break;
        case KeypadCase::Pad::pin: openPinEntry(); break;
        }
        ASSERT_NE(field, nullptr);
        ASSERT_NE(keypad, nullptr);
        // The field must hold the keyboard focus, so that typed text and the selection helpers'
        // keys reach it.
        ASSERT_EQ(QApplication::focusWidget(), field);
        // An empty typed string types nothing; the quantity cases rely on the amount the sheet
        // opens with.
        if (*GetParam().typed)
            typeIntoFocus(QString::fromUtf8(GetParam().typed));
    }
    void TearDown() override
    {
        login.reset();
        TillWindow::TearDown();
    }

    // The amount button of a line of 0.2 kg of sugar.
    void openQuantitySheet()
    {
        // ₵18.00 a kg: the 0.2 kg line totals ₵3.60, and keys 1.25 give 1.25 × 18 = ₵22.50.
        Product* sugar = s.product(QStringLiteral("Loose Sugar"), 18, 50, 0, ProductType::inventory, SellingUnit::kg);
        vm.addMeasured(sugar, 0.2);
        settle();
        ASSERT_EQ(workspace->cartPanel()->rows().size(), 1u);
        // Clicking the single row's amount button opens the quantity sheet.
        QTest::mouseClick(workspace->cartPanel()->rows()[0]->findChild<QAbstractButton*>(QStringLiteral("amountButton")), Qt::LeftButton);
        settle();
        const QPointer<QuantityEntrySheet> sheet = workspace->quantitySheet();
        ASSERT_NE(sheet, nullptr);
        field = sheet->findChild<QLineEdit*>(QStringLiteral("quantityField"));
        keypad = sheet->findChild<NumericKeypad*>(QStringLiteral("quantityKeypad"));
    }
    void openPaymentSheet()
    {
        vm.addToCart(s.product(QStringLiteral("Rice"), 10));
        settle();
        QTest::mouseClick(workspace->cartPanel()->findChild<QAbstractButton*>(QStringLiteral("payButton")), Qt::LeftButton);
        settle();
        const QPointer<PaymentSheetHost> sheet = workspace->paymentSheet();
        ASSERT_NE(sheet, nullptr);
        field = sheet->findChild<QLineEdit*>(QStringLiteral("cashTenderedField"));
        keypad = sheet->findChild<NumericKeypad*>(QStringLiteral("cashKeypad"));
    }
    void openPinEntry()
    {
        // With no current user the login view is built for signing in.
        s.session.setCurrentUser(nullptr);
        login = std::make_unique<LoginView>(&s.env, s.session);
        // PIN mode, so that pinField and pinPad are among its children.
        login->viewModel().setIsUsingPin(true);
        showActive(*login);
        settle();
        field = login->findChild<QLineEdit*>(QStringLiteral("pinField"));
        keypad = login->findChild<NumericKeypad*>(QStringLiteral("pinPad"));
    }
    // Sends each key with its modifiers through press, in order; the selection helpers below are
    // built on it.
    void keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> presses)
    {
        for (const auto& [key, mods] : presses)
            press(key, mods);
    }
    QString lineTotal() const
    {
        auto* label = workspace->quantitySheet() ? workspace->quantitySheet()->findChild<QLabel*>(QStringLiteral("quantityLineTotal")) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
};

namespace {

using K = KeypadReplacesSelection;
using Pad = KeypadCase::Pad;
const QString kErase = QString(NumericKeypad::eraseKey);

void nothing(K&) {}
void selectAll(K& f) { f.keys({{Qt::Key_A, Qt::ControlModifier}}); }
void toTheEnd(K& f) { f.keys({{Qt::Key_End, Qt::NoModifier}}); }
// End then Shift+Left twice selects the last two characters: in "12.34" that is "34", so the key
// "5" gives "12.5".
void lastTwo(K& f) { f.keys({{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Left, Qt::ShiftModifier}}); }
void lastOne(K& f) { f.keys({{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::ShiftModifier}}); }
// Home then Shift+Right selects the first character: "0.2" selects "0", key "1" gives "1.2"
// (German "1,2"), 1.2 × 18 = ₵21.60.
void firstOne(K& f) { f.keys({{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Right, Qt::ShiftModifier}}); }

const std::vector<KeypadCase>& keypadCases()
{
    // Built once; ValuesIn copies it when the suite is instantiated.
    static const std::vector<KeypadCase> cases{
        // The quantity sheet opens with the line's amount selected.
        {"Quantity, the amount selected as the sheet opens", Pad::quantity, false, "", nothing, {"1", ".", "2", "5"}, "1.25", "₵22.50"},
        {"Quantity, the amount selected as the sheet opens, German", Pad::quantity, true, "", nothing, {"1", ".", "2", "5"}, "1,25", "₵22.50"},
        {"Quantity, the cursor after the amount", Pad::quantity, false, "", toTheEnd, {"5"}, "0.25", "₵4.50"},
        {"Quantity, the cursor after the amount, German", Pad::quantity, true, "", toTheEnd, {"5"}, "0,25", "₵4.50"},
        {"Quantity, its last digit selected", Pad::quantity, false, "", lastOne, {"5"}, "0.5", "₵9.00"},
        {"Quantity, its first digit selected", Pad::quantity, true, "", firstOne, {"1"}, "1,2", "₵21.60"},
        {"Quantity, the amount selected, erase", Pad::quantity, false, "", nothing, {kErase}, "", "₵0.00"},
        {"Quantity, the amount selected, the decimal key", Pad::quantity, true, "", nothing, {".", "5"}, "0,5", "₵9.00"},
        // The payment sheet's cash tendered.
        {"Cash tendered, all selected", Pad::cashTendered, false, "50", selectAll, {"2", "0"}, "20"},
        {"Cash tendered, all selected, German", Pad::cashTendered, true, "50,5", selectAll, {"1", ".", "5"}, "1,5"},
        {"Cash tendered, nothing selected", Pad::cashTendered, false, "50", nothing, {"0"}, "500"},
        {"Cash tendered, the cents selected", Pad::cashTendered, false, "12.34", lastTwo, {"5"}, "12.5"},
        {"Cash tendered, the cents selected, German", Pad::cashTendered, true, "12,34", lastTwo, {"5"}, "12,5"},
        {"Cash tendered, the cents selected, the decimal key", Pad::cashTendered, false, "12.34", lastTwo, {"."}, "12."},
        // The sign-in screen's PIN pad.
        {"PIN, all selected", Pad::pin, false, "1111", selectAll, {"2", "4", "6", "8"}, "2468"},
        {"PIN, the last two digits selected", Pad::pin, true, "2400", lastTwo, {"6", "8"}, "2468"},
        {"PIN, the first digit selected", Pad::pin, false, "0468", firstOne, {"2"}, "2468"},
        {"PIN, nothing selected", Pad::pin, false, "24", nothing, {"6", "8"}, "2468"},
        {"PIN, all selected, erase", Pad::pin, false, "2468", selectAll, {kErase}, ""},
    };
    return cases;
}

} // namespace

TEST_P(KeypadReplacesSelection, AKeyReplacesWhatIsSelectedAndOtherwiseTheKeypadsRulesStand)
{
    const KeypadCase& c = GetParam();
    c.select(*this);
    for (const QString& key : c.keys) {
        ASSERT_NE(keypad, nullptr) << "the keypad is still there";
        // Keys come from mouse clicks on the keypad, not keystrokes; settle after each lets the
        // field update before the next.
        QTest::mouseClick(keypad->keyButton(key), Qt::LeftButton);
        settle();
    }
    ASSERT_NE(field, nullptr) << "the field is still there";
    EXPECT_EQ(field->text().toStdString(), c.expected);
    // Focus still on the field shows the keypad buttons did not take it.
    EXPECT_EQ(QApplication::focusWidget(), field) << "the keys take no keyboard";
    if (c.lineTotal) {
        EXPECT_EQ(lineTotal().toStdString(), c.lineTotal);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKeypad, KeypadReplacesSelection, ::testing::ValuesIn(keypadCases()),
                         [](const ::testing::TestParamInfo<KeypadCase>& info) { return tillCaseName(info.param.name); });
