/*
 * Tests the customers screen view model over a checkout test store: searching and listing, the
 * owes badge, creating, editing and deleting customers, the detail figures and histories, and the
 * PDF statement. The view model keeps one selected customer whose edits sit in the context until a
 * save. Some actions save first, and a save made to fail is rolled back and its error shown.
 * Refused field text stays in the view model, with a message under each field and a band message
 * for what no field covers.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/CustomerPayment.h"
#include "Models/LoyaltyEntry.h"
#include "Models/ModelTestStore.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/AccountsService.h"
#include "Services/LoyaltyService.h"
#include "ViewModels/CustomersViewModel.h"
#include "ViewModels/ListedRecords.h"
#include "support/HostileEmailAddresses.h"
#include "support/PdfReadBack.h"

#include <QFile>
#include <gtest/gtest.h>

struct CustomersFixture : ::testing::Test {
    CheckoutTestStore s;
    CustomersViewModel vm{&s.env, &s.session};

    // Saves the new customer and refreshes the view model before returning, so the listing already
    // holds it.
    Customer* customer(const QString& name, const QString& phone = QString(), const QString& email = QString())
    {
        auto* c = s.ctx.create<Customer>(name, phone, email, QString(), qint64(0));
        s.ctx.save();
        vm.refresh();
        return c;
    }
    // The sale's total and its on-account payment are both amount, so each call raises the balance
    // owed by amount; a negative amount lowers it.
    Sale* onAccountSale(Customer* c, const QString& invoice, double amount)
    {
        auto* sale = s.ctx.create<Sale>(invoice, s.cashier, c, s.shift);
        sale->setTotal(amount);
        s.ctx.create<Payment>(PaymentMethodType::onAccount, amount, amount, 0.0, QString())->setSale(sale);
        s.ctx.save();
        return sale;
    }
    // Names in the order the screen lists them.
    QStringList listed() const { return names(listedRecords(vm)); }
};

TEST_F(CustomersFixture, SearchByNameEmailIgnoringCaseAndPhoneAsStored)
{
    customer("Kofi Mensah", "024 123 4567", "kofi@example.com");
    customer("ama", QString(), "AMA@shop.gh");
    customer("Yaw");
    // Name and email match in any case. The phone matches only as stored, spaces included, so 024
    // 123 finds it and 0241234567 does not. The list ignores case when sorting, which puts ama
    // first.
    const struct {
        const char* search;
        QStringList expected;
    } cases[] = {
        {"", {"ama", "Kofi Mensah", "Yaw"}},
        {"KOFI", {"Kofi Mensah"}},
        {"ama@", {"ama"}},
        {"024 123", {"Kofi Mensah"}},
        {"0241234567", {}},
        {" ", {"Kofi Mensah"}},
        {"nobody", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        vm.setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(listed(), c.expected);
    }
    // Index 0 is ama, whose row detail is the email. Yaw, at index 2, has neither phone nor email
    // and shows nothing.
    EXPECT_EQ(CustomersViewModel::rowDetail(*vm.customers()[0]), QStringLiteral("AMA@shop.gh"));
    EXPECT_EQ(CustomersViewModel::rowDetail(*vm.customers()[2]), QString());
}

TEST_F(CustomersFixture, OwesBadgeOnlyAboveHalfACent)
{
    Customer* c = customer("Kofi");
    EXPECT_EQ(vm.owesBadge(*c), QString());
    // 0.01 is above half a cent and shows. 0.01 + 1234.49 = 1234.50 shows with grouping. Adding
    // −2000 leaves the customer in credit, and the badge goes.
    onAccountSale(c, "INV-1", 0.01);
    EXPECT_EQ(vm.owesBadge(*c), QStringLiteral("Owes ₵0.01"));
    onAccountSale(c, "INV-2", 1234.49);
    EXPECT_EQ(vm.owesBadge(*c), QStringLiteral("Owes ₵1,234.50"));
    onAccountSale(c, "INV-3", -2000);
    EXPECT_EQ(vm.owesBadge(*c), QString());
}

TEST_F(CustomersFixture, NewCustomerTwiceSelectsTheSecondAndRemovesTheFirstLeftBlank)
{
    // The search is kept. The blank customer does not match it, so it is selected but not listed.
    // The first blank is removed when the second is made, leaving one customer.
    vm.setSearchText(QStringLiteral("zzz"));
    vm.newCustomer();
    const QUuid first = vm.selectedCustomerID();
    vm.newCustomer();
    EXPECT_NE(vm.selectedCustomerID(), first);
    ASSERT_NE(vm.selected(), nullptr);
    EXPECT_EQ(vm.selected()->name(), QStringLiteral("New Customer"));
    EXPECT_EQ(s.ctx.count<Customer>(), 1);
    EXPECT_TRUE(listedRecords(vm).empty());
    EXPECT_EQ(vm.searchText(), QStringLiteral("zzz"));
}

TEST_F(CustomersFixture, NewSavesTheDetailsEditsFirstAndAFailedNewCustomerIsShown)
{
    Customer* kofi = customer("Kofi");
    vm.select(kofi->id());
    vm.setName(QStringLiteral("Kofi Boateng"));
    // The typed name cannot be saved: no new customer, and Kofi stays chosen showing the store.
    s.ctx.failNextSaveAtStatement(1);
    vm.newCustomer();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<Customer>(), 1);
    EXPECT_EQ(vm.selectedCustomerID(), kofi->id());
    EXPECT_EQ(kofi->name(), QStringLiteral("Kofi"));

    // Typed again, New saves it before it makes the new customer.
    vm.setName(QStringLiteral("Kofi Boateng"));
    vm.newCustomer();
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<Customer>(), 2);
    EXPECT_EQ(kofi->name(), QStringLiteral("Kofi Boateng"));
    // New saved the edit and then its own customer, leaving nothing pending.
    EXPECT_FALSE(s.ctx.hasChanges());

    // New's own save failing is shown and leaves no new customer.
    vm.select(kofi->id());
    // No edit is pending now, so the save that fails is New's own.
    s.ctx.failNextSaveAtStatement(1);
    vm.newCustomer();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<Customer>(), 1);
    EXPECT_EQ(vm.selectedCustomerID(), kofi->id());
}

TEST_F(CustomersFixture, EditsSaveOnAllowCreditAndSaveAndAFailedSaveUndoesOnlyThem)
{
    Customer* kofi = customer("Kofi");
    vm.select(kofi->id());
    vm.setPhone(QStringLiteral("0244"));
    // setPhone only changes the record; setAllowCredit saves it together with the pending phone.
    EXPECT_TRUE(s.ctx.hasChanges());
    vm.setAllowCredit(true);
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("250")));
    // A committed limit reads back with two decimals.
    EXPECT_EQ(vm.creditLimitText(), QStringLiteral("250.00"));
    // Text that is no limit keeps the one stored and says why.
    for (const char* typed : {"lots", "-5", "nan", "inf", "2e12"}) {
        EXPECT_FALSE(vm.commitCreditLimitText(QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a credit limit of 0 or more.")) << typed;
        EXPECT_DOUBLE_EQ(kofi->creditLimit(), 250);
    }
    EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("250")));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    // Grouped thousands are refused with their own message, which goes once a limit reads.
    for (const char* grouped : {"1,000", "1.000.000", "2,500.00"}) {
        EXPECT_FALSE(vm.commitCreditLimitText(QString::fromUtf8(grouped))) << grouped;
        EXPECT_EQ(vm.errorMessage(), QStringLiteral("Type the amount without thousands separators, like 1000.00.")) << grouped;
        EXPECT_DOUBLE_EQ(kofi->creditLimit(), 250);
    }
    // A comma reads as the decimal point: 250,5 becomes 250.5.
    EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("250,5")));
    EXPECT_DOUBLE_EQ(kofi->creditLimit(), 250.5);
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("250")));

    vm.setName(QStringLiteral("Kofi B"));
    // The failing save undoes every unsaved edit: the name, and the committed credit limit, which
    // drops to 0. allowCredit survives because it was saved when it was set.
    s.ctx.failNextSaveAtStatement(1);
    vm.saveAndClose();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(vm.selectedCustomerID(), kofi->id());  // stays open to show what happened
    EXPECT_EQ(kofi->name(), QStringLiteral("Kofi"));
    EXPECT_DOUBLE_EQ(kofi->creditLimit(), 0);
    EXPECT_TRUE(kofi->allowCredit());  // saved before
    // The rolled-back name must be typed again. saveAndClose then saves and clears the selection.
    vm.setName(QStringLiteral("Kofi B"));
    vm.saveAndClose();
    EXPECT_TRUE(vm.selectedCustomerID().isNull());
    EXPECT_FALSE(s.ctx.hasChanges());
}

// Each refused field tells its own refusal, under itself, until it is corrected, whichever is
// corrected first; the screen's own message tells only what no field does.
TEST_F(CustomersFixture, EachRefusedFieldTellsItsOwnMessageAndTheScreensMessageTellsTheRest)
{
    const QString limitMessage = QStringLiteral("Type the amount without thousands separators, like 1000.00.");
    const QString emailMessage = QStringLiteral("Enter an email address like name@example.com.");
    const QString limit = CustomersViewModel::creditLimitField;
    const QString email = CustomersViewModel::emailField;
    // Both orders are run, each on a new customer. select(nullopt) at the end of a round closes
    // that customer before the next begins.
    for (const bool emailFirst : {true, false}) {
        SCOPED_TRACE(emailFirst ? "the address corrected first" : "the limit corrected first");
        Customer* kofi = customer(emailFirst ? "Kofi" : "Ama");
        vm.select(kofi->id());
        vm.setAllowCredit(true);
        // A grouped limit is refused at once, under its own field, and the band stays empty.
        EXPECT_FALSE(vm.commitCreditLimitText(QStringLiteral("1,000")));
        EXPECT_EQ(vm.fieldMessage(limit), limitMessage);
        EXPECT_TRUE(vm.bandMessage().isEmpty());
        // An address that is none is told once a save is refused for it, not while it is typed.
        vm.setEmail(QStringLiteral("kofi@"));
        EXPECT_TRUE(vm.fieldMessage(email).isEmpty());
        // The save is refused for the address, which only now gets its field message.
        EXPECT_FALSE(vm.save());
        EXPECT_EQ(vm.fieldMessage(email), emailMessage);
        EXPECT_EQ(vm.fieldMessage(limit), limitMessage);
        EXPECT_TRUE(vm.bandMessage().isEmpty());

        if (emailFirst) {
            vm.setEmail(QStringLiteral("kofi@example.com"));
            EXPECT_TRUE(vm.fieldMessage(email).isEmpty());
            EXPECT_EQ(vm.fieldMessage(limit), limitMessage);
            // With the address corrected, errorMessage falls back to the limit's refusal, and the
            // band still stays empty.
            EXPECT_EQ(vm.errorMessage(), limitMessage);
            EXPECT_TRUE(vm.bandMessage().isEmpty());
            EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("1000")));
        } else {
            EXPECT_TRUE(vm.commitCreditLimitText(QStringLiteral("1000")));
            EXPECT_TRUE(vm.fieldMessage(limit).isEmpty());
            EXPECT_EQ(vm.fieldMessage(email), emailMessage);
            EXPECT_TRUE(vm.bandMessage().isEmpty());
            vm.setEmail(QStringLiteral("kofi@example.com"));
        }
        for (const QString& field : {limit, email})
            EXPECT_TRUE(vm.fieldMessage(field).isEmpty()) << field.toStdString();
        EXPECT_TRUE(vm.errorMessage().isEmpty());

        EXPECT_TRUE(vm.save());
        EXPECT_EQ(kofi->email(), QStringLiteral("kofi@example.com"));
        EXPECT_DOUBLE_EQ(kofi->creditLimit(), 1000);

        // A failed save is the screen's to tell.
        vm.setPhone(QStringLiteral("0244"));
        // An injected save failure belongs to no field, so it goes to the band, and errorMessage
        // shows the same text.
        s.ctx.failNextSaveAtStatement(1);
        EXPECT_FALSE(vm.save());
        EXPECT_FALSE(vm.bandMessage().isEmpty());
        EXPECT_EQ(vm.bandMessage(), vm.errorMessage());
        vm.select(std::nullopt);
    }
}

TEST_F(CustomersFixture, DeletingDetachesPaymentsAndPointsAndKeepsSales)
{
    Customer* kofi = customer("Kofi");
    Sale* sale = onAccountSale(kofi, "INV-1", 50);
    // 50 on account less the 20 received leaves 30 owed, the figure the delete message names.
    s.env.accountsService().receivePayment(*kofi, 20, PaymentMethodType::cash, QString(), QString(), nullptr, nullptr);
    LoyaltyService(s.ctx).adjust(*kofi, 10, QStringLiteral("Welcome"), s.admin);
    vm.select(kofi->id());
    EXPECT_EQ(vm.deleteMessage(), QStringLiteral("Kofi still owes ₵30.00. Deleting removes the account — record their payment first if you can."));

    // A failed delete keeps the customer and the payment's link to it.
    s.ctx.failNextSaveAtStatement(1);
    vm.deleteSelected();
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(s.ctx.count<Customer>(), 1);
    EXPECT_EQ(s.ctx.first<CustomerPayment>()->customer(), kofi);

    // The delete detaches the payment, the loyalty entry and the sale instead of removing them.
    vm.deleteSelected();
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_EQ(vm.selected(), nullptr);
    EXPECT_EQ(s.ctx.count<Customer>(), 0);
    EXPECT_EQ(s.ctx.count<CustomerPayment>(), 1);
    EXPECT_EQ(s.ctx.first<CustomerPayment>()->customer(), nullptr);
    EXPECT_EQ(s.ctx.first<LoyaltyEntry>()->customer(), nullptr);
    EXPECT_EQ(sale->customer(), nullptr);
    EXPECT_FALSE(s.ctx.hasChanges());
}

TEST_F(CustomersFixture, DeleteMessages)
{
    Customer* kofi = customer("Kofi");
    vm.select(kofi->id());
    EXPECT_EQ(vm.deleteMessage(), QStringLiteral("This cannot be undone."));
    // Three plain sales plus one on-account sale make four. The 0.004 that sale adds to the
    // balance rounds to ₵0.00, so the message counts sales and names no balance.
    for (const char* invoice : {"INV-1", "INV-2", "INV-3"})
        s.ctx.create<Sale>(QString::fromLatin1(invoice), s.cashier, kofi, s.shift);
    onAccountSale(kofi, "INV-4", 0.004);
    EXPECT_EQ(vm.deleteMessage(), QStringLiteral("4 past sale(s) will keep their own record — they'll just no longer be linked to this customer."));
}

TEST_F(CustomersFixture, TheDetailsFigures)
{
    Customer* kofi = customer("Kofi");
    vm.select(kofi->id());
    EXPECT_EQ(vm.balanceText(), QStringLiteral("₵0.00"));
    EXPECT_FALSE(vm.balanceIsOwed());
    EXPECT_FALSE(vm.canReceivePayment());
    EXPECT_FALSE(vm.canExportStatement());
    EXPECT_TRUE(vm.showsNoPointsNote());
    EXPECT_TRUE(vm.purchaseHistory().empty());

    kofi->setLoyaltyPoints(120);
    EXPECT_EQ(vm.pointsBalanceText(), QStringLiteral("120"));
    // 120 points show as worth ₵6.00, 5 pesewas a point.
    EXPECT_EQ(vm.pointsValueText(), QStringLiteral("(₵6.00)"));
    // 31 sales a minute apart, each owing 1. The histories keep only the newest 30, INV-30 first
    // down to INV-1, so INV-0 is dropped.
    for (int i = 0; i < 31; ++i) {
        onAccountSale(kofi, QStringLiteral("INV-%1").arg(i), 1);
        s.clock.advanceSeconds(60);
    }
    EXPECT_EQ(vm.balanceText(), QStringLiteral("₵31.00"));
    EXPECT_TRUE(vm.canReceivePayment());
    EXPECT_TRUE(vm.canExportStatement());
    const auto history = vm.accountHistory();
    ASSERT_EQ(history.size(), 30u);
    EXPECT_EQ(history.front().reference, QStringLiteral("INV-30"));
    EXPECT_EQ(history.back().reference, QStringLiteral("INV-1"));
    EXPECT_EQ(CustomersViewModel::accountMovementText(history.front()), QStringLiteral("+₵1.00"));
    const auto sales = vm.purchaseHistory();
    ASSERT_EQ(sales.size(), 30u);
    EXPECT_EQ(sales.front()->invoiceNumber(), QStringLiteral("INV-30"));
    // The statement is not cut to 30: it has 32 rows for the 31 sales.
    EXPECT_EQ(vm.statementDocument().rows.size(), 32u);

    s.env.accountsService().receivePayment(*kofi, 1, PaymentMethodType::card, QString(), QString(), nullptr, nullptr);
    // A payment is a credit and shows a U+2212 minus sign.
    EXPECT_EQ(CustomersViewModel::accountMovementText(vm.accountHistory().front()), QStringLiteral("\u2212₵1.00"));
    // The sign follows the cents shown: neither charge nor credit reads ₵0.00.
    AccountEntry entry;
    EXPECT_EQ(CustomersViewModel::accountMovementText(entry), QStringLiteral("₵0.00"));
    entry.charge = 0.004;
    EXPECT_EQ(CustomersViewModel::accountMovementText(entry), QStringLiteral("₵0.00"));
    entry.charge = 0;
    entry.credit = 0.004;
    EXPECT_EQ(CustomersViewModel::accountMovementText(entry), QStringLiteral("₵0.00"));
    entry.credit = 0.006;
    EXPECT_EQ(CustomersViewModel::accountMovementText(entry), QStringLiteral("\u2212₵0.01"));
}

TEST_F(CustomersFixture, TheStatementFileIsNamedSafelyAndWritten)
{
    Customer* shop = customer("Corner/Shop");
    onAccountSale(shop, "INV-1", 75);
    vm.select(shop->id());
    s.clock.set(QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC));
    // The slash in the name becomes a dash in the file name but stays in the title. The date comes
    // from the clock set above.
    EXPECT_EQ(vm.statementFileName(), QStringLiteral("Statement Corner-Shop 2026-03-05"));
    const PDFTableDocument doc = vm.statementDocument();
    EXPECT_EQ(doc.title, QStringLiteral("Statement — Corner/Shop"));
    ASSERT_TRUE(doc.heading.has_value());
    EXPECT_TRUE(doc.heading->period->startsWith(QStringLiteral("Statement date: ")));

    TempStoreDir out;
    const QString path = out.path(QStringLiteral("statement.pdf"));
    EXPECT_TRUE(vm.exportStatement(path));
    // The text is read back only where the PDF tools exist.
    if (pdfToolsAvailable()) {
        const QString text = readPdf(path).text();
        EXPECT_TRUE(text.contains(QStringLiteral("Balance owed"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Sale INV-1"))) << text.toStdString();
    }
    // A folder that does not exist makes the export fail and leaves a message.
    EXPECT_FALSE(vm.exportStatement(out.path(QStringLiteral("missing/folder/statement.pdf"))));
    EXPECT_FALSE(vm.errorMessage().isEmpty());
}

TEST(CustomersWithoutStore, EverythingReadsAsNothing)
{
    // With no environment or session the list is empty, New makes nothing and the statement has
    // only its bare title.
    CustomersViewModel vm(nullptr, nullptr);
    EXPECT_TRUE(vm.customers().empty());
    vm.newCustomer();
    EXPECT_EQ(vm.selected(), nullptr);
    EXPECT_EQ(vm.statementDocument().title, QStringLiteral("Statement"));
}

TEST_F(CustomersFixture, OnlyAPlainEmailAddressIsStored)
{
    Customer* esi = customer("Esi", QString(), QStringLiteral("esi@example.com"));
    vm.select(esi->id());
    const QString message = QStringLiteral("Enter an email address like name@example.com.");
    // Each hostile address stays in the field text for correcting but never reaches the record.
    // The pending phone edit keeps the refused save's changes pending, and saveAndClose keeps the
    // customer open. Rollback and refresh reset the state for the next address.
    for (const QString& hostile : hostileEmailAddresses()) {
        vm.setEmail(hostile);
        // Kept in the field to be corrected, never put into the record nor saved.
        EXPECT_EQ(vm.emailFieldText(), hostile);
        EXPECT_EQ(esi->email(), QStringLiteral("esi@example.com")) << hostile.toStdString();
        vm.setPhone(QStringLiteral("0244"));
        EXPECT_FALSE(vm.save());
        EXPECT_TRUE(s.ctx.hasChanges());
        EXPECT_EQ(vm.errorMessage(), message);
        vm.saveAndClose();
        EXPECT_EQ(vm.selectedCustomerID(), esi->id());
        s.ctx.rollback();
        vm.refresh();
    }
    // Corrected, the message goes and the address is saved; a blank address is fine too.
    vm.setEmail(QStringLiteral("esi.mensah@example.com"));
    EXPECT_TRUE(vm.errorMessage().isEmpty());
    EXPECT_EQ(vm.emailFieldText(), QStringLiteral("esi.mensah@example.com"));
    EXPECT_TRUE(vm.save());
    EXPECT_EQ(esi->email(), QStringLiteral("esi.mensah@example.com"));
    // A blank address is accepted and saved as empty.
    vm.setEmail(QString());
    EXPECT_TRUE(vm.save());
    EXPECT_EQ(esi->email(), QString());
    // Leaving with a refused text keeps the customer chosen with the message until it is corrected;
    // another customer's detail does not inherit it.
    Customer* kofi = customer("Kofi");
    vm.select(esi->id());
    vm.setEmail(hostileEmailAddresses().first());
    // While a refused address is pending, choosing another customer does not happen: the
    // selection, the message and the typed text stay.
    vm.select(kofi->id());
    EXPECT_EQ(vm.selectedCustomerID(), esi->id());
    EXPECT_EQ(vm.errorMessage(), message);
    EXPECT_EQ(vm.emailFieldText(), hostileEmailAddresses().first());
    vm.setEmail(QStringLiteral("esi@example.com"));
    // Once the address is corrected the switch goes through, and the field shows the new
    // customer's own empty address.
    vm.select(kofi->id());
    EXPECT_EQ(vm.selectedCustomerID(), kofi->id());
    EXPECT_EQ(esi->email(), QStringLiteral("esi@example.com"));
    EXPECT_EQ(vm.emailFieldText(), QString());
    EXPECT_TRUE(vm.save());
}
