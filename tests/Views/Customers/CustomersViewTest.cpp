/*
 * Tests the customers screen from end to end against a CheckoutTestStore. It covers creating and
 * editing a customer, selling on account, receiving a payment into the till, exporting a PDF
 * statement, deleting with a confirmation, adjusting points under an administrator PIN, saving
 * typed edits before a sheet opens, searching, and refusing a malformed email.
 * CustomersScreenFixture hands the purchasing fake desktop to the store's environment, and
 * PurchasingScreenFixture (aliased CSF) supplies the helpers that find widgets, read their text
 * and show the view. After every step that changes the store, settle flushes change notifications
 * and spins the event loop, so the view has caught up before anything is checked.
 */
#include "Services/CheckoutTestStore.h"
#include "Views/PurchaseOrders/PurchasingScreenFixture.h"

#include "Components/ApprovalSheet.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Models/AuditEntry.h"
#include "Models/CustomerPayment.h"
#include "Models/Sale.h"
#include "Services/AccountsService.h"
#include "Services/AuthServicing.h"
#include "ViewModels/CustomersViewModel.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Customers/AdjustPointsSheet.h"
#include "Views/Customers/CustomersView.h"
#include "Views/Customers/ReceiveAccountPaymentSheet.h"
#include "support/StoreReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A store ready to sell, with the desktop faked, for the customers screen.
struct CustomersScreenFixture {
    CheckoutTestStore s;
    PurchasingFakeDesktop desktop;

    // The fake is wired in at construction, before any view is built, so every dialog and message
    // the view raises reaches it.
    CustomersScreenFixture()
    {
        s.env.setFileDialogs(&desktop);
        s.env.setMessagePresenter(&desktop);
    }
    void settle()
    {
        s.ctx.flushChangeNotifications();
        // Three passes let events posted while one pass runs also be handled before the test
        // checks the screen.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    template <class T> static T* find(const QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }
};

using CSF = PurchasingScreenFixture;

// The rows as a person reads them: name, contact line and badge.
QStringList customerRows(const CustomersView& view)
{
    QStringList out;
    auto* list = CSF::find<QListView>(&view, "customerList");
    // A hidden list means the empty state is showing, so no rows are returned.
    if (!list->isVisible())
        return out;
    QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex i = model->index(row, 0);
        // Each row becomes "name / detail / badge"; empty parts keep their separators, giving "Ama
        // /  / " for a customer with no contact line and no balance.
        out << QStringList{i.data().toString(), i.data(RecordTableModel::DetailRole).toString(), i.data(RecordTableModel::BadgeRole).toString()}
                   .join(QStringLiteral(" / "));
    }
    return out;
}

} // namespace

