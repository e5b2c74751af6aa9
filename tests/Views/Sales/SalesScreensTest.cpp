/*
 * Drives the sales screens (Refunds, Sales History, the void sheet) through real keyboard and
 * mouse events against a checkout store seeded with one sale, and checks what they show, enable
 * and record. Each test builds the same sale in the fixture's SetUp, then opens a view, finds
 * widgets by object name and waits on settle() after steps whose effects arrive later.
 * SalesHistoryKeepsItsPlace extends the fixture with forty newer sales, so it can check that a
 * void or refund leaves the selection and scroll position alone. RefundedSaleSays is parameterised
 * over a table of screens and over a part or whole refund, and checks each screen's wording.
 */
#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/AuditEntry.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/CheckoutTestStore.h"
#include "Utilities/Currency.h"
#include "Utilities/LocaleSwitch.h"
#include "ViewModels/RefundViewModel.h"
#include "ViewModels/SalesHistoryViewModel.h"
#include "Views/POS/ReceiptView.h"
#include "Views/Sales/RefundLineRow.h"
#include "Views/Sales/RefundView.h"
#include "Views/Sales/SaleDetailView.h"
#include "Views/Sales/SaleRowDelegate.h"
#include "Views/Sales/SalesHistoryView.h"
#include "Views/Sales/VoidSaleSheet.h"
#include "support/FakeOutsideEffects.h"
#include "support/ScreenTestSupport.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>

// A cashier at an open till with a sale of 5 rice (10.00 each, 5.00 off, 15 % tax) and 2.5 kg of
// beef at 40.00; receipts print on a fake printer, the drawer is a fake.
struct SalesScreens : ::testing::Test {
    CheckoutTestStore s;
    // The fake printer, drawer and presenter are members, so they outlive every view the test
    // builds; the environment is given only their addresses in SetUp.
    FakeReceiptPrinter printer;
    FakeCashDrawer drawer;
    FakeMessagePresenter presenter;
    Sale* sale = nullptr;

