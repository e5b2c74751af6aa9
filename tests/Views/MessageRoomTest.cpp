// A message coming or going never moves the controls a person is about to tap: the buttons,
// keypads and fields of the sheets stay where they were, at the smallest window the till uses.

#include "Components/ApprovalSheet.h"
#include "Components/MessageLabel.h"
#include "Components/NewCategorySheet.h"
#include "Components/NumericKeypad.h"
#include "Models/PurchaseOrder.h"
#include "Models/Sale.h"
#include "Models/Supplier.h"
#include "Services/AuthServicing.h"
#include "Services/BackupActionsHarness.h"
#include "Services/CheckoutTestStore.h"
#include "Services/PurchaseOrderService.h"
#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/POSViewModel.h"
#include "Views/Appointments/AppointmentsView.h"
#include "Views/Customers/AdjustPointsSheet.h"
#include "Views/Customers/ReceiveAccountPaymentSheet.h"
#include "Views/Inventory/StockAdjustmentSheet.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"
#include "Views/POS/SendReceiptSheet.h"
#include "Views/PurchaseOrders/ReceivePurchaseOrderSheet.h"
#include "Views/Sales/RefundView.h"
#include "Views/Sales/VoidSaleSheet.h"
#include "Views/Stores/NewMarketSheet.h"
#include "support/FakeBackupPlatform.h"
#include "support/FakeOutsideEffects.h"
#include "support/LayoutCheck.h"
#include "support/ScreenTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Where the sheet is, and the shown controls of these names under it, the keys of every keypad in
// it among them.
LayoutCheck::Placement roomPlacement(QWidget* sheet, const QStringList& names)
{
    // Every position read below comes after this call, including the keypad keys gathered next.
    nextTurns();
    // The watched names begin with the caller's list. The object names of the keys of each visible
    // keypad are added to them, so a sheet with a keypad is checked key by key without the test
    // naming any key.
    QStringList all = names;
    // A hidden keypad adds nothing, so its keys are neither watched nor reported.
    for (NumericKeypad* keypad : sheet->findChildren<NumericKeypad*>())
        if (keypad->isVisible())
            for (QPushButton* key : keypad->findChildren<QPushButton*>())
                all << key->objectName();
    LayoutCheck::Placement p = LayoutCheck::placementOf(sheet);
    // Drops every control whose name is not among the watched ones, so unnamed or unlisted widgets
    // may move freely without failing a test.
    std::erase_if(p.controls, [&all](const auto& control) { return !all.contains(LayoutCheck::controlName(control.first)); });
    // A named part that holds controls (a list of rows that scrolls) is watched whole, too.
    for (const QString& name : all)
        if (auto* w = sheet->findChild<QWidget*>(name);
            w && w->isVisible() && std::ranges::none_of(p.controls, [&name](const auto& c) { return LayoutCheck::controlName(c.first) == name; }))
            p.controls[name] = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    // The result holds the filtered controls plus any watched, visible widget that placementOf did
    // not report as a control. Such a widget is stored at its global top-left with its own size,
    // so a list of rows such as refundLineList is compared as one rectangle.
    return p;
}

// What moved from `before` to `after`, among the controls `after` still shows; empty when nothing did.
QString roomMoves(const LayoutCheck::Placement& before, const LayoutCheck::Placement& after)
{
    // Each entry is one sentence describing a move. They are joined at the end, so an empty list
    // means nothing moved.
    QStringList moves;
    // Whatever movedBetween reports between the two placements is taken as one entry when it is
    // not empty.
    if (QString moved = LayoutCheck::movedBetween(before, after); !moved.isEmpty())
        moves << moved;
    // A control present now but absent at opening also counts as a move. A message that pushes a
    // previously hidden control into view therefore fails the check even if nothing else shifted.
    for (const auto& [key, rect] : after.controls)
        if (!before.controls.contains(key))
            moves << key + QStringLiteral(" was not shown before");
    // Joining an empty list gives an empty string, which is what every test expects from moved().
    return moves.join(QStringLiteral("; "));
}

// Only the controls of these names.
LayoutCheck::Placement roomOnly(const LayoutCheck::Placement& p, const QStringList& names)
{
    // Works on a copy, so the opening placement kept by the fixture is left whole for later calls
    // with other names.
    LayoutCheck::Placement out = p;
    // Same filter as in roomPlacement, but without adding keypad keys: only the names given
    // survive.
    std::erase_if(out.controls, [&names](const auto& control) { return !names.contains(LayoutCheck::controlName(control.first)); });
    return out;
}

// Looks a child up by type and object name. It returns null when no child of that type has the
// name, and most callers use the result straight away.
template <class T> T* roomFind(const QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }

} // namespace

