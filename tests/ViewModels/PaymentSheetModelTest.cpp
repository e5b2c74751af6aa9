/*
 * Drives PaymentSheetModel through its setters and slots, as the payment screen would, and checks
 * the texts it shows, the error message it holds and the signals it emits. A PaymentSheetProbe
 * wraps a sheet and records every payments list handed over, every points request and every
 * reminder, so a test types text, picks a mode, calls complete or redeem, and then compares those
 * records. Most tests are case tables run in a loop, with a fresh sheet for each row. Where a
 * CheckoutTestStore customer or its settings are shared, the rows change them before each sheet is
 * built. Typed money is checked in whole cents: a third decimal, grouped thousands, and non-finite
 * or absurd values are refused with named messages.
 */
#include "ViewModels/PaymentSheetModel.h"

#include "Services/CheckoutTestStore.h"

#include <gtest/gtest.h>

namespace {

// A sheet over the inputs given, recording what it hands over and asks for.
struct PaymentSheetProbe {
    // The sheet under test; the constructor wires its signals, so the lists below fill only from
    // calls made on this sheet.
    PaymentSheetModel sheet;
    // One entry per paymentsEntered emission, each holding every payment handed over at once: a
    // single payment for Cash, Card, Mobile Money or On Account, one per row for a split.
    std::vector<std::vector<PaymentInput>> handedOver;
    // Point counts asked of the host, in emission order; removePoints shows up here as a 0.
    std::vector<qint64> redemptions;
    // Counts pointsReminderRaised emissions, so a test can tell a first reminder from a repeat.
    int reminders = 0;

    // The lambdas capture this, so the probe must stay where it was built while the sheet can
    // emit; the tests only ever use it as a local.
    explicit PaymentSheetProbe(PaymentSheetInputs inputs) : sheet(std::move(inputs))
    {
        QObject::connect(&sheet, &PaymentSheetModel::paymentsEntered, [this](const std::vector<PaymentInput>& p) { handedOver.push_back(p); });
        QObject::connect(&sheet, &PaymentSheetModel::redeemPointsRequested, [this](qint64 points) { redemptions.push_back(points); });
        QObject::connect(&sheet, &PaymentSheetModel::pointsReminderRaised, [this] { ++reminders; });
    }
    // Gives an empty string when no message is held, so the case tables can use "" for no error
    // and check with a single EXPECT_EQ.
    QString error() const { return sheet.errorMessage().value_or(QString()); }
};

// Customer and settings default to null, which the tests use for a sale with no customer and for
// one with no loyalty settings.
PaymentSheetInputs paymentInputs(double total, Customer* customer = nullptr, AppSettings* settings = nullptr)
{
    PaymentSheetInputs in;
    in.total = total;
    in.customer = customer;
    in.settings = settings;
    // The discountable amount equals the total, so every case here treats the whole sale as
    // discountable.
    in.discountable = total;
    return in;
}

bool samePayment(const PaymentInput& a, const PaymentInput& b)
{
    // Amounts are compared with ==, so an expected payment must carry the exact double the sheet
    // hands over, such as the unrounded total 9.995 in a Cash case.
    return a.method == b.method && a.amount == b.amount && a.tenderedAmount == b.tenderedAmount && a.reference == b.reference;
}

const QString kCashShortMessage = QStringLiteral("Cash tendered is less than the amount due.");
const QString kSplitShortMessage = QStringLiteral("Split payments must add up to the total due.");
const QString kSplitCashMessage = QStringLiteral("Cash tendered in the split is less than the cash amount applied.");
// A macro rather than a QString like the constants above, so it can fill the const char* fields of
// the case tables as well as be compared after fromUtf8.
#define DECIMALS_MESSAGE "Type the amount in whole pesewas, with at most two decimals, like 10.50."

} // namespace

// Each expected list starts with the total rounded to the cent and then has at most three of the
// notes 5, 10, 20 and 50 that lie strictly above it. So 3.40 offers 5, 10 and 20 but not 50, and
// 20.00 leaves out 20 itself. 75.00 and 50.01 have no such note, and 2.675 shows as 2.68.
TEST(PaymentSheetModelTest, QuickCashOffersTheExactAmountThenTheNotesThatCoverIt)
{
    struct QuickCase {
        double total;
        std::vector<double> options;
    };
    const std::vector<QuickCase> cases{
        {3.40, {3.40, 5, 10, 20}}, {12.30, {12.30, 20, 50}}, {20.00, {20.00, 50}}, {75.00, {75.00}},
        {3.00, {3.00, 5, 10, 20}}, {5.00, {5.00, 10, 20, 50}}, {50.01, {50.01}},   {2.675, {2.68, 5, 10, 20}},
    };
    for (const QuickCase& c : cases) {
        // Options depend only on the total given at construction, so each total gets its own
        // sheet.
        PaymentSheetModel sheet(paymentInputs(c.total));
        EXPECT_EQ(sheet.quickCashOptions(), c.options) << c.total;
    }
    PaymentSheetProbe p(paymentInputs(3.40));
    // Picking the first option fills the tendered text with the exact amount, written with two
    // decimals.
    p.sheet.chooseQuickCash(p.sheet.quickCashOptions()[0]);
    EXPECT_EQ(p.sheet.cashTenderedText(), QStringLiteral("3.40"));
    p.sheet.chooseQuickCash(20);
    EXPECT_EQ(p.sheet.cashTenderedText(), QStringLiteral("20.00"));
    // Change is tendered less total: 20.00 − 3.40 = ₵16.60.
    EXPECT_EQ(p.sheet.changeDueText(), QStringLiteral("₵16.60"));
}

