/*
 * Drives a POSWorkspaceView end to end through widgets found by object name. It covers scanning
 * into the search field, cart line rows, discount approval with a PIN, hold and recall, customer
 * picking, quantity entry for weighed products, payment and the receipt. The fixture builds on
 * TillFakes, which supplies the store, session, bus, view model and fake presenter, drawer and
 * printers. Each test reads those fakes to see which alerts, questions, drawer openings and prints
 * took place. Every interaction is followed by settle so queued events reach the widgets before
 * they are read. Sheets and rows are held in QPointer so a deleted widget reads as null instead of
 * dangling.
 */
#include "Views/POS/POSWorkspaceView.h"

#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/TwoLineLabel.h"
#include "Models/AuditEntry.h"
#include "Models/HeldSale.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Models/Staff.h"
#include "Services/CheckoutTestStore.h"
#include "Services/DeviceNotices.h"
#include "Services/POSActionBus.h"
#include "Services/SalesService.h"
#include "ViewModels/CartPanelModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/POSWorkspaceModel.h"
#include "Views/Navigation/MainNavigationView.h"
#include "Views/Navigation/SectionScreens.h"
#include "Views/POS/CartLineRow.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/HeldSalesView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/QuantityEntrySheet.h"
#include "Views/POS/ReceiptView.h"
#include "support/TillFakes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The cashier at an open till with Rice (barcode 111, ₵10) and Oil (barcode 222, ₵200); the
// administrator's PIN is 1234. The workspace is on show at 1280×800.
struct WorkspaceScreen : ::testing::Test, TillFakes {
    // Both products are made in SetUp and saved before the view exists, so the view's first load
    // already sees them and their barcodes.
    Product* rice = nullptr;
    Product* oil = nullptr;
    // Held in a unique_ptr so a test can destroy the screen partway through and then check that
    // bus commands no longer reach it.
    std::unique_ptr<POSWorkspaceView> view;

