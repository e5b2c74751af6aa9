/*
 * Drives the payment sheet dialog through its widgets with Qt Test key and mouse events and checks
 * what it shows and what it hands over. Each test seeds a checkout store with a 40.00 cart of two
 * Rice at 20. It then opens a fresh PaymentSheetHost and finds widgets by object name. Every
 * paymentsEntered emission is recorded, so a test can assert both the payments themselves and how
 * many times the sheet handed them over. Alerts go to a fake presenter that returns scripted
 * answers, so reminders can be checked without a real dialog.
 */
#include "Views/POS/PaymentSheetHost.h"

#include "Components/ApprovalSheet.h"
#include "Components/MessageLabel.h"
#include "Services/AuthServicing.h"
#include "Services/CheckoutTestStore.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/PaymentSheetModel.h"
#include "support/FakeBackupPlatform.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Members are built in declaration order, so the store exists before vm takes its session, and
// they are destroyed in reverse order, so host goes before the view model and store it refers to.
struct PaymentSheetScreen : ::testing::Test {
    CheckoutTestStore s;
    // Collects the alerts the sheet raises, and its answers list picks which button each alert
    // returns.
    FakeBackupPlatform alerts;
    POSViewModel vm{s.session};
    // Owned by the store; the pointer only lets tests toggle Ama's credit and attach her to the
    // cart.
    Customer* ama = nullptr;
    std::unique_ptr<PaymentSheetHost> host;
    // One entry per paymentsEntered signal, so size() counts completions and each inner vector
    // holds that completion's payment lines in row order.
    std::vector<std::vector<PaymentInput>> entered;

    // Ama starts with 400 points, and the cart totals 40.00, which every expected figure below
    // derives from.
    void SetUp() override
    {
        s.env.setAlertPresenter(&alerts);
        ama = s.customer(QStringLiteral("Ama"), 400);
        Cart cart;
        cart.addOrIncrement(s.product(QStringLiteral("Rice"), 20), 2);
        vm.setCart(cart);
    }
    // A test must call this after any cart or settings change it wants the sheet to start with,
    // since the host is built only here.
    void open()
    {
        host = std::make_unique<PaymentSheetHost>(s.env, s.session, vm, nullptr);
        QObject::connect(host.get(), &PaymentSheetHost::paymentsEntered, [this](const std::vector<PaymentInput>& p) { entered.push_back(p); });
        host->open();
        // Lets work queued by open() run before the first assertion reads the widgets.
        QApplication::processEvents();
    }
    // The cart is copied, changed and set back whole, so the view model sees a new cart and an
    // open sheet refreshes from it.
    void attach(Customer* c)
    {
        Cart cart = vm.cart();
        cart.setCustomer(c);
        vm.setCart(cart);
    }
    // findChild returns nullptr when no widget has that name; the helpers built on it dereference
    // directly, so a wrong name crashes the test rather than failing an expectation.
    template <class T> T* find(const char* name) const { return host->findChild<T*>(QString::fromLatin1(name)); }
    QString text(const char* label) const { return find<QLabel>(label)->text(); }
    // isVisibleTo answers relative to the host, so a section counts as hidden when it or a parent
    // within the sheet is hidden, whatever the window's state on screen.
    bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(host.get()); }
    QString error() const { return find<MessageLabel>("paymentErrorLabel")->message(); }
    // Mode buttons share one object name and differ only in their text, so the match is made on
    // the title; nullptr means no such mode.
    QPushButton* modeButton(const QString& title) const
    {
        for (QPushButton* b : host->findChildren<QPushButton*>(QStringLiteral("paymentModeButton")))
            if (b->text() == title)
                return b;
        return nullptr;
    }
    QStringList buttonTexts(const char* name) const
    {
        QStringList out;
        for (QPushButton* b : host->findChildren<QPushButton*>(QString::fromLatin1(name)))
            out << b->text();
        return out;
    }
    // Indices into this list assume findChildren returns rows in the order they appear in the
    // sheet.
    QList<QWidget*> splitRows() const { return host->findChildren<QWidget*>(QStringLiteral("splitRow")); }
    QLineEdit* rowField(int row, const char* name) const { return splitRows()[row]->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    ApprovalSheet* approval() const { return host->findChild<ApprovalSheet*>(); }
};