    void SetUp() override
    {
        s.env.setReceiptPrinter(&printer);
        s.env.setCashDrawer(&drawer);
        s.env.setMessagePresenter(&presenter);
        // The administrator's PIN, which the approval sheets in later tests expect to be typed.
        s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
        Product* rice = s.product(QStringLiteral("Rice"), 10, 20, 0.15);
        Product* beef = s.product(QStringLiteral("Beef"), 40, 20, 0, ProductType::inventory, SellingUnit::kg);
        Cart cart;
        cart.addOrIncrement(rice, 5);
        // Takes 5.00 off the rice line by its id. The sale total is then 5 × 10 − 5 = 45, plus 15
        // % tax = 51.75, plus 2.5 × 40 = 100 for the beef, giving the 151.75 the screens show.
        cart.setLineDiscount(cart.lines[0].id, 5);
        cart.addOrIncrement(beef, 2.5);
        sale = s.sell(cart);
    }
    void settle() { ScreenTest::settle(s.ctx); }
    // Finds the sale on the refunds screen by its receipt number, typed and sent with Return.
    void findTheSale(const RefundView& view)
    {
        auto* receipt = find<QLineEdit>(view, "receiptNumberField");
        // Sends no settle(); callers that need the form filled call settle() themselves.
        QTest::keyClicks(receipt, sale->invoiceNumber());
        QTest::keyClick(receipt, Qt::Key_Return);
    }
    // A minute on, one more sale of one `product`: the newest in the history.
    Sale* sellOneAMinuteLater(Product* product)
    {
        // Moving the clock a minute gives the new sale a later time, so the history lists it above
        // every earlier sale.
        s.clock.advanceSeconds(60);
        Cart cart;
        cart.addOrIncrement(product, 1);
        return s.sell(cart);
    }
    template <class T> static T* find(const QWidget& root, const char* name) { return ScreenTest::find<T>(&root, name); }
    static void show(QWidget& w) { ScreenTest::show(w); }
    // The open approval sheet over a window, if any.
    static ApprovalSheet* approvalOver(const QWidget& root)
    {
        // Searches all descendants and returns the first visible sheet. Hidden sheets left behind
        // by earlier steps are skipped, and nullptr means none is showing.
        for (ApprovalSheet* sheet : root.findChildren<ApprovalSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
    void clickRow(QListView* list, int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolls first because a row outside the viewport has no usable visual rectangle to
        // click. settle() then lets the selection reach the detail pane.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        settle();
    }
};

TEST_F(SalesScreens, RefundsPartOfASaleByTheKeyboard)
{
    RefundView view(&s.env, s.session);
    show(view);
    auto* stack = view.findChild<QStackedWidget*>(QStringLiteral("refundStack"));
    // Before any lookup the stack shows the empty state, not the form.
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("refundEmptyState"));

    auto* receipt = find<QLineEdit>(view, "receiptNumberField");
    receipt->setFocus();
    // The leading space is part of the test: the lookup still finds the sale, so surrounding
    // blanks in the typed number are tolerated.
    QTest::keyClicks(receipt, QStringLiteral(" ") + sale->invoiceNumber());
    QTest::keyClick(receipt, Qt::Key_Return);
    ASSERT_EQ(stack->currentWidget()->objectName(), QStringLiteral("refundForm"));
    EXPECT_EQ(find<QLabel>(view, "refundOriginalTotal")->text(), QStringLiteral("₵151.75"));
    EXPECT_EQ(find<QLabel>(view, "refundCustomer")->text(), QStringLiteral("Walk-in"));
    auto* process = find<QPushButton>(view, "processRefundButton");
    // With nothing chosen to give back yet, the process button starts disabled.
    EXPECT_FALSE(process->isEnabled());

    // Two rice by the stepper's arrow key, 1,5 kg of beef typed.
    auto* stepper = find<QDoubleSpinBox>(view, "refundQuantityStepper");
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Up);
    QTest::keyClick(stepper, Qt::Key_Up);
    // Two Up presses from zero give 2 rice. Each rice costs 51.75 / 5 = 10.35 after discount and
    // tax, so the rice part is 20.70.
    EXPECT_EQ(stepper->text(), QStringLiteral("2"));
    auto* beef = find<QLineEdit>(view, "refundAmountField");
    beef->setFocus();
    // A comma here is read as a decimal mark: 1.5 kg × 40 = 60.00, and with the 20.70 of rice that
    // makes the 80.70 checked next.
    QTest::keyClicks(beef, QStringLiteral("1,5"));
    EXPECT_EQ(find<QLabel>(view, "refundAmountLabel")->text(), QStringLiteral("₵80.70"));
    QTest::keyClicks(find<QLineEdit>(view, "refundReasonField"), QStringLiteral("Spoilt"));
    // The reason is required as well; the button only enables once quantities and reason are both
    // set.
    ASSERT_TRUE(process->isEnabled());
    process->setFocus();
    QTest::keyClick(process, Qt::Key_Space);
    settle();

    ReceiptView* sheet = view.receiptSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    Sale* refund = view.viewModel().completedRefund();
    // The refund is stored as its own sale with a negative total equal to the amount shown.
    EXPECT_DOUBLE_EQ(refund->total(), -80.70);
    EXPECT_EQ(refund->refundReason(), QStringLiteral("Spoilt"));
    // After success the form resets to the empty state and clears the receipt field, ready for the
    // next lookup.
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("refundEmptyState"));
    EXPECT_TRUE(receipt->text().isEmpty());
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    // Escape closes the receipt sheet, and the view drops its pointer to it.
    EXPECT_EQ(view.receiptSheet(), nullptr);

    // A later attempt that fails shows its message and no receipt, not the earlier refund's.
    QTest::keyClicks(receipt, sale->invoiceNumber());
    QTest::keyClick(receipt, Qt::Key_Return);
    find<QDoubleSpinBox>(view, "refundQuantityStepper")->setValue(1);
    // On Account needs a customer on the sale, and this one is a walk-in, so the attempt fails.
    view.viewModel().setRefundMethod(PaymentMethodType::onAccount);
    QTest::mouseClick(process, Qt::LeftButton);
    settle();
    EXPECT_EQ(find<MessageLabel>(view, "refundErrorLabel")->message(), QStringLiteral("Add a customer to the sale to put it On Account."));
    EXPECT_EQ(view.receiptSheet(), nullptr);
    // completedRefund still points at the first refund; a failure does not overwrite it.
    EXPECT_EQ(view.viewModel().completedRefund(), refund);
}

