/*
 * Tests for RefundViewModel, run against a CheckoutTestStore fixture that sells one rice line and
 * one beef line sold by the kg before each test. Each test drives the screen model in the order a
 * cashier would: find a receipt, choose quantities or typed amounts and a refund method, then
 * process. The tests cover receipt lookup, partial refunds and their audit entries, and refusals
 * that keep the form and write nothing. They also cover typed-amount parsing in two locales,
 * zero-priced lines, loyalty points taken back, the approval rule, and a store whose reads fail.
 */
#include "ViewModels/RefundViewModel.h"

#include "Models/AuditEntry.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Services/CheckoutTestStore.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

// A sale of 5 rice at 10.00 (5.00 off the line, 15 % tax on top) and 2.5 kg of beef at 40.00.
struct RefundScreenModel : ::testing::Test {
    // Store, session and context shared by every test; a fresh fixture is built for each TEST_F,
    // so no state carries across tests.
    CheckoutTestStore s;
    RefundViewModel vm;
    // Set in SetUp; stay null until then.
    Product* rice = nullptr;
    Product* beef = nullptr;
    Sale* original = nullptr;

    void SetUp() override
    {
        // The 20 is starting stock: beef's stock later reads 19 after 20 − 2.5 sold + 1.5
        // returned.
        rice = s.product(QStringLiteral("Rice"), 10, 20, 0.15);
        beef = s.product(QStringLiteral("Beef"), 40, 20, 0, ProductType::inventory, SellingUnit::kg);
        Cart cart;
        cart.addOrIncrement(rice, 5);
        // 5.00 off a 5-unit line; the refund total below works out to 1.00 off each unit.
        cart.setLineDiscount(cart.lines[0].id, 5);
        cart.addOrIncrement(beef, 2.5);
        // Every test refunds against this sale, so its line order fixes what riceLine and beefLine
        // return.
        original = s.sell(cart);
    }
    // Index 0 is rice and index 1 is beef, in the order they were added to the cart.
    SaleItem* riceLine() const { return original->items()[0]; }
    SaleItem* beefLine() const { return original->items()[1]; }
    // Both steps are needed: setReceiptQuery only stores the text, and search looks it up in the
    // store.
    void find(const QString& text)
    {
        vm.setReceiptQuery(text);
        vm.search(s.ctx);
    }
    // The approver defaults to null, which the tests use when no approval was given; the audit
    // entry then has an empty approver name.
    bool process(User* approver = nullptr) { return vm.processRefund(s.env, s.session, approver); }
    // Maps "no message" to an empty string so the result can be compared with a full message text.
    QString error() const { return vm.errorMessage().value_or(QString()); }
};

TEST_F(RefundScreenModel, FindsTheSaleByItsExactReceiptNumber)
{
    const QString number = original->invoiceNumber();
    // Padding and a newline around the number show that the lookup ignores surrounding whitespace.
    find(QStringLiteral("  ") + number + QStringLiteral(" \n"));
    EXPECT_EQ(vm.foundSale(), original);
    EXPECT_EQ(vm.receiptQuery(), QStringLiteral("  ") + number + QStringLiteral(" \n"));  // kept as typed
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_EQ(vm.refundableLines().size(), 2u);

    vm.setReturnQuantity(*riceLine(), 2);
    // A lowercased number is not found, so the match is case-sensitive; the choice of 2 made just
    // before must not survive the failed search.
    find(number.toLower());
    EXPECT_EQ(vm.foundSale(), nullptr);
    EXPECT_EQ(error(), QStringLiteral("No original sale found for receipt \"") + number.toLower() + QStringLiteral("\"."));

    find(number);
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*riceLine()), 0);  // a new search starts afresh
    vm.setReturnQuantity(*riceLine(), 1);
    ASSERT_TRUE(process());
    const QString refundNumber = vm.completedRefund()->invoiceNumber();
    // A refund has its own receipt number, but it is not offered as an original sale.
    find(refundNumber);
    EXPECT_EQ(error(), QStringLiteral("No original sale found for receipt \"") + refundNumber + QStringLiteral("\"."));
    EXPECT_NE(vm.completedRefund(), nullptr);  // a search leaves the last refund alone

    // A blank query clears the earlier error without raising a new one.
    find(QStringLiteral("   "));
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_EQ(vm.foundSale(), nullptr);

    // The raw status is changed and saved, so the next search reads a voided sale from the store.
    original->setStatusRaw(QStringLiteral("voided"));
    s.ctx.save();
    find(number);
    EXPECT_EQ(vm.foundSale(), nullptr);
    EXPECT_EQ(error(), QStringLiteral("Receipt ") + number + QStringLiteral(" was voided, so there's nothing to refund."));
}