TEST(CustomersView, CreateSellOnAccountReceiveAPaymentAndExportAStatement)
{
    CustomersScreenFixture f;
    CustomersView view(&f.s.env, &f.s.session);
    CSF::show(view);
    // Before any customer exists, both the list and the detail pane show their empty states.
    EXPECT_TRUE(CSF::find<EmptyStateView>(&view, "noCustomersState")->isVisible());
    EXPECT_TRUE(CSF::find<EmptyStateView>(&view, "noCustomerSelectedState")->isVisible());

    QTest::mouseClick(CSF::find<QPushButton>(&view, "newCustomerButton"), Qt::LeftButton);
    f.settle();
    auto* name = CSF::find<QLineEdit>(&view, "customerNameField");
    ASSERT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("New Customer"));
    EXPECT_EQ(CSF::find<QLabel>(&view, "noPurchasesNote")->text(), QStringLiteral("No purchases yet."));
    EXPECT_TRUE(CSF::find<QLabel>(&view, "noPointsNote")->isVisible());
    // A customer with no account activity can neither receive a payment nor get a statement; both
    // become usable after the sale on account below.
    EXPECT_FALSE(CSF::find<QPushButton>(&view, "receivePaymentButton")->isEnabled());
    EXPECT_FALSE(CSF::find<QPushButton>(&view, "statementButton")->isEnabled());
    EXPECT_FALSE(CSF::find<QGroupBox>(&view, "accountHistory")->isVisible());

    // The default name is selected first so typing replaces it instead of appending.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Corner Shop"));
    QTest::keyClicks(CSF::find<QLineEdit>(&view, "customerPhoneField"), QStringLiteral("024 555"));
    QTest::keyClick(CSF::find<QLineEdit>(&view, "customerPhoneField"), Qt::Key_Return);
    f.settle();
    // Return commits the edit and saves it at once, leaving no pending changes.
    EXPECT_FALSE(f.s.ctx.hasChanges());
    EXPECT_EQ(customerRows(view), QStringList{"Corner Shop / 024 555 / "});
    auto* allowCredit = CSF::find<QCheckBox>(&view, "allowCreditToggle");
    // The credit limit stays disabled until credit is allowed.
    EXPECT_FALSE(CSF::find<QLineEdit>(&view, "creditLimitField")->isEnabled());
    // The click lands near the left edge at mid-height, on the check box itself rather than its
    // label.
    QTest::mouseClick(allowCredit, Qt::LeftButton, {}, QPoint(8, allowCredit->height() / 2));
    f.settle();
    EXPECT_FALSE(f.s.ctx.hasChanges());
    Customer* shop = view.viewModel().selected();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->allowCredit());
    auto* limit = CSF::find<QLineEdit>(&view, "creditLimitField");
    EXPECT_TRUE(limit->isEnabled());
    limit->selectAll();
    QTest::keyClicks(limit, QStringLiteral("500"));
    QTest::keyClick(limit, Qt::Key_Return);
    f.settle();
    EXPECT_DOUBLE_EQ(shop->creditLimit(), 500);
    EXPECT_FALSE(f.s.ctx.hasChanges());

    // Sold on account through the sale service.
    Cart cart;
    cart.addOrIncrement(f.s.product("Rice", 120), 1);
    cart.setCustomer(shop);
    // The whole ₵120 is charged to the account, so the shop now owes that amount.
    f.s.sales().checkout(cart, {{PaymentMethodType::onAccount, 120, 0, QString()}}, f.s.cashier, f.s.shift, f.s.settings);
    f.settle();
    // The balance appears as the row's badge once the customer owes money.
    EXPECT_EQ(customerRows(view), QStringList{"Corner Shop / 024 555 / Owes ₵120.00"});
    EXPECT_EQ(CSF::text(&view, "balanceOwed"), QStringLiteral("₵120.00"));
    EXPECT_TRUE(CSF::find<QGroupBox>(&view, "accountHistory")->isVisible());
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("purchaseRow")).size(), 1);

    // Receive a payment: a thousands comma is refused, then 50 in cash into the open till.
    QTest::mouseClick(CSF::find<QPushButton>(&view, "receivePaymentButton"), Qt::LeftButton);
    ReceiveAccountPaymentSheet* sheet = view.paymentSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(CSF::text(sheet, "paymentHeadline"), QStringLiteral("Corner Shop owes ₵120.00."));
    EXPECT_EQ(CSF::text(sheet, "tillNoticeText"), QStringLiteral("The cash goes into the open till and is included in Expected Cash."));
    auto* amount = CSF::find<QLineEdit>(sheet, "paymentAmountField");
    // "1,000" is refused with a message about thousands separators, and the sheet stays open for a
    // corrected amount.
    QTest::keyClicks(amount, QStringLiteral("1,000"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(CSF::find<MessageLabel>(sheet, "paymentError")->message(),
              QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("50"));
    QTest::keyClick(amount, Qt::Key_Return);
    f.settle();
    // A valid amount closes the sheet, and the balance drops from ₵120 to ₵70.
    EXPECT_EQ(view.paymentSheet(), nullptr);
    EXPECT_EQ(CSF::text(&view, "balanceOwed"), QStringLiteral("₵70.00"));
    // The ₵50 counts as cash received in the open shift.
    EXPECT_DOUBLE_EQ(f.s.env.accountsService().cashReceived(*f.s.shift), 50);
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("accountRow")).size(), 2);

    // The statement, under a name a file can have.
    QTemporaryDir out;
    // Setting savePath makes the fake save dialog return a file in a temporary folder.
    f.desktop.savePath = out.filePath(QStringLiteral("statement.pdf"));
    QTest::mouseClick(CSF::find<QPushButton>(&view, "statementButton"), Qt::LeftButton);
    ASSERT_EQ(f.desktop.proposedNames.size(), 1);
    // The proposed name starts with "Statement Corner Shop " and ends in ".pdf"; the part between
    // is not checked.
    EXPECT_TRUE(f.desktop.proposedNames[0].startsWith(QStringLiteral("Statement Corner Shop ")));
    EXPECT_TRUE(f.desktop.proposedNames[0].endsWith(QStringLiteral(".pdf")));
    QFile written(*f.desktop.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF", which shows a real PDF was written.
    EXPECT_TRUE(written.read(5).startsWith("%PDF"));

    // Deleting someone who owes keeps the warning; cancelling changes nothing.
    f.desktop.confirmAnswer = false;
    QTest::mouseClick(CSF::find<QPushButton>(&view, "deleteCustomerButton"), Qt::LeftButton);
    ASSERT_EQ(f.desktop.confirmations.size(), 1);
    // The fake records each confirmation as "title | message | button", and the message warns
    // about the ₵70 still owed.
    EXPECT_EQ(f.desktop.confirmations[0],
              QStringLiteral("Delete this customer? | Corner Shop still owes ₵70.00. Deleting removes the account — record their payment first if "
                             "you can. | Delete"));
    EXPECT_EQ(f.s.ctx.count<Customer>(), 1);
    f.desktop.confirmAnswer = true;
    QTest::mouseClick(CSF::find<QPushButton>(&view, "deleteCustomerButton"), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.s.ctx.count<Customer>(), 0);
    EXPECT_TRUE(CSF::find<EmptyStateView>(&view, "noCustomerSelectedState")->isVisible());
    // Deleting the customer keeps the payment record: one CustomerPayment remains.
    EXPECT_EQ(f.s.ctx.count<CustomerPayment>(), 1);
}

