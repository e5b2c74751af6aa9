/*
 * Tests TillService on a CheckoutTestStore whose ready-made shift SetUp removes, so each test
 * opens the shift it needs. The areas covered are one open shift per store, checks on the float
 * and the counted cash, how expected cash is summed, the count and variance recorded at close, and
 * rollback when a save fails. The sale helper stores raw status and method texts, so tests can
 * feed values outside the enums.
 */
#include "Services/CheckoutTestStore.h"

#include "Models/CashMovement.h"
#include "Models/CustomerPayment.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Services/TillError.h"
#include "Services/TillService.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Returns the message of the TillError the call throws, so each refusal is checked by its text.
QString tillFailure(const std::function<void()>& f) { return CheckoutTestStore::failure<TillError>(f); }

} // namespace

// A store whose shift the test opens itself.
struct TillFixture : ::testing::Test {
    CheckoutTestStore s;
    TillService& till = s.env.tillService();
    void SetUp() override
    {
        // With the store's own shift removed and saved, currentOpenShift() starts null. Clearing
        // s.shift keeps the removed shift from being used.
        s.ctx.remove(s.shift);
        s.ctx.save();
        s.shift = nullptr;
    }
    // Each tender becomes a payment whose method is then overwritten with raw text. The sale is
    // saved so the till's totals read stored data.
    Sale* sale(TillShift* shift, std::vector<std::pair<QString, double>> tenders, const QString& status = QStringLiteral("completed"))
    {
        auto* sale = s.ctx.create<Sale>(QStringLiteral("INV"), s.cashier, nullptr, shift);
        sale->setStatusRaw(status);
        for (const auto& [method, amount] : tenders) {
            auto* p = s.ctx.create<Payment>(PaymentMethodType::cash, amount, amount, 0.0, QString());
            p->setMethodRaw(method);
            p->setSale(sale);
        }
        s.ctx.save();
        return sale;
    }
};

TEST_F(TillFixture, OpensOneShiftForTheWholeStore)
{
    EXPECT_EQ(till.currentOpenShift(), nullptr);
    TillShift* shift = till.openShift(s.cashier, 0);
    EXPECT_EQ(shift->statusRaw(), QStringLiteral("open"));
    EXPECT_FALSE(shift->closedAt().has_value());
    EXPECT_EQ(till.currentOpenShift(), shift);
    // Whose shift it is, whoever asks and whatever float they give.
    EXPECT_EQ(tillFailure([&] { till.openShift(s.admin, -5); }), QStringLiteral("A till shift is already open for Kofi Boateng."));
    shift->setCashier(nullptr);
    EXPECT_EQ(tillFailure([&] { till.openShift(s.admin, 10); }), QStringLiteral("A till shift is already open."));
}

TEST_F(TillFixture, TheFloatMustBeANumberOfZeroOrMore)
{
    // Negative, NaN, infinite and too-large floats are all refused with the same message, and no
    // shift is stored.
    for (double bad : {-0.01, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e13})
        EXPECT_EQ(tillFailure([&] { till.openShift(s.cashier, bad); }), QStringLiteral("Enter an amount greater than zero.")) << bad;
    EXPECT_EQ(s.ctx.count<TillShift>(), 0);
}

TEST_F(TillFixture, ExpectedCashOfTheWorkedExample)
{
    TillShift* shift = till.openShift(s.cashier, 200);
    sale(shift, {{QStringLiteral("cash"), 50}});
    sale(shift, {{QStringLiteral("cash"), 30}, {QStringLiteral("card"), 20}});
    sale(shift, {{QStringLiteral("cash"), 40}}, QStringLiteral("voided"));
    Sale* refund = sale(shift, {{QStringLiteral("cash"), -10}}, QStringLiteral("refunded"));
    refund->setRefundOfSaleID(QUuid::createUuid());
    till.recordCashMovement(*shift, CashMovementType::payIn, 15, QStringLiteral("Change"), s.cashier);
    till.recordCashMovement(*shift, CashMovementType::payOut, 5, QStringLiteral("Stamps"), s.cashier);
    Customer* kofi = s.customer("Kofi");
    s.ctx.create<CustomerPayment>(kofi, 25.0, PaymentMethodType::cash, QString(), QString(), s.cashier, shift);
    s.ctx.save();
    // Cash tenders 50 + 30 - 10 (refund) = 70; the card 20 and the voided sale's 40 are left out.
    EXPECT_DOUBLE_EQ(till.cashSalesTotal(*shift), 70);
    // Expected cash is 200 float + 70 sales + 15 pay-in - 5 pay-out + 25 customer payment in cash
    // = 305.
    EXPECT_DOUBLE_EQ(till.expectedCash(*shift), 305);

    // Unknown texts: a movement type counts as a pay-in, a method as cash, a status as not voided.
    auto* odd = s.ctx.create<CashMovement>(shift, CashMovementType::payIn, 1.0, QString(), nullptr);
    odd->setTypeRaw(QStringLiteral("PayOut"));
    sale(shift, {{QStringLiteral("bitcoin"), 2}}, QStringLiteral("Voided"));
    // "bitcoin" counts as cash and "Voided" as not voided, so sales become 72. "PayOut" counts as
    // a pay-in of 1, so expected cash becomes 305 + 2 + 1 = 308.
    EXPECT_DOUBLE_EQ(till.cashSalesTotal(*shift), 72);
    EXPECT_DOUBLE_EQ(till.expectedCash(*shift), 308);
}

