// An item scanned while any of the till's other sheets, pop-overs, prompts or menus shows goes
// into the sale as from the scan field: that window stays open, the field with the keyboard keeps
// what the cashier had typed there and its Return does nothing (no held sale recalled, no PIN
// tried, no discount, price or quantity applied, no customer chosen, no receipt sent). The same
// keys typed by a person, then Return, do what that window does on Return. A code the till
// refuses (nothing has it, an inactive product) is said on that window in the scan field's words,
// without an alert to click away. The keys are timed by the test's own clock.
#include "App/TillWindow.h"
#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/ScanNotice.h"
#include "Models/Customer.h"
#include "Models/Product.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"
#include "Views/POS/SendReceiptSheet.h"
#include "support/ShownWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

// Declared ahead so the case type below can hold functions that take the fixture, which is defined
// after it.
struct TillSheetsOverTheTill;

// One window over the till. The scan-or-hand test uses every member; the refused-code test calls
// only open, so the sale sheets leave the rest empty.
struct TillSheetCase {
    const char* name;
    // Opens the window over the till, the keyboard where a cashier's would be, and gives the window.
    std::function<QWidget*(TillSheetsOverTheTill&)> open;
    // Typed by hand before the scan, into the field with the keyboard; none: the field is left as it opened.
    const char* before;
    // Typed by hand instead, then Return (into a field emptied first).
    const char* byHand;
    // What Return did not do over the scan.
    std::function<void(TillSheetsOverTheTill&)> nothingDone;
    // What Return did after a person's keys.
    std::function<void(TillSheetsOverTheTill&)> returnDone;
};

// A window case paired with how its keys arrive. The pointer refers into the static list built by
// tillSheets(), which lasts for the whole run.
struct TillSheetScan {
    const TillSheetCase* sheet;
    bool scanner;
};

// Gives gtest a readable parameter in failure messages, such as "Held Sales scanned".
void PrintTo(const TillSheetScan& c, std::ostream* os) { *os << c.sheet->name << (c.scanner ? " scanned" : " by hand"); }

// A code the till refuses, with a name used in test names.
struct RefusedCode {
    const char* name;
    const char* code;
};

// A window paired with a refused code. Both pointers refer into static storage.
struct RefusedOverSheet {
    const TillSheetCase* sheet;
    const RefusedCode* code;
};

void PrintTo(const RefusedOverSheet& c, std::ostream* os) { *os << c.sheet->name << ", " << c.code->name; }

// The till with bread in the cart, and the products and customers the windows over it use.
struct TillSheetsOverTheTill : TillWindow {
    inline static const QString sardinesCode = QStringLiteral("6001234500017");
    Product* bread = nullptr;
    Product* sardines = nullptr;
    Product* sugar = nullptr;
    Customer* bank = nullptr;
    // A window of Qt's own over the till, and what it ended with.
    std::unique_ptr<QMessageBox> box;
    // Stays -1 until the box's finished signal writes its result, so -1 means the question was
    // never answered.
    int boxResult = -1;

    // The admin PIN set here is the "1234" the approval cases type by hand. Bread is put straight
    // into the cart, so every case starts with one line of one bread.
    void SetUp() override
    {
        s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
        bread = s.product(QStringLiteral("Bread"), 54);
        bread->setBarcode(QStringLiteral("6001234500001"));
        sardines = s.product(QStringLiteral("Sardines"), 12.5);
        sardines->setBarcode(sardinesCode);
        sugar = s.product(QStringLiteral("Loose Sugar"), 12, 50, 0, ProductType::inventory, SellingUnit::kg);
        sugar->setBarcode(QStringLiteral("6001234500024"));
        Product* tuna = s.product(QStringLiteral("Tinned Tuna"), 20);
        tuna->setBarcode(QStringLiteral("6001234500031"));
        // The inactive product's code is the second of the refused codes.
        tuna->setIsActive(false);
        bank = s.customer(QStringLiteral("Bank Road Stores"));
        // A second customer, so the picker lists more than Bank Road Stores.
        s.customer(QStringLiteral("Kofi"));
        open();
        // Keys reaching the workspace are timed by now, so how fast they seem to come is set by
        // the test and not by the machine.
        workspace->setKeyClock([this] { return now; });
        vm.addToCart(bread);
        settle();
    }
    // The box is deleted before the base class's tear-down runs, so that tear-down never meets a
    // question still open over the till.
    void TearDown() override
    {
        box.reset();
        TillWindow::TearDown();
    }