TEST_F(RefundScreenModel, RefundsPartOfASaleAndWritesItsAuditEntry)
{
    find(original->invoiceNumber());
    // The method is set before processing; the end of the test checks that it outlives the form
    // being cleared.
    vm.setRefundMethod(PaymentMethodType::mobileMoney);
    vm.setReturnQuantity(*riceLine(), 2);
    // Comma input in the default locale reads as a decimal mark, giving 1.5 kg.
    vm.setTypedAmount(*beefLine(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 1.5);
    // Rice: 2 × (10 − 1) + 15 % = 20.70; beef: 1.5 × 40 = 60.00.
    EXPECT_DOUBLE_EQ(vm.refundAmount(), 80.70);
    EXPECT_EQ(vm.refundAmountText(), QStringLiteral("₵80.70"));
    EXPECT_EQ(vm.approvalSummary(), QStringLiteral("Refund ₵80.70 on ") + original->invoiceNumber() + QStringLiteral(" (Mobile Money)."));
    // Nothing refunded yet, so all 2.5 kg purchased are eligible.
    EXPECT_EQ(RefundViewModel::lineCaption(*beefLine()), QStringLiteral("Purchased 2.5 kg · 2.5 kg eligible to return"));

    // Processes with the fixture's administrator as approver; the audit entry below records that
    // approver's name.
    ASSERT_TRUE(process(s.admin));
    Sale* r = vm.completedRefund();
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->total(), -80.70);
    // No reason was set, so the refund records the default text.
    EXPECT_EQ(r->refundReason(), QStringLiteral("Not specified"));
    EXPECT_EQ(original->statusRaw(), QStringLiteral("partiallyRefunded"));
    // 20 − 2.5 sold = 17.5, plus 1.5 kg returned = 19.
    EXPECT_DOUBLE_EQ(beef->stockQuantity(), 19);
    // 2.5 purchased − 1.5 returned leaves 1 kg eligible.
    EXPECT_EQ(RefundViewModel::lineCaption(*beefLine()), QStringLiteral("Purchased 2.5 kg · 1 kg eligible to return"));
    // The form is cleared; the method stays for the next sale.
    EXPECT_EQ(vm.foundSale(), nullptr);
    EXPECT_TRUE(vm.receiptQuery().isEmpty());
    EXPECT_EQ(vm.refundMethod(), PaymentMethodType::mobileMoney);

    // The last fetched entry is taken as the one this refund wrote.
    const AuditEntry* entry = s.ctx.fetch<AuditEntry>().back();
    EXPECT_EQ(entry->actionRaw(), QStringLiteral("refund"));
    EXPECT_EQ(entry->cashierName(), QStringLiteral("Kofi Boateng"));
    EXPECT_EQ(entry->approverName(), QStringLiteral("Ama Mensah"));
    EXPECT_DOUBLE_EQ(*entry->amount(), 80.70);
    EXPECT_EQ(entry->reason(), QStringLiteral("Not specified"));
    // Two lines: rice and beef.
    EXPECT_EQ(entry->details(), QStringLiteral("2 line(s), Mobile Money"));
}