TEST(PaymentSheetModelTest, CashIsCheckedAgainstTheTotalAndHandedOverAsTyped)
{
    struct CashCase {
        const char* tendered;
        double total;
        std::optional<double> handedTendered;  // none: refused
        const char* change;
        // Most refusals are the short-cash message, so it is the default, and only the decimal and
        // grouping rows give their own.
        const char* refusal = "Cash tendered is less than the amount due.";
    };
    // Blank tendered counts as nothing: it is refused against 10 and against 0.01, but a total of
    // 0 passes with 0 handed over. A total of 9.995 is covered by 10.00 once both are in cents,
    // yet the amount handed over stays 9.995.
    const std::vector<CashCase> cases{
        {"", 10, std::nullopt, "₵0.00"},
        {"", 0.01, std::nullopt, "₵0.00"},
        {"", 0, 0.0, "₵0.00"},
        // At least the amount due, compared in whole cents, as the sale itself is checked.
        {"10.20", 10.20, 10.20, "₵0.00"},
        {"10.19", 10.20, std::nullopt, "₵0.00"},
        {"9.99", 10, std::nullopt, "₵0.00"},
        {"9.98", 10, std::nullopt, "₵0.00"},
        {"10.00", 9.995, 10.0, "₵0.00"},
        // A cent short, whatever the binary forms of the two numbers.
        {"0.06", 0.07, std::nullopt, "₵0.00"},
        {"2.01", 2.02, std::nullopt, "₵0.00"},
        // Cash is handed over in whole pesewas: a third decimal is refused, never rounded into
        // cash that covers the total or into change.
        {"49.995", 50, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"9.995", 10, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"9.985", 10, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"9.9899", 10, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"0.0599", 0.07, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"0.0699", 0.07, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"12.3451", 10, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        {"10.005", 10, std::nullopt, "₵0.00", DECIMALS_MESSAGE},
        // The one reader of typed money: grouped thousands have their own message, blanks around go.
        {"1,000", 10, std::nullopt, "₵0.00", "Type the amount without thousands separators, like 1000.00."},
        {" 20 ", 10, 20.0, "₵10.00"},
        {"12,50", 10, 12.5, "₵2.50"},
        {"2e1", 10, 20.0, "₵10.00"},
        {"-20", 10, std::nullopt, "₵0.00"},
        // Not finite, or no sane amount of money: refused, never turned into change.
        {"inf", 10, std::nullopt, "₵0.00"},
        {"nan", 10, std::nullopt, "₵0.00"},
        {"1e400", 10, std::nullopt, "₵0.00"},
        {"1e300", 10, std::nullopt, "₵0.00"},
        {"1000000000001", 10, std::nullopt, "₵0.00"},
    };
    // A fresh probe per row, so a refusal or handed list from one row never carries into the next.
    for (const CashCase& c : cases) {
        PaymentSheetProbe p(paymentInputs(c.total));
        p.sheet.setCashTenderedText(QString::fromUtf8(c.tendered));
        // Checked before complete. Every refused row expects ₵0.00, even "1,000" against 10, so
        // text that would be refused never shows change.
        EXPECT_EQ(p.sheet.changeDueText(), QString::fromUtf8(c.change)) << c.tendered;
        p.sheet.complete();
        if (c.handedTendered) {
            ASSERT_EQ(p.handedOver.size(), 1u) << c.tendered;
            // The amount is the total as given, the tendered value is what the text reads as, and
            // Cash mode leaves the reference empty.
            EXPECT_TRUE(samePayment(p.handedOver[0][0], {PaymentMethodType::cash, c.total, *c.handedTendered, QString()})) << c.tendered;
            EXPECT_FALSE(p.sheet.errorMessage().has_value());
        } else {
            EXPECT_TRUE(p.handedOver.empty()) << c.tendered;
            EXPECT_EQ(p.error(), QString::fromUtf8(c.refusal)) << c.tendered;
            // A refusal keeps the typed text in place, so the cashier edits it rather than typing
            // it again.
            EXPECT_EQ(p.sheet.cashTenderedText(), QString::fromUtf8(c.tendered));
        }
    }
}

TEST(PaymentSheetModelTest, CardMobileMoneyAndAccountHandOverTheSharedReference)
{
    CheckoutTestStore s;
    Customer* ama = s.customer(QStringLiteral("Ama"));
    // Credit is allowed so that On Account passes its checks and hands over like the other two
    // modes.
    ama->setAllowCredit(true);
    PaymentSheetProbe p(paymentInputs(42.5, ama));
    p.sheet.setMode(PaymentSheetModel::Mode::card);
    // Completed before any reference is typed, so the card payment goes out with an empty
    // reference.
    p.sheet.complete();
    // Leading and trailing blanks are kept: the expected references below carry them unchanged.
    p.sheet.setReferenceText(QStringLiteral(" AUTH 1 "));
    // A single reference text serves every mode: typed once, it goes out with both Mobile Money
    // and On Account.
    p.sheet.setMode(PaymentSheetModel::Mode::mobileMoney);
    p.sheet.complete();
    p.sheet.setMode(PaymentSheetModel::Mode::onAccount);
    p.sheet.complete();
    // Each successful complete emits without closing the sheet, so three completions give three
    // lists.
    ASSERT_EQ(p.handedOver.size(), 3u);
    EXPECT_TRUE(samePayment(p.handedOver[0][0], {PaymentMethodType::card, 42.5, 0, QString()}));
    EXPECT_TRUE(samePayment(p.handedOver[1][0], {PaymentMethodType::mobileMoney, 42.5, 0, QStringLiteral(" AUTH 1 ")}));
    EXPECT_TRUE(samePayment(p.handedOver[2][0], {PaymentMethodType::onAccount, 42.5, 0, QStringLiteral(" AUTH 1 ")}));
    EXPECT_EQ(p.sheet.chargeNote(), QStringLiteral("Full amount of ₵42.50 will be charged."));
    EXPECT_EQ(PaymentSheetModel::referencePlaceholder(PaymentSheetModel::Mode::card), QStringLiteral("Card auth code (optional)"));
    EXPECT_EQ(PaymentSheetModel::referencePlaceholder(PaymentSheetModel::Mode::mobileMoney), QStringLiteral("Transaction reference (optional)"));
    EXPECT_EQ(PaymentSheetModel::referencePlaceholder(PaymentSheetModel::Mode::onAccount), QStringLiteral("Note (optional)"));
}

TEST(PaymentSheetModelTest, OnAccountProblemsAndFigures)
{
    CheckoutTestStore s;
    Customer* ama = s.customer(QStringLiteral("Ama"));
    struct AccountCase {
        bool withCustomer;
        bool allowCredit;
        // nullopt means no limit applies, so the third row passes even for a total of 1e9.
        std::optional<double> available;
        double total;
        const char* problem;  // empty: none
    };
    // An available 99.995 covers 100 because both become whole cents, while 99.99 is a cent short.
    // A negative available credit appears in the message as ₵0.00, never below zero.
    const std::vector<AccountCase> cases{
        {false, false, std::nullopt, 10, "Add a customer to the sale first (Add Customer at the top of the cart)."},
        {true, false, std::nullopt, 10, "Ama isn't set up to buy on credit. Turn on Allow Credit for them in Customers."},
        {true, true, std::nullopt, 1e9, ""},
        {true, true, 99.995, 100, ""},
        {true, true, 99.99, 100, "This would take Ama over their credit limit — they can have up to ₵99.99 more."},
        {true, true, -20, 100, "This would take Ama over their credit limit — they can have up to ₵0.00 more."},
    };
    for (const AccountCase& c : cases) {
        // The same customer is reused across rows, so Allow Credit is set before each row's sheet
        // is built.
        ama->setAllowCredit(c.allowCredit);
        PaymentSheetInputs in = paymentInputs(c.total, c.withCustomer ? ama : nullptr);
        in.availableCredit = c.available;
        PaymentSheetProbe p(in);
        EXPECT_EQ(p.sheet.onAccountProblem().value_or(QString()), QString::fromUtf8(c.problem));
        p.sheet.setMode(PaymentSheetModel::Mode::onAccount);
        p.sheet.complete();
        // A problem stops complete from handing anything over and becomes the error message word
        // for word.
        EXPECT_EQ(p.handedOver.size(), *c.problem ? 0u : 1u);
        EXPECT_EQ(p.error(), QString::fromUtf8(c.problem));
    }
    ama->setAllowCredit(true);
    ama->setCreditLimit(500);
    PaymentSheetInputs in = paymentInputs(100, ama);
    // Balance and available credit come in as inputs; will owe is the balance plus this sale, 120
    // + 100 = ₵220.00.
    in.accountBalance = 120;
    in.availableCredit = 380;
    PaymentSheetModel sheet(in);
    EXPECT_EQ(sheet.onAccountSummary(), QStringLiteral("₵100.00 will be added to Ama's account."));
    EXPECT_EQ(sheet.owesNowText(), QStringLiteral("₵120.00"));
    EXPECT_EQ(sheet.willOweText(), QStringLiteral("₵220.00"));
    EXPECT_EQ(sheet.creditLimitText(), QStringLiteral("₵500.00"));
    // The sheet built above now reads "No limit": the limit is taken from the customer each time
    // the text is asked for, and 0 means none.
    ama->setCreditLimit(0);
    EXPECT_EQ(sheet.creditLimitText(), QStringLiteral("No limit"));
}

TEST(PaymentSheetModelTest, SplitRowsAddUpToTheTotalWithCashCovered)
{
    struct SplitRowInput {
        PaymentMethodType method;
        const char* amount;
        const char* tendered;
    };
    struct SplitCase {
        const char* name;
        double total;
        std::vector<SplitRowInput> rows;
        const char* error;  // empty: handed over
        // Expected payments in row order, one per row, rows of 0 included.
        std::vector<PaymentInput> payments;
    };
    using M = PaymentMethodType;
    // A blank tendered on a cash row counts as exactly its amount, so 30 goes out with 30
    // tendered. A blank amount counts as 0, and tendered text on a non-cash row is dropped. A
    // third decimal in the tendered text gives the decimals message rather than the short-cash
    // one.
    const std::vector<SplitCase> cases{
        {"empty rows", 100, {{M::cash, "", ""}, {M::card, "", ""}}, "Split payments must add up to the total due.", {}},
        {"cash exact", 100, {{M::cash, "30", ""}, {M::card, "70", ""}}, "", {{M::cash, 30, 30, {}}, {M::card, 70, 0, {}}}},
        {"cash short", 100, {{M::cash, "30", "20"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"cash of a third decimal", 100, {{M::cash, "30", "29.995"}, {M::card, "70", ""}}, DECIMALS_MESSAGE, {}},
        {"cash a cent short", 100, {{M::cash, "30", "29.99"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"cash of a third decimal a cent short", 20, {{M::cash, "10", "9.985"}, {M::card, "10", ""}}, DECIMALS_MESSAGE, {}},
        {"10.19 for 10.20", 20.20, {{M::cash, "10.20", "10.19"}, {M::card, "10", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"cash over", 100, {{M::cash, "30", "50"}, {M::card, "70", ""}}, "", {{M::cash, 30, 50, {}}, {M::card, 70, 0, {}}}},
        {"empty amount is 0", 100, {{M::cash, "", ""}, {M::card, "100", ""}}, "", {{M::cash, 0, 0, {}}, {M::card, 100, 0, {}}}},
        {"on account unchecked", 50, {{M::onAccount, "50", "9"}, {M::other, "", ""}}, "", {{M::onAccount, 50, 0, {}}, {M::other, 0, 0, {}}}},
        {"off by a cent", 100, {{M::cash, "30", ""}, {M::card, "69.99", ""}}, "Split payments must add up to the total due.", {}},
        {"an amount of a third decimal", 100, {{M::cash, "30", ""}, {M::card, "69.9951", ""}}, DECIMALS_MESSAGE, {}},
        // A negative row, or one of no sane size, is refused even when the rows add up.
        {"negative row", 100, {{M::cash, "150", ""}, {M::card, "-50", ""}}, "Split payments must add up to the total due.", {}},
        {"absurd pair", 100, {{M::cash, "1e300", ""}, {M::card, "-1e300", ""}, {M::card, "100", ""}}, "Split payments must add up to the total due.", {}},
        {"absurd tendered", 100, {{M::cash, "30", "1e300"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"negative tendered", 100, {{M::cash, "30", "-30"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        // Compared in whole cents: 100 - (50 + 49.99) is 0.00999… in binary, but a cent all the same.
        {"a cent short", 100, {{M::cash, "50", ""}, {M::card, "49.99", ""}}, "Split payments must add up to the total due.", {}},
        {"a cent over", 10, {{M::cash, "10", ""}, {M::card, "0.01", ""}}, "Split payments must add up to the total due.", {}},
        {"cash a cent short of a few cents", 0.07, {{M::cash, "0.07", "0.06"}, {M::card, "", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        // Tendered text that is no amount of money is refused as Cash mode refuses it, never taken as exact.
        {"infinite tendered", 100, {{M::cash, "30", "inf"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"overflowing tendered", 100, {{M::cash, "30", "1e400"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"nan tendered", 100, {{M::cash, "30", "nan"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"junk tendered", 100, {{M::cash, "30", "lots"}, {M::card, "70", ""}}, "Cash tendered in the split is less than the cash amount applied.", {}},
        {"junk amount", 100, {{M::cash, "lots", ""}, {M::card, "100", ""}}, "Split payments must add up to the total due.", {}},
        // Every amount goes through the one reader of typed money.
        {"grouped amount", 1000, {{M::cash, "1,000", ""}, {M::card, "", ""}}, "Type the amount without thousands separators, like 1000.00.", {}},
        {"grouped tendered", 100, {{M::cash, "30", "1,000"}, {M::card, "70", ""}}, "Type the amount without thousands separators, like 1000.00.", {}},
        {"blanks and a decimal comma", 100, {{M::cash, " 30,50 ", "40 "}, {M::card, "69.5", ""}}, "", {{M::cash, 30.5, 40, {}}, {M::card, 69.5, 0, {}}}},
    };
    for (const SplitCase& c : cases) {
        PaymentSheetProbe p(paymentInputs(c.total));
        p.sheet.setMode(PaymentSheetModel::Mode::split);
        // A split starts with two rows, so rows are added only for cases with more.
        while (p.sheet.splitRows().size() < c.rows.size())
            p.sheet.addSplitRow();
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // Rows are addressed by QUuid; the index is used only to find each id.
            const QUuid id = p.sheet.splitRows()[i].id;
            p.sheet.setSplitMethod(id, c.rows[i].method);
            p.sheet.setSplitAmountText(id, QString::fromUtf8(c.rows[i].amount));
            p.sheet.setSplitTenderedText(id, QString::fromUtf8(c.rows[i].tendered));
        }
        p.sheet.complete();
        EXPECT_EQ(p.error(), QString::fromUtf8(c.error)) << c.name;
        // A refused split hands nothing over, not even the rows that were in order.
        if (*c.error) {
            EXPECT_TRUE(p.handedOver.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(p.handedOver.size(), 1u) << c.name;
        // Every row is handed over, even an empty Other row, so the counts must match exactly.
        ASSERT_EQ(p.handedOver[0].size(), c.payments.size()) << c.name;
        for (std::size_t i = 0; i < c.payments.size(); ++i)
            EXPECT_TRUE(samePayment(p.handedOver[0][i], c.payments[i])) << c.name << " row " << i;
    }
}

TEST(PaymentSheetModelTest, SplitRowsRemainingAndRemoval)
{
    PaymentSheetModel sheet(paymentInputs(100));
    // Split rows exist from construction, cash then card, before split mode is ever chosen.
    ASSERT_EQ(sheet.splitRows().size(), 2u);
    EXPECT_EQ(sheet.splitRows()[0].method, PaymentMethodType::cash);
    EXPECT_EQ(sheet.splitRows()[1].method, PaymentMethodType::card);
    // Remaining is the total less the sum of the amounts, with blank amounts counted as 0.
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵100.00"));
    EXPECT_FALSE(sheet.isSplitSettled());
    sheet.setSplitAmountText(sheet.splitRows()[0].id, QStringLiteral("40"));
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵60.00"));
    sheet.setSplitAmountText(sheet.splitRows()[1].id, QStringLiteral("59.9951"));
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵60.00"));  // a third decimal counts for nothing
    sheet.setSplitAmountText(sheet.splitRows()[1].id, QStringLiteral("60.00"));
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵0.00"));
    EXPECT_TRUE(sheet.isSplitSettled());
    sheet.setSplitAmountText(sheet.splitRows()[1].id, QStringLiteral("70"));
    // Over the total, remaining stops at ₵0.00, so only isSplitSettled tells an exact split from
    // an over one.
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵0.00"));
    EXPECT_FALSE(sheet.isSplitSettled());  // over the total: orange
    sheet.setSplitAmountText(sheet.splitRows()[0].id, QStringLiteral("50"));
    sheet.setSplitAmountText(sheet.splitRows()[1].id, QStringLiteral("49.99"));
    // Amounts are summed in whole cents: 5000 + 4999 = 9999, one short of 10000.
    EXPECT_EQ(sheet.splitCents(), 9999);
    EXPECT_EQ(sheet.remainingText(), QStringLiteral("₵0.01"));
    EXPECT_FALSE(sheet.isSplitSettled());  // a cent short: orange

    sheet.removeSplitRow(sheet.splitRows()[1].id);
    ASSERT_EQ(sheet.splitRows().size(), 1u);
    EXPECT_FALSE(sheet.canRemoveSplitRow());
    sheet.removeSplitRow(sheet.splitRows()[0].id);
    // Removing the sole row is ignored, so a split always keeps at least one row.
    EXPECT_EQ(sheet.splitRows().size(), 1u);
    sheet.addSplitRow();
    // A new row starts as cash with a blank amount, whatever the other rows use.
    EXPECT_EQ(sheet.splitRows()[1].method, PaymentMethodType::cash);
    EXPECT_TRUE(sheet.splitRows()[1].amountText.isEmpty());
    EXPECT_TRUE(sheet.canRemoveSplitRow());

    // Switching modes clears nothing.
    sheet.setCashTenderedText(QStringLiteral("5"));
    sheet.setMode(PaymentSheetModel::Mode::split);
    // Cash text typed before the switch and the split rows both survive a round trip through split
    // mode.
    sheet.setMode(PaymentSheetModel::Mode::cash);
    EXPECT_EQ(sheet.cashTenderedText(), QStringLiteral("5"));
    EXPECT_EQ(sheet.splitRows().size(), 2u);
}

TEST(PaymentSheetModelTest, AMessageGoesWhenTheRowsOrTheModeMakeItUntrue)
{
    CheckoutTestStore s;
    PaymentSheetProbe p(paymentInputs(40));
    // Cash short, then Split: the cash message no longer holds.
    p.sheet.setCashTenderedText(QStringLiteral("30"));
    p.sheet.complete();
    EXPECT_EQ(p.error(), kCashShortMessage);
    // Any change of mode drops the message, since it was found under the old mode's checks.
    p.sheet.setMode(PaymentSheetModel::Mode::split);
    EXPECT_FALSE(p.sheet.errorMessage().has_value());
    p.sheet.setMode(PaymentSheetModel::Mode::cash);
    EXPECT_FALSE(p.sheet.errorMessage().has_value());  // not back until Complete Sale finds it again
    // Cash short, then corrected; a change that does not correct it keeps it.
    p.sheet.complete();
    EXPECT_EQ(p.error(), kCashShortMessage);
    p.sheet.setCashTenderedText(QStringLiteral("39.99"));
    // 39.99 is still short of 40, so the message stays.
    EXPECT_EQ(p.error(), kCashShortMessage);
    p.sheet.setCashTenderedText(QStringLiteral("1,000"));
    EXPECT_FALSE(p.sheet.errorMessage().has_value());  // another fault now; Complete Sale names it
    p.sheet.complete();
    EXPECT_EQ(p.error(), QStringLiteral("Type the amount without thousands separators, like 1000.00."));
    p.sheet.setCashTenderedText(QStringLiteral("1000"));
    EXPECT_FALSE(p.sheet.errorMessage().has_value());

    // Split rows that do not add up, then corrected: Remaining reads ₵0.00 and the message goes.
    p.sheet.setMode(PaymentSheetModel::Mode::split);
    const QUuid cash = p.sheet.splitRows()[0].id;
    const QUuid card = p.sheet.splitRows()[1].id;
    p.sheet.setSplitAmountText(cash, QStringLiteral("15"));
    p.sheet.complete();
    EXPECT_EQ(p.error(), kSplitShortMessage);
    p.sheet.setSplitAmountText(card, QStringLiteral("20"));
    EXPECT_EQ(p.error(), kSplitShortMessage);  // still ₵5.00 short
    p.sheet.setSplitAmountText(card, QStringLiteral("25"));
    EXPECT_EQ(p.sheet.remainingText(), QStringLiteral("₵0.00"));
    EXPECT_FALSE(p.sheet.errorMessage().has_value());
    // A row removed or added changes what holds too.
    p.sheet.complete();
    // The list is handed over, but the sheet stays open and its rows can still be edited.
    ASSERT_EQ(p.handedOver.size(), 1u);
    p.sheet.setSplitAmountText(card, QStringLiteral("-25"));
    p.sheet.complete();
    EXPECT_EQ(p.error(), kSplitShortMessage);
    p.sheet.removeSplitRow(card);
    EXPECT_EQ(p.error(), kSplitShortMessage);  // ₵15.00 of ₵40.00
    p.sheet.addSplitRow();
    p.sheet.setSplitAmountText(p.sheet.splitRows()[1].id, QStringLiteral("25"));
    // The new row, cash by default, brings the sum to 40 and clears the message without another
    // complete.
    EXPECT_FALSE(p.sheet.errorMessage().has_value());

    // A cash row short of its amount, then handed enough; or turned into a card row.
    const QUuid second = p.sheet.splitRows()[1].id;
    // The first row is cash and applies 15, so 10 tendered falls short.
    p.sheet.setSplitTenderedText(cash, QStringLiteral("10"));
    p.sheet.complete();
    EXPECT_EQ(p.error(), kSplitCashMessage);
    p.sheet.setSplitTenderedText(cash, QStringLiteral("20"));
    EXPECT_FALSE(p.sheet.errorMessage().has_value());
    // The added row is cash too and applies 25, with only 5 tendered against it.
    p.sheet.setSplitTenderedText(second, QStringLiteral("5"));
    p.sheet.complete();
    EXPECT_EQ(p.error(), kSplitCashMessage);
    // As a card row its tendered text no longer counts, so the shortfall is gone.
    p.sheet.setSplitMethod(second, PaymentMethodType::card);
    EXPECT_FALSE(p.sheet.errorMessage().has_value());

    // On Account without a customer, then Card.
    p.sheet.setMode(PaymentSheetModel::Mode::onAccount);
    p.sheet.complete();
    EXPECT_EQ(p.error(), QStringLiteral("Add a customer to the sale first (Add Customer at the top of the cart)."));
    p.sheet.setMode(PaymentSheetModel::Mode::card);
    EXPECT_FALSE(p.sheet.errorMessage().has_value());

    // The points typed stay wrong whatever the mode, until they are corrected.
    PaymentSheetProbe points(paymentInputs(40, s.customer(QStringLiteral("Ama"), 400), s.settings));
    // A fractional count is refused with the general points message.
    points.sheet.setPointsText(QStringLiteral("1.5"));
    points.sheet.redeem();
    EXPECT_EQ(points.error(), QStringLiteral("Enter how many points to redeem."));
    points.sheet.setMode(PaymentSheetModel::Mode::split);
    // Unlike the payment messages, a points message survives a change of mode.
    EXPECT_EQ(points.error(), QStringLiteral("Enter how many points to redeem."));
    points.sheet.setPointsText(QStringLiteral("100"));
    EXPECT_FALSE(points.sheet.errorMessage().has_value());
}

TEST(PaymentSheetModelTest, ASplitCashRowHandedMoreThanItsAmountShowsTheChangeDue)
{
    // The sheet stays in Cash mode, yet its split rows can still be edited and read.
    PaymentSheetModel sheet(paymentInputs(40));
    const QUuid cash = sheet.splitRows()[0].id;
    const QUuid card = sheet.splitRows()[1].id;
    sheet.setSplitAmountText(cash, QStringLiteral("15"));
    sheet.setSplitAmountText(card, QStringLiteral("25"));
    struct ChangeCase {
        const char* tendered;
        std::optional<QString> change;
    };
    // Change shows only when the tendered text reads as more than the 15 applied: "20" gives ₵5.00
    // and " 20,50 " gives ₵5.50. An exact or short amount, a third decimal, grouping, infinity or
    // junk shows none.
    const std::vector<ChangeCase> cases{
        {"", std::nullopt},      {"15", std::nullopt},    {"14", std::nullopt},          {"15.004", std::nullopt},
        {"20", "₵5.00"},         {"15.005", std::nullopt},     {" 20,50 ", "₵5.50"},          {"1,000", std::nullopt},
        {"inf", std::nullopt},   {"lots", std::nullopt},
    };
    for (const ChangeCase& c : cases) {
        sheet.setSplitTenderedText(cash, QString::fromUtf8(c.tendered));
        EXPECT_EQ(sheet.splitChangeDueText(cash), c.change) << c.tendered;
    }
    sheet.setSplitTenderedText(cash, QStringLiteral("20"));
    sheet.setSplitAmountText(cash, QStringLiteral("-5"));
    EXPECT_EQ(sheet.splitChangeDueText(cash), std::nullopt);  // no amount to give change on
    sheet.setSplitAmountText(cash, QString());
    EXPECT_EQ(sheet.splitChangeDueText(cash), QStringLiteral("₵20.00"));  // nothing of it applied
    // Only cash rows give change.
    sheet.setSplitTenderedText(card, QStringLiteral("30"));
    EXPECT_EQ(sheet.splitChangeDueText(card), std::nullopt);
    sheet.setSplitMethod(card, PaymentMethodType::cash);
    // Once cash, its 30 tendered against 25 applied shows ₵5.00.
    EXPECT_EQ(sheet.splitChangeDueText(card), QStringLiteral("₵5.00"));
}

TEST(PaymentSheetModelTest, PointsAreReadAsWholeNumbersAndCheckedBeforeTheHostIsAsked)
{
    CheckoutTestStore s;  // 100 points = ₵5.00, at least 100 at a time
    Customer* ama = s.customer(QStringLiteral("Ama"), 250);
    struct PointsCase {
        const char* text;
        const char* error;  // empty: asked of the host
        qint64 asked;
    };
    // Blanks, a tab and a plus sign are accepted. Fractions, junk, blank, zero, negatives and a
    // count past qint64 share one message, and grouping has its own message with a whole-number
    // example. A ₵10.00 sale at 100 points = ₵5.00 takes at most 200 points, so 220 is refused.
    const std::vector<PointsCase> cases{
        {" \t150 ", "", 150},
        {"+150", "", 150},
        {"150.5", "Enter how many points to redeem.", 0},
        {"1,500", "Type the amount without thousands separators, like 1000.", 0},
        {"lots", "Enter how many points to redeem.", 0},
        {"", "Enter how many points to redeem.", 0},
        {"0", "Enter how many points to redeem.", 0},
        {"-5", "Enter how many points to redeem.", 0},
        {"99999999999999999999", "Enter how many points to redeem.", 0},
        {"50", "At least 100 points must be redeemed at a time.", 0},
        {"300", "Ama only has 250 points.", 0},
        {"220", "That's worth more than the sale. At most 200 points can be used on it.", 0},
    };
    for (const PointsCase& c : cases) {
        // A fresh probe per row, so redemptions holds only that row's request.
        PaymentSheetProbe p(paymentInputs(10, ama, s.settings));
        p.sheet.setPointsText(QString::fromUtf8(c.text));
        p.sheet.redeem();
        EXPECT_EQ(p.error(), QString::fromUtf8(c.error)) << c.text;
        EXPECT_EQ(p.redemptions, *c.error ? std::vector<qint64>{} : std::vector<qint64>{c.asked}) << c.text;
        // The typed text stays as it was, whether asked of the host or refused.
        EXPECT_EQ(p.sheet.pointsText(), QString::fromUtf8(c.text));
    }
    PaymentSheetProbe p(paymentInputs(10, ama, s.settings));
    // The smaller of Ama's 250 points and the 200 this ₵10.00 sale can take.
    EXPECT_EQ(p.sheet.redeemableNow(), 200);
    EXPECT_EQ(p.sheet.useButtonTitle(), QStringLiteral("Use 200"));
    // Fills the text and asks the host in one step.
    p.sheet.useRedeemable();
    EXPECT_EQ(p.sheet.pointsText(), QStringLiteral("200"));
    EXPECT_EQ(p.redemptions, std::vector<qint64>{200});
    p.sheet.removePoints();
    // Removing asks the host for 0 points and empties the text.
    EXPECT_EQ(p.redemptions, (std::vector<qint64>{200, 0}));
    EXPECT_TRUE(p.sheet.pointsText().isEmpty());
}

TEST(PaymentSheetModelTest, LoyaltySectionTexts)
{
    CheckoutTestStore s;
    Customer* ama = s.customer(QStringLiteral("Ama"), 250);
    PaymentSheetModel sheet(paymentInputs(10, ama, s.settings));
    EXPECT_EQ(sheet.loyaltyState(), PaymentSheetModel::LoyaltyState::canRedeem);
    EXPECT_TRUE(sheet.isLoyaltyHighlighted());
    EXPECT_EQ(sheet.loyaltyHeadline(), QStringLiteral("Ama has 250 points"));
    // 250 points at ₵5.00 per 100 is ₵12.50.
    EXPECT_EQ(sheet.loyaltyWorth(), QStringLiteral("worth ₵12.50"));
    EXPECT_EQ(sheet.askText(), QStringLiteral("Ask Ama if they'd like to use their points."));
    EXPECT_EQ(sheet.loyaltyFootnote(), QStringLiteral("100 points = ₵5.00, taken off before tax. Up to 200 on this sale."));

    PaymentSheetInputs redeeming = paymentInputs(8, ama, s.settings);
    // Points already applied switch the section to redeeming; new inputs arrive through setInputs
    // rather than a rebuilt sheet.
    redeeming.pointsRedeemed = 40;
    redeeming.pointsDiscount = 2;
    sheet.setInputs(redeeming);
    EXPECT_EQ(sheet.loyaltyState(), PaymentSheetModel::LoyaltyState::redeeming);
    EXPECT_EQ(sheet.redeemingText(), QStringLiteral("Redeeming 40 points: −₵2.00 before tax"));
    redeeming.pointsDiscount = 0.004;
    sheet.setInputs(redeeming);
    // A discount under half a cent shows as ₵0.00, without the minus sign.
    EXPECT_EQ(sheet.redeemingText(), QStringLiteral("Redeeming 40 points: ₵0.00 before tax"));
    redeeming.pointsDiscount = 2;
    sheet.setInputs(redeeming);

    sheet.setInputs(paymentInputs(3, ama, s.settings));
    // At a total of 3, even the 100-point minimum, worth ₵5.00, is more than the sale.
    EXPECT_EQ(sheet.loyaltyState(), PaymentSheetModel::LoyaltyState::cannotRedeem);
    EXPECT_FALSE(sheet.isLoyaltyHighlighted());
    EXPECT_EQ(sheet.loyaltyHint(), QStringLiteral("This sale is too small to redeem 100 points."));
    ama->setLoyaltyPoints(60);
    // With 60 points, below the minimum, the hint names the minimum instead. It changes without
    // setInputs, so the balance is read from the customer when the hint is asked for.
    EXPECT_EQ(sheet.loyaltyHint(), QStringLiteral("Points can be redeemed from 100. 100 points = ₵5.00."));

    sheet.setInputs(paymentInputs(3, nullptr, s.settings));
    EXPECT_EQ(sheet.loyaltyState(), PaymentSheetModel::LoyaltyState::hidden);
    // The settings are shared with the store by pointer, so turning loyalty off hides the section
    // for a sheet given them.
    s.settings->setLoyaltyEnabled(false);
    sheet.setInputs(paymentInputs(3, ama, s.settings));
    EXPECT_EQ(sheet.loyaltyState(), PaymentSheetModel::LoyaltyState::hidden);
}

TEST(PaymentSheetModelTest, TheRemindersStopsTheFirstCompleteUntilDismissed)
{
    CheckoutTestStore s;
    Customer* ama = s.customer(QStringLiteral("Ama"), 250);
    PaymentSheetProbe p(paymentInputs(10, ama, s.settings));
    // Cash tendered is blank, yet the reminder comes first: nothing is checked or handed over.
    p.sheet.complete();
    EXPECT_EQ(p.reminders, 1);
    EXPECT_TRUE(p.sheet.showPointsReminder());
    EXPECT_TRUE(p.handedOver.empty());
    EXPECT_EQ(p.sheet.pointsReminderTitle(), QStringLiteral("Ama has 250 points"));
    // ₵10.00 is 200 points, the most this ₵10.00 sale can take.
    EXPECT_EQ(p.sheet.pointsReminderMessage(), QStringLiteral("They can take up to ₵10.00 off this sale. Ask if they'd like to use their points."));
    // "Redeem Points" only closes it: the next Complete asks again.
    p.sheet.closePointsReminder();
    EXPECT_FALSE(p.sheet.showPointsReminder());
    p.sheet.complete();
    EXPECT_EQ(p.reminders, 2);
    // "Complete Without Points" goes on to the mode's checks, and the reminder stays away.
    p.sheet.completeWithoutPoints();
    // Completing without points runs the Cash checks at once, and a blank tendered is short of 10.
    EXPECT_EQ(p.error(), kCashShortMessage);
    p.sheet.setCashTenderedText(QStringLiteral("10"));
    p.sheet.complete();
    // With the reminder dismissed this way, later completes on this sheet go straight to the
    // checks.
    EXPECT_EQ(p.reminders, 2);
    ASSERT_EQ(p.handedOver.size(), 1u);

    struct ReminderCase {
        const char* name;
        bool remindSetting;
        qint64 redeemed;
        qint64 balance;
        bool withCustomer;
        bool raised;
    };
    // A reminder needs the setting on, no points applied, a customer and at least the 100-point
    // minimum. Each row breaks one of these, and the last keeps them all.
    const std::vector<ReminderCase> cases{
        {"setting off", false, 0, 250, true, false}, {"points applied", true, 40, 250, true, false},
        {"too few points", true, 0, 50, true, false}, {"no customer", true, 0, 250, false, false},
        {"all hold", true, 0, 250, true, true},
    };
    for (const ReminderCase& c : cases) {
        // The settings and Ama belong to the store and are shared by every row, so both are set
        // before each sheet is built.
        s.settings->setLoyaltyRemindAtPayment(c.remindSetting);
        ama->setLoyaltyPoints(c.balance);
        PaymentSheetInputs in = paymentInputs(10, c.withCustomer ? ama : nullptr, s.settings);
        in.pointsRedeemed = c.redeemed;
        PaymentSheetProbe probe(in);
        probe.sheet.complete();
        EXPECT_EQ(probe.reminders, c.raised ? 1 : 0) << c.name;
    }
}