    // Returns the first cart line for the product, or a value-initialised CartLine when the
    // product is not in the cart. quantityOf reads that line's quantity either way.
    CartLine line(const Product* product) const
    {
        for (const CartLine& l : vm.cart().lines)
            if (l.product == product)
                return l;
        return {};
    }
    double quantityOf(const Product* product) const { return line(product).quantity; }
    // Matches the panel's row to the cart line by the line's id. Returns nullptr when the product
    // has no line or no row shows it.
    CartLineRow* lineRow(const Product* product) const
    {
        for (CartLineRow* row : workspace->cartPanel()->rows())
            if (row->lineID() == line(product).id)
                return row;
        return nullptr;
    }
    // A part of a window; none without the window.
    template <class T = QWidget> QPointer<T> in(QWidget* window, const char* name) const
    {
        // A QPointer, so a caller holding the part sees it become null if its window is deleted. A
        // null window gives null.
        return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Guarded: the approval sheet deletes itself once it has closed.
    QPointer<ApprovalSheet> approvalSheet() const
    {
        // Only a visible one counts, since a closed sheet can still be found among the children
        // until its deletion runs.
        for (ApprovalSheet* sheet : workspace->findChildren<ApprovalSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
    // The sale as the cart shows it: each line's name and quantity.
    QStringList sale() const
    {
        QStringList out;
        for (const CartLine& l : vm.cart().lines)
            out << (l.product ? l.product->name() : QString()) + QLatin1Char('x') + QString::number(l.quantity);
        return out;
    }
    // What the scan field says when the code is scanned into it with nothing over the till: the
    // alert's message, or the words under it where the products would be. The field is emptied after.
    QStringList scanFieldSays(const QString& code)
    {
        // Called with nothing over the till, so the scan field must have the keyboard before the
        // scan.
        const QPointer<QLineEdit> field = shownWidget<QLineEdit>(QStringLiteral("posSearchField"));
        EXPECT_EQ(keyboard(), field);
        // The alert count is taken before the scan, so only an alert raised by this scan is read.
        const qsizetype alerts = presenter.shown.size();
        scan(code);
        QStringList words;
        // Keeps everything after the first ": " of the alert, so "Title: words" gives "words".
        // Without an alert, the empty-state title and message are used.
        if (presenter.shown.size() > alerts)
            words << presenter.shown.last().section(QStringLiteral(": "), 1);
        else if (const QPointer<EmptyStateView> empty = shownWidget<EmptyStateView>(QStringLiteral("productsEmptyState")))
            words << empty->title() << empty->message();
        // If the scan removed the field, the failure is recorded and the words gathered so far are
        // still returned.
        if (!field) {
            ADD_FAILURE() << "the scan field has gone";
            return words;
        }
        // Emptying the field afterwards means a window opened next does not start from the refused
        // code's search.
        ScreenTest::retype(field, QString());
        settle();
        return words;
    }
};

// The two suites share the fixture. Each takes its own parameter type.
struct ScanOverTillSheets : TillSheetsOverTheTill, ::testing::WithParamInterface<TillSheetScan> {};
struct ScanRefusedOverTillSheets : TillSheetsOverTheTill, ::testing::WithParamInterface<RefusedOverSheet> {};

namespace tillSheets {

using F = TillSheetsOverTheTill;

// Built once as a static, so the addresses handed to the test parameters stay valid in every test.
const std::vector<TillSheetCase>& tillSheets()
{
    static const std::vector<TillSheetCase> cases{
        {"Held Sales",
         [](F& f) -> QWidget* {
             // The bread sale is held first, leaving the cart empty and one held sale for the
             // held-sales sheet to recall.
             f.workspace->model().holdSale();
             f.settle();
             POSActionBus::run(f.bus.recallSale());
             f.settle();
             return f.workspace->heldSalesSheet();
         },
         nullptr, "12",
         [](F& f) {
             EXPECT_EQ(f.quantityOf(f.bread), 0) << "no held sale recalled";
             EXPECT_EQ(f.workspace->model().heldSaleCount(), 1);
         },
         [](F& f) {
             EXPECT_EQ(f.quantityOf(f.bread), 1) << "the held sale is recalled";
             EXPECT_EQ(f.workspace->model().heldSaleCount(), 0);
         }},
        {"Approval of a line discount, PIN",
         [](F& f) -> QWidget* {
             // Applying 30 on the bread line is expected to raise the approval sheet, which is the
             // window returned. If none shows, null is returned and the test's assertion stops it.
             f.workspace->cartPanel()->openDiscountPopover(f.line(f.bread).id);
             f.settle();
             ScreenTest::retype(shownWidget<QLineEdit>(QStringLiteral("lineDiscountPopoverField")), QStringLiteral("30"));
             QTest::mouseClick(shownWidget<QPushButton>(QStringLiteral("lineDiscountPopoverApply")), Qt::LeftButton);
             f.settle();
             return f.approvalSheet();
         },
         "12", "1234",
         [](F& f) {
             // The discount stays 0, and an empty or hidden error label shows no PIN was checked.
             EXPECT_EQ(f.line(f.bread).lineDiscount, 0) << "nothing approved";
             const QPointer<QLabel> error = f.in<QLabel>(f.approvalSheet(), "approvalErrorLabel");
             ASSERT_NE(error, nullptr) << "the approval sheet is still up";
             EXPECT_TRUE(!error->isVisible() || error->text().isEmpty()) << "no PIN tried: " << error->text().toStdString();
         },
         [](F& f) {
             EXPECT_EQ(f.line(f.bread).lineDiscount, 30) << "approved";
             EXPECT_EQ(f.approvalSheet(), nullptr);
         }},
        {"No Sale, reason",
         [](F& f) -> QWidget* {
             // The cash drawer is turned on so No Sale goes to approval and has a drawer to open.
             f.s.session.settings()->setCashDrawerEnabled(true);
             QTest::mouseClick(shownWidget<QPushButton>(QStringLiteral("noSaleButton")), Qt::LeftButton);
             f.settle();
             const QPointer<ApprovalSheet> sheet = f.approvalSheet();
             if (!sheet)
                 return nullptr;
             // The administrator's PIN given, the cashier at the reason.
             if (const QPointer<QLineEdit> pin = f.in<QLineEdit>(sheet, "adminPinField"))
                 ScreenTest::retype(pin, QStringLiteral("1234"));
             if (const QPointer<QLineEdit> reason = f.in<QLineEdit>(sheet, "approvalReasonField"))
                 reason->setFocus();
             f.settle();
             return sheet;
         },
         "Fl", "Float check",
         [](F& f) {
             const QPointer<QLabel> error = f.in<QLabel>(f.approvalSheet(), "approvalErrorLabel");
             ASSERT_NE(error, nullptr) << "the approval sheet is still up";
             EXPECT_TRUE(!error->isVisible() || error->text().isEmpty()) << "nothing tried: " << error->text().toStdString();
             EXPECT_EQ(f.drawer.prepared, 0) << "the drawer stays shut";
         },
         [](F& f) {
             EXPECT_EQ(f.drawer.prepared, 1) << "the drawer opens";
             EXPECT_EQ(f.approvalSheet(), nullptr);
         }},
        {"Customer picker search",
         [](F& f) -> QWidget* {
             // The customer button shows the picker, and its search field is where the keys go.
             QTest::mouseClick(shownWidget<QPushButton>(QStringLiteral("customerButton")), Qt::LeftButton);
             f.settle();
             return shownWidget(QStringLiteral("customerPicker"));
         },
         "Ban", "Bank",
         [](F& f) { EXPECT_EQ(f.vm.cart().customer(), nullptr) << "no customer chosen"; },
         [](F& f) {
             EXPECT_EQ(f.vm.cart().customer(), f.bank);
             EXPECT_EQ(shownWidget(QStringLiteral("customerPicker")), nullptr);
         }},
        {"Line discount popover",
         [](F& f) -> QWidget* {
             f.workspace->cartPanel()->openDiscountPopover(f.line(f.bread).id);
             f.settle();
             return shownWidget(QStringLiteral("lineDiscountPopover"));
         },
         nullptr, "5",
         [](F& f) {
             EXPECT_EQ(f.line(f.bread).lineDiscount, 0) << "no discount applied";
             EXPECT_EQ(f.approvalSheet(), nullptr) << "none asked for";
         },
         [](F& f) {
             EXPECT_EQ(f.line(f.bread).lineDiscount, 5);
             EXPECT_EQ(shownWidget(QStringLiteral("lineDiscountPopover")), nullptr);
         }},
        {"Line price popover",
         [](F& f) -> QWidget* {
             // The price popover over the bread line. With "6" left in its field, a scan must not
             // set a price.
             f.workspace->cartPanel()->openPricePopover(f.line(f.bread).id);
             f.settle();
             return shownWidget(QStringLiteral("pricePopover"));
         },
         "6", "60",
         [](F& f) {
             EXPECT_FALSE(f.line(f.bread).priceOverride.has_value()) << "no price applied";
             EXPECT_EQ(f.approvalSheet(), nullptr) << "none asked for";
         },
         [](F& f) {
             // The new price, approved first when the rules ask.
             EXPECT_TRUE(f.line(f.bread).priceOverride == 60.0 || f.approvalSheet());
             EXPECT_EQ(shownWidget(QStringLiteral("pricePopover")), nullptr);
         }},
        {"Line quantity",
         [](F& f) -> QWidget* {
             // Marking the bread line as the one being edited brings up the quantity sheet for it.
             f.vm.setEditingQuantityLineID(f.line(f.bread).id);
             f.settle();
             return f.workspace->quantitySheet();
         },
         nullptr, "3",
         [](F& f) { EXPECT_EQ(f.quantityOf(f.bread), 1) << "no quantity confirmed"; },
         [](F& f) {
             EXPECT_EQ(f.quantityOf(f.bread), 3);
             EXPECT_EQ(f.workspace->quantitySheet(), nullptr);
         }},
        {"Weight of a scanned item",
         [](F& f) -> QWidget* {
             // A scan of the product sold by kg opens the weight sheet instead of adding it, so
             // sugar stays pending until a weight is confirmed.
             f.scan(QStringLiteral("6001234500024"));
             return f.workspace->quantitySheet();
         },
         "1", "1.5",
         [](F& f) {
             EXPECT_EQ(f.quantityOf(f.sugar), 0) << "no weight confirmed";
             EXPECT_EQ(f.vm.pendingMeasuredProduct(), f.sugar);
         },
         [](F& f) {
             EXPECT_EQ(f.quantityOf(f.sugar), 1.5);
             EXPECT_EQ(f.workspace->quantitySheet(), nullptr);
         }},
        {"Send Receipt",
         [](F& f) -> QWidget* {
             // Paying exactly ₵54 in cash completes the sale and shows the receipt, from which the
             // email send sheet is opened.
             f.workspace->completeSale({PaymentInput{PaymentMethodType::cash, 54, 54, {}}});
             f.settle();
             const QPointer<ReceiptView> receipt = f.workspace->receiptSheet();
             if (!receipt)
                 return nullptr;
             receipt->openSendSheet(ReceiptChannel::email);
             f.settle();
             // receipt is a QPointer, so if the receipt sheet went away while settling, this
             // returns null instead of touching a deleted widget.
             return receipt ? receipt->sendSheet() : nullptr;
         },
         "kofi@", "kofi",
         [](F& f) {
             // With the scan, the error label stays empty, showing Return did not try to send
             // anything.
             const QPointer<QLabel> error = f.in<QLabel>(f.workspace->receiptSheet() ? f.workspace->receiptSheet()->sendSheet() : nullptr, "sendErrorLabel");
             ASSERT_NE(error, nullptr) << "the send sheet is still up";
             EXPECT_TRUE(error->text().isEmpty()) << "nothing sent";
         },
         [](F& f) {
             // "kofi" is not an email address, so Return after a person's keys shows the send
             // sheet's validation message.
             const QPointer<QLabel> error = f.in<QLabel>(f.workspace->receiptSheet() ? f.workspace->receiptSheet()->sendSheet() : nullptr, "sendErrorLabel");
             ASSERT_NE(error, nullptr) << "the send sheet is still up";
             EXPECT_EQ(error->text(), QStringLiteral("Enter an email address like name@example.com."));
         }},
        {"A line's menu",
         [](F& f) -> QWidget* {
             CartLineRow* row = f.lineRow(f.bread);
             const QPointer<QMenu> menu = row->findChild<QMenu*>(QStringLiteral("lineMenu"));
             auto* button = row->findChild<QWidget*>(QStringLiteral("lineMenuButton"));
             // Pops the menu up under its button, as a click there would.
             menu->popup(button->mapToGlobal(QPoint(0, button->height())));
             f.settle();
             // The QPointer is checked after settling, in case the menu was deleted.
             if (!menu)
                 return nullptr;
             // With the remove action active, a Return typed by hand removes the bread line.
             menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("removeLineAction")));
             return menu;
         },
         nullptr, "",
         [](F& f) { EXPECT_EQ(f.quantityOf(f.bread), 1) << "the line is not removed"; },
         [](F& f) { EXPECT_EQ(f.quantityOf(f.bread), 0) << "Return removes the line"; }},
        {"A question over the till",
         [](F& f) -> QWidget* {
             // Parented to the till window. open() shows the box window-modal and returns at once,
             // so the test can go on while it shows.
             f.box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("New Sale"), QStringLiteral("Discard the sale?"),
                                                   QMessageBox::Ok | QMessageBox::Cancel, &f.window);
             // Ok is the default button, so a Return typed by hand answers Ok.
             f.box->setDefaultButton(QMessageBox::Ok);
             QObject::connect(f.box.get(), &QDialog::finished, [&f](int result) { f.boxResult = result; });
             f.box->open();
             f.settle();
             return f.box.get();
         },
         nullptr, "",
         [](F& f) { EXPECT_EQ(f.boxResult, -1) << "nothing answered"; },
         [](F& f) { EXPECT_EQ(f.boxResult, QMessageBox::Ok); }},
    };
    return cases;
}

// The sale's own sheets, over which a scan is tested on its own elsewhere.
const std::vector<TillSheetCase>& saleSheets()
{
    // Used only with refused codes, so these cases have nothing typed and no Return checks.
    static const std::vector<TillSheetCase> cases{
        {"Payment",
         [](F& f) -> QWidget* {
             // The complete-sale action opens the payment sheet over the till.
             POSActionBus::run(f.bus.completeSale());
             f.settle();
             return f.workspace->paymentSheet();
         },
         nullptr, nullptr, {}, {}},
        {"Receipt",
         [](F& f) -> QWidget* {
             f.workspace->completeSale({PaymentInput{PaymentMethodType::cash, 54, 54, {}}});
             f.settle();
             return f.workspace->receiptSheet();
         },
         nullptr, nullptr, {}, {}},
    };
    return cases;
}

// A code no product has, and the code of the inactive Tinned Tuna.
const RefusedCode refusedCodes[] = {
    {"a code nothing has", "2000000012345"},
    {"an inactive product", "6001234500031"},
};

// Every window from both lists, each with every refused code: 13 windows times 2 codes gives 26
// cases.
std::vector<RefusedOverSheet> refusedOverSheets()
{
    std::vector<RefusedOverSheet> out;
    for (const auto* list : {&saleSheets(), &tillSheets()})
        for (const TillSheetCase& sheet : *list)
            for (const RefusedCode& code : refusedCodes)
                out.push_back({&sheet, &code});
    return out;
}

// Each till sheet twice, once scanned and once by hand: 11 sheets give 22 cases.
std::vector<TillSheetScan> tillSheetScans()
{
    std::vector<TillSheetScan> out;
    for (const TillSheetCase& c : tillSheets())
        for (const bool scanner : {true, false})
            out.push_back({&c, scanner});
    return out;
}

} // namespace tillSheets