TEST_F(SalesScreens, TheRefundQuantityBoxRefusesGroupedThousandsWithTheMessage)
{
    struct Case {
        bool german;
        QString grouped;
        QString decimal;  // a kilogram and a half of beef in the locale's notation
        QString example;  // the thousands message's example, written the same way
    };
    // Each case pairs a locale with its thousands grouping and decimal mark. In English "1,000" is
    // grouped and "1.5" is decimal; in German it is the other way round.
    for (const Case& c : {Case{false, QStringLiteral("1,000"), QStringLiteral("1.5"), QStringLiteral("1000.00")},
                          Case{true, QStringLiteral("1.000"), QStringLiteral("1,5"), QStringLiteral("1000,00")}}) {
        SCOPED_TRACE(c.grouped.toStdString());
        const QString thousands = QStringLiteral("Type the amount without thousands separators, like ") + c.example + QStringLiteral(".");
        // The switch is made only for the German case and lasts for the iteration. The view is
        // built after it, so it reads the switched locale, and it is destroyed before the switch.
        std::optional<LocaleSwitch> german;
        if (c.german)
            german.emplace();
        RefundView view(&s.env, s.session);
        show(view);
        findTheSale(view);
        auto* stepper = find<QDoubleSpinBox>(view, "refundQuantityStepper");
        auto* process = find<QPushButton>(view, "processRefundButton");
        auto* screenMessage = find<MessageLabel>(view, "refundErrorLabel");
        // Each line says why its own quantity is refused, beside its field.
        MessageLabel* error = qobject_cast<RefundLineRow*>(stepper->parentWidget())->message();
        SaleItem* rice = sale->items()[0];

        stepper->setFocus();
        stepper->selectAll();
        QTest::keyClicks(stepper, c.grouped);
        EXPECT_EQ(error->message(), thousands);
        // A refused entry sets the line's quantity to 0 rather than to a number guessed from the
        // text.
        EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 0);
        EXPECT_FALSE(process->isEnabled());
        // Leaving the box keeps what was typed, with the message still saying why.
        QTest::keyClick(stepper, Qt::Key_Tab);
        EXPECT_EQ(stepper->text(), c.grouped);
        EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 0);
        EXPECT_EQ(error->message(), thousands);
        // The refusal shows only beside the line; the screen-wide error label stays empty.
        EXPECT_FALSE(screenMessage->hasMessage());

        // A number typed plainly is taken, and the message goes.
        stepper->setFocus();
        stepper->selectAll();
        QTest::keyClicks(stepper, QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 2);
        EXPECT_EQ(error->message(), QString());
        EXPECT_TRUE(process->isEnabled());
        auto* beef = find<QLineEdit>(view, "refundAmountField");
        // From here, error refers to the beef row's label, not the rice row's.
        error = qobject_cast<RefundLineRow*>(beef->parentWidget())->message();
        beef->setFocus();
        QTest::keyClicks(beef, c.decimal);
        EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*sale->items()[1]), 1.5);
        // Two backspaces turn "1.5" (or "1,5") into "1". Typing the rest of the grouped text then
        // rebuilds "1,000" (or "1.000"), which the next check confirms.
        QTest::keyClick(beef, Qt::Key_Backspace);
        QTest::keyClick(beef, Qt::Key_Backspace);
        QTest::keyClicks(beef, c.grouped.mid(1));
        EXPECT_EQ(beef->text(), c.grouped);
        EXPECT_EQ(error->message(), thousands);
        EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*sale->items()[1]), 0);
    }
}

