// A code the till refuses, scanned while one of its sheets, pop-overs, prompts or menus shows:
// that window says what the scan field would have said of the same code (a code nothing has, an
// inactive product), on itself where the cashier is looking, without an alert to click away. The
// sale is unchanged, the keyboard stays where it was, and the next good scan goes in and takes
// the words away. The keys are timed by the test's own clock.
#include "App/TillWindow.h"
#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/ScanNotice.h"
#include "Models/Product.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"
#include "Views/POS/SendReceiptSheet.h"
#include "support/ShownWidget.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Each case gets a new fixture. SetUp fills the store, opens the till and puts one bread in the
// cart, and only then does the case's sheet open over it.
struct ScanRefusedOverTillSheets;

// One window that a refused scan is tried over. `name` labels the case in gtest output and,
// through tillCaseName, in the generated test name.
struct RefusingSheet {
    const char* name;
    // Opens the window over the till, the keyboard where a cashier's would be, and gives the window.
    std::function<QWidget*(ScanRefusedOverTillSheets&)> open;
};

// A code the till refuses, with a readable name that is used the same way as RefusingSheet's.
struct RefusedCode {
    const char* name;
    const char* code;
};

// One parameter of the suite. Both pointers point into the static tables built by sheets() and
// codes, which live for the whole run, so the pointers stay valid in every test.
struct RefusedOverSheet {
    const RefusingSheet* sheet;
    const RefusedCode* code;
};

// Lets gtest print a failing parameter as its sheet and code names instead of as the raw bytes of
// two pointers.
void PrintTo(const RefusedOverSheet& c, std::ostream* os) { *os << c.sheet->name << ", " << c.code->name; }

struct ScanRefusedOverTillSheets : TillWindow, ::testing::WithParamInterface<RefusedOverSheet> {
    // Scanned last in every case. It must land in the sale, which shows that the refused scan left
    // the till still taking scans.
    inline static const QString sardinesCode = QStringLiteral("6001234500017");
    Product* bread = nullptr;
    Product* sardines = nullptr;
    // Holds the question box of the last case so it outlives the opener's lambda. Reset in
    // TearDown before the base tear-down, so the box is gone before the window that is its Qt
    // parent.
    std::unique_ptr<QMessageBox> box;

    void SetUp() override
    {
        s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
        bread = s.product(QStringLiteral("Bread"), 54);
        bread->setBarcode(QStringLiteral("6001234500001"));
        sardines = s.product(QStringLiteral("Sardines"), 12.5);
        sardines->setBarcode(sardinesCode);
        // A kg product and a customer round out the store; the test never scans either of them.
        Product* sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
        sugar->setBarcode(QStringLiteral("6001234500024"));
        Product* tuna = s.product(QStringLiteral("Tinned Tuna"), 20);
        tuna->setBarcode(QStringLiteral("6001234500031"));
        // Its barcode is the "an inactive product" entry of the codes table, so that case scans a
        // product that exists but is switched off.
        tuna->setIsActive(false);
        s.customer(QStringLiteral("Bank Road Stores"));
        open();
        // The lambda captures `this`, so each key reads `now` at the moment it is timed rather
        // than a copy taken here.
        workspace->setKeyClock([this] { return now; });
        // Every case starts from this single bread line. The line-level sheets open on
        // lineOf(bread), and the test checks that the sale is exactly "Breadx1" before it opens
        // anything.
        vm.addToCart(bread);
        settle();
    }
    void TearDown() override
    {
        box.reset();
        TillWindow::TearDown();
    }

