// An item scanned while the payment sheet shows goes into the sale being paid, whichever of the
// sheet's fields has the keyboard (or none): the sheet shows the new total, its amounts and
// change follow, the field keeps what the cashier had typed there and nothing is completed. The
// same keys typed by a person, then Return, complete the sale as ever. The keys are timed by the
// test's own clock, so a busy machine cannot make a person's typing look like a scanner's.
#include "App/TillWindow.h"
#include "Components/ScanNotice.h"
#include "Models/Customer.h"
#include "Models/Payment.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "ViewModels/PaymentSheetModel.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Where the keyboard is on the sheet when the scan comes, and what the cashier had typed there.
struct SheetField {
    const char* name;
    PaymentSheetModel::Mode mode;
    // The field's object name, and which split row it is on; none: the sheet itself has the keyboard.
    const char* field;
    int row;
    // Typed by hand before the scan.
    const char* before;
    // Typed by hand instead of the scan, then Return: the sale completes.
    const char* byHand;
};

struct TypedOverCase {
    SheetField field;
    bool scanner;
};

void PrintTo(const TypedOverCase& c, std::ostream* os) { *os << c.field.name << (c.scanner ? " scanned" : " by hand"); }

namespace {

const QString sardinesCode = QStringLiteral("6001234500017");

using PayMode = PaymentSheetModel::Mode;

const SheetField sheetFields[] = {
    {"Cash Tendered", PayMode::cash, "cashTenderedField", 0, "100", "100.00"},
    {"Card authorisation code", PayMode::card, "referenceField", 0, "", "A12345"},
    {"Mobile Money reference", PayMode::mobileMoney, "referenceField", 0, "0244", "6001234500017"},
    {"On Account note", PayMode::onAccount, "onAccountNoteField", 0, "Pay Friday", "Pay on Friday"},
    {"Split first amount", PayMode::split, "splitAmountField", 0, "40.00", "40.00"},
    {"Split first tendered", PayMode::split, "splitTenderedField", 0, "50", "50.00"},
    {"Split second amount", PayMode::split, "splitAmountField", 1, "14", "14.00"},
    {"No field, on Card", PayMode::card, nullptr, 0, "", "1234"},
};

std::vector<TypedOverCase> typedOverCases()
{
    std::vector<TypedOverCase> out;
    for (const SheetField& f : sheetFields)
        for (const bool scanner : {true, false})
            out.push_back({f, scanner});
    return out;
}

} // namespace

struct ScanOverPaymentSheet : TillWindow {
    Product* bread = nullptr;
    Product* sardines = nullptr;
    Customer* customer = nullptr;
    // The keys' clock, in milliseconds.

    void SetUp() override
    {
        bread = s.product(QStringLiteral("Bread"), 54);
        bread->setBarcode(QStringLiteral("6001234500001"));
        sardines = s.product(QStringLiteral("Sardines"), 12.5);
        sardines->setBarcode(sardinesCode);
        customer = s.customer(QStringLiteral("Bank Road Stores"));
        customer->setAllowCredit(true);
        open();
        // Bread in the cart for Bank Road Stores, ₵54.00 to pay.
        press(Qt::Key_F, Qt::ControlModifier);
        typeIntoFocus(QStringLiteral("6001234500001"));
        press(Qt::Key_Return);
        Cart cart = vm.cart();
        cart.setCustomer(customer);
        vm.setCart(cart);
        settle();
        ASSERT_EQ(vm.cart().lines.size(), 1u);
    }

    PaymentSheetHost* sheet() const { return workspace->paymentSheet(); }
    template <class T = QWidget> T* find(const QString& name, int row = 0) const
    {
        if (!sheet())
            return nullptr;
        if (name.startsWith(QStringLiteral("split"))) {
            const QList<QWidget*> rows = sheet()->findChildren<QWidget*>(QStringLiteral("splitRow"));
            return row < rows.size() ? rows[row]->findChild<T*>(name) : nullptr;
        }
        return sheet()->findChild<T*>(name);
    }
    QString label(const char* name) const
    {
        QLabel* l = find<QLabel>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<no sheet>");
    }
    QString fieldText(const QString& name) const
    {
        QLineEdit* field = find<QLineEdit>(name);
        return field ? field->text() : QStringLiteral("<no sheet>");
    }
    QStringList quickCash() const
    {
        QStringList out;
        for (QPushButton* b : sheet()->findChildren<QPushButton*>(QStringLiteral("quickCashButton")))
            out << b->text();
        return out;
    }
    double quantityOf(const Product* product) const
    {
        for (const CartLine& line : vm.cart().lines)
            if (line.product == product)
                return line.quantity;
        return 0;
    }