TEST_F(SalesScreens, ARefundQuantityThatIsNoNumberIsRefusedWithItsMessageAndTheLineStays)
{
    RefundView view(&s.env, s.session);
    show(view);
    findTheSale(view);
    auto* stepper = find<QDoubleSpinBox>(view, "refundQuantityStepper");
    auto* beef = find<QLineEdit>(view, "refundAmountField");
    MessageLabel* error = qobject_cast<RefundLineRow*>(stepper->parentWidget())->message();
    auto* amount = find<QLabel>(view, "refundAmountLabel");
    SaleItem* rice = sale->items()[0];
    SaleItem* beefLine = sale->items()[1];
    // Rice is set to 2 by value, beef to 1.5 by typing; the amount text is kept so the next step
    // can compare against it.
    stepper->setValue(2);
    beef->setFocus();
    QTest::keyClicks(beef, QStringLiteral("1.5"));
    const QString refund = amount->text();

    // Typed into the box of whole items: said at once, and leaving the box keeps the text for the
    // person to correct; the line is out of the refund meanwhile and the 2 it held waits.
    stepper->setFocus();
    stepper->selectAll();
    QTest::keyClicks(stepper, QStringLiteral("Dented tin"));
    EXPECT_EQ(error->message(), QStringLiteral("Enter a whole number."));
    // Unlike the thousands case, the earlier 2 is still held by the view model while the text is
    // wrong.
    EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 2);
    QTest::keyClick(stepper, Qt::Key_Tab);
    EXPECT_EQ(stepper->text(), QStringLiteral("Dented tin"));
    EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 2);
    EXPECT_EQ(error->message(), QStringLiteral("Enter a whole number."));
    EXPECT_NE(amount->text(), refund);
    // The shown amount leaves the rice out: only 1.5 kg × 40 = 60.00 of beef counts while the rice
    // text is not a number.
    EXPECT_EQ(amount->text(), QStringLiteral("₵60.00"));
    EXPECT_FALSE(find<QPushButton>(view, "processRefundButton")->isEnabled());
    // A step of the arrows is a quantity again, and the message goes.
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Down);
    // One Down step from the held 2 gives 1, so the arrows work from the kept value, not from the
    // text.
    EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*rice), 1);
    EXPECT_FALSE(error->hasMessage());

    // The same in the box of a weight: the text stays for the person to correct.
    error = qobject_cast<RefundLineRow*>(beef->parentWidget())->message();
    beef->selectAll();
    QTest::keyClicks(beef, QStringLiteral("Dented tin"));
    // The weight box's message names the selling unit and gives a decimal example, unlike the
    // whole-number message of the item box.
    EXPECT_EQ(error->message(), QStringLiteral("Enter an amount in kg, e.g. 2.5."));
    EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*beefLine), 1.5);
    beef->selectAll();
    QTest::keyClicks(beef, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(view.viewModel().returnQuantity(*beefLine), 2);
    EXPECT_FALSE(error->hasMessage());
}

TEST_F(SalesScreens, ARefundNeedingApprovalRunsAfterTheAdministratorsPin)
{
    // Saved so that the view, built next, reads the refund-approval setting.
    s.settings->setApproveRefunds(true);
    s.ctx.save();
    RefundView view(&s.env, s.session);
    show(view);
    auto* receipt = find<QLineEdit>(view, "receiptNumberField");
    QTest::keyClicks(receipt, sale->invoiceNumber());
    QTest::mouseClick(find<QPushButton>(view, "findSaleButton"), Qt::LeftButton);
    find<QDoubleSpinBox>(view, "refundQuantityStepper")->setValue(1);
    QTest::mouseClick(find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
    ApprovalSheet* approval = approvalOver(view);
    ASSERT_NE(approval, nullptr);
    // One rice is 10.35 after discount and tax. The summary names the amount, the receipt number
    // and the refund method, which defaults to cash here.
    EXPECT_EQ(find<QLabel>(*approval, "approvalSummary")->text(),
              QStringLiteral("Refund ₵10.35 on ") + sale->invoiceNumber() + QStringLiteral(" (Cash)."));
    auto* pin = find<QLineEdit>(*approval, "adminPinField");
    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    settle();
    ASSERT_NE(view.viewModel().completedRefund(), nullptr);
    // The newest audit entry records the administrator whose PIN approved the refund.
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->approverName(), QStringLiteral("Ama Mensah"));
    ASSERT_NE(view.receiptSheet(), nullptr);
    view.receiptSheet()->reject();
}