TEST_F(PaymentSheetScreen, CashTakenWithTheKeyboardShowsTheChangeAndHandsThePaymentOver)
{
    open();
    // 2 × 20 = 40.00; with no customer attached there are no points to offer, so the loyalty
    // section stays hidden.
    EXPECT_EQ(text("paymentTotalLabel"), QStringLiteral("₵40.00"));
    EXPECT_FALSE(shown("loyaltySection"));
    EXPECT_EQ(buttonTexts("quickCashButton"), (QStringList{"₵40.00", "₵50.00"}));
    auto* tendered = find<QLineEdit>("cashTenderedField");
    // A widget only holds focus while its window is active, so when the test run never activates
    // the window the focus check is skipped.
    EXPECT_TRUE(tendered->hasFocus() || !host->isActiveWindow());
    QTest::keyClicks(tendered, QStringLiteral("30"));
    QTest::keyClick(tendered, Qt::Key_Return);
    // Return submits, and 30 against 40 is refused with nothing recorded.
    EXPECT_EQ(error(), QStringLiteral("Cash tendered is less than the amount due."));
    EXPECT_TRUE(entered.empty());
    tendered->clear();
    QTest::keyClicks(tendered, QStringLiteral("50"));
    // Change updates as the user types: 50 − 40 = 10.00, before Return is pressed.
    EXPECT_EQ(text("changeDueLabel"), QStringLiteral("₵10.00"));
    QTest::keyClick(tendered, Qt::Key_Return);
    EXPECT_FALSE(find<MessageLabel>("paymentErrorLabel")->hasMessage());
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_EQ(entered[0].size(), 1u);
    EXPECT_EQ(entered[0][0].method, PaymentMethodType::cash);
    // The line records the 40 due, while the 50 actually handed over goes in tenderedAmount.
    EXPECT_EQ(entered[0][0].amount, 40);
    EXPECT_EQ(entered[0][0].tenderedAmount, 50);
    EXPECT_TRUE(host->isVisible());  // the workspace closes it once the sale is recorded

    // An absurd amount is refused, never turned into change.
    tendered->clear();
    // The field accepts the text, but the sheet shows no change for it and refuses it with the
    // same short-cash message.
    QTest::keyClicks(tendered, QStringLiteral("1e300"));
    EXPECT_EQ(text("changeDueLabel"), QStringLiteral("₵0.00"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    EXPECT_EQ(error(), QStringLiteral("Cash tendered is less than the amount due."));
    EXPECT_EQ(entered.size(), 1u);
    // The first quick-cash button fills in the exact total.
    QTest::mouseClick(host->findChildren<QPushButton*>(QStringLiteral("quickCashButton"))[0], Qt::LeftButton);
    EXPECT_EQ(tendered->text(), QStringLiteral("40.00"));
}

TEST_F(PaymentSheetScreen, SplitCashAndCard)
{
    open();
    // Split starts with two rows, Cash then Card, and only the cash row has a tendered field.
    QTest::mouseClick(modeButton(QStringLiteral("Split")), Qt::LeftButton);
    ASSERT_EQ(splitRows().size(), 2);
    EXPECT_EQ(splitRows()[0]->findChild<QComboBox*>(QStringLiteral("splitMethodPicker"))->currentText(), QStringLiteral("Cash"));
    EXPECT_EQ(splitRows()[1]->findChild<QComboBox*>(QStringLiteral("splitMethodPicker"))->currentText(), QStringLiteral("Card"));
    EXPECT_TRUE(rowField(0, "splitTenderedField")->isVisibleTo(host.get()));
    EXPECT_FALSE(rowField(1, "splitTenderedField")->isVisibleTo(host.get()));
    EXPECT_EQ(text("splitRemainingValue"), QStringLiteral("₵40.00"));
    // The settled property stays false while anything remains and turns true at 0.00.
    EXPECT_FALSE(find<QLabel>("splitRemainingValue")->property("settled").toBool());

    QTest::keyClicks(rowField(0, "splitAmountField"), QStringLiteral("15"));
    QTest::keyClicks(rowField(0, "splitTenderedField"), QStringLiteral("20"));
    // 15 + (−25) does not reach 40, so submitting is refused with the split total message.
    QTest::keyClicks(rowField(1, "splitAmountField"), QStringLiteral("-25"));
    QTest::keyClick(rowField(1, "splitAmountField"), Qt::Key_Return);
    EXPECT_EQ(error(), QStringLiteral("Split payments must add up to the total due."));
    rowField(1, "splitAmountField")->clear();
    QTest::keyClicks(rowField(1, "splitAmountField"), QStringLiteral("25"));
    // 15 + 25 = 40, so Remaining reads 0.00 and the label is marked settled.
    EXPECT_EQ(text("splitRemainingValue"), QStringLiteral("₵0.00"));
    EXPECT_TRUE(find<QLabel>("splitRemainingValue")->property("settled").toBool());
    QTest::keyClick(rowField(1, "splitAmountField"), Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_EQ(entered[0].size(), 2u);
    EXPECT_EQ(entered[0][0].method, PaymentMethodType::cash);
    EXPECT_EQ(entered[0][0].amount, 15);
    // The cash row keeps its own tendered 20 alongside its 15 share.
    EXPECT_EQ(entered[0][0].tenderedAmount, 20);
    EXPECT_EQ(entered[0][1].method, PaymentMethodType::card);
    EXPECT_EQ(entered[0][1].amount, 25);

    // Rows come and go; the last one stays.
    QTest::mouseClick(find<QPushButton>("addPaymentMethodButton"), Qt::LeftButton);
    ASSERT_EQ(splitRows().size(), 3);
    EXPECT_EQ(splitRows()[2]->findChild<QComboBox*>(QStringLiteral("splitMethodPicker"))->currentText(), QStringLiteral("Cash"));
    // Clicks the first row's remove twice, taking three rows down to one.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(splitRows()[0]->findChild<QToolButton*>(QStringLiteral("splitRemoveButton")), Qt::LeftButton);
    ASSERT_EQ(splitRows().size(), 1);
    // The sole remaining row cannot be removed, so the split always keeps a row.
    EXPECT_FALSE(splitRows()[0]->findChild<QToolButton*>(QStringLiteral("splitRemoveButton"))->isEnabled());
}

// A split row's Remove takes its own row away: the button is taken out at once and is whole until
// its click has ended, when it goes.
TEST_F(PaymentSheetScreen, ARemoveButtonOutlivesItsOwnClick)
{
    open();
    QTest::mouseClick(modeButton(QStringLiteral("Split")), Qt::LeftButton);
    ASSERT_EQ(splitRows().size(), 2);
    // QPointer resets itself to null when the button is deleted, which lets the test see whether
    // and when that happens.
    const QPointer<QToolButton> remove = splitRows()[0]->findChild<QToolButton*>(QStringLiteral("splitRemoveButton"));
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_NE(remove, nullptr) << "the button was deleted inside its own click";
    ASSERT_EQ(splitRows().size(), 1) << "its row is out of the sheet at once";
    // The row now left is not the removed one, so the button has gone from the sheet's visible
    // rows while still alive.
    EXPECT_FALSE(splitRows()[0]->isAncestorOf(remove));
    // Runs only the deletions queued with deleteLater, which is when the removed button is
    // expected to be freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(remove, nullptr) << "and goes once it has ended";
}

TEST_F(PaymentSheetScreen, TheSplitSheetShowsOnlyWhatHoldsNowAndTheChangeOfACashRow)
{
    open();
    auto* message = find<MessageLabel>("paymentErrorLabel");
    // Cash short, then Split: the cash message goes with the mode.
    QTest::keyClicks(find<QLineEdit>("cashTenderedField"), QStringLiteral("30"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    EXPECT_EQ(error(), QStringLiteral("Cash tendered is less than the amount due."));
    QTest::mouseClick(modeButton(QStringLiteral("Split")), Qt::LeftButton);
    // Leaving Cash mode drops the cash error.
    EXPECT_FALSE(message->hasMessage());

    // Rows short of the total, then corrected: Remaining reads ₵0.00 and the message is gone.
    QTest::keyClicks(rowField(0, "splitAmountField"), QStringLiteral("15"));
    QTest::keyClicks(rowField(1, "splitAmountField"), QStringLiteral("20"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    EXPECT_EQ(error(), QStringLiteral("Split payments must add up to the total due."));
    // 15 + 20 = 35 of 40, so 5.00 remains.
    EXPECT_EQ(text("splitRemainingValue"), QStringLiteral("₵5.00"));
    rowField(1, "splitAmountField")->clear();
    QTest::keyClicks(rowField(1, "splitAmountField"), QStringLiteral("25"));
    EXPECT_EQ(text("splitRemainingValue"), QStringLiteral("₵0.00"));
    // Fixing the amounts clears the old error without a new submit, and nothing has been handed
    // over yet.
    EXPECT_FALSE(message->hasMessage());
    EXPECT_TRUE(entered.empty());

    // The cash row handed more than its amount shows its change; the card row shows none.
    const auto changeRow = [this](int row) { return splitRows()[row]->findChild<QWidget*>(QStringLiteral("splitChangeDueRow")); };
    EXPECT_FALSE(changeRow(0)->isVisibleTo(host.get()));
    // The cash row's share is 15, so tendering 20 shows 20 − 15 = 5.00 change for that row only.
    QTest::keyClicks(rowField(0, "splitTenderedField"), QStringLiteral("20"));
    ASSERT_TRUE(changeRow(0)->isVisibleTo(host.get()));
    EXPECT_EQ(splitRows()[0]->findChild<QLabel*>(QStringLiteral("splitChangeDueLabel"))->text(), QStringLiteral("₵5.00"));
    EXPECT_FALSE(changeRow(1)->isVisibleTo(host.get()));
    rowField(0, "splitTenderedField")->clear();
    // Tendering exactly the share leaves no change, and the row's change line hides.
    QTest::keyClicks(rowField(0, "splitTenderedField"), QStringLiteral("15"));
    EXPECT_FALSE(changeRow(0)->isVisibleTo(host.get()));
    // Typing a further 0 appends to the 15 already there, making 150 and change of 150 − 15 =
    // 135.00.
    QTest::keyClicks(rowField(0, "splitTenderedField"), QStringLiteral("0"));  // 150
    EXPECT_EQ(splitRows()[0]->findChild<QLabel*>(QStringLiteral("splitChangeDueLabel"))->text(), QStringLiteral("₵135.00"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    ASSERT_EQ(entered.size(), 1u);
    // The large tender is accepted, since it covers the row's share.
    EXPECT_EQ(entered[0][0].tenderedAmount, 150);
}

TEST_F(PaymentSheetScreen, OnAccountShowsTheProblemAtOnceAndTheFiguresOtherwise)
{
    open();
    QTest::mouseClick(modeButton(QStringLiteral("Card")), Qt::LeftButton);
    // The card note shows the full 40.00 with no tender or change.
    EXPECT_EQ(text("chargeNoteLabel"), QStringLiteral("Full amount of ₵40.00 will be charged."));
    EXPECT_EQ(find<QLineEdit>("referenceField")->placeholderText(), QStringLiteral("Card auth code (optional)"));
    // Typed in Card mode, this reference is expected to carry into the on-account note field after
    // the mode switch.
    QTest::keyClicks(find<QLineEdit>("referenceField"), QStringLiteral("A1"));
    QTest::mouseClick(modeButton(QStringLiteral("On Account")), Qt::LeftButton);
    EXPECT_TRUE(shown("onAccountProblemLabel"));
    EXPECT_EQ(text("onAccountProblemLabel"), QStringLiteral("Add a customer to the sale first (Add Customer at the top of the cart)."));
    EXPECT_EQ(find<QLineEdit>("onAccountNoteField")->text(), QStringLiteral("A1"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    // Submitting shows the same problem as the error message and hands nothing over.
    EXPECT_EQ(error(), QStringLiteral("Add a customer to the sale first (Add Customer at the top of the cart)."));

    ama->setAllowCredit(true);
    // Loyalty is off so that the Ama attached next brings no points step, and one click is
    // expected to complete the sale.
    s.settings->setLoyaltyEnabled(false);
    attach(ama);  // the sheet follows the cart
    // Lets the sheet catch up with the cart change before its labels are read.
    QApplication::processEvents();
    EXPECT_FALSE(shown("onAccountProblemLabel"));
    EXPECT_EQ(text("onAccountSummaryLabel"), QStringLiteral("₵40.00 will be added to Ama's account."));
    EXPECT_EQ(text("owesNowValue"), QStringLiteral("₵0.00"));
    EXPECT_EQ(text("willOweValue"), QStringLiteral("₵40.00"));
    // With credit allowed and no limit set, owing goes from 0.00 to 40.00 and the limit reads No
    // limit.
    EXPECT_EQ(text("creditLimitValue"), QStringLiteral("No limit"));
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0][0].method, PaymentMethodType::onAccount);
    // The reference typed earlier in Card mode is handed over with the on-account line.
    EXPECT_EQ(entered[0][0].reference, QStringLiteral("A1"));
}

TEST_F(PaymentSheetScreen, PointsApprovedWithAPinLowerTheTotalAndCancelDropsThem)
{
    // An admin PIN and the approval setting make every redemption wait on the approval sheet.
    s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
    s.settings->setApproveRedeemPoints(true);
    attach(ama);
    open();
    ASSERT_TRUE(shown("loyaltySection"));
    // Points on offer but unused highlight the section, and applying them clears the highlight.
    EXPECT_TRUE(find<QWidget>("loyaltySection")->property("highlighted").toBool());
    EXPECT_EQ(text("loyaltyHeadline"), QStringLiteral("Ama has 400 points"));
    // 400 points worth 20.00 is 0.05 a point, which the 150 → 7.50 and 100 → 5.00 figures below
    // match.
    EXPECT_EQ(text("loyaltyWorth"), QStringLiteral("worth ₵20.00"));
    EXPECT_EQ(find<QPushButton>("usePointsButton")->text(), QStringLiteral("Use 400"));

    // Return in the points field redeems; it does not complete the sale.
    QTest::keyClicks(find<QLineEdit>("pointsField"), QStringLiteral("150"));
    QTest::keyClick(find<QLineEdit>("pointsField"), Qt::Key_Return);
    EXPECT_TRUE(entered.empty());
    ApprovalSheet* sheet = approval();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("approvalTitle"))->text(), QStringLiteral("Approve redeeming points"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("approvalSummary"))->text(), QStringLiteral("150 points (₵7.50 off) for Ama."));
    // Until the PIN is accepted the cart holds no points.
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    auto* pin = sheet->findChild<QLineEdit*>(QStringLiteral("adminPinField"));
    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(vm.cart().pointsToRedeem, 150);
    EXPECT_EQ(vm.cart().redemptionApprovedBy, QStringLiteral("Ama Mensah"));
    // 40.00 − 7.50 = 32.50.
    EXPECT_EQ(text("paymentTotalLabel"), QStringLiteral("₵32.50"));
    EXPECT_TRUE(shown("redeemingLabel"));
    EXPECT_EQ(text("redeemingLabel"), QStringLiteral("Redeeming 150 points: −₵7.50 before tax"));
    EXPECT_FALSE(find<QWidget>("loyaltySection")->property("highlighted").toBool());
    EXPECT_TRUE(host->isVisible());

    // Cancel: nothing handed over, and the points are dropped with the sheet.
    QTest::keyClick(find<QLineEdit>("cashTenderedField"), Qt::Key_Escape);
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->result(), QDialog::Rejected);
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    EXPECT_EQ(vm.cart().valuePerPoint, 0);
    EXPECT_TRUE(vm.cart().redemptionApprovedBy.isEmpty());
    // Rejecting clears the redemption and its approver, while the attached customer stays on the
    // cart.
    EXPECT_EQ(vm.cart().customer(), ama);
}

TEST_F(PaymentSheetScreen, ACancelledApprovalLeavesTheCartAndRemoveTakesPointsOff)
{
    s.env.authService().setPin(QStringLiteral("1234"), *s.admin);
    s.settings->setApproveRedeemPoints(true);
    attach(ama);
    open();
    // Use fills in the full 400 and asks for approval.
    QTest::mouseClick(find<QPushButton>("usePointsButton"), Qt::LeftButton);
    ASSERT_NE(approval(), nullptr);
    EXPECT_EQ(find<QLineEdit>("pointsField")->text(), QStringLiteral("400"));
    QTest::mouseClick(approval()->findChild<QPushButton*>(QStringLiteral("approvalCancelButton")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    EXPECT_EQ(text("paymentTotalLabel"), QStringLiteral("₵40.00"));
    // A cancelled approval is not treated as an error and leaves the total at 40.00.
    EXPECT_FALSE(find<MessageLabel>("paymentErrorLabel")->hasMessage());

    // Without approval rules the points apply at once; Remove takes them off.
    s.settings->setApproveRedeemPoints(false);
    find<QLineEdit>("pointsField")->clear();
    QTest::keyClicks(find<QLineEdit>("pointsField"), QStringLiteral("100"));
    QTest::mouseClick(find<QPushButton>("redeemPointsButton"), Qt::LeftButton);
    EXPECT_EQ(vm.cart().pointsToRedeem, 100);
    // 100 points × 0.05 = 5.00 off, so 40.00 − 5.00 = 35.00.
    EXPECT_EQ(text("paymentTotalLabel"), QStringLiteral("₵35.00"));
    QTest::mouseClick(find<QPushButton>("removePointsButton"), Qt::LeftButton);
    EXPECT_EQ(vm.cart().pointsToRedeem, 0);
    // Remove also empties the points field.
    EXPECT_TRUE(find<QLineEdit>("pointsField")->text().isEmpty());
    // A refused number shows the sheet's message.
    QTest::keyClicks(find<QLineEdit>("pointsField"), QStringLiteral("1.5"));
    QTest::mouseClick(find<QPushButton>("redeemPointsButton"), Qt::LeftButton);
    EXPECT_EQ(error(), QStringLiteral("Enter how many points to redeem."));
}

TEST_F(PaymentSheetScreen, TheReminderAsksOnceAndCompletingWithoutPointsGoesOn)
{
    attach(ama);
    open();
    // Exactly the total, so the only obstacle to completing is the unused points.
    find<QLineEdit>("cashTenderedField")->setText(QStringLiteral("40"));
    // Each entry is the index of the button the next alert returns, in the order the buttons are
    // listed.
    alerts.answers = {0};  // "Redeem Points": back to the sheet
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    ASSERT_EQ(alerts.alerts.size(), 1u);
    EXPECT_EQ(alerts.alerts[0].title, QStringLiteral("Ama has 400 points"));
    // 400 points at 0.05 each gives the 20.00 quoted.
    EXPECT_EQ(alerts.alerts[0].text, QStringLiteral("They can take up to ₵20.00 off this sale. Ask if they'd like to use their points."));
    EXPECT_EQ(alerts.alerts[0].buttons, (QStringList{"Redeem Points", "Complete Without Points"}));
    EXPECT_TRUE(entered.empty());
    alerts.answers = {1};  // "Complete Without Points"
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    // Choosing to go on without points completes at once, and the sheet stays open for the
    // workspace to close.
    EXPECT_EQ(alerts.alerts.size(), 2u);
    ASSERT_EQ(entered.size(), 1u);
    QTest::mouseClick(find<QPushButton>("completeSaleButton"), Qt::LeftButton);
    // The reminder is not raised again on this sheet, so the next submit completes straight away.
    EXPECT_EQ(alerts.alerts.size(), 2u);
    EXPECT_EQ(entered.size(), 2u);
}

TEST_F(PaymentSheetScreen, SplitCashAndCardWithTheKeyboardAlone)
{
    open();
    // Focus checks and Tab navigation need an active window, which a test run does not always
    // provide.
    QApplication::setActiveWindow(host.get());
    auto* tendered = find<QLineEdit>("cashTenderedField");
    tendered->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tendered);
    // Back to the mode selector, Split, then row by row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), modeButton(QStringLiteral("Split"))) << QApplication::focusWidget()->metaObject()->className();
    // Space presses the focused Split button, and the sheet moves focus to the first row's amount
    // field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), rowField(0, "splitAmountField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rowField(0, "splitTenderedField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20"));
    for (int i = 0; i < 3; ++i)  // past the row's remove button and the next row's method
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), rowField(1, "splitAmountField"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));
    // Return in a split amount field submits the whole split, here 15 + 25 = 40.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(entered.size(), 1u);
    ASSERT_EQ(entered[0].size(), 2u);
    EXPECT_EQ(entered[0][0].method, PaymentMethodType::cash);
    EXPECT_EQ(entered[0][0].amount, 15);
    EXPECT_EQ(entered[0][0].tenderedAmount, 20);
    EXPECT_EQ(entered[0][1].method, PaymentMethodType::card);
    EXPECT_EQ(entered[0][1].amount, 25);
}