TEST_F(TillFixture, ClosingRecordsTheCountAndTheVariance)
{
    TillShift* shift = till.openShift(s.cashier, 305);
    till.closeShift(*shift, 300, QStringLiteral("Short"));
    EXPECT_EQ(shift->expectedCash(), 305);
    EXPECT_EQ(shift->countedCash(), 300);
    // With no takings, expected cash is the float, 305; variance is counted minus expected, 300 -
    // 305 = -5.
    EXPECT_EQ(shift->variance(), -5);
    EXPECT_EQ(shift->statusRaw(), QStringLiteral("closed"));
    EXPECT_TRUE(shift->closedAt().has_value());

    // Counted in whole pesewas: a third decimal is refused and the shift stays open.
    TillShift* next = till.openShift(s.cashier, 305);
    EXPECT_EQ(tillFailure([&] { till.closeShift(*next, 305.004, QString()); }),
              QStringLiteral("Type the amount in whole pesewas, with at most two decimals, like 10.50."));
    EXPECT_TRUE(next->isOpen());
    till.closeShift(*next, 305.01, QString());
    EXPECT_EQ(next->countedCash(), 305.01);
    // 305.01 - 305 = 0.01.
    EXPECT_EQ(next->variance(), 0.01);
}

TEST_F(TillFixture, AClosedShiftStaysClosedAndACountIsNeverNegative)
{
    TillShift* shift = till.openShift(s.cashier, 100);
    EXPECT_EQ(tillFailure([&] { till.closeShift(*shift, -1, QString()); }),
              QStringLiteral("Enter the cash counted in the drawer: 0 or more, as a plain number."));
    EXPECT_EQ(tillFailure([&] { till.closeShift(*shift, std::numeric_limits<double>::quiet_NaN(), QString()); }),
              QStringLiteral("Enter the cash counted in the drawer: 0 or more, as a plain number."));
    EXPECT_TRUE(shift->isOpen());
    till.closeShift(*shift, 100, QStringLiteral("ok"));
    const auto closedAt = shift->closedAt();
    // Moving the clock an hour would make any rewrite of closedAt show up in the check below.
    s.clock.advanceSeconds(3600);
    EXPECT_EQ(tillFailure([&] { till.closeShift(*shift, 50, QStringLiteral("again")); }), QStringLiteral("This till shift is already closed."));
    EXPECT_EQ(shift->closedAt(), closedAt);
    EXPECT_EQ(shift->notes(), QStringLiteral("ok"));
}

TEST_F(TillFixture, FailedSavesRollBackTheirOwnChanges)
{
    // Each failing save must throw, leave nothing stored and undo its own changes. A failed close
    // leaves the shift open with no variance.
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(till.openShift(s.cashier, 100), StoreError);
    EXPECT_EQ(s.ctx.count<TillShift>(), 0);
    TillShift* shift = till.openShift(s.cashier, 100);
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(till.recordCashMovement(*shift, CashMovementType::payIn, 5, QString(), nullptr), StoreError);
    EXPECT_EQ(s.ctx.count<CashMovement>(), 0);
    s.ctx.failNextSaveAtStatement(1);
    EXPECT_THROW(till.closeShift(*shift, 100, QString()), StoreError);
    EXPECT_TRUE(shift->isOpen());
    EXPECT_FALSE(shift->variance().has_value());
    EXPECT_FALSE(s.ctx.hasChanges());
}