    void SetUp() override
    {
        // Approval sheets check the PINs typed in the tests against this administrator PIN.
        s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
        rice = s.product("Rice", 10);
        rice->setBarcode(QStringLiteral("111"));
        oil = s.product("Oil", 200);
        oil->setBarcode(QStringLiteral("222"));
        // Saved before the view is built so that scanning either barcode finds its product
        // straight away.
        s.ctx.save();
        view = std::make_unique<POSWorkspaceView>(s.env, s.session, bus, vm);
        view->setKeyClock(keysByHand());
        // 1280×800 is the window size the layout tests measure the splitter against.
        view->resize(1280, 800);
        view->show();
        settle();
    }
    void TearDown() override
    {
        // Sheets opened over the screen go with it.
        view.reset();
        // Widgets closed with deleteLater are freed only when DeferredDelete events are delivered;
        // flushing them here stops one test's sheets from outliving it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Searches the whole view tree by object name and gives null when no child has that name.
    template <class T> T* find(const char* name) const { return view->findChild<T*>(QString::fromLatin1(name)); }
    // Types the code into the search field and presses Return, as a barcode scanner does, then
    // settles so the cart rows are up to date.
    void scan(const QString& code)
    {
        auto* field = find<QLineEdit>("posSearchField");
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Bank Road Stores (120 points), Kofi and Urban Cafe on file and the customer picker open;
    // none when it does not show. Guarded, as every window the screen opens.
    QPointer<QFrame> openCustomerPicker()
    {
        // Two of the three names contain "ban" when case is ignored and only one contains "road";
        // the search tests depend on those counts, and the first customer carries 120 points.
        s.customer(QStringLiteral("Bank Road Stores"), 120);
        s.customer(QStringLiteral("Kofi"));
        s.customer(QStringLiteral("Urban Cafe"));
        settle();
        click(view.get(), "customerButton");
        auto* picker = view->findChild<QFrame*>(QStringLiteral("customerPicker"));
        // Returns null when no picker was made or it did not become visible, so callers can assert
        // on the result.
        return picker && picker->isVisible() ? picker : nullptr;
    }
    // Rows come back in cart order, as the panel keeps them.
    std::vector<CartLineRow*> rows() const { return view->cartPanel()->rows(); }
    static QString text(QWidget* root, const char* name)
    {
        if (auto* label = root->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        if (auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            return button->text();
        if (auto* wrapped = root->findChild<TwoLineLabel*>(QString::fromLatin1(name)))
            return wrapped->text();
        return QStringLiteral("<none>");
    }
    void click(QWidget* root, const char* name)
    {
        auto* button = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
        // An ASSERT inside a void helper ends only this helper, not the test; the name is streamed
        // so a failure says which button was missing.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    void menu(CartLineRow* row, const char* action)
    {
        // Triggers the row's named QAction directly, without opening its context menu, then
        // settles.
        row->findChild<QAction*>(QString::fromLatin1(action))->trigger();
        settle();
    }
    QPointer<ApprovalSheet> approvalSheet() const
    {
        // Only a visible sheet counts, so a null result means no approval is currently waiting.
        for (ApprovalSheet* sheet : view->findChildren<ApprovalSheet*>())
            if (sheet->isVisible())
                return sheet;
        return nullptr;
    }
};

TEST_F(WorkspaceScreen, TheClosedTillShowsOnlyItsNoticeButStillAlerts)
{
    // With the till open, the closed-till notice is hidden and the splitter holding search and
    // cart is shown.
    EXPECT_FALSE(find<EmptyStateView>("tillClosedState")->isVisible());
    EXPECT_TRUE(find<QSplitter>("posSplitter")->isVisible());
    // A line rung up before the shift closed stays in the cart.
    vm.addToCart(rice);
    // Clearing the session's till shift closes the till; the rice line added before it stays in
    // the cart.
    s.session.setCurrentTillShift(nullptr);
    settle();
    auto* notice = find<EmptyStateView>("tillClosedState");
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->title(), QStringLiteral("Till is closed"));
    EXPECT_EQ(notice->message(), QStringLiteral("Open a till shift from Till & Shifts before ringing up sales."));
    EXPECT_FALSE(find<QSplitter>("posSplitter")->isVisible());

    // Ringing up an appointment is refused because the cart holds a line, and the refusal still
    // reaches the presenter while the closed-till notice covers the workspace.
    auto* booking = s.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC), 30);
    vm.ringUp(*booking, s.env);
    settle();
    EXPECT_EQ(presenter.shown,
              QStringList{QStringLiteral("Heads up: Finish or hold the sale in progress first, then Ring Up the appointment.")});
    // The presenter fake dismisses the alert, which clears the view model's error message.
    EXPECT_FALSE(vm.errorMessage().has_value());  // OK pressed
}

TEST_F(WorkspaceScreen, RingUpByKeyboardApproveADiscountHoldRecallAndStartAgain)
{
    // Two barcodes typed, each with Return.
    scan(QStringLiteral("111"));
    // The second scan adds a new line instead of changing the first, because it is a different
    // product.
    scan(QStringLiteral("222"));
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(text(rows()[0], "lineName"), QStringLiteral("Rice"));
    EXPECT_EQ(text(rows()[1], "lineName"), QStringLiteral("Oil"));
    EXPECT_TRUE(find<QLineEdit>("posSearchField")->text().isEmpty());
    // 10 + 200 = 210.
    EXPECT_EQ(text(view.get(), "totalValue"), QStringLiteral("₵210.00"));

    // A quantity changed with the plus button.
    QTest::mouseClick(rows()[0]->findChild<QToolButton*>(QStringLiteral("plusButton")), Qt::LeftButton);
    settle();
    EXPECT_EQ(text(rows()[0], "quantityLabel"), QStringLiteral("2"));
    // 2 × ₵10 = ₵20.
    EXPECT_EQ(text(rows()[0], "lineTotal"), QStringLiteral("₵20.00"));

    // A line discount over the 10 % limit, approved with the administrator's PIN.
    menu(rows()[1], "lineDiscountAction");
    const QPointer<QFrame> popover = find<QFrame>("lineDiscountPopover");
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(popover->isVisible());
    auto* amount = find<QLineEdit>("lineDiscountPopoverField");
    // The field starts at the line's current discount, which is zero.
    EXPECT_EQ(amount->text(), QStringLiteral("0.00"));
    // Selecting all first makes the typed 30 replace "0.00" instead of being appended to it.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("30"));
    // Apply hides the popover but keeps the widget, so the same QPointer is still valid below.
    click(popover, "lineDiscountPopoverApply");
    ASSERT_NE(popover, nullptr) << "the popover is kept for the next time";
    EXPECT_FALSE(popover->isVisible());
    const QPointer<ApprovalSheet> sheet = approvalSheet();
    ASSERT_NE(sheet, nullptr);
    // After the quantity change the sale is 20 + 200 = 220. The limit is 10% of 220 = ₵22, and 30
    // / 220 = 13.64%, so the sheet asks for approval.
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("approvalSummary"))->text(),
              QStringLiteral("₵30.00 off a ₵220.00 sale (13.64%). The limit without approval is 10% of the sale (₵22.00)."));
    // The discount is held back until it is approved, so the cart line still shows zero.
    EXPECT_EQ(vm.cart().lines[1].lineDiscount, 0);
    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("adminPinField")), QStringLiteral("1234"));
    // With the correct PIN, approval closes the sheet and writes both the discount and the
    // approver's name into the cart.
    click(sheet, "approveButton");
    EXPECT_EQ(approvalSheet(), nullptr);
    EXPECT_EQ(text(rows()[1], "lineDiscountNote"), QStringLiteral("-₵30.00 disc."));
    EXPECT_EQ(text(view.get(), "lineDiscountsValue"), QStringLiteral("-₵30.00"));
    EXPECT_EQ(vm.cart().discountApprovedBy, QStringLiteral("Ama Mensah"));

    // Hold (Ctrl+H runs the bus's callback): the cart empties and the sale waits.
    POSActionBus::run(bus.holdSale());
    settle();
    EXPECT_TRUE(find<EmptyStateView>("cartEmptyState")->isVisible());
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales (1)"));

    // Recall over a cart with a line: asked first; No keeps the cart.
    scan(QStringLiteral("111"));
    POSActionBus::run(bus.recallSale());
    settle();
    const QPointer<HeldSalesView> held = view->heldSalesSheet();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->findChildren<QWidget*>(QStringLiteral("heldSaleRow")).size(), 1);
    // The held sale is 220 − 30 = ₵190.
    EXPECT_EQ(text(held, "heldSaleAmount"), QStringLiteral("₵190.00"));
    click(held, "recallHeldSaleButton");
    // The question is answered No here, so the cart keeps its single scanned line and the held
    // sale stays held.
    ASSERT_EQ(presenter.asked.size(), 1);
    EXPECT_TRUE(presenter.asked[0].startsWith(QStringLiteral("Replace the current cart?: Recalling \"")));
    EXPECT_TRUE(presenter.asked[0].contains(QStringLiteral("will discard the 1 item(s) in the cart now.")));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales (1)"));

    // With Yes, the held sale's two lines replace the cart, and with nothing left held the button
    // loses its count.
    presenter.answer = true;
    POSActionBus::run(bus.recallSale());
    settle();
    click(view->heldSalesSheet(), "recallHeldSaleButton");
    settle();
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(text(rows()[0], "quantityLabel"), QStringLiteral("2"));
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales"));

    // New Sale over lines asks; No keeps them, Yes empties the cart.
    presenter.answer = false;
    POSActionBus::run(bus.newSale());
    settle();
    // The three items are two of rice and one of oil, counted by quantity rather than by line.
    EXPECT_EQ(presenter.asked.back(), QStringLiteral("Start a new sale?: The 3 item(s) in the cart now will be discarded. Hold the "
                                                     "current sale first if you want to keep it."));
    EXPECT_EQ(rows().size(), 2u);
    presenter.answer = true;
    POSActionBus::run(bus.newSale());
    settle();
    // Yes discards the recalled lines and shows the empty-cart state.
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(find<EmptyStateView>("cartEmptyState")->title(), QStringLiteral("Cart is empty"));
    // With the cart empty, New Sale has nothing to lose and asks nothing, so the number of
    // questions stays the same.
    const qsizetype asked = presenter.asked.size();
    POSActionBus::run(bus.newSale());  // nothing to lose: no question
    EXPECT_EQ(presenter.asked.size(), asked);
}