TEST_F(SalesScreens, ACashRefundWithNoTillOpenIsRefusedBeforeTheAdministratorIsAsked)
{
    s.settings->setApproveRefunds(true);
    s.ctx.save();
    // Leaves the session with no open till shift.
    s.session.setCurrentTillShift(nullptr);
    RefundView view(&s.env, s.session);
    show(view);
    QTest::keyClicks(find<QLineEdit>(view, "receiptNumberField"), sale->invoiceNumber());
    QTest::mouseClick(find<QPushButton>(view, "findSaleButton"), Qt::LeftButton);
    find<QDoubleSpinBox>(view, "refundQuantityStepper")->setValue(1);
    QTest::mouseClick(find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
    // No approval sheet opens: the till check runs before the administrator is asked.
    EXPECT_EQ(approvalOver(view), nullptr);
    EXPECT_EQ(find<MessageLabel>(view, "refundErrorLabel")->message(), QStringLiteral("Open a till shift before giving a cash refund."));

    // A card refund needs no drawer: the administrator is asked.
    view.viewModel().setRefundMethod(PaymentMethodType::card);
    QTest::mouseClick(find<QPushButton>(view, "processRefundButton"), Qt::LeftButton);
    ApprovalSheet* approval = approvalOver(view);
    ASSERT_NE(approval, nullptr);
    // Rejecting the sheet closes it and ends the test without a refund.
    approval->reject();
}

TEST_F(SalesScreens, FindsASaleInHistoryByReceiptNumberAndReprintsItsReceipt)
{
    // Another sale of rice a minute later, so the history holds two rows.
    Sale* other = sellOneAMinuteLater(sale->items()[0]->product());
    SalesHistoryView view(&s.env, s.session);
    show(view);
    QListView* list = view.list();
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), other->invoiceNumber());  // newest first
    auto* detailStack = find<QStackedWidget>(view, "historyDetailStack");
    EXPECT_EQ(detailStack->currentWidget()->objectName(), QStringLiteral("noSaleSelectedState"));

    // The number is typed in lower case, so the match ignores case.
    QTest::keyClicks(find<QLineEdit>(view, "historySearchField"), sale->invoiceNumber().toLower());
    ASSERT_EQ(list->model()->rowCount(), 1);
    clickRow(list, 0);
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(find<QLabel>(*view.detail(), "saleDetailInvoice")->text(), sale->invoiceNumber());
    EXPECT_EQ(find<QLabel>(*view.detail(), "saleDetailTotal")->text(), QStringLiteral("₵151.75"));
    // The discount is shown as a negative amount, 5.00 off.
    EXPECT_EQ(find<QLabel>(*view.detail(), "saleDetailDiscounts")->text(), QStringLiteral("-₵5.00"));

    QTest::mouseClick(find<QPushButton>(*view.detail(), "reprintReceiptButton"), Qt::LeftButton);
    ReceiptView* receipt = view.receiptSheet();
    ASSERT_NE(receipt, nullptr);
    QTest::mouseClick(find<QPushButton>(*receipt, "printButton"), Qt::LeftButton);
    // The print button sends exactly one job to the fake printer.
    ASSERT_EQ(printer.prints.size(), 1u);
    EXPECT_EQ(printer.prints[0].invoiceNumber, sale->invoiceNumber());
    receipt->reject();

    // A search that hides the row keeps the sale in the detail; an unknown number lists nothing.
    QTest::keyClicks(find<QLineEdit>(view, "historySearchField"), QStringLiteral("zz"));
    EXPECT_TRUE(find<EmptyStateView>(view, "noTransactionsState")->isVisible());
    EXPECT_FALSE(list->isVisible());
    ASSERT_NE(view.detail(), nullptr);
    // The detail pane keeps the sale chosen earlier, even though its row is no longer listed.
    EXPECT_EQ(find<QLabel>(*view.detail(), "saleDetailInvoice")->text(), sale->invoiceNumber());
}

TEST_F(SalesScreens, ASaleWithoutADiscountShowsItsDiscountsWithoutASign)
{
    // This sale has no line discount, unlike the fixture's sale.
    Sale* plain = sellOneAMinuteLater(sale->items()[0]->product());
    SalesHistoryView view(&s.env, s.session);
    show(view);
    ASSERT_EQ(view.list()->model()->index(0, 0).data().toString(), plain->invoiceNumber());
    clickRow(view.list(), 0);
    ASSERT_NE(view.detail(), nullptr);
    // A zero discount shows no minus sign.
    EXPECT_EQ(find<QLabel>(*view.detail(), "saleDetailDiscounts")->text(), QStringLiteral("₵0.00"));
}