TEST(CustomersView, ACashierAdjustsPointsWithAnAdministratorsPin)
{
    CustomersScreenFixture f;
    // The administrator's PIN is set so the approval sheet can accept "1234".
    f.s.env.authService().setPin(QStringLiteral("1234"), *f.s.admin);
    Customer* kofi = f.s.customer("Kofi", 20);
    CustomersView view(&f.s.env, &f.s.session);
    CSF::show(view);
    view.viewModel().select(kofi->id());
    f.settle();
    EXPECT_EQ(CSF::text(&view, "pointsBalance"), QStringLiteral("20"));
    // 20 points are shown as worth ₵1.00.
    EXPECT_EQ(CSF::text(&view, "pointsValue"), QStringLiteral("(₵1.00)"));

    QTest::mouseClick(CSF::find<QPushButton>(&view, "adjustPointsButton"), Qt::LeftButton);
    AdjustPointsSheet* sheet = view.adjustPointsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(CSF::text(sheet, "pointsHeadline"), QStringLiteral("Kofi has 20 points."));
    auto* points = CSF::find<QLineEdit>(sheet, "pointsField");
    QTest::keyClicks(points, QStringLiteral("25"));
    // The preview adds as the user types: 20 + 25 = 45.
    EXPECT_EQ(CSF::text(sheet, "newBalancePreview"), QStringLiteral("New balance: 45 points"));
    QTest::mouseClick(CSF::find<QPushButton>(sheet, "saveAdjustmentButton"), Qt::LeftButton);
    // Saving without a reason is refused with a message on the sheet.
    EXPECT_EQ(CSF::find<MessageLabel>(sheet, "adjustPointsError")->message(), QStringLiteral("Enter a reason for the adjustment."));
    QTest::keyClicks(CSF::find<QLineEdit>(sheet, "reasonField"), QStringLiteral("Goodwill"));
    QTest::mouseClick(CSF::find<QPushButton>(sheet, "saveAdjustmentButton"), Qt::LeftButton);
    ApprovalSheet* approval = sheet->approvalSheet();
    ASSERT_NE(approval, nullptr);
    // With a reason, saving opens the approval sheet instead of applying, so the points are still
    // 20.
    EXPECT_EQ(kofi->loyaltyPoints(), 20);

    auto* pin = CSF::find<QLineEdit>(approval, "adminPinField");
    ASSERT_NE(pin, nullptr);
    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    f.settle();
    // The PIN approves the change, the points become 45 and the adjustment sheet closes.
    EXPECT_EQ(kofi->loyaltyPoints(), 45);
    EXPECT_EQ(view.adjustPointsSheet(), nullptr);
    EXPECT_EQ(CSF::text(&view, "pointsBalance"), QStringLiteral("45"));
    // Once a points history exists, the note saying there are no points is hidden.
    EXPECT_FALSE(CSF::find<QLabel>(&view, "noPointsNote")->isVisible());
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("pointsRow")).size(), 1);
    AuditEntry* audit = f.s.ctx.first<AuditEntry>();
    ASSERT_NE(audit, nullptr);
    // The audit entry names the administrator whose PIN approved the change.
    EXPECT_EQ(audit->approverName(), QStringLiteral("Ama Mensah"));
}