// A cashier at an open till, in a window of the smallest size the till opens at.
struct MessageRoom : ::testing::Test {
    // The store, session and environment every test builds its sheet from.
    CheckoutTestStore s;
    // Parent of every sheet and view. It is shown in SetUp, so their controls can report as
    // visible.
    QWidget window;
    // The sheet or view being watched, set by opened(). moved() reads it, so moved() must follow
    // opened().
    QWidget* sheet = nullptr;
    // The names given at opening, watched again by moved() when it is called without names.
    QStringList controls;
    // Positions captured at opening. Every later check compares against these, not against the
    // previous check.
    LayoutCheck::Placement open;

    void SetUp() override
    {
        // 1100 by 720, the smallest window the till uses according to the fixture's comment. Tight
        // room is where a growing message would most likely shift controls.
        window.resize(1100, 720);
        // Qt reports a widget visible only when its ancestors are shown too. Without this,
        // isVisible checks and the placements would see nothing.
        window.show();
    }
    // Notes where the sheet's controls are as it opens.
    void opened(QWidget* shown, const QStringList& names)
    {
        // Calling opened() again, as the receipt and approval tests do, rebinds the fixture to the
        // new sheet and discards the old baseline.
        sheet = shown;
        controls = names;
        // The baseline is taken once here, right after the sheet opens and before any typing or
        // clicking.
        open = roomPlacement(sheet, controls);
    }
    // What moved since the sheet opened, among the named controls shown now; empty when nothing did.
    std::string moved(const QStringList& names = {}) const
    {
        // With no names the opening list is watched; otherwise only the names passed in.
        const QStringList watched = names.isEmpty() ? controls : names;
        // When names are given, the opening side is trimmed by roomOnly but the current side still
        // gets the keys of any keypad shown now. Those keys would then be reported as not shown
        // before, so a call with names passes only while no keypad is visible.
        return roomMoves(names.isEmpty() ? open : roomOnly(open, names), roomPlacement(sheet, watched)).toStdString();
    }
};