TEST_F(SalesScreens, VoidsASaleWithAnAdministratorsApprovalFromTheHistory)
{
    SalesHistoryView view(&s.env, s.session);
    show(view);
    // Row 0 is the fixture's sale, the only one in this history.
    clickRow(view.list(), 0);
    ASSERT_NE(view.detail(), nullptr);
    auto* voidButton = find<QPushButton>(*view.detail(), "voidSaleButton");
    ASSERT_NE(voidButton, nullptr);
    EXPECT_TRUE(voidButton->isEnabled());  // a cashier sees it enabled too
    QTest::mouseClick(voidButton, Qt::LeftButton);
    VoidSaleSheet* sheet = view.voidSheet();
    ASSERT_NE(sheet, nullptr);
    auto* confirm = find<QPushButton>(*sheet, "confirmVoidButton");
    EXPECT_FALSE(confirm->isEnabled());
    auto* reason = find<QLineEdit>(*sheet, "voidReasonField");
    // Return with no reason does nothing: the sheet stays open.
    QTest::keyClick(reason, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClicks(reason, QStringLiteral("Rung up twice"));
    EXPECT_TRUE(confirm->isEnabled());
    // Return confirms the typed reason; the cashier needs an administrator's PIN.
    QTest::keyClick(reason, Qt::Key_Return);
    // The approval sheet is searched for under the void sheet, which is its owner here.
    ApprovalSheet* approval = approvalOver(*sheet);
    ASSERT_NE(approval, nullptr);
    EXPECT_EQ(find<QLabel>(*approval, "approvalTitle")->text(), QStringLiteral("Approve a void"));
    auto* pin = find<QLineEdit>(*approval, "adminPinField");
    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    settle();

    EXPECT_TRUE(sale->isVoided());
    // The voided-by name records both the cashier and the approving administrator.
    EXPECT_EQ(sale->voidedByName(), QStringLiteral("Kofi Boateng (approved by Ama Mensah)"));
    // The void opens the cash drawer once.
    EXPECT_EQ(drawer.openings, 1);  // the cash goes back out of the drawer
    // After a successful void the sheet is either gone or hidden; either is accepted.
    EXPECT_TRUE(view.voidSheet() == nullptr || !view.voidSheet()->isVisible());
    // The same sale stays selected, now marked voided in both panes.
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_NE(view.detail()->findChild<QWidget*>(QStringLiteral("voidedNotice")), nullptr);
    EXPECT_EQ(view.detail()->findChild<QPushButton*>(QStringLiteral("voidSaleButton")), nullptr);
    // The list row takes its badge from SaleRowDelegate::BadgeRole.
    EXPECT_EQ(view.list()->model()->index(0, 0).data(SaleRowDelegate::BadgeRole).toString(), QStringLiteral("Voided"));
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->approverName(), QStringLiteral("Ama Mensah"));
}

TEST_F(SalesScreens, AClosedTillDisablesTheVoidWithItsReasonAndEscapeCancelsTheSheet)
{
    SalesHistoryView view(&s.env, s.session);
    show(view);
    clickRow(view.list(), 0);
    QTest::mouseClick(find<QPushButton>(*view.detail(), "voidSaleButton"), Qt::LeftButton);
    VoidSaleSheet* sheet = view.voidSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(find<QLineEdit>(*sheet, "voidReasonField"), QStringLiteral("oops"));
    // Escape cancels the sheet even with a reason typed, so the sale is not voided.
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(sale->isVoided());

    s.session.setCurrentTillShift(nullptr);
    // settle() lets the detail pane react to the till change without reselecting the sale.
    settle();
    auto* voidButton = find<QPushButton>(*view.detail(), "voidSaleButton");
    EXPECT_FALSE(voidButton->isEnabled());
    EXPECT_EQ(find<QLabel>(*view.detail(), "voidCaption")->text(),
              QStringLiteral("Only sales from the till that's open now can be voided. Use Refunds for older sales."));
}

// Forty more sales of soap, a minute apart, in a history whose 21st row (newest first) is chosen
// and scrolled past while its detail stays open.
struct SalesHistoryKeepsItsPlace : SalesScreens {
    std::unique_ptr<SalesHistoryView> view;
    Sale* chosen = nullptr;
    int scrolled = 0;