TEST_F(WorkspaceScreen, ALineKeepsItsRowThroughChangesAndRemovingItTakesOnlyThatRow)
{
    // A third product with no barcode, added through the view model instead of by scanning.
    Product* sugar = s.product("Sugar", 5);
    s.ctx.save();
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    vm.addToCart(sugar);
    settle();
    // Guarded: a row that went would be read after it was deleted.
    const auto guarded = [](const std::vector<CartLineRow*>& found) { return std::vector<QPointer<CartLineRow>>(found.begin(), found.end()); };
    const std::vector<QPointer<CartLineRow>> before = guarded(rows());
    ASSERT_EQ(before.size(), 3u);
    // Rows are laid out top to bottom in cart order.
    EXPECT_LT(before[0]->y(), before[1]->y());
    EXPECT_LT(before[1]->y(), before[2]->y());

    // A quantity and a discount change the texts of the very same row.
    QTest::mouseClick(before[0]->findChild<QToolButton*>(QStringLiteral("plusButton")), Qt::LeftButton);
    settle();
    // Equal guarded lists mean the very same row objects are still there after the quantity
    // change; no row was rebuilt.
    ASSERT_EQ(guarded(rows()), before);
    EXPECT_EQ(text(before[0], "quantityLabel"), QStringLiteral("2"));
    EXPECT_EQ(text(before[0], "lineTotal"), QStringLiteral("₵20.00"));
    const QUuid oilLine = vm.cart().lines[1].id;
    // A discount of 1 on the oil line goes through the panel's model and is far below 10% of the
    // sale, so no approval sheet opens.
    view->cartPanel()->model().applyLineDiscount(oilLine, QStringLiteral("1"));
    settle();
    ASSERT_EQ(guarded(rows()), before);
    EXPECT_EQ(text(before[1], "lineDiscountNote"), QStringLiteral("-₵1.00 disc."));
    view->cartPanel()->model().applyLineDiscount(oilLine, QStringLiteral("0"));
    settle();
    ASSERT_EQ(guarded(rows()), before);
    EXPECT_EQ(text(before[1], "lineDiscountNote"), QStringLiteral("<none>"));

    // Removing the middle line takes its row and leaves the others where they were.
    const QPointer<CartLineRow> oilRow = before[1];
    // Removing the oil line through its menu takes it out of the cart and out of the row list
    // straight away.
    menu(before[1], "removeLineAction");
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(rows()[0], before[0].data());
    EXPECT_EQ(rows()[1], before[2].data());
    // The removed row is freed only once deferred deletes are delivered, which is when its guard
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(oilRow.isNull());
    EXPECT_EQ(view->cartPanel()->findChildren<CartLineRow*>().size(), 2);
    EXPECT_EQ(text(rows()[1], "lineName"), QStringLiteral("Sugar"));
    EXPECT_LT(rows()[0]->y(), rows()[1]->y());
    // 2 × 10 + 5 = ₵25 once the oil line has gone.
    EXPECT_EQ(text(view.get(), "totalValue"), QStringLiteral("₵25.00"));
}

TEST_F(WorkspaceScreen, ASaleShowsItsReceiptThenItsProblems)
{
    scan(QStringLiteral("111"));
    // From here on the drawer fake fails every opening with this message.
    drawer.failWith = QStringLiteral("no answer");
    // A refused sale: nothing recorded, the message in the alert.
    view->completeSale({CheckoutTestStore::card(1)});
    settle();
    EXPECT_EQ(view->receiptSheet(), nullptr);
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_TRUE(presenter.shown[0].startsWith(QStringLiteral("Heads up: ")));
    EXPECT_EQ(rows().size(), 1u);

    // This cash payment completes the sale, and the receipt is already visible before the settle.
    view->completeSale({CheckoutTestStore::cash(10, 20)});
    ASSERT_NE(view->receiptSheet(), nullptr);
    EXPECT_TRUE(view->receiptSheet()->isVisible());
    settle();
    // The drawer's problem comes in the notice, which takes no keyboard, also over the receipt.
    EXPECT_EQ(presenter.shown.size(), 1);
    ASSERT_EQ(s.env.deviceNotices().notices().size(), 1u);
    EXPECT_TRUE(s.env.deviceNotices().notices()[0].text.startsWith(QStringLiteral("Sale completed. The cash drawer didn't open: ")));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(drawer.openings, 1);

    // Print Last Receipt opens the receipt again once it has been closed.
    view->receiptSheet()->reject();
    settle();
    EXPECT_EQ(view->receiptSheet(), nullptr);
    // Print Last Receipt reopens the receipt of the last completed sale.
    POSActionBus::run(bus.printReceipt());
    ASSERT_NE(view->receiptSheet(), nullptr);
    EXPECT_TRUE(view->receiptSheet()->isVisible());
}