TEST(CustomersView, WhatWasTypedIsSavedOnItsOwnBeforeThePaymentOrPointsSheetOpens)
{
    const char* buttons[] = {"receivePaymentButton", "adjustPointsButton"};
    // Each button runs with a fresh fixture, so one pass cannot affect the other.
    for (const char* button : buttons) {
        SCOPED_TRACE(button);
        CustomersScreenFixture f;
        Customer* shop = f.s.customer("Corner Shop");
        shop->setAllowCredit(true);
        Cart cart;
        cart.addOrIncrement(f.s.product("Rice", 120), 1);
        cart.setCustomer(shop);
        f.s.sales().checkout(cart, {{PaymentMethodType::onAccount, 120, 0, QString()}}, f.s.cashier, f.s.shift, f.s.settings);
        CustomersView view(&f.s.env, &f.s.session);
        CSF::show(view);
        view.viewModel().select(shop->id());
        f.settle();
        // The phone is read back from the store directory by a separate reader, so it shows what
        // was saved rather than what is in memory.
        const auto storedPhone = [&f, id = shop->id()] {
            StoreReadBack back(f.s.dir.path());
            return back.find<Customer>(id)->phone();
        };
        const auto sheetOpen = [&view] { return view.paymentSheet() != nullptr || view.adjustPointsSheet() != nullptr; };
        auto* phone = CSF::find<QLineEdit>(&view, "customerPhoneField");

        // The save of the typed phone fails: no sheet, the message, and the phone the store holds.
        QTest::keyClicks(phone, QStringLiteral("024 555"));
        // Makes the next save fail, so saving the typed phone is refused.
        f.s.ctx.failNextSaveAtStatement(1);
        QTest::mouseClick(CSF::find<QPushButton>(&view, button), Qt::LeftButton);
        f.settle();
        EXPECT_FALSE(sheetOpen());
        EXPECT_FALSE(CSF::find<MessageLabel>(&view, "customerErrorLabel")->message().isEmpty());
        // After the failed save the field falls back to what the store holds, which is still
        // empty.
        EXPECT_EQ(phone->text(), QString());
        EXPECT_EQ(storedPhone(), QString());

        // Typed again: saved by itself as the sheet opens, so what the sheet records writes nothing typed.
        QTest::keyClicks(phone, QStringLiteral("024 555"));
        QTest::mouseClick(CSF::find<QPushButton>(&view, button), Qt::LeftButton);
        f.settle();
        EXPECT_TRUE(sheetOpen());
        EXPECT_EQ(storedPhone(), QStringLiteral("024 555"));
        // The phone was saved on its own before the sheet opened, so nothing typed is left pending
        // for the sheet's save.
        EXPECT_FALSE(f.s.ctx.hasChanges());
    }
}