    void SetUp() override
    {
        SalesScreens::SetUp();
        // sales[0] is the fixture's sale, and sales[1] to sales[40] are the soap sales, each a
        // minute newer.
        std::vector<Sale*> sales{sale};
        Product* soap = s.product(QStringLiteral("Soap"), 1, 100, 0);
        for (int i = 0; i < 40; ++i)
            sales.push_back(sellOneAMinuteLater(soap));
        view = std::make_unique<SalesHistoryView>(&s.env, s.session);
        show(*view);
        QListView* list = view->list();
        // The list shows newest first, so row r holds sales[40 − r]. With 41 sales, row 20 is
        // sales[20], the middle one.
        chosen = sales[20];
        ASSERT_EQ(list->model()->index(20, 0).data().toString(), chosen->invoiceNumber());
        clickRow(list, 20);
        ASSERT_NE(view->detail(), nullptr);
        // Scrolling to the bottom moves the list away from the selected row, so expectKept can
        // tell whether a refresh jumps back.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        scrolled = list->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0);
    }
    // The chosen sale is still the one selected, with its new badge, in the detail, and the list
    // has not moved.
    void expectKept(const QString& badge)
    {
        QListView* list = view->list();
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        // Exactly one row may be selected, and it must be the chosen sale rather than a nearby
        // row.
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().data().toString(), chosen->invoiceNumber());
        EXPECT_EQ(selected.front().data(SaleRowDelegate::BadgeRole).toString(), badge);
        // The scroll position must be unchanged from the value recorded in SetUp.
        EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
        ASSERT_NE(view->detail(), nullptr);
        EXPECT_EQ(find<QLabel>(*view->detail(), "saleDetailInvoice")->text(), chosen->invoiceNumber());
    }
};

TEST_F(SalesHistoryKeepsItsPlace, AVoidKeepsTheSaleSelectedAndTheHistoryWhereItWas)
{
    QTest::mouseClick(find<QPushButton>(*view->detail(), "voidSaleButton"), Qt::LeftButton);
    ASSERT_NE(view->voidSheet(), nullptr);
    auto* reason = find<QLineEdit>(*view->voidSheet(), "voidReasonField");
    QTest::keyClicks(reason, QStringLiteral("Rung up twice"));
    QTest::keyClick(reason, Qt::Key_Return);
    ApprovalSheet* approval = approvalOver(*view->voidSheet());
    ASSERT_NE(approval, nullptr);
    auto* pin = find<QLineEdit>(*approval, "adminPinField");
    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    settle();

    ASSERT_TRUE(chosen->isVoided());
    expectKept(QStringLiteral("Voided"));
}

TEST_F(SalesHistoryKeepsItsPlace, ARefundSavedAtTheRefundsScreenKeepsTheSaleSelectedAndTheHistoryWhereItWas)
{
    // The refund is written as a sale of its own: it joins the top of the list, above the chosen one.
    const int rows = view->list()->model()->rowCount();
    s.clock.advanceSeconds(60);
    // The refund goes through the sales service directly, not through a RefundView; the open
    // history must pick it up by itself.
    Sale* refund = s.sales().refund(*chosen, {{chosen->items()[0], 1}}, QStringLiteral("Damaged"), s.cashier, s.shift,
                                    PaymentMethodType::cash, *s.settings);
    ASSERT_NE(refund, nullptr);
    // settle() lets the history refresh after the change to the store.
    settle();

    EXPECT_EQ(view->list()->model()->rowCount(), rows + 1);
    // The newer time puts the refund row first, one row above where the list began.
    EXPECT_EQ(view->list()->model()->index(0, 0).data().toString(), refund->invoiceNumber());
    expectKept(QStringLiteral("Refunded"));
}

// The sale of rice and beef, given back in part (one rice) or whole (the rice, then the beef).
struct RefundedSaleSays : SalesScreens, ::testing::WithParamInterface<std::tuple<int, bool>> {
    // The second parameter chooses a whole refund; the first indexes refundedSalePlaces().
    bool whole() const { return std::get<1>(GetParam()); }