TEST_F(RefundScreenModel, RefusalsKeepTheFormAndWriteNothing)
{
    find(original->invoiceNumber());
    // The sale count before the attempts; each refusal must leave it unchanged.
    const int sales = s.ctx.count<Sale>();
    struct Case {
        double rice;
        PaymentMethodType method;
        QString message;
    };
    const std::vector<Case> cases{
        {0, PaymentMethodType::cash, QStringLiteral("Select at least one item and quantity to refund.")},
        {2, PaymentMethodType::onAccount, QStringLiteral("Add a customer to the sale to put it On Account.")},
        {5.0006, PaymentMethodType::cash, QStringLiteral("Cannot return more of Rice than the 5 still eligible.")},
    };
    // Only rice is set in each case; beef stays at 0, so the first case selects nothing at all.
    for (const Case& c : cases) {
        vm.setReturnQuantity(*riceLine(), c.rice);
        vm.setRefundMethod(c.method);
        EXPECT_FALSE(process());
        EXPECT_EQ(error(), c.message);
        EXPECT_EQ(vm.foundSale(), original);
        EXPECT_DOUBLE_EQ(vm.returnQuantity(*riceLine()), c.rice);
    }
    // Cash goes back out of a drawer: with the till closed it is refused, a card refund is not.
    s.session.setCurrentTillShift(nullptr);
    vm.setReturnQuantity(*riceLine(), 1);
    vm.setRefundMethod(PaymentMethodType::cash);
    EXPECT_FALSE(process());
    EXPECT_EQ(error(), QStringLiteral("Open a till shift before giving a cash refund."));
    EXPECT_EQ(s.ctx.count<Sale>(), sales);
    // The refused attempt recorded no returned quantity on the original line.
    EXPECT_DOUBLE_EQ(riceLine()->returnedQuantity(), 0);

    // A failed save leaves the store as it was and the form filled.
    s.session.setCurrentTillShift(s.shift);
    // Makes the next save fail part way through; the test then expects no new sale and no pending
    // changes.
    s.ctx.failNextSaveAtStatement(2);
    EXPECT_FALSE(process());
    EXPECT_FALSE(error().isEmpty());
    EXPECT_EQ(s.ctx.count<Sale>(), sales);
    EXPECT_FALSE(s.ctx.hasChanges());
    EXPECT_EQ(vm.foundSale(), original);

    // 1.0004 of what is left passes, and the message of the last failure goes.
    vm.setReturnQuantity(*riceLine(), 5.0004);
    EXPECT_TRUE(process());
    EXPECT_FALSE(vm.errorMessage());
    EXPECT_EQ(original->items()[0]->returnedQuantity(), 5);
}

TEST_F(RefundScreenModel, ARefundThatWouldBeRefusedIsRefusedBeforeAnyApproval)
{
    find(original->invoiceNumber());
    const int sales = s.ctx.count<Sale>();
    s.session.setCurrentTillShift(nullptr);
    vm.setReturnQuantity(*riceLine(), 1);
    // readyForApproval runs the same checks as processing, so a refusal is shown before anyone is
    // asked to approve.
    EXPECT_FALSE(vm.readyForApproval(s.session));
    EXPECT_EQ(error(), QStringLiteral("Open a till shift before giving a cash refund."));
    EXPECT_EQ(vm.foundSale(), original);
    EXPECT_EQ(s.ctx.count<Sale>(), sales);

    // Nothing but cash needs the drawer.
    vm.setRefundMethod(PaymentMethodType::card);
    EXPECT_TRUE(vm.readyForApproval(s.session));
    // 6 exceeds the 5 rice still eligible.
    vm.setReturnQuantity(*riceLine(), 6);
    EXPECT_FALSE(vm.readyForApproval(s.session));
    EXPECT_EQ(error(), QStringLiteral("Cannot return more of Rice than the 5 still eligible."));
    EXPECT_EQ(s.ctx.count<Sale>(), sales);
}

TEST_F(RefundScreenModel, AFailedAttemptAfterARefundDoesNotOfferItsReceiptAgain)
{
    find(original->invoiceNumber());
    vm.setReturnQuantity(*riceLine(), 1);
    // A reason of only spaces.
    vm.setReason(QStringLiteral("   "));
    // Refunds 1 of 5 rice, leaving 4 eligible for the later attempts in this test.
    ASSERT_TRUE(process(nullptr));
    Sale* first = vm.completedRefund();
    // Spaces reach the refund as typed; the audit entry's reason is trimmed; nobody approved.
    EXPECT_EQ(first->refundReason(), QStringLiteral("   "));
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->reason(), QString());
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->approverName(), QString());

    find(original->invoiceNumber());
    // The new search reset every quantity, so there is nothing to refund; the earlier completed
    // refund is still reported.
    EXPECT_FALSE(process());  // nothing chosen
    EXPECT_EQ(vm.completedRefund(), first);

    // Nobody signed in: the audit names "—".
    s.session.setCurrentUser(nullptr);
    vm.setRefundMethod(PaymentMethodType::card);
    vm.setReturnQuantity(*riceLine(), 1);
    ASSERT_TRUE(process());
    EXPECT_NE(vm.completedRefund(), first);
    EXPECT_EQ(s.ctx.fetch<AuditEntry>().back()->cashierName(), QStringLiteral("—"));
}