    // Pay: the payment sheet, on the mode chosen, timed by the test's clock.
    void pay(PayMode mode)
    {
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_NE(sheet(), nullptr);
        ASSERT_TRUE(sheet()->isVisible());
        sheet()->setKeyClock([this] { return now; });
        for (QPushButton* b : sheet()->findChildren<QPushButton*>(QStringLiteral("paymentModeButton")))
            if (b->text() == PaymentSheetModel::title(mode))
                QTest::mouseClick(b, Qt::LeftButton);
        settle();
        ASSERT_EQ(sheet()->sheet().mode(), mode);
    }

    // The rows of a split, as the cashier filled them before the scan: 40 in cash, 14 on a card.
    void fillSplit()
    {
        ScreenTest::retype(find<QLineEdit>(QStringLiteral("splitAmountField"), 0), QStringLiteral("40.00"));
        ScreenTest::retype(find<QLineEdit>(QStringLiteral("splitAmountField"), 1), QStringLiteral("14"));
        settle();
    }
    // What the sheet read from the field (what Complete Sale would take).
    QString modelText(const SheetField& f) const
    {
        const PaymentSheetModel& model = sheet()->sheet();
        const QString field = QString::fromLatin1(f.field);
        if (field == QStringLiteral("cashTenderedField"))
            return model.cashTenderedText();
        if (field == QStringLiteral("splitAmountField"))
            return model.splitRows()[std::size_t(f.row)].amountText;
        if (field == QStringLiteral("splitTenderedField"))
            return model.splitRows()[std::size_t(f.row)].tenderedText;
        return model.referenceText();
    }
};

struct ScanOverPaymentField : ScanOverPaymentSheet, ::testing::WithParamInterface<TypedOverCase> {};

TEST_P(ScanOverPaymentField, AScanGoesIntoTheSaleAndTypingByHandCompletesIt)
{
    const SheetField& f = GetParam().field;
    ASSERT_NO_FATAL_FAILURE(pay(f.mode));
    EXPECT_EQ(label("paymentTotalLabel"), QStringLiteral("₵54.00"));
    if (f.mode == PayMode::split)
        fillSplit();
    // Guarded: the field goes with its sheet, and a split row's with its row.
    QPointer<QLineEdit> field;
    if (f.field) {
        field = find<QLineEdit>(QString::fromLatin1(f.field), f.row);
        ASSERT_NE(field, nullptr);
        ScreenTest::retype(field, QString());
        ASSERT_TRUE(field->hasFocus());
        typeByHand(QString::fromLatin1(f.before));
        ASSERT_NE(field, nullptr) << "the field is still there";
        ASSERT_EQ(field->text(), QString::fromLatin1(f.before));
    } else {
        QApplication::focusWidget()->clearFocus();
        ASSERT_EQ(QApplication::focusWidget(), nullptr);
        ASSERT_EQ(QApplication::activeWindow(), sheet());
    }

    if (GetParam().scanner) {
        scan(sardinesCode);
        EXPECT_EQ(quantityOf(sardines), 1) << "the scanned item is in the sale";
        EXPECT_EQ(s.ctx.count<Sale>(), 0) << "nothing was completed";
        ASSERT_TRUE(sheet() && sheet()->isVisible()) << "the sheet is still open";
        EXPECT_EQ(label("paymentTotalLabel"), QStringLiteral("₵66.50"));
        if (f.field) {
            ASSERT_NE(field, nullptr) << "the field is still there";
            EXPECT_EQ(field->text(), QString::fromLatin1(f.before)) << "the field keeps what was typed there";
            EXPECT_EQ(modelText(f), QString::fromLatin1(f.before)) << "and the sheet reads it so";
            EXPECT_TRUE(field->hasFocus());
        }
        EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QStringLiteral(" | ")).toStdString();
        return;
    }

    // The same keys by a person: the sale is completed, without the item.
    if (f.field) {
        ASSERT_NE(field, nullptr) << "the field is still there";
        ScreenTest::retype(field, QString());
    }
    typeByHand(QString::fromLatin1(f.byHand), true);
    EXPECT_EQ(quantityOf(sardines), 0);
    ASSERT_EQ(s.ctx.count<Sale>(), 1) << presenter.shown.join(QStringLiteral(" | ")).toStdString();
    Sale* sale = vm.lastCompletedSale();
    ASSERT_NE(sale, nullptr);
    EXPECT_DOUBLE_EQ(sale->total(), 54);
    const auto payments = sale->payments();
    ASSERT_FALSE(payments.empty());
    if (f.mode == PayMode::cash) {
        EXPECT_DOUBLE_EQ(payments[0]->tenderedAmount(), 100);
    } else if (f.mode == PayMode::split) {
        EXPECT_EQ(payments.size(), 2u);
    } else if (f.field) {
        EXPECT_EQ(payments[0]->reference(), QString::fromLatin1(f.byHand));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryField, ScanOverPaymentField, ::testing::ValuesIn(typedOverCases()),
                         [](const ::testing::TestParamInfo<TypedOverCase>& info) {
                             return tillCaseName(info.param.field.name) + (info.param.scanner ? "Scanned" : "ByHand");
                         });