    void SetUp() override
    {
        SalesScreens::SetUp();
        SaleItem* rice = sale->items()[0];
        SaleItem* beef = sale->items()[1];
        const auto giveBack = [this](SaleItem* line, double quantity) {
            s.sales().refund(*sale, {{line, quantity}}, QStringLiteral("Returned"), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
        };
        // A part refund gives back 1 of the 5 rice. A whole refund gives back all 5 rice, then all
        // 2.5 kg of beef, in two separate refunds.
        giveBack(rice, whole() ? 5 : 1);
        if (whole())
            giveBack(beef, 2.5);
        // The administrator may void, so only the refunds stand in the way.
        s.session.setCurrentUser(s.admin);
    }
    // The history detail and the void sheet expect these two texts.
    QString partly() const { return QStringLiteral("Part of this sale has already been refunded, so it can't be voided. Use Refunds for the rest."); }
    QString inFull() const { return QStringLiteral("This sale has been refunded in full, so it can't be voided."); }
};

// A row of the place table. name becomes part of the test name, says runs the place and returns
// its text, and partly and inFull give the text expected for each kind of refund.
struct RefundedSalePlace {
    const char* name;
    // What the place says of the sale.
    std::function<QString(RefundedSaleSays&)> says;
    std::function<QString(RefundedSaleSays&)> partly;
    std::function<QString(RefundedSaleSays&)> inFull;
};

namespace {

// A function-local static, built on its first call, so the suite instantiation can call it during
// registration and get a filled vector.
const std::vector<RefundedSalePlace>& refundedSalePlaces()
{
    using R = RefundedSaleSays;
    static const std::vector<RefundedSalePlace> places{
        {"the sale's detail in Sales History",
         [](R& f) {
             SalesHistoryView view(&f.s.env, f.s.session);
             R::show(view);
             // The sale is selected through the view model rather than by a click, so the list's
             // order does not matter here.
             view.viewModel().select(f.sale->id());
             f.settle();
             EXPECT_FALSE(R::find<QPushButton>(*view.detail(), "voidSaleButton")->isEnabled());
             return R::find<QLabel>(*view.detail(), "voidCaption")->text();
         },
         [](R& f) { return f.partly(); }, [](R& f) { return f.inFull(); }},
        {"the void sheet",
         [](R& f) {
             // A shown window gives the void sheet a parent to open over.
             QWidget window;
             R::show(window);
             VoidSaleSheet sheet(*f.sale, &f.s.env, f.s.session, &window);
             sheet.open();
             f.settle();
             QTest::keyClicks(R::find<QLineEdit>(sheet, "voidReasonField"), QStringLiteral("Rung up twice"));
             // Confirming is the step that meets the refund check; the sale must stay unvoided.
             QTest::mouseClick(R::find<QPushButton>(sheet, "confirmVoidButton"), Qt::LeftButton);
             f.settle();
             EXPECT_FALSE(f.sale->isVoided());
             return R::find<MessageLabel>(sheet, "voidErrorLabel")->message();
         },
         [](R& f) { return f.partly(); }, [](R& f) { return f.inFull(); }},
        {"the Refunds screen",
         [](R& f) {
             RefundView view(&f.s.env, f.s.session);
             R::show(view);
             f.findTheSale(view);
             f.settle();
             // The screen shows the sale's original total formatted by Currency, however much of
             // it has been refunded.
             EXPECT_EQ(R::find<QLabel>(view, "refundOriginalTotal")->text().toStdString(), Currency::format(f.sale->total()).toStdString());
             // With the sale refunded in full there are no lines left, so no RefundLineRow is
             // built.
             EXPECT_EQ(view.findChildren<RefundLineRow*>().isEmpty(), f.whole());
             return R::find<MessageLabel>(view, "refundErrorLabel")->message();
         },
         [](R&) { return QString(); },
         [](R& f) {
             return QStringLiteral("Receipt ") + f.sale->invoiceNumber() + QStringLiteral(" has been refunded in full, so there's nothing left to refund.");
         }},
    };
    return places;
}

} // namespace

TEST_P(RefundedSaleSays, EachPlaceSaysWhetherTheSaleWasRefundedInPartOrInFull)
{
    const RefundedSalePlace& place = refundedSalePlaces()[std::get<0>(GetParam())];
    // The expected text is chosen first. Then says runs the place against the same fixture.
    const QString expected = whole() ? place.inFull(*this) : place.partly(*this);
    EXPECT_EQ(place.says(*this).toStdString(), expected.toStdString());
}

// Combine crosses each place index with false and true, so three places give six tests.
INSTANTIATE_TEST_SUITE_P(EveryPlace, RefundedSaleSays, ::testing::Combine(::testing::Range(0, int(refundedSalePlaces().size())), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
                             std::string name;
                             // Only letters and digits are kept, because test names may not hold
                             // spaces or punctuation. For example, "the void sheet" with a whole
                             // refund becomes "thevoidsheet_inFull".
                             for (const char c : std::string(refundedSalePlaces()[std::get<0>(info.param)].name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name + (std::get<1>(info.param) ? "_inFull" : "_inPart");
                         });