TEST_F(RefundScreenModel, TypedAmountsOfMeasuredLines)
{
    find(original->invoiceNumber());
    // Only the kg line takes a typed amount; rice is sold by the item.
    EXPECT_TRUE(RefundViewModel::takesTypedAmount(*beefLine()));
    EXPECT_FALSE(RefundViewModel::takesTypedAmount(*riceLine()));
    struct Case {
        QString typed;
        double before;
        double after;
        bool refused;  // said with the line's own message, the line as it was
    };
    // "before" is set first so each refusal can show that the line kept its previous value; "" and
    // "0" clear the line without a message; "0.12345" is read to three decimals as 0.123.
    const std::vector<Case> cases{
        {QStringLiteral("1,5"), 0, 1.5, false},    {QStringLiteral(" 2 "), 0, 2, false},      {QStringLiteral("abc"), 1, 1, true},
        {QStringLiteral(""), 1, 0, false},         {QStringLiteral("0"), 1, 0, false},
        {QStringLiteral("-1"), 1, 1, true},        {QStringLiteral("1e999"), 1, 1, true},     {QStringLiteral("0.12345"), 0, 0.123, false},
        {QStringLiteral("nan"), 1, 1, true},       {QStringLiteral("inf"), 1, 1, true},       {QStringLiteral("2kg"), 1, 1, true},
        {QStringLiteral("1.500"), 0, 1.5, false},  {QStringLiteral("Dented tin"), 1.5, 1.5, true},
    };
    for (const Case& c : cases) {
        vm.setReturnQuantity(*beefLine(), c.before);
        vm.setTypedAmount(*beefLine(), c.typed);
        EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), c.after) << c.typed.toStdString();
        EXPECT_EQ(vm.lineMessage(*beefLine()), c.refused ? std::optional<QString>(QStringLiteral("Enter an amount in kg, e.g. 2.5.")) : std::nullopt)
            << c.typed.toStdString();
        // Said beside the line, not on the screen's message line.
        EXPECT_FALSE(vm.errorMessage().has_value()) << c.typed.toStdString();
    }
    // More than is left is told beside the line, not cut to what is left; the line waits for it.
    vm.setReturnQuantity(*beefLine(), 1);
    vm.setTypedAmount(*beefLine(), QStringLiteral("5"));
    EXPECT_EQ(vm.lineMessage(*beefLine()), QStringLiteral("Only 2.5 kg left to refund."));
    EXPECT_FALSE(vm.canProcess());
    // The refused beef line is left out of the selected entries.
    for (const RefundItem& r : vm.selectedEntries())
        EXPECT_NE(r.item, beefLine());
    vm.setTypedAmount(*beefLine(), QStringLiteral("2.5"));
    EXPECT_FALSE(vm.lineMessage(*beefLine()).has_value());
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 2.5);
    // A line sold by the item asks for a whole number; the message goes once that line reads.
    vm.setTypedAmount(*riceLine(), QStringLiteral("Dented tin"));
    EXPECT_EQ(vm.lineMessage(*riceLine()), QStringLiteral("Enter a whole number."));
    // Messages are kept per line: a good amount on beef leaves rice's message in place.
    vm.setTypedAmount(*beefLine(), QStringLiteral("1"));
    EXPECT_EQ(vm.lineMessage(*riceLine()), QStringLiteral("Enter a whole number."));
    EXPECT_FALSE(vm.lineMessage(*beefLine()).has_value());
    // Clearing rice's text removes its message.
    vm.setTypedAmount(*riceLine(), QString());
    EXPECT_FALSE(vm.lineMessage(*riceLine()).has_value());
    // Grouped thousands say why and take the line out of the refund: typed a key at a time,
    // "1,00" had read as 1, which is not what was meant. An amount that reads takes the message away.
    for (const char* grouped : {"1,000", "1.000.000", "1,000.5"}) {
        // Setting "1,00" first reads as 1, so the check that follows sees the grouped amount drop
        // the line to 0; other refusals keep the line as it was.
        vm.setTypedAmount(*beefLine(), QStringLiteral("1,00"));
        EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 1) << grouped;
        vm.setTypedAmount(*beefLine(), QString::fromUtf8(grouped));
        EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 0) << grouped;
        EXPECT_FALSE(vm.canProcess()) << grouped;
        EXPECT_EQ(vm.lineMessage(*beefLine()), QStringLiteral("Type the amount without thousands separators, like 1000.00.")) << grouped;
    }
    vm.setTypedAmount(*beefLine(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 1);
    EXPECT_FALSE(vm.lineMessage(*beefLine()).has_value());
}