TEST(CustomersView, SearchHidesRowsButKeepsTheSelection)
{
    CustomersScreenFixture f;
    Customer* kofi = f.s.customer("Kofi");
    f.s.customer("Ama");
    CustomersView view(&f.s.env, &f.s.session);
    CSF::show(view);
    // The rows are sorted by name, so Ama comes before Kofi.
    EXPECT_EQ(customerRows(view), (QStringList{"Ama /  / ", "Kofi /  / "}));
    view.viewModel().select(kofi->id());
    // "AM" matches Ama regardless of case and hides Kofi.
    QTest::keyClicks(CSF::find<QLineEdit>(&view, "customerSearchField"), QStringLiteral("AM"));
    EXPECT_EQ(customerRows(view), QStringList{"Ama /  / "});
    // Kofi stays selected even though the row is hidden, so the detail pane still shows Kofi.
    EXPECT_EQ(CSF::find<QLineEdit>(&view, "customerNameField")->text(), QStringLiteral("Kofi"));
    // keyClicks appends, so "AMzz" matches no one and the empty state appears.
    QTest::keyClicks(CSF::find<QLineEdit>(&view, "customerSearchField"), QStringLiteral("zz"));
    EXPECT_TRUE(CSF::find<EmptyStateView>(&view, "noCustomersState")->isVisible());
}

TEST(CustomersView, AnEmailAddressThatIsNotPlainIsRefusedWhereItIsTyped)
{
    CustomersScreenFixture f;
    Customer* esi = f.s.ctx.create<Customer>(QStringLiteral("Esi"), QString(), QStringLiteral("esi@example.com"), QString(), qint64(0));
    f.s.ctx.save();
    CustomersView view(&f.s.env, &f.s.session);
    CSF::show(view);
    view.viewModel().refresh();
    view.viewModel().select(esi->id());
    f.settle();
    auto* email = CSF::find<QLineEdit>(&view, "customerEmailField");
    auto* error = CSF::find<MessageLabel>(&view, "customerEmailMessage");
    email->selectAll();
    // An address with quotes and commas is not a plain address and must be refused.
    QTest::keyClicks(email, QStringLiteral("shop@example.com',attachment='/any/local/file',x='"));
    QTest::keyClick(email, Qt::Key_Return);
    f.settle();
    // Under the field; the screen's own message does not say it again.
    EXPECT_EQ(error->message(), QStringLiteral("Enter an email address like name@example.com."));
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(CSF::find<MessageLabel>(&view, "customerErrorLabel")->isVisible());
    // What was typed stays to be corrected; the store keeps the address it had.
    EXPECT_EQ(email->text(), QStringLiteral("shop@example.com',attachment='/any/local/file',x='"));
    // The store keeps the old address, and nothing is left pending.
    EXPECT_EQ(esi->email(), QStringLiteral("esi@example.com"));
    EXPECT_FALSE(f.s.ctx.hasChanges());

    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("shop@example.com"));
    // The message clears as soon as the text is a plain address, before Return is pressed.
    EXPECT_FALSE(error->isVisible());
    QTest::keyClick(email, Qt::Key_Return);
    f.settle();
    EXPECT_FALSE(f.s.ctx.hasChanges());
    // Return then saves the corrected address at once.
    EXPECT_EQ(esi->email(), QStringLiteral("shop@example.com"));
}