TEST_F(WorkspaceScreen, CommandsServeOnlyWhileTheScreenIsShown)
{
    // The workspace shown in SetUp marks itself active on the bus.
    EXPECT_TRUE(bus.isPOSWorkspaceActive());
    // Find Product puts the keyboard in the scan field.
    find<QPushButton>("customerButton")->setFocus();
    POSActionBus::run(bus.findProduct());
    EXPECT_TRUE(find<QLineEdit>("posSearchField")->hasFocus() || QApplication::focusWidget() == find<QLineEdit>("posSearchField"));
    // Sale Discount puts it in the sale discount field.
    POSActionBus::run(bus.saleDiscount());
    EXPECT_TRUE(find<QLineEdit>("saleDiscountField")->hasFocus() || QApplication::focusWidget() == find<QLineEdit>("saleDiscountField"));
    // Both commands do nothing here: one needs a cart line, the other a completed sale.
    POSActionBus::run(bus.completeSale());  // empty cart: nothing
    POSActionBus::run(bus.printReceipt());  // no sale yet: nothing
    EXPECT_EQ(view->paymentSheet(), nullptr);
    EXPECT_EQ(view->receiptSheet(), nullptr);
    scan(QStringLiteral("222"));
    // With a line in the cart, Complete Sale opens the payment sheet.
    POSActionBus::run(bus.completeSale());
    ASSERT_NE(view->paymentSheet(), nullptr);
    EXPECT_TRUE(view->paymentSheet()->isVisible());
    view->paymentSheet()->reject();
    settle();


    // Hiding marks the workspace inactive but leaves its callbacks registered on the bus.
    view->hide();
    EXPECT_FALSE(bus.isPOSWorkspaceActive());
    EXPECT_TRUE(bool(bus.holdSale()));  // left installed
    view->show();
    EXPECT_TRUE(bus.isPOSWorkspaceActive());
    view.reset();
    // Once the view is destroyed, running the hold callback does nothing and the bus reports the
    // workspace as inactive.
    POSActionBus::run(bus.holdSale());  // the screen is gone: nothing happens
    EXPECT_FALSE(bus.isPOSWorkspaceActive());
}