TEST_F(RefundScreenModel, TypedAmountsWhereTheDecimalMarkIsAComma)
{
    // Switches the locale so that the comma is the decimal mark.
    LocaleSwitch german;
    find(original->invoiceNumber());
    vm.setTypedAmount(*beefLine(), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 1.5);
    EXPECT_FALSE(vm.errorMessage().has_value());
    // "1.000" is a thousand here: refused with the message, its example written the German way,
    // never returned as 1 kg.
    vm.setTypedAmount(*beefLine(), QStringLiteral("1.000"));
    // Unlike an unreadable amount, a grouped amount takes the line out of the refund.
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 0);
    EXPECT_EQ(vm.lineMessage(*beefLine()), QStringLiteral("Type the amount without thousands separators, like 1000,00."));
    vm.setTypedAmount(*beefLine(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(vm.returnQuantity(*beefLine()), 2);
    EXPECT_FALSE(vm.lineMessage(*beefLine()).has_value());
}

TEST_F(RefundScreenModel, AZeroPricedLineCanBeProcessedForItsStock)
{
    // Price 0 and stock 10; after selling 3 and returning 3, stock is back at 10.
    Product* sample = s.product(QStringLiteral("Sample"), 0, 10);
    Cart cart;
    cart.addOrIncrement(sample, 3);
    Sale* freebie = s.sell(cart);
    find(freebie->invoiceNumber());
    // Nothing is selected yet; once 3 are chosen, a 0.00 total does not block processing.
    EXPECT_FALSE(vm.canProcess());
    vm.setReturnQuantity(*freebie->items()[0], 3);
    EXPECT_DOUBLE_EQ(vm.refundAmount(), 0);
    EXPECT_TRUE(vm.canProcess());
    ASSERT_TRUE(process());
    EXPECT_DOUBLE_EQ(sample->stockQuantity(), 10);
}

TEST_F(RefundScreenModel, PointsEarnedAreTakenBackWithTheRefund)
{
    Customer* ama = s.customer(QStringLiteral("Ama"));
    Cart cart;
    cart.addOrIncrement(beef, 2);
    cart.setCustomer(ama);
    Sale* sale = s.sell(cart);  // 80.00: 8 points
    // 80.00 sold, 8 points earned.
    ASSERT_EQ(ama->loyaltyPoints(), 8);
    find(sale->invoiceNumber());
    // Returning 1 of 2 kg takes back half: 4 of the 8 points, recorded as −4 on the refund.
    vm.setTypedAmount(*sale->items()[0], QStringLiteral("1"));
    // The sale has a customer, so On Account is accepted here, unlike the refusal case above.
    vm.setRefundMethod(PaymentMethodType::onAccount);
    ASSERT_TRUE(process());
    EXPECT_EQ(ama->loyaltyPoints(), 4);
    EXPECT_EQ(vm.completedRefund()->pointsEarned(), -4);
}

TEST_F(RefundScreenModel, AnAdministratorOrASwitchedOffRuleNeedsNoApproval)
{
    EXPECT_FALSE(RefundViewModel::needsApproval(s.session));  // approveRefunds is off by default
    s.settings->setApproveRefunds(true);
    EXPECT_TRUE(RefundViewModel::needsApproval(s.session));
    // With the rule on, an administrator as current user still needs no approval.
    s.session.setCurrentUser(s.admin);
    EXPECT_FALSE(RefundViewModel::needsApproval(s.session));
}

// A search the store cannot answer says so: the receipt is not reported missing.
TEST_F(RefundScreenModel, AnUnreadableStoreIsNotTakenForAMissingReceipt)
{
    // Makes every read of Sale records fail.
    s.ctx.failReadsOf(&Sale::entityDescriptor());
    find(original->invoiceNumber());
    EXPECT_EQ(vm.foundSale(), nullptr);
    EXPECT_EQ(error(), QStringLiteral("The store could not read Sale records: a test made the read fail."));
    // Passing nullptr makes Sale reads work again, and the same search then finds the sale with no
    // error.
    s.ctx.failReadsOf(nullptr);
    find(original->invoiceNumber());
    EXPECT_EQ(vm.foundSale(), original);
    EXPECT_FALSE(vm.errorMessage());
}