// Walks the payment sheet through a cash shortfall, a thousands separator, a corrected amount, and
// then On Account with no customer.
TEST_F(MessageRoom, ThePaymentSheetKeepsCompleteSaleAndTheKeypadWhereTheyWere)
{
    // The fake stands in as the environment's alert presenter for this test.
    FakeBackupPlatform alerts;
    s.env.setAlertPresenter(&alerts);
    // Two of the same product in the cart give the sheet an amount due before it opens.
    POSViewModel vm{s.session};
    Cart cart;
    cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
    vm.setCart(cart);
    // The host is parented to the fixture's window, like every sheet in these tests.
    PaymentSheetHost host(s.env, s.session, vm, &window);
    host.open();
    // Kept in a list so the On Account checks can watch just these two buttons.
    const QStringList buttons{QStringLiteral("completeSaleButton"), QStringLiteral("paymentCancelButton")};
    opened(&host, buttons);
    // Fourteen controls means the two buttons plus twelve keypad keys, so a keypad must be showing
    // when the sheet opens.
    ASSERT_EQ(open.controls.size(), 14u);
    auto* complete = roomFind<QPushButton>(&host, "completeSaleButton");
    auto* message = roomFind<MessageLabel>(&host, "paymentErrorLabel");

    // Clicking before any cash is typed gives the shortfall message.
    QTest::mouseClick(complete, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("Cash tendered is less than the amount due."));
    EXPECT_EQ(moved(), "") << "with the cash message";
    // retype replaces the field's text. A comma-grouped amount is rejected with its own message on
    // the next click.
    ScreenTest::retype(roomFind<QLineEdit>(&host, "cashTenderedField"), QStringLiteral("1,000"));
    QTest::mouseClick(complete, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    EXPECT_EQ(moved(), "") << "with the thousands message";
    // Retyping a plain amount is expected to clear the message without another click.
    ScreenTest::retype(roomFind<QLineEdit>(&host, "cashTenderedField"), QStringLiteral("50"));
    ASSERT_FALSE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "once the message went";

    // On Account without a customer: its problem shows at once, and Complete Sale adds the message.
    for (QPushButton* mode : host.findChildren<QPushButton*>(QStringLiteral("paymentModeButton")))
        if (mode->text() == QStringLiteral("On Account"))
            QTest::mouseClick(mode, Qt::LeftButton);
    // Choosing On Account with no customer shows its problem label at once, before Complete Sale
    // is clicked.
    ASSERT_TRUE(roomFind<QWidget>(&host, "onAccountProblemLabel")->isVisible());
    // Only the two buttons are compared here. The keypad keys are left out of the opening side, so
    // a keypad still shown would be reported as newly shown.
    EXPECT_EQ(moved(buttons), "") << "on account";
    QTest::mouseClick(complete, Qt::LeftButton);
    // Clicking now adds the payment message beside the On Account problem, and the buttons must
    // still hold their place.
    ASSERT_TRUE(message->hasMessage());
    EXPECT_EQ(moved(buttons), "") << "on account with its message";
}

// Each kind of quantity text is typed into the sheet for a product sold by the kilogram, and the
// layout is checked after each.
TEST_F(MessageRoom, TheQuantitySheetKeepsItsKeypadAndButtonsWhereTheyWere)
{
    Product* rice = s.product(QStringLiteral("Rice"), 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    // No starting quantity is given, and the currency symbol is passed for the sheet to show.
    QuantityEntrySheet sheet(*rice, std::nullopt, QStringLiteral("₵"), &window);
    sheet.open();
    const QStringList names{QStringLiteral("quantityConfirmButton"), QStringLiteral("quantityCancelButton"), QStringLiteral("quantityField")};
    opened(&sheet, names);
    // Three named controls plus twelve keypad keys.
    ASSERT_EQ(open.controls.size(), 15u);
    auto* field = roomFind<QLineEdit>(&sheet, "quantityField");
    auto* message = roomFind<MessageLabel>(&sheet, "quantityMessage");
    // The empty string comes last, so the loop also checks that clearing the field removes the
    // message.
    for (const QString& typed : {QStringLiteral("x"), QStringLiteral("1,000"), QStringLiteral("1.5"), QStringLiteral("0.0001"), QString()}) {
        ScreenTest::retype(field, typed);
        // Letters, a thousands separator and 0.0001 are expected to raise a message, while 1.5 and
        // the empty field are not. Each case is checked as it is typed, with no button press.
        EXPECT_EQ(message->hasMessage(), typed == QStringLiteral("x") || typed == QStringLiteral("1,000") || typed == QStringLiteral("0.0001"))
            << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << '"';
    }
}

// Exercises the points sheet with a preview, a missing reason, a separator, and a removal larger
// than the balance.
TEST_F(MessageRoom, AdjustPointsKeepsItsFieldsAndSaveWhereTheyWere)
{
    // Signed in as the administrator before the sheet is built.
    s.session.setCurrentUser(s.admin);
    // The customer starts with 20 points, the figure quoted by the balance message further down.
    Customer* kofi = s.customer(QStringLiteral("Kofi"), 20);
    AdjustPointsSheet sheet(*kofi, &s.env, &s.session, &window);
    sheet.open();
    const QStringList names{QStringLiteral("saveAdjustmentButton"), QStringLiteral("cancelButton"), QStringLiteral("pointsField"),
                            QStringLiteral("reasonField"), QStringLiteral("removePointsButton")};
    opened(&sheet, names);
    // No keypad here: just the five named controls.
    ASSERT_EQ(open.controls.size(), 5u);
    auto* points = roomFind<QLineEdit>(&sheet, "pointsField");
    auto* save = roomFind<QPushButton>(&sheet, "saveAdjustmentButton");
    auto* message = roomFind<MessageLabel>(&sheet, "adjustPointsError");

    // The new balance's preview comes with the points typed.
    ScreenTest::retype(points, QStringLiteral("50"));
    ASSERT_TRUE(roomFind<QWidget>(&sheet, "newBalancePreview")->isVisible());
    EXPECT_EQ(moved(), "") << "with the preview";
    // Points are typed but the reason field is still empty, so Save asks for a reason.
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("Enter a reason for the adjustment."));
    EXPECT_EQ(moved(), "") << "with the reason message";
    ScreenTest::retype(points, QStringLiteral("1,000"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("Type the amount without thousands separators, like 1000."));
    EXPECT_EQ(moved(), "") << "with the thousands message";
    // Switching to removal makes 30 exceed the customer's 20 points, which gives the balance
    // message once a reason is typed and Save is clicked.
    QTest::mouseClick(roomFind<QPushButton>(&sheet, "removePointsButton"), Qt::LeftButton);
    ScreenTest::retype(points, QStringLiteral("30"));
    QTest::keyClicks(roomFind<QLineEdit>(&sheet, "reasonField"), QStringLiteral("Correction"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("The customer only has 20 points — you can't take away more than that."));
    EXPECT_EQ(moved(), "") << "with the balance message";
    // Five is within the balance, and retyping alone clears the message.
    ScreenTest::retype(points, QStringLiteral("5"));
    ASSERT_FALSE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "once the message went";
}

// Checks the stock adjustment sheet against text, a separator and a fraction typed into the
// quantity field.
TEST_F(MessageRoom, AdjustStockKeepsItsFieldsAndButtonsWhereTheyWere)
{
    s.session.setCurrentUser(s.admin);
    Product* soap = s.product(QStringLiteral("Soap"), 5);
    StockAdjustmentSheet sheet(*soap, &s.env, &s.session, &window);
    sheet.open();
    const QStringList names{QStringLiteral("applyButton"),   QStringLiteral("cancelButton"),  QStringLiteral("quantityField"),
                            QStringLiteral("unitCostField"), QStringLiteral("supplierField"), QStringLiteral("reasonField")};
    opened(&sheet, names);
    // Six named fields and buttons, none from a keypad.
    ASSERT_EQ(open.controls.size(), 6u);
    auto* quantity = roomFind<QLineEdit>(&sheet, "quantityField");
    auto* apply = roomFind<QPushButton>(&sheet, "applyButton");
    auto* message = roomFind<MessageLabel>(&sheet, "errorMessage");
    // Each of the three is expected to give a message once Apply is clicked, 2.5 included. A
    // failed assertion stops the test at that value.
    for (const QString& typed : {QStringLiteral("Dented"), QStringLiteral("1,000"), QStringLiteral("2.5")}) {
        ScreenTest::retype(quantity, typed);
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_TRUE(message->hasMessage()) << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << '"';
    }
    // A whole number clears the message on retyping, without clicking Apply.
    ScreenTest::retype(quantity, QStringLiteral("2"));
    ASSERT_FALSE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "once the message went";
}

// Sells two lines, loads the sale into the refund screen by its invoice number, and types into the
// weight and quantity fields of different lines.
TEST_F(MessageRoom, TheRefundScreenKeepsItsFormWhereItWas)
{
    Product* tins = s.product(QStringLiteral("Tinned Tomatoes"), 10);
    // Sold by the kilogram, so its refund line takes a typed amount rather than a stepper.
    Product* beef = s.product(QStringLiteral("Beef"), 40, 20, 0, ProductType::inventory, SellingUnit::kg);
    Cart cart;
    cart.addOrIncrement(tins, 3);
    // 2.5 kg of beef sold, so 1.5 is a valid refund amount for that line below.
    cart.addOrIncrement(beef, 2.5);
    Sale* sale = s.sell(cart);
    RefundView view(&s.env, s.session, &window);
    // The refund view is sized to the window rather than opened as a sheet, so the baseline is
    // taken at the smallest size too.
    view.resize(window.size());
    view.show();
    auto* receipt = roomFind<QLineEdit>(&view, "receiptNumberField");
    QTest::keyClicks(receipt, sale->invoiceNumber());
    // Return submits the invoice number, and the sale's lines appear before the baseline is taken.
    QTest::keyClick(receipt, Qt::Key_Return);
    const QStringList names{QStringLiteral("processRefundButton"), QStringLiteral("refundReasonField"), QStringLiteral("refundMethodPicker"),
                            QStringLiteral("refundQuantityStepper"), QStringLiteral("refundAmountField"), QStringLiteral("refundLineList")};
    opened(&view, names);
    // Six named controls, the line list among them, which may be measured whole by roomPlacement.
    ASSERT_EQ(open.controls.size(), 6u);
    auto* weight = roomFind<QLineEdit>(&view, "refundAmountField");
    // The weight line's own message, beside its field.
    auto* message = weight->parentWidget()->findChild<MessageLabel*>(QStringLiteral("refundLineMessage"));
    // A null here would mean the field's parent holds no line message, and the loop below would
    // dereference it.
    ASSERT_NE(message, nullptr);
    for (const QString& typed : {QStringLiteral("Dented tin"), QStringLiteral("1,000"), QStringLiteral("1.5")}) {
        ScreenTest::retype(weight, typed);
        // Only 1.5, within the 2.5 kg sold, leaves the message empty.
        EXPECT_EQ(message->hasMessage(), typed != QStringLiteral("1.5")) << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << '"';
    }
    // Clears the beef line before the tins are tried, so its message does not stay during the next
    // checks.
    ScreenTest::retype(weight, QString());
    // The tins' line, above the beef's: its message, however long, leaves the beef's field where it was.
    auto* tinsBox = roomFind<QDoubleSpinBox>(&view, "refundQuantityStepper");
    // Found the same way as the beef line's message, through the stepper's own parent.
    auto* tinsMessage = tinsBox->parentWidget()->findChild<MessageLabel*>(QStringLiteral("refundLineMessage"));
    ASSERT_NE(tinsMessage, nullptr);
    // Each value, 1.5 included, is expected to leave a message on the tins' line.
    for (const QString& typed : {QStringLiteral("1,000"), QStringLiteral("Dented tin"), QStringLiteral("1.5")}) {
        // Focusing and selecting all first makes the typed keys replace the stepper's text instead
        // of adding to it.
        tinsBox->setFocus();
        tinsBox->selectAll();
        QTest::keyClicks(tinsBox, typed);
        EXPECT_TRUE(tinsMessage->hasMessage()) << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << "\" in the tins' box";
    }
}

// Two sheets in turn: a wrong administrator PIN on the approval sheet, then bad amounts on the
// account payment sheet.
TEST_F(MessageRoom, TheApprovalAndReceivePaymentSheetsKeepTheirButtonsWhereTheyWere)
{
    // The correct PIN is 1234, so typing 9999 below must fail.
    s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
    ApprovalRequest request;
    request.action = AuditAction::priceChange;
    request.summary = QStringLiteral("Rice: ₵120.00 → ₵110.00");
    request.needsPIN = true;
    // The action does nothing, so an approval here would change no data.
    request.perform = [](User*, const QString&) {};
    ApprovalSheet approval(request, &s.env, &window);
    approval.open();
    opened(&approval, {QStringLiteral("approveButton"), QStringLiteral("approvalCancelButton"), QStringLiteral("adminPinField")});
    ASSERT_EQ(open.controls.size(), 3u);
    // The approval sheet watches only its three controls, with no keypad among them.
    QTest::keyClicks(roomFind<QLineEdit>(&approval, "adminPinField"), QStringLiteral("9999"));
    QTest::mouseClick(roomFind<QPushButton>(&approval, "approveButton"), Qt::LeftButton);
    ASSERT_TRUE(roomFind<MessageLabel>(&approval, "approvalErrorLabel")->hasMessage());
    EXPECT_EQ(moved(), "") << "after a wrong PIN";
    // Closing the approval sheet before the next opens keeps it from covering the payment sheet
    // while that is measured.
    approval.reject();

    Customer* ama = s.customer(QStringLiteral("Ama"));
    // Opened for this customer with 50 as its amount.
    ReceiveAccountPaymentSheet payment(*ama, 50, &s.env, &s.session, &window);
    payment.open();
    opened(&payment, {QStringLiteral("recordPaymentButton"), QStringLiteral("cancelButton"), QStringLiteral("paymentAmountField")});
    ASSERT_EQ(open.controls.size(), 3u);
    // Both values must give the payment message once Record is clicked.
    for (const QString& typed : {QStringLiteral("Dented tin"), QStringLiteral("1,000")}) {
        ScreenTest::retype(roomFind<QLineEdit>(&payment, "paymentAmountField"), typed);
        QTest::mouseClick(roomFind<QPushButton>(&payment, "recordPaymentButton"), Qt::LeftButton);
        ASSERT_TRUE(roomFind<MessageLabel>(&payment, "paymentError")->hasMessage()) << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << '"';
    }
}

// Covers the receipt's print results, a long printer message and a saved file, then the email send
// sheet opened over the receipt.
TEST_F(MessageRoom, ReceiptAndSendReceiptKeepTheirButtonsWhereTheyWere)
{
    FakeReceiptPrinter printer;
    FakeMessageHandOver handOver;
    // The fake printer is given to the environment, so each print click reads the fields set
    // below.
    s.env.setReceiptPrinter(&printer);
    Customer* esi = s.customer(QStringLiteral("Esi"));
    Cart cart;
    cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
    cart.setCustomer(esi);
    Sale* sale = s.sell(cart);
    // The QPointer becomes null if the receipt dialog is deleted, which the next assertion would
    // catch.
    QPointer<ReceiptView> receipt = ReceiptView::present(s.env, *sale, &window, {});
    ASSERT_TRUE(receipt);
    const QStringList receiptButtons{QStringLiteral("doneButton"),  QStringLiteral("emailButton"),     QStringLiteral("whatsAppButton"),
                                     QStringLiteral("smsButton"),   QStringLiteral("exportPdfButton"), QStringLiteral("printButton")};
    opened(receipt, receiptButtons);
    // Six receipt buttons, no keypad.
    ASSERT_EQ(open.controls.size(), 6u);
    auto* print = roomFind<QPushButton>(receipt, "printButton");
    auto* message = roomFind<MessageLabel>(receipt, "receiptErrorLabel");
    // A printer that refuses the job, one that holds it in a paused queue, then one that prints.
    printer.printFailsWith = QStringLiteral("lp: Unable to connect to the printer.");
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(message->message(), QStringLiteral("The receipt didn't print: lp: Unable to connect to the printer."));
    EXPECT_EQ(moved(), "") << "with the refusal";
    // Each printer state is reset before the next, so only one failure mode applies per click.
    printer.printFailsWith.reset();
    // A paused queue is expected to show some message, whose wording is not checked.
    printer.pausedAs = QStringLiteral("Front Counter Thermal Printer");
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_TRUE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "with the paused queue";
    printer.pausedAs.reset();
    // A printing system's complaint longer than the room: cut, whole in the tooltip.
    const QString complaint = QStringLiteral("lp: ") + QStringLiteral("The printer at the front counter did not take the job. ").repeated(3).trimmed();
    printer.printFailsWith = complaint;
    QTest::mouseClick(print, Qt::LeftButton);
    // The tooltip carries the whole text with the same prefix, while the shown lines are cut.
    ASSERT_EQ(message->toolTip(), QStringLiteral("The receipt didn't print: ") + complaint);
    // The last shown line ends in an ellipsis, marking where it was cut.
    EXPECT_TRUE(message->shownLines().last().endsWith(QStringLiteral("…")));
    EXPECT_EQ(moved(), "") << "with a long complaint";
    printer.printFailsWith.reset();
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_FALSE(message->hasMessage());
    // A successful print clears the message and shows the status label in its place.
    ASSERT_TRUE(roomFind<QWidget>(receipt, "receiptStatusLabel")->isVisible());
    EXPECT_EQ(moved(), "") << "once the message went";
    // Saved from the print dialog as a file: its name in the same place.
    printer.saveAs = QStringLiteral("/home/ama/Documents/Receipt %1 for Esi at the front counter.pdf").arg(sale->invoiceNumber());
    QTest::mouseClick(print, Qt::LeftButton);
    // Only the start of the status text is checked, since the rest is the file name.
    ASSERT_TRUE(roomFind<QLabel>(receipt, "receiptStatusLabel")->text().startsWith(QStringLiteral("Saved as")));
    EXPECT_EQ(moved(), "") << "with the file's name";
    // Cleared so the printer does not save as a file again if printed later.
    printer.saveAs.clear();

    // The send sheet over it: a bad address, a mail program that isn't there, and a new address
    // that offers to be kept with the customer.
    QTest::mouseClick(roomFind<QPushButton>(receipt, "emailButton"), Qt::LeftButton);
    // The send sheet is found as a child of the receipt, so it opens over it rather than over the
    // window.
    SendReceiptSheet* send = receipt->findChild<SendReceiptSheet*>();
    ASSERT_NE(send, nullptr);
    // Rebinding here starts a fresh baseline for the send sheet. The receipt's own controls are no
    // longer watched.
    opened(send, {QStringLiteral("sendButton"), QStringLiteral("cancelButton"), QStringLiteral("recipientField"), QStringLiteral("receiptPreview")});
    // Four controls: three named ones plus the receipt preview.
    ASSERT_EQ(open.controls.size(), 4u);
    auto* recipient = roomFind<QLineEdit>(send, "recipientField");
    auto* sendButton = roomFind<QPushButton>(send, "sendButton");
    auto* sendMessage = roomFind<MessageLabel>(send, "sendErrorLabel");
    ScreenTest::retype(recipient, QStringLiteral("esi@"));
    // An address the customer does not have yet brings up the offer to keep it, a control that
    // appears after opening.
    ASSERT_TRUE(roomFind<QCheckBox>(send, "saveToCustomerToggle")->isVisible());
    EXPECT_EQ(moved(), "") << "with the offer to keep the address";
    QTest::mouseClick(sendButton, Qt::LeftButton);
    ASSERT_EQ(sendMessage->message(), QStringLiteral("Enter an email address like name@example.com."));
    EXPECT_EQ(moved(), "") << "with the address message";
    // A valid address with no message hand-over set yet leads to the mail app message, matched by
    // its start.
    ScreenTest::retype(recipient, QStringLiteral("esi@example.com"));
    QTest::mouseClick(sendButton, Qt::LeftButton);
    ASSERT_TRUE(sendMessage->message().startsWith(QStringLiteral("The mail app can't send"))) << sendMessage->message().toStdString();
    EXPECT_EQ(moved(), "") << "with the mail program's message";
    // Emptying the field is expected to leave every control in place.
    ScreenTest::retype(recipient, QString());
    EXPECT_EQ(moved(), "") << "once the address went";
    // With a hand-over set, sending succeeds, and the fake records exactly one email.
    s.env.setMessageHandOver(&handOver);
    ScreenTest::retype(recipient, QStringLiteral("esi@example.com"));
    QTest::mouseClick(sendButton, Qt::LeftButton);
    EXPECT_EQ(handOver.emails.size(), 1u);
    // Closing the receipt also takes down the send sheet that is its child.
    receipt->reject();
}

// A sent purchase order with two lines is received, with bad arrived and cost values and the
// preview under each line.
TEST_F(MessageRoom, ReceivingADeliveryKeepsItsFieldsAndButtonsWhereTheyWere)
{
    s.session.setCurrentUser(s.admin);
    PurchaseOrderService& orders = s.env.purchaseOrderService();
    PurchaseOrder* order = orders.createOrder(s.admin);
    orders.setSupplier(s.ctx.create<Supplier>(QStringLiteral("Acme"), QString(), QString(), QString(), QString(), true), *order);
    orders.addLine(*order, *s.product(QStringLiteral("Rice"), 20), 10, 8, true);
    orders.addLine(*order, *s.product(QStringLiteral("Cooking Oil"), 30), 4, 12, true);
    // The order is marked sent before the sheet opens, so the sheet has a sent order to receive
    // against.
    orders.markSent(*order);
    ReceivePurchaseOrderSheet sheet(*order, &s.env, &s.session, &window);
    sheet.open();
    // Both lines use the same field names, and findChildren returns one field per line.
    const auto arrived = sheet.findChildren<QLineEdit*>(QStringLiteral("arrivedField"));
    const auto costs = sheet.findChildren<QLineEdit*>(QStringLiteral("unitCostField"));
    ASSERT_EQ(arrived.size(), 2);
    // Each line's fields are renamed with an index, so every field can be listed and compared
    // separately.
    for (int i = 0; i < 2; ++i) {
        arrived[i]->setObjectName(QStringLiteral("arrivedField%1").arg(i));
        costs[i]->setObjectName(QStringLiteral("unitCostField%1").arg(i));
    }
    opened(&sheet, {QStringLiteral("receiveIntoStockButton"), QStringLiteral("cancelReceiveButton"), QStringLiteral("nothingArrivedButton"),
                    QStringLiteral("arrivedField0"), QStringLiteral("unitCostField0"), QStringLiteral("arrivedField1"), QStringLiteral("unitCostField1")});
    // Seven: three buttons and the two fields of each line.
    ASSERT_EQ(open.controls.size(), 7u);
    auto* receive = roomFind<QPushButton>(&sheet, "receiveIntoStockButton");
    auto* message = roomFind<MessageLabel>(&sheet, "receiveErrorLabel");
    // Only the first line's arrived field is changed, and each value must raise the receive
    // message on click.
    for (const QString& typed : {QStringLiteral("Dented tin"), QStringLiteral("1,000")}) {
        ScreenTest::retype(arrived[0], typed);
        QTest::mouseClick(receive, Qt::LeftButton);
        ASSERT_TRUE(message->hasMessage()) << typed.toStdString();
        EXPECT_EQ(moved(), "") << "after \"" << typed.toStdString() << '"';
    }
    // Letters in the second line's cost give a message of their own.
    ScreenTest::retype(costs[1], QStringLiteral("twelve"));
    QTest::mouseClick(receive, Qt::LeftButton);
    ASSERT_TRUE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "with the cost message";
    // A line's preview of its stock and cost comes and goes with what is typed.
    QTest::mouseClick(roomFind<QPushButton>(&sheet, "nothingArrivedButton"), Qt::LeftButton);
    const auto previews = sheet.findChildren<QLabel*>(QStringLiteral("receivePreview"));
    // One preview label per line, found by a shared name.
    ASSERT_EQ(previews.size(), 2);
    ASSERT_FALSE(previews[0]->isVisible());
    EXPECT_EQ(moved(), "") << "with nothing arrived";
    // Typing an arrived amount brings the first line's preview back, which must not push the
    // watched fields.
    ScreenTest::retype(arrived[0], QStringLiteral("12"));
    ASSERT_TRUE(previews[0]->isVisible());
    EXPECT_EQ(moved(), "") << "with the first line's preview";
}

// Sells a sale, then tries to void it after the till shift is gone, and checks the refusal
// message's room.
TEST_F(MessageRoom, VoidingASaleKeepsItsReasonAndButtonsWhereTheyWere)
{
    Cart cart;
    cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
    Sale* sale = s.sell(cart);
    // Signed in as an administrator once the sale's till has closed: the void is refused.
    s.session.setCurrentUser(s.admin);
    // With no current till shift, the sale is no longer from an open till, and the void is
    // refused.
    s.session.setCurrentTillShift(nullptr);
    VoidSaleSheet sheet(*sale, &s.env, s.session, &window);
    sheet.open();
    opened(&sheet, {QStringLiteral("confirmVoidButton"), QStringLiteral("voidCancelButton"), QStringLiteral("voidReasonField")});
    // The reason field and both buttons are watched.
    ASSERT_EQ(open.controls.size(), 3u);
    QTest::keyClicks(roomFind<QLineEdit>(&sheet, "voidReasonField"), QStringLiteral("Rung up twice"));
    QTest::mouseClick(roomFind<QPushButton>(&sheet, "confirmVoidButton"), Qt::LeftButton);
    // The reason is typed, so the refusal is the only message expected here.
    ASSERT_EQ(roomFind<MessageLabel>(&sheet, "voidErrorLabel")->message(),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));
    EXPECT_EQ(moved(), "") << "with the refusal";
}

// Opens the new appointment sheet from the appointments view and saves it with no service chosen.
TEST_F(MessageRoom, ANewAppointmentKeepsItsFieldsAndButtonsWhereTheyWere)
{
    // The view is shown at the window's size before the sheet is opened from it.
    AppointmentsView book(&s.env, {}, &window);
    book.resize(window.size());
    book.show();
    book.openNewAppointment();
    // Null here would mean the sheet did not open, which the next assertion catches.
    QDialog* sheet = book.newAppointmentSheet();
    ASSERT_NE(sheet, nullptr);
    opened(sheet, {QStringLiteral("saveAppointmentButton"), QStringLiteral("cancelNewAppointmentButton"), QStringLiteral("appointmentServicePicker"),
                   QStringLiteral("walkInNameField"), QStringLiteral("walkInPhoneField"), QStringLiteral("appointmentNotesField")});
    ASSERT_EQ(open.controls.size(), 6u);
    // Saving at once, with no service chosen, gives the service message.
    QTest::mouseClick(roomFind<QPushButton>(sheet, "saveAppointmentButton"), Qt::LeftButton);
    ASSERT_EQ(roomFind<MessageLabel>(sheet, "appointmentErrorLabel")->message(), QStringLiteral("Choose the service being booked."));
    EXPECT_EQ(moved(), "") << "with the service message";
    // The sheet is closed at the end so it does not stay open over the view.
    sheet->reject();
}

// Checks two small forms in turn: an empty category name, then a new store whose passwords differ.
TEST_F(MessageRoom, NewCategoryAndNewStoreKeepTheirFieldsAndButtonsWhereTheyWere)
{
    NewCategorySheet category(s.ctx, &window);
    category.open();
    opened(&category, {QStringLiteral("createCategoryButton"), QStringLiteral("cancelButton"), QStringLiteral("categoryNameField")});
    ASSERT_EQ(open.controls.size(), 3u);
    auto* message = roomFind<MessageLabel>(&category, "categoryErrorLabel");
    QTest::mouseClick(roomFind<QPushButton>(&category, "createCategoryButton"), Qt::LeftButton);
    // Clicking Create with an empty name asks for one.
    ASSERT_EQ(message->message(), QStringLiteral("Enter a category name."));
    EXPECT_EQ(moved(), "") << "with the name message";
    QTest::keyClicks(roomFind<QLineEdit>(&category, "categoryNameField"), QStringLiteral("Grains"));
    // Typing a name clears the message without another click.
    ASSERT_FALSE(message->hasMessage());
    EXPECT_EQ(moved(), "") << "once the message went";
    category.reject();

    // The harness supplies the environment the store sheet is built on, separate from the
    // fixture's store.
    BackupActionsHarness h;
    NewMarketSheet market(*h.environment, &window);
    market.open();
    const QStringList fields{QStringLiteral("marketNameField"), QStringLiteral("adminNameField"), QStringLiteral("adminUsernameField"),
                             QStringLiteral("adminPasswordField"), QStringLiteral("confirmPasswordField")};
    opened(&market, QStringList{QStringLiteral("createStoreButton"), QStringLiteral("cancelButton")} + fields);
    // The two buttons plus the five fields.
    ASSERT_EQ(open.controls.size(), 7u);
    const QStringList typed{QStringLiteral("Osu Branch"), QStringLiteral("Efua"), QStringLiteral("efua"), QStringLiteral("secret1"),
                            QStringLiteral("secret2")};
    // Each field gets the value at the same index. The two passwords differ on purpose.
    for (int i = 0; i < fields.size(); ++i)
        QTest::keyClicks(market.findChild<QLineEdit*>(fields[i]), typed[i]);
    auto* create = roomFind<QPushButton>(&market, "createStoreButton");
    auto* marketMessage = roomFind<MessageLabel>(&market, "newMarketError");
    QTest::mouseClick(create, Qt::LeftButton);
    // The mismatch is the message expected while every field is filled.
    ASSERT_EQ(marketMessage->message(), QStringLiteral("Passwords don't match."));
    EXPECT_EQ(moved(), "") << "with the password message";
    // The name is emptied and the confirmation matched, so a different message is expected next.
    ScreenTest::retype(market.findChild<QLineEdit*>(QStringLiteral("marketNameField")), QString());
    ScreenTest::retype(market.findChild<QLineEdit*>(QStringLiteral("confirmPasswordField")), QStringLiteral("secret1"));
    QTest::mouseClick(create, Qt::LeftButton);
    ASSERT_TRUE(marketMessage->hasMessage());
    // The message text is added to the failure output, since its wording is not asserted.
    EXPECT_EQ(moved(), "") << "with the store's message: " << marketMessage->message().toStdString();
}