TEST_F(WorkspaceScreen, PayAsksWhoDidTheServiceFirst)
{
    // A service product whose lines must name who did the work before the sale can be paid.
    Product* cut = s.product("Haircut", 40, 0, 0, ProductType::service);
    cut->setAskForStaff(true);
    auto* esi = s.ctx.create<StaffMember>(QStringLiteral("Esi"), QString(), 0.1, true);
    s.ctx.save();
    settle();
    vm.addToCart(cut);
    settle();
    // Pay is refused with an alert naming the line, and no payment sheet opens.
    click(view.get(), "payButton");
    settle();
    EXPECT_EQ(view->paymentSheet(), nullptr);
    EXPECT_EQ(presenter.shown, QStringList{QStringLiteral("Heads up: Choose who did Haircut — click Who? on the line.")});
    auto* picker = rows()[0]->findChild<QPushButton*>(QStringLiteral("staffPicker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(), QStringLiteral("Who?"));
    // The picker menu's first action is the only staff member; choosing it relabels the button and
    // stores that staff member's id on the line.
    picker->menu()->actions().front()->trigger();
    settle();
    EXPECT_EQ(rows()[0]->findChild<QPushButton*>(QStringLiteral("staffPicker"))->text(), QStringLiteral("Esi"));
    EXPECT_EQ(vm.cart().lines[0].staffID, esi->id());
    // With the staff member chosen, Pay opens the payment sheet.
    click(view.get(), "payButton");
    ASSERT_NE(view->paymentSheet(), nullptr);
    EXPECT_TRUE(view->paymentSheet()->isVisible());
}

TEST_F(WorkspaceScreen, HeldSalesCanBeCancelledWhileTheSheetStaysOpen)
{
    // Recalling with nothing held still opens the sheet, which shows its empty state.
    POSActionBus::run(bus.recallSale());
    settle();
    QPointer<HeldSalesView> held = view->heldSalesSheet();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->findChild<EmptyStateView*>(QStringLiteral("heldSalesEmptyState"))->isVisible());
    click(held, "closeHeldSalesButton");
    // Close may delete the sheet or only hide it, so either is accepted.
    EXPECT_TRUE(view->heldSalesSheet() == nullptr || !view->heldSalesSheet()->isVisible());

    scan(QStringLiteral("111"));
    POSActionBus::run(bus.holdSale());
    settle();
    POSActionBus::run(bus.recallSale());
    settle();
    held = view->heldSalesSheet();
    ASSERT_NE(held, nullptr);
    // The detail line counts the held sale's items before its remaining text.
    EXPECT_TRUE(text(held, "heldSaleDetail").startsWith(QStringLiteral("1 item(s) · ")));
    // Cancelling removes the held sale from the store, but the sheet stays open and switches to
    // its empty state.
    click(held, "cancelHeldSaleButton");
    settle();
    ASSERT_NE(held, nullptr) << "the sheet stays open";
    EXPECT_TRUE(held->isVisible());
    EXPECT_TRUE(held->findChild<EmptyStateView*>(QStringLiteral("heldSalesEmptyState"))->isVisible());
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales"));
    // Checked against the store itself, not only the widgets.
    EXPECT_TRUE(POSWorkspaceModel::activeHeldSales(s.ctx).empty());
}

TEST_F(WorkspaceScreen, CustomersAreFoundByNameAndTheSaleDiscountIsTyped)
{
    scan(QStringLiteral("222"));
    // With no customer chosen, the button shows its default label.
    EXPECT_EQ(text(view.get(), "customerButton"), QStringLiteral("Add Customer"));
    const QPointer<QFrame> picker = openCustomerPicker();
    ASSERT_NE(picker, nullptr) << "the customer picker is on show";
    auto* list = picker->findChild<QListView*>(QStringLiteral("customerList"));
    // Three customers are listed and none is chosen yet, so Clear Customer is hidden.
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_FALSE(picker->findChild<QPushButton*>(QStringLiteral("clearCustomerButton"))->isVisible());
    // "BAN" matches two of the three names when case is ignored.
    QTest::keyClicks(picker->findChild<QLineEdit*>(QStringLiteral("customerSearchField")), QStringLiteral("BAN"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    // Clicks the centre of the first listed row, which counts as choosing that customer.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    settle();
    // The button shows the chosen customer's name followed by their 120 points.
    EXPECT_EQ(text(view.get(), "customerButton"), QStringLiteral("Bank Road Stores · 120 pts"));
    // The click was the choice: the picker closed; open again, it offers Clear Customer.
    ASSERT_NE(picker, nullptr) << "the picker is kept for the next time";
    EXPECT_FALSE(picker->isVisible());
    // Reopening shows the same picker object, now offering Clear Customer because a customer is
    // chosen.
    click(view.get(), "customerButton");
    ASSERT_NE(picker, nullptr) << "the picker is kept for the next time";
    ASSERT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->findChild<QPushButton*>(QStringLiteral("clearCustomerButton"))->isVisible());
    click(picker, "clearCustomerButton");
    EXPECT_EQ(text(view.get(), "customerButton"), QStringLiteral("Add Customer"));
    // The picker is hidden only if it still exists after clearing, so the discount steps below
    // start with no picker open.
    if (picker)
        picker->hide();

    auto* discount = find<QLineEdit>("saleDiscountField");
    // A sale discount of 5 on the ₵200 oil line is under 10% (₵20), so no approval sheet appears
    // and the total drops to ₵195.
    QTest::keyClicks(discount, QStringLiteral("5"));
    QTest::keyClick(discount, Qt::Key_Return);
    settle();
    EXPECT_EQ(vm.cart().saleDiscount, 5);
    EXPECT_EQ(text(view.get(), "totalValue"), QStringLiteral("₵195.00"));
    EXPECT_EQ(approvalSheet(), nullptr);
}

TEST_F(WorkspaceScreen, ReturnInTheCustomerSearchChoosesTheOnlyCustomerFound)
{
    const QPointer<QFrame> picker = openCustomerPicker();
    ASSERT_NE(picker, nullptr) << "the customer picker is on show";
    const QPointer<QLineEdit> query = picker->findChild<QLineEdit*>(QStringLiteral("customerSearchField"));
    struct Case {
        const char* query;
        const char* button; // the customer button's text afterwards
    };
    // Two found, none found, every one listed: Return chooses nobody. One found: chosen.
    for (const Case c : {Case{"BAN", "Add Customer"}, Case{"zzz", "Add Customer"}, Case{"", "Add Customer"}, Case{"road", "Bank Road Stores · 120 pts"}}) {
        SCOPED_TRACE(c.query);
        // Both guards are checked so the loop stops cleanly if the picker or its field was
        // deleted.
        ASSERT_TRUE(picker && query) << "the picker is kept for the next time";
        // Clearing first keeps the previous query from being prefixed to the new one.
        query->clear();
        QTest::keyClicks(query, QString::fromUtf8(c.query));
        QTest::keyClick(query, Qt::Key_Return);
        settle();
        EXPECT_EQ(text(view.get(), "customerButton"), QString::fromUtf8(c.button));
        // Nobody chosen: the picker stays for another try. Chosen: it closes, the cashier goes on.
        ASSERT_NE(picker, nullptr) << "the picker is kept for the next time";
        // The picker stays visible exactly when nobody was chosen.
        EXPECT_EQ(picker->isVisible(), QString::fromUtf8(c.button) == QStringLiteral("Add Customer"));
    }
}

// Another screen saves a customer while the picker is open: the list takes them in and the
// highlighted customer stays highlighted.
TEST_F(WorkspaceScreen, TheCustomerPickerKeepsItsHighlightWhileACustomerIsSavedElsewhere)
{
    const QPointer<QFrame> picker = openCustomerPicker();
    ASSERT_NE(picker, nullptr) << "the customer picker is on show";
    const QPointer<QListView> list = picker->findChild<QListView*>(QStringLiteral("customerList"));
    // Highlights the second row before another customer is saved.
    list->setCurrentIndex(list->model()->index(1, 0));
    ASSERT_EQ(list->currentIndex().data().toString(), QStringLiteral("Kofi"));

    // A name that sorts ahead of the rest, saved straight to the store as another screen would
    // save it.
    s.customer(QStringLiteral("Abena"));
    settle();
    ASSERT_TRUE(picker && list) << "the picker is still open";
    ASSERT_EQ(list->model()->rowCount(), 4);
    // The new customer lands on top and pushes the highlighted one down a row, yet the highlight
    // and its selection follow that customer.
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Abena"));
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Kofi"));
    EXPECT_TRUE(list->selectionModel()->isSelected(list->currentIndex()));
    EXPECT_TRUE(picker->isVisible());
}

// A sale held at another till while the sheet is open joins it; the row on show stays the same
// row, and its Recall button still recalls its sale.
TEST_F(WorkspaceScreen, AHeldSaleKeepsItsRowWhileAnotherIsHeldElsewhere)
{
    scan(QStringLiteral("111"));
    POSActionBus::run(bus.holdSale());
    settle();
    POSActionBus::run(bus.recallSale());
    settle();
    const QPointer<HeldSalesView> held = view->heldSalesSheet();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->findChildren<QWidget*>(QStringLiteral("heldSaleRow")).size(), 1);
    // The only row is kept under a guard to check that it survives the list refreshing.
    const QPointer<QWidget> first = held->findChild<QWidget*>(QStringLiteral("heldSaleRow"));

    Cart other;
    other.addOrIncrement(oil, 1);
    // Holds a second sale directly through the sales service, as another till would, while the
    // sheet is open.
    s.env.salesService().hold(other, s.cashier, QStringLiteral("Table 4"));
    settle();
    // Deferred deletes are flushed so a row that had been rebuilt would now show as a null guard.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first.isNull());
    ASSERT_NE(held, nullptr) << "the sheet stays open";
    EXPECT_EQ(held->findChildren<QWidget*>(QStringLiteral("heldSaleRow")).size(), 2);
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales (2)"));
    // The first row still shows its own ₵10 sale, not the new one.
    EXPECT_EQ(text(first, "heldSaleAmount"), QStringLiteral("₵10.00"));

    // Its Recall button restores the rice sale and leaves the other sale held.
    click(first, "recallHeldSaleButton");
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(text(rows()[0], "lineName"), QStringLiteral("Rice"));
    EXPECT_EQ(text(view.get(), "heldSalesButton"), QStringLiteral("Held Sales (1)"));
}

// A cashier with a scanner and the keyboard alone: a scan that matched nothing does not block the
// next one, and the sale is paid without the mouse.
TEST_F(WorkspaceScreen, AKeyboardOnlySaleGoesOnAfterAScanThatMatchedNothing)
{
    // The window is activated so keyboard focus is real; the search field holding focus is what
    // the keyboard-only steps depend on.
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    auto* field = find<QLineEdit>("posSearchField");
    ASSERT_EQ(QApplication::focusWidget(), field);
    // Both helpers send keys to whichever widget has focus, as a physical keyboard would.
    const auto type = [this](const QString& keys) {
        QTest::keyClicks(QApplication::focusWidget(), keys);
        settle();
    };
    const auto press = [this](Qt::Key key) {
        QTest::keyClick(QApplication::focusWidget(), key);
        settle();
    };

    // An unknown code: nothing added, the code stays and is selected.
    type(QStringLiteral("2000001"));
    press(Qt::Key_Return);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(field->text(), QStringLiteral("2000001"));
    // Leaving the unmatched code selected lets the next scan overwrite it instead of being
    // appended to it.
    EXPECT_EQ(field->selectedText(), QStringLiteral("2000001"));
    // The next scan replaces it.
    type(QStringLiteral("111"));
    press(Qt::Key_Return);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(text(rows()[0], "lineName"), QStringLiteral("Rice"));
    EXPECT_TRUE(field->text().isEmpty());

    // A name typed with Return adds nothing either; Find Product (Ctrl+F) selects it all again.
    type(QStringLiteral("oil"));
    press(Qt::Key_Return);
    EXPECT_EQ(rows().size(), 1u);
    // End clears the selection so that Find Product selecting the text again can be seen.
    press(Qt::Key_End);
    ASSERT_FALSE(field->hasSelectedText());
    POSActionBus::run(bus.findProduct());
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->selectedText(), QStringLiteral("oil"));
    type(QStringLiteral("222"));
    press(Qt::Key_Return);
    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(text(rows()[1], "lineName"), QStringLiteral("Oil"));

    // Pay (Ctrl+Return): the cash tendered typed and Return.
    POSActionBus::run(bus.completeSale());
    settle();
    ASSERT_NE(view->paymentSheet(), nullptr);
    type(QStringLiteral("250"));
    press(Qt::Key_Return);
    ASSERT_NE(vm.lastCompletedSale(), nullptr);
    // 10 + 200 = 210.
    EXPECT_DOUBLE_EQ(vm.lastCompletedSale()->total(), 210);
    ASSERT_NE(view->receiptSheet(), nullptr);
    EXPECT_TRUE(view->receiptSheet()->isVisible());
    EXPECT_TRUE(rows().empty());
}