    // Lines are matched by product pointer and the first match wins. A product with no line gives
    // a null QUuid.
    QUuid lineOf(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l.id;
        return {};
    }
    // Gives 0 when the product has no line, so a scan that added nothing reads as 0 and fails the
    // comparison instead of the lookup.
    double quantityOf(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l.quantity;
        return 0;
    }
    // The sale as the cart shows it: each line's name and quantity.
    QStringList sale() const
    {
        QStringList out;
        for (const CartLine& l : vm.cart().lines)
            out << (l.product ? l.product->name() : QString()) + QLatin1Char('x') + QString::number(l.quantity);
        return out;
    }
    // Skips hidden ApprovalSheets that earlier steps may have left under the workspace. Returns
    // null when none is on show, and the test's ASSERT_NE then fails on that.
    ApprovalSheet* approvalSheet() const
    {
        for (ApprovalSheet* sheet : workspace->findChildren<ApprovalSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
    // What the scan field says when the code is scanned into it with nothing over the till: the
    // alert's message, or the words under it where the products would be. The field is emptied after.
    QStringList scanFieldSays(const QString& code)
    {
        auto* field = shownWidget<QLineEdit>(QStringLiteral("posSearchField"));
        // EXPECT rather than ASSERT, because gtest's fatal asserts only compile in functions that
        // return void.
        EXPECT_EQ(keyboard(), field);
        // Counting the alerts before the scan tells a new alert apart from any shown earlier.
        const qsizetype alerts = presenter.shown.size();
        scan(code);
        QStringList words;
        if (presenter.shown.size() > alerts)
            words << presenter.shown.last().section(QStringLiteral(": "), 1);
        else if (auto* empty = shownWidget<EmptyStateView>(QStringLiteral("productsEmptyState")))
            words << empty->title() << empty->message();
        // Emptying the field takes away the search's empty-state words and leaves the field ready
        // for the case's own scan.
        ScreenTest::retype(field, QString());
        settle();
        return words;
    }
};

namespace refusedOverSheets {

using F = ScanRefusedOverTillSheets;

const std::vector<RefusingSheet>& sheets()
{
    // A function-local static is built once, so the pointers that cases() takes into it stay valid
    // for every test.
    static const std::vector<RefusingSheet> cases{
        {"Payment",
         [](F& f) -> QWidget* {
             // The payment sheet is opened through the till's action bus, the same way its action
             // runs, not by calling the sheet directly.
             POSActionBus::run(f.bus.completeSale());
             f.settle();
             return f.workspace->paymentSheet();
         }},
        {"Receipt",
         [](F& f) -> QWidget* {
             // The cash payment of 54 matches the bread's price from SetUp, so the sale completes
             // and the receipt sheet comes up.
             f.workspace->completeSale({PaymentInput{PaymentMethodType::cash, 54, 54, {}}});
             f.settle();
             return f.workspace->receiptSheet();
         }},
        {"Send Receipt",
         [](F& f) -> QWidget* {
             f.workspace->completeSale({PaymentInput{PaymentMethodType::cash, 54, 54, {}}});
             f.settle();
             ReceiptView* receipt = f.workspace->receiptSheet();
             // Returning null makes the test's ASSERT_NE fail here instead of dereferencing a
             // missing receipt.
             if (!receipt)
                 return nullptr;
             receipt->openSendSheet(ReceiptChannel::email);
             f.settle();
             return receipt->sendSheet();
         }},
        {"Line quantity",
         [](F& f) -> QWidget* {
             // Marking the bread line's quantity as being edited is what brings up the quantity
             // sheet.
             f.vm.setEditingQuantityLineID(f.lineOf(f.bread));
             f.settle();
             return f.workspace->quantitySheet();
         }},
        {"Approval",
         [](F& f) -> QWidget* {
             f.workspace->cartPanel()->openDiscountPopover(f.lineOf(f.bread));
             f.settle();
             // A discount of 30 is typed into the popover and applied. The case expects that to
             // need an approval, and returns the visible approval sheet, or null if none appeared.
             ScreenTest::retype(shownWidget<QLineEdit>(QStringLiteral("lineDiscountPopoverField")), QStringLiteral("30"));
             QTest::mouseClick(shownWidget<QPushButton>(QStringLiteral("lineDiscountPopoverApply")), Qt::LeftButton);
             f.settle();
             return f.approvalSheet();
         }},
        {"Held Sales",
         [](F& f) -> QWidget* {
             // A held sale to list, and bread in the cart again.
             f.workspace->model().holdSale();
             // Holding is expected to empty the cart, so bread goes back in. The recall sheet then
             // has a held sale to list while the current sale still has a line.
             f.vm.addToCart(f.bread);
             f.settle();
             POSActionBus::run(f.bus.recallSale());
             f.settle();
             return f.workspace->heldSalesSheet();
         }},
        {"Customer picker",
         [](F& f) -> QWidget* {
             QTest::mouseClick(shownWidget<QPushButton>(QStringLiteral("customerButton")), Qt::LeftButton);
             f.settle();
             return shownWidget(QStringLiteral("customerPicker"));
         }},
        {"Line discount popover",
         [](F& f) -> QWidget* {
             f.workspace->cartPanel()->openDiscountPopover(f.lineOf(f.bread));
             f.settle();
             return shownWidget(QStringLiteral("lineDiscountPopover"));
         }},
        {"Line price popover",
         [](F& f) -> QWidget* {
             f.workspace->cartPanel()->openPricePopover(f.lineOf(f.bread));
             f.settle();
             return shownWidget(QStringLiteral("pricePopover"));
         }},
        {"A line's menu",
         [](F& f) -> QWidget* {
             CartLineRow* row = nullptr;
             // Finds the row of the bread line. With no such row it returns null, which fails the
             // test's assert.
             for (CartLineRow* r : f.workspace->cartPanel()->rows())
                 if (r->lineID() == f.lineOf(f.bread))
                     row = r;
             if (!row)
                 return nullptr;
             auto* menu = row->findChild<QMenu*>(QStringLiteral("lineMenu"));
             auto* button = row->findChild<QWidget*>(QStringLiteral("lineMenuButton"));
             // popup() shows the menu just under its button without blocking, unlike exec(), so
             // the test carries on while it is open.
             menu->popup(button->mapToGlobal(QPoint(0, button->height())));
             f.settle();
             return menu;
         }},
        {"A question over the till",
         [](F& f) -> QWidget* {
             // Parented to the main window and shown with open(), which makes the box window-modal
             // without blocking, unlike exec().
             f.box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("New Sale"), QStringLiteral("Discard the sale?"),
                                                   QMessageBox::Ok | QMessageBox::Cancel, &f.window);
             f.box->open();
             f.settle();
             return f.box.get();
         }},
    };
    return cases;
}

// The first code matches no barcode given in SetUp. The second is the product SetUp makes
// inactive.
const RefusedCode codes[] = {
    {"a code nothing has", "2000000012345"},
    {"an inactive product", "6001234500031"},
};

std::vector<RefusedOverSheet> cases()
{
    // One parameter for each pair, pointing into the static sheets and codes, in sheet order and
    // then code order.
    std::vector<RefusedOverSheet> out;
    for (const RefusingSheet& sheet : sheets())
        for (const RefusedCode& code : codes)
            out.push_back({&sheet, &code});
    return out;
}

} // namespace refusedOverSheets

TEST_P(ScanRefusedOverTillSheets, TheWindowSaysWhatTheScanFieldSaysAndTheNextScanGoesIn)
{
    const QString code = QString::fromLatin1(GetParam().code->code);
    // Learns, with nothing over the till, what the scan field says of this code. Each of those
    // words must appear later in the window's notice.
    const QStringList words = scanFieldSays(code);
    ASSERT_FALSE(words.isEmpty()) << "the scan field says something of it";
    // The refused scan in the field left the single bread line as it was.
    ASSERT_TRUE(sale() == QStringList{QStringLiteral("Breadx1")});

    // A QPointer turns null if the window is deleted. Later checks can then tell a closed and
    // deleted window from a live one without touching freed memory.
    const QPointer<QWidget> window = GetParam().sheet->open(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(keyboard() == window || window->isAncestorOf(keyboard())) << "the keyboard is on the window";
    // Remembered so the test can check that the scan over the window leaves focus where it was.
    const QPointer<QWidget> keys = keyboard();
    const QStringList before = sale();
    const qsizetype alerts = presenter.shown.size();

    // The same code again, this time with the window over the till.
    scan(code);
    ASSERT_TRUE(window && window->isVisible()) << "the window is still open";
    EXPECT_EQ(sale(), before) << "the sale is unchanged";
    EXPECT_EQ(presenter.shown.size(), alerts) << "no alert to click away: " << presenter.shown.join(QStringLiteral(" | ")).toStdString();
    ScanNotice* notice = ScanNotice::of(window);
    ASSERT_NE(notice, nullptr) << "the window says nothing";
    EXPECT_TRUE(notice->isVisible());
    // The notice is the window's own child, not a widget of the till underneath it.
    EXPECT_EQ(notice->parentWidget(), window.data());
    const QRect sheetAt(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int near = ScanNotice::gap + 1;
    // The window's global rectangle is grown by gap + 1 on every side, and the notice must touch
    // that. With a gap of g, the notice may stand up to g pixels off the window's edge and still
    // pass.
    EXPECT_TRUE(sheetAt.adjusted(-near, -near, near, near).intersects(notice->geometry())) << "against the window";
    for (const QString& word : words)
        EXPECT_TRUE(notice->text().contains(word)) << notice->text().toStdString() << " lacks " << word.toStdString();
    EXPECT_EQ(keyboard(), keys.data()) << "the keyboard stays where it was";
    // Only when focus sat in a text field: a key typed afterwards must still land at the end of
    // that field.
    if (auto* field = qobject_cast<QLineEdit*>(keys.data())) {
        typeByHand(QStringLiteral("7"));
        EXPECT_TRUE(field->text().endsWith(QLatin1Char('7'))) << "typing goes on: " << field->text().toStdString();
    }

    // The good code must go in whether or not the window is still open.
    scan(sardinesCode);
    EXPECT_EQ(quantityOf(sardines), 1) << "the next scan goes into the sale";
    // Short-circuits on a null window. `notice` is the window's child and would have been deleted
    // with it, so it is only read while the window lives.
    EXPECT_TRUE(!window || !notice->isVisible()) << "and takes the words away";
}

// Every sheet crossed with every code: 11 sheets times 2 codes gives 22 cases, each named from
// both of its names.
INSTANTIATE_TEST_SUITE_P(EverySheet, ScanRefusedOverTillSheets, ::testing::ValuesIn(refusedOverSheets::cases()),
                         [](const ::testing::TestParamInfo<RefusedOverSheet>& info) {
                             return tillCaseName(info.param.sheet->name) + "_" + tillCaseName(info.param.code->name);
                         });