TEST_P(ScanOverTillSheets, AScanGoesIntoTheSaleAndTypingByHandDoesWhatReturnDoes)
{
    const TillSheetCase& c = *GetParam().sheet;
    const QPointer<QWidget> window = c.open(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    // The keyboard must be on the window or on something inside it, or the test would not be
    // typing over that window.
    ASSERT_TRUE(keyboard() == window || window->isAncestorOf(keyboard())) << "the keyboard is on the window";
    // Guarded, as the window it is on.
    const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(keyboard());
    // Records whether the keyboard started in a field, so a field that later vanishes is caught as
    // a failure instead of being passed over.
    const bool typesInAField = field;
    // A case with text to type first empties the field, so the field then holds exactly that text,
    // such as "Fl" in the reason field.
    if (field && c.before) {
        ScreenTest::retype(field, QString());
        typeByHand(QString::fromLatin1(c.before));
        ASSERT_NE(field, nullptr) << "the field is still there";
        ASSERT_EQ(field->text(), QString::fromLatin1(c.before));
    }
    // What the field holds when the keys come, whether typed here or left as the window opened it.
    const QString before = field ? field->text() : QString();

    if (GetParam().scanner) {
        scan(sardinesCode);
        EXPECT_EQ(quantityOf(sardines), 1) << "the scanned item is in the sale";
        ASSERT_TRUE(window && window->isVisible()) << "the window is still open";
        if (typesInAField) {
            ASSERT_NE(field, nullptr) << "the field is still there";
            EXPECT_EQ(field->text(), before) << "the field keeps what was typed there";
            EXPECT_TRUE(field->hasFocus());
        }
        // The window's own check that Return did not act on the scanned keys.
        c.nothingDone(*this);
        // A scan over the window raises no alert.
        EXPECT_TRUE(presenter.shown.isEmpty()) << presenter.shown.join(QStringLiteral(" | ")).toStdString();
        return;
    }

    // The hand path empties the field first. Cases with an empty string type nothing and only
    // press Return.
    if (field)
        ScreenTest::retype(field, QString());
    typeByHand(QString::fromLatin1(c.byHand), true);
    // No scan happened, so sardines must not be in the sale.
    EXPECT_EQ(quantityOf(sardines), 0);
    c.returnDone(*this);
}

INSTANTIATE_TEST_SUITE_P(EverySheet, ScanOverTillSheets, ::testing::ValuesIn(tillSheets::tillSheetScans()),
                         [](const ::testing::TestParamInfo<TillSheetScan>& info) {
                             return tillCaseName(info.param.sheet->name) + (info.param.scanner ? "Scanned" : "ByHand");
                         });

TEST_P(ScanRefusedOverTillSheets, TheWindowSaysWhatTheScanFieldSaysAndTheNextScanGoesIn)
{
    const QString code = QString::fromLatin1(GetParam().code->code);
    // Learns first what the scan field says of the code with nothing over the till. The notice
    // must later contain every one of these words.
    const QStringList words = scanFieldSays(code);
    ASSERT_FALSE(words.isEmpty()) << "the scan field says something of it";
    // The refused scan left the sale as the single bread line.
    ASSERT_TRUE(sale() == QStringList{QStringLiteral("Breadx1")});

    const QPointer<QWidget> window = GetParam().sheet->open(*this);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(keyboard() == window || window->isAncestorOf(keyboard())) << "the keyboard is on the window";
    // Where the keyboard is, what the sale holds and how many alerts there have been, all taken
    // before the scan over the window.
    const QPointer<QWidget> keys = keyboard();
    const QStringList before = sale();
    const qsizetype alerts = presenter.shown.size();

    scan(code);
    ASSERT_TRUE(window && window->isVisible()) << "the window is still open";
    EXPECT_EQ(sale(), before) << "the sale is unchanged";
    EXPECT_EQ(presenter.shown.size(), alerts) << "no alert to click away: " << presenter.shown.join(QStringLiteral(" | ")).toStdString();
    const QPointer<ScanNotice> notice = ScanNotice::of(window);
    ASSERT_NE(notice, nullptr) << "the window says nothing";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->parentWidget(), window.data());
    // The window's rectangle in global coordinates, grown by ScanNotice::gap plus one pixel on
    // each side, must meet the notice's geometry.
    const QRect sheetAt(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int near = ScanNotice::gap + 1;
    EXPECT_TRUE(sheetAt.adjusted(-near, -near, near, near).intersects(notice->geometry())) << "against the window";
    for (const QString& word : words)
        EXPECT_TRUE(notice->text().contains(word)) << notice->text().toStdString() << " lacks " << word.toStdString();
    // The refused scan must leave the keyboard where it was.
    EXPECT_EQ(keyboard(), keys.data()) << "the keyboard stays where it was";
    if (const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(keys.data())) {
        // A typed "7" still lands at the end of the field, so typing goes on after the notice.
        typeByHand(QStringLiteral("7"));
        ASSERT_NE(field, nullptr) << "the field is still there";
        EXPECT_TRUE(field->text().endsWith(QLatin1Char('7'))) << "typing goes on: " << field->text().toStdString();
    }

    scan(sardinesCode);
    EXPECT_EQ(quantityOf(sardines), 1) << "the next scan goes into the sale";
    // Also passes if the window itself closed with the scan.
    EXPECT_TRUE(!window || (notice && !notice->isVisible())) << "and takes the words away";
}

INSTANTIATE_TEST_SUITE_P(EverySheet, ScanRefusedOverTillSheets, ::testing::ValuesIn(tillSheets::refusedOverSheets()),
                         [](const ::testing::TestParamInfo<RefusedOverSheet>& info) {
                             // Joins the window's case name and the code's name with an
                             // underscore.
                             return tillCaseName(info.param.sheet->name) + "_" + tillCaseName(info.param.code->name);
                         });