// On Cash the quick-cash amounts and the change follow the total with the scanned item.
TEST_F(ScanOverPaymentSheet, QuickCashAndChangeFollowTheScannedItem)
{
    ASSERT_NO_FATAL_FAILURE(pay(PayMode::cash));
    const QStringList before = quickCash();
    typeByHand(QStringLiteral("100"));
    EXPECT_EQ(label("changeDueLabel"), QStringLiteral("₵46.00"));
    scan(sardinesCode);
    ASSERT_TRUE(sheet() && sheet()->isVisible()) << "the sheet is still open";
    EXPECT_EQ(label("paymentTotalLabel"), QStringLiteral("₵66.50"));
    EXPECT_EQ(fieldText(QStringLiteral("cashTenderedField")), QStringLiteral("100"));
    EXPECT_EQ(label("changeDueLabel"), QStringLiteral("₵33.50"));
    EXPECT_NE(quickCash(), before);
    ASSERT_FALSE(quickCash().isEmpty());
    EXPECT_EQ(quickCash().front(), QStringLiteral("₵66.50"));
    // Return by hand now takes the ₵100 for both items.
    now += 1000;
    press(Qt::Key_Return);
    ASSERT_EQ(s.ctx.count<Sale>(), 1);
    EXPECT_DOUBLE_EQ(vm.lastCompletedSale()->total(), 66.5);
    EXPECT_DOUBLE_EQ(vm.lastCompletedSale()->payments()[0]->changeGiven(), 33.5);
}

// A scanned item sold by measure asks its amount over the sheet; an inactive one gives its
// message on the sheet; an unknown code adds nothing. None of them completes the sale.
TEST_F(ScanOverPaymentSheet, MeasuredInactiveAndUnknownScansAsFromTheScanField)
{
    Product* sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
    sugar->setBarcode(QStringLiteral("6001234500024"));
    Product* oil = s.product(QStringLiteral("Old Oil"), 30);
    oil->setBarcode(QStringLiteral("6001234500031"));
    oil->setIsActive(false);
    settle();
    ASSERT_NO_FATAL_FAILURE(pay(PayMode::mobileMoney));
    typeByHand(QStringLiteral("0244"));

    scan(QStringLiteral("6001234500099"));
    EXPECT_EQ(vm.cart().lines.size(), 1u);
    EXPECT_EQ(fieldText(QStringLiteral("referenceField")), QStringLiteral("0244"));

    scan(QStringLiteral("6001234500031"));
    EXPECT_EQ(quantityOf(oil), 0);
    ScanNotice* notice = ScanNotice::of(sheet());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("Old Oil is inactive and cannot be sold."));
    EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QStringLiteral(" | ")).toStdString();

    scan(QStringLiteral("6001234500024"));
    const QPointer<QuantityEntrySheet> amount = workspace->quantitySheet();
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(amount->isVisible());
    EXPECT_EQ(quantityOf(sugar), 0);
    // 1.5 kg: on the sheet's total, and still nothing completed.
    ScreenTest::retype(amount->findChild<QLineEdit*>(QStringLiteral("quantityField")), QStringLiteral("1.5"));
    QTest::mouseClick(amount->findChild<QPushButton*>(QStringLiteral("quantityConfirmButton")), Qt::LeftButton);
    settle();
    EXPECT_EQ(quantityOf(sugar), 1.5);
    EXPECT_EQ(s.ctx.count<Sale>(), 0);
    ASSERT_TRUE(sheet() && sheet()->isVisible());
    EXPECT_EQ(label("paymentTotalLabel"), QStringLiteral("₵72.00"));
    EXPECT_EQ(fieldText(QStringLiteral("referenceField")), QStringLiteral("0244"));
}

// A code with letters scanned over a split row's method picker leaves the method as chosen (a
// letter typed there chooses the method it begins).
TEST_F(ScanOverPaymentSheet, ACodeWithLettersLeavesTheSplitMethodAsChosen)
{
    Product* tea = s.product(QStringLiteral("Tea"), 20);
    tea->setBarcode(QStringLiteral("MX4471"));
    settle();
    ASSERT_NO_FATAL_FAILURE(pay(PayMode::split));
    fillSplit();
    const QPointer<QComboBox> picker = find<QComboBox>(QStringLiteral("splitMethodPicker"), 1);
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    ASSERT_EQ(picker->currentText(), QStringLiteral("Card"));
    scan(QStringLiteral("MX4471"));
    EXPECT_EQ(quantityOf(tea), 1);
    ASSERT_TRUE(sheet() && sheet()->isVisible());
    ASSERT_NE(picker, nullptr) << "the row's method picker is still there";
    EXPECT_EQ(picker->currentText(), QStringLiteral("Card"));
    EXPECT_EQ(sheet()->sheet().splitRows()[1].method, PaymentMethodType::card);
}