TEST_F(WorkspaceScreen, TheLayoutFitsTheSmallestWindowAndLongNamesTakeTwoLines)
{
    auto* splitter = find<QSplitter>("posSplitter");
    const QList<int> sizes = splitter->sizes();
    // At 1280 wide the left pane gets at least 480 and the cart pane between 360 and 460.
    EXPECT_GE(sizes[0], 480);
    EXPECT_GE(sizes[1], 360);
    EXPECT_LE(sizes[1], 460);

    // A name too long for one line of a cart row.
    Product* long_ = s.product("Premium long grain jasmine fragrant rice imported from the far east, family size", 50);
    vm.addToCart(long_);
    settle();
    auto* name = rows()[0]->findChild<TwoLineLabel*>(QStringLiteral("lineName"));
    // lines() splits the text as it would be drawn at the given width.
    const QStringList lines = name->lines(name->width());
    ASSERT_EQ(lines.size(), 2);
    // The second line ends in an ellipsis (U+2026) because the rest of the name is cut off.
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    // The row never grows wider than the cart panel.
    EXPECT_LE(rows()[0]->width(), view->cartPanel()->width());
}

TEST_F(WorkspaceScreen, WeighedProductsAndChangedQuantitiesGoThroughTheQuantitySheet)
{
    // Sold by the kilogram at ₵12 per kg, as the row shows below, so a scan asks for the amount
    // before adding anything.
    Product* beef = s.product("Beef", 12, 100, 0, ProductType::inventory, SellingUnit::kg);
    beef->setBarcode(QStringLiteral("777"));
    s.ctx.save();
    settle();
    scan(QStringLiteral("777"));
    // The scan opens the quantity sheet instead of adding a line.
    QuantityEntrySheet* sheet = view->quantitySheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(rows().empty());
    // Cancel: nothing added, the product no longer waits.
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("quantityCancelButton")), Qt::LeftButton);
    settle();
    // Cancel also clears the product that was waiting for its amount.
    EXPECT_EQ(vm.pendingMeasuredProduct(), nullptr);
    EXPECT_TRUE(rows().empty());

    scan(QStringLiteral("777"));
    sheet = view->quantitySheet();
    ASSERT_NE(sheet, nullptr);
    auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("quantityField"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1.25"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(text(rows()[0], "amountButton"), QStringLiteral("1.25 kg"));
    EXPECT_EQ(text(rows()[0], "lineUnitPrice"), QStringLiteral("₵12.00 / kg"));
    // 1.25 kg × ₵12 = ₵15.
    EXPECT_EQ(text(rows()[0], "lineTotal"), QStringLiteral("₵15.00"));
    EXPECT_EQ(vm.pendingMeasuredProduct(), nullptr);

    // The amount button opens the sheet for the line, with its present amount.
    QTest::mouseClick(rows()[0]->findChild<QPushButton*>(QStringLiteral("amountButton")), Qt::LeftButton);
    settle();
    sheet = view->quantitySheet();
    ASSERT_NE(sheet, nullptr);
    field = sheet->findChild<QLineEdit*>(QStringLiteral("quantityField"));
    EXPECT_EQ(field->text(), QStringLiteral("1.25"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(text(rows()[0], "amountButton"), QStringLiteral("2 kg"));
    // Once the new amount is applied, no line is left in quantity editing.
    EXPECT_FALSE(vm.editingQuantityLineID().has_value());
}

TEST_F(WorkspaceScreen, PaySplitCashAndCardSeeTheReceiptAndStartTheNextSale)
{
    // Automatic printing goes to a queue the printer fake lists, so completing the sale prints
    // exactly once.
    s.settings->setPrintReceiptAutomatically(true);
    s.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Receipt Printer")}};
    scan(QStringLiteral("111"));
    scan(QStringLiteral("222"));
    EXPECT_EQ(text(view.get(), "totalValue"), QStringLiteral("₵210.00"));

    // Ctrl+Return: the payment sheet over the cart.
    POSActionBus::run(bus.completeSale());
    settle();
    const QPointer<PaymentSheetHost> sheet = view->paymentSheet();
    ASSERT_NE(sheet, nullptr);
    QPushButton* split = nullptr;
    // Split is found among the payment mode buttons by its text.
    for (QPushButton* b : sheet->findChildren<QPushButton*>(QStringLiteral("paymentModeButton")))
        if (b->text() == QStringLiteral("Split"))
            split = b;
    ASSERT_NE(split, nullptr);
    QTest::mouseClick(split, Qt::LeftButton);
    const QList<QWidget*> splitRows = sheet->findChildren<QWidget*>(QStringLiteral("splitRow"));
    // Split mode starts with two rows, and the first one is cash.
    ASSERT_EQ(splitRows.size(), 2);
    EXPECT_EQ(splitRows[0]->findChild<QComboBox*>(QStringLiteral("splitMethodPicker"))->currentText(), QStringLiteral("Cash"));
    const auto field = [&](int row, const char* name) { return splitRows[row]->findChild<QLineEdit*>(QString::fromLatin1(name)); };
    // Cash 60 with 100 handed over, plus 150 on the second row: 60 + 150 = 210, the whole total.
    QTest::keyClicks(field(0, "splitAmountField"), QStringLiteral("60"));
    QTest::keyClicks(field(0, "splitTenderedField"), QStringLiteral("100"));
    QTest::keyClicks(field(1, "splitAmountField"), QStringLiteral("150"));
    // Return in the last amount field submits the payment.
    QTest::keyClick(field(1, "splitAmountField"), Qt::Key_Return);
    settle();

    // Recorded: the sheet gone, the receipt up, the drawer opened for the cash part, printed.
    EXPECT_TRUE(view->paymentSheet() == nullptr || !view->paymentSheet()->isVisible());
    ASSERT_NE(view->receiptSheet(), nullptr);
    EXPECT_TRUE(view->receiptSheet()->isVisible());
    ASSERT_NE(vm.lastCompletedSale(), nullptr);
    EXPECT_DOUBLE_EQ(vm.lastCompletedSale()->total(), 210);
    // The drawer opens once, for the cash part.
    EXPECT_EQ(drawer.openings, 1);
    ASSERT_EQ(receiptPrinter.prints.size(), 1u);
    EXPECT_EQ(receiptPrinter.prints[0].invoiceNumber, vm.lastCompletedSale()->invoiceNumber());
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_TRUE(rows().empty());

    // Done, then the next sale straight from the scan field.
    view->receiptSheet()->reject();
    settle();
    // The cart is already empty, so New Sale asks nothing; Find Product makes the search field
    // ready for the next scan.
    POSActionBus::run(bus.newSale());
    POSActionBus::run(bus.findProduct());
    scan(QStringLiteral("111"));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(presenter.asked.isEmpty());
}

TEST_F(WorkspaceScreen, AnApprovalLostOnHoldAndRecallIsGivenAtPaymentAndTheTypedSplitIsRecorded)
{
    // Oil with ₵30.00 off, over the 10 % limit, approved with the administrator's PIN.
    scan(QStringLiteral("222"));
    // Opens the line discount popover for the single oil line.
    menu(rows()[0], "lineDiscountAction");
    auto* amount = find<QLineEdit>("lineDiscountPopoverField");
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("30"));
    click(find<QFrame>("lineDiscountPopover"), "lineDiscountPopoverApply");
    ASSERT_NE(approvalSheet(), nullptr);
    QTest::keyClicks(approvalSheet()->findChild<QLineEdit*>(QStringLiteral("adminPinField")), QStringLiteral("1234"));
    click(approvalSheet(), "approveButton");
    ASSERT_EQ(approvalSheet(), nullptr);

    // Held and recalled: the approval stays behind.
    POSActionBus::run(bus.holdSale());
    settle();
    POSActionBus::run(bus.recallSale());
    settle();
    click(view->heldSalesSheet(), "recallHeldSaleButton");
    ASSERT_EQ(rows().size(), 1u);
    // After recall the ₵30 discount is still on the line (200 − 30 = 170), but its approval did
    // not come back with it.
    EXPECT_EQ(text(view.get(), "totalValue"), QStringLiteral("₵170.00"));

    // Pay with a split typed: cash 100 (120 handed over) and card 70.
    click(view.get(), "payButton");
    const QPointer<PaymentSheetHost> sheet = view->paymentSheet();
    ASSERT_NE(sheet, nullptr);
    // Clicks the mode button labelled Split, which sets up the two split rows.
    for (QPushButton* b : sheet->findChildren<QPushButton*>(QStringLiteral("paymentModeButton")))
        if (b->text() == QStringLiteral("Split"))
            QTest::mouseClick(b, Qt::LeftButton);
    // Guarded: the rows go with the sheet, or when they are made again.
    QList<QPointer<QWidget>> splitRows;
    for (QWidget* row : sheet->findChildren<QWidget*>(QStringLiteral("splitRow")))
        splitRows << row;
    ASSERT_EQ(splitRows.size(), 2);
    // Gives null for a row that has gone, instead of reading a deleted widget.
    const auto field = [&](int row, const char* name) -> QLineEdit* {
        return splitRows[row] ? splitRows[row]->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
    };
    QTest::keyClicks(field(0, "splitAmountField"), QStringLiteral("100"));
    QTest::keyClicks(field(0, "splitTenderedField"), QStringLiteral("120"));
    QTest::keyClicks(field(1, "splitAmountField"), QStringLiteral("70"));
    // Cash 100 with 120 handed over plus card 70 covers the ₵170 total.
    QTest::keyClick(field(1, "splitAmountField"), Qt::Key_Return);
    settle();

    // The approval sheet comes up over the payment sheet, not a dead end.
    QPointer<ApprovalSheet> approval = approvalSheet();
    ASSERT_NE(approval, nullptr);
    EXPECT_EQ(approval->findChild<QLabel*>(QStringLiteral("approvalTitle"))->text(), QStringLiteral("Approve a discount over the limit"));
    EXPECT_EQ(approval->findChild<QLabel*>(QStringLiteral("approvalSummary"))->text(),
              QStringLiteral("₵30.00 off a ₵200.00 sale (15%). The limit without approval is 10% of the sale (₵20.00)."));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(s.ctx.count<Sale>(), 0);

    // Cancelled: the payment sheet stays as it was typed.
    click(approval, "approvalCancelButton");
    settle();
    EXPECT_EQ(approvalSheet(), nullptr);
    ASSERT_NE(sheet, nullptr) << "the payment sheet stays";
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(splitRows[0] && splitRows[1]) << "its rows stay";
    EXPECT_EQ(field(0, "splitAmountField")->text(), QStringLiteral("100"));
    EXPECT_EQ(field(0, "splitTenderedField")->text(), QStringLiteral("120"));
    EXPECT_EQ(field(1, "splitAmountField")->text(), QStringLiteral("70"));
    EXPECT_EQ(s.ctx.count<Sale>(), 0);

    // Complete Sale again, the PIN typed: the sale is recorded with the split as typed.
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("completeSaleButton")), Qt::LeftButton);
    settle();
    approval = approvalSheet();
    ASSERT_NE(approval, nullptr);
    QTest::keyClicks(approval->findChild<QLineEdit*>(QStringLiteral("adminPinField")), QStringLiteral("1234"));
    QTest::keyClick(approval->findChild<QLineEdit*>(QStringLiteral("adminPinField")), Qt::Key_Return);
    settle();
    settle();
    EXPECT_EQ(approvalSheet(), nullptr);
    Sale* sale = vm.lastCompletedSale();
    ASSERT_NE(sale, nullptr);
    EXPECT_DOUBLE_EQ(sale->total(), 170);
    const std::vector<Payment*> payments = sale->payments().toVector();
    ASSERT_EQ(payments.size(), 2u);
    EXPECT_EQ(payments[0]->methodRaw(), QStringLiteral("cash"));
    EXPECT_EQ(payments[0]->amount(), 100);
    EXPECT_EQ(payments[0]->tenderedAmount(), 120);
    // Change is 120 − 100 = 20.
    EXPECT_EQ(payments[0]->changeGiven(), 20);
    EXPECT_EQ(payments[1]->methodRaw(), QStringLiteral("card"));
    EXPECT_EQ(payments[1]->amount(), 70);
    std::vector<AuditEntry*> entries = s.ctx.fetch<AuditEntry>();
    // One audit entry records the approval, with the administrator's name as approver.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_TRUE(view->paymentSheet() == nullptr || !view->paymentSheet()->isVisible());
    ASSERT_NE(view->receiptSheet(), nullptr);
    EXPECT_TRUE(view->receiptSheet()->isVisible());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(WorkspaceScreen, ARefusedPaymentKeepsTheSheetAndCancellingDropsThePoints)
{
    scan(QStringLiteral("222"));
    click(view.get(), "payButton");
    const QPointer<PaymentSheetHost> sheet = view->paymentSheet();
    ASSERT_NE(sheet, nullptr);
    // This card payment is refused: the sheet stays open, one alert is shown and the cart keeps
    // its line.
    view->completeSale({CheckoutTestStore::card(5)});
    settle();
    ASSERT_NE(sheet, nullptr) << "the sheet stays";
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_EQ(presenter.shown.size(), 1);
    EXPECT_EQ(rows().size(), 1u);

    // Points to redeem are set on a copy of the cart, which is then written back to the view
    // model.
    Cart cart = vm.cart();
    cart.setCustomer(s.customer(QStringLiteral("Ama"), 500));
    cart.pointsToRedeem = 100;
    cart.valuePerPoint = 0.05;
    vm.setCart(cart);
    ASSERT_NE(sheet, nullptr) << "the sheet stays";
    // Closing the payment sheet drops the points redemption but keeps the customer and the line.
    sheet->reject();
    settle();
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    EXPECT_EQ(vm.cart().valuePerPoint, 0);
    EXPECT_NE(vm.cart().customer(), nullptr);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(WorkspaceScreen, TheNavigationShowsTheWorkspaceWhole)
{
    // The fixture's own view is destroyed first so that only the navigation's workspace serves the
    // bus.
    view.reset();
    // Registers a factory so the navigation builds a real workspace for the POS section.
    SectionScreens::registerCartScreen(AppSection::pos, [](AppEnvironment& e, SessionStore& session, POSActionBus& b, POSViewModel& pos) {
        return new POSWorkspaceView(e, session, b, pos);
    });
    {
        MainNavigationView nav(s.env, s.session, bus);
        nav.resize(1280, 800);
        nav.show();
        settle();
        auto* workspace = qobject_cast<POSWorkspaceView*>(nav.currentScreen());
        ASSERT_NE(workspace, nullptr);
        EXPECT_TRUE(bus.isPOSWorkspaceActive());
        const QList<int> sizes = workspace->findChild<QSplitter*>(QStringLiteral("posSplitter"))->sizes();
        EXPECT_GE(sizes[0], 480);
        EXPECT_GE(sizes[1], 360);
        // The workspace's right edge, mapped into the navigation's coordinates, stays within the
        // 1280-pixel window.
        EXPECT_LE(workspace->mapTo(&nav, QPoint(workspace->width(), 0)).x(), 1280);
        // Another section hides it: the sale commands are off until it comes back.
        nav.select(AppSection::till);
        EXPECT_FALSE(bus.isPOSWorkspaceActive());
        nav.select(AppSection::pos);
        EXPECT_TRUE(bus.isPOSWorkspaceActive());
    }
    // Removes the registration so later tests start without it.
    SectionScreens::clear();
}
