/*
 * Checks the till shift and cash movement records. A shift created under a fixed clock starts
 * open, with its opening float and no closing figures. Status and movement type texts are read
 * only in their exact spellings, and a variance rounded to cents gives no negative zero. A new
 * cash movement joins its shift's collection.
 */
#include "Models/CashMovement.h"
#include "Models/ModelTestStore.h"
#include "Models/TillShift.h"
#include "Models/User.h"
#include "Utilities/Clock.h"
#include "Utilities/Rounding.h"

#include <gtest/gtest.h>

TEST(TillShiftRecord, NewShiftIsOpenWithNoClosingFigures)
{
    const QDateTime now(QDate(2024, 7, 1), QTime(7, 59), Qt::UTC);
    // While the fixed clock lives, a newly created record's time reads as now; the openedAt check
    // relies on this.
    FixedClock clock(now);
    ModelTestStore store;
    User* u = store.ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
    TillShift* shift = store.ctx.create<TillShift>(u, 150.5);
    EXPECT_EQ(shift->statusRaw(), QStringLiteral("open"));
    EXPECT_TRUE(shift->isOpen());
    EXPECT_FALSE(shift->isClosed());
    EXPECT_EQ(shift->openingFloat(), 150.5);
    EXPECT_EQ(shift->openedAt(), now);
    EXPECT_EQ(shift->cashier(), u);
    EXPECT_FALSE(shift->closedAt().has_value());
    EXPECT_FALSE(shift->expectedCash().has_value());
    EXPECT_FALSE(shift->countedCash().has_value());
    EXPECT_FALSE(shift->variance().has_value());
    EXPECT_TRUE(shift->notes().isEmpty());
    EXPECT_TRUE(shift->cashMovements().empty());
    EXPECT_TRUE(shift->sales().empty());
    // Creating the shift also adds it to the cashier's own list of shifts.
    ASSERT_EQ(u->tillShifts().size(), 1u);
}

TEST(TillShiftRecord, OpenAndClosedReadings)
{
    struct Case {
        const char* raw;
        bool open;
        bool closed;
    };
    // Only the exact lowercase "open" and "closed" count. Any other text, empty or differently
    // capitalised, reads as neither open nor closed.
    for (const Case& c : std::vector<Case>{{"open", true, false},
                                           {"closed", false, true},
                                           {"Open", false, false},
                                           {"", false, false},
                                           {"Closed", false, false}}) {
        TillShift shift(nullptr, 0);
        shift.setStatusRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(shift.isOpen(), c.open) << c.raw;
        EXPECT_EQ(shift.isClosed(), c.closed) << c.raw;
    }
}

TEST(TillShiftRecord, VarianceOfACountRoundsToCents)
{
    EXPECT_DOUBLE_EQ(Rounding::money(150.25 - 150.50), -0.25);
    EXPECT_EQ(Rounding::money(150.50 - 150.50), 0.0);
    // 150.50 − 150.50 rounds to a zero without a minus sign, so a balanced count never shows as
    // −0.00.
    EXPECT_FALSE(std::signbit(Rounding::money(150.50 - 150.50)));
}

TEST(CashMovementRecord, TypeReadingIsExactAndDefaultsToPayIn)
{
    struct Case {
        const char* raw;
        CashMovementType type;
    };
    // Only the exact "payOut" reads as a pay-out. Every other text, empty, recapitalised or with a
    // trailing blank, reads as pay-in.
    for (const Case& c : std::vector<Case>{{"payIn", CashMovementType::payIn},
                                           {"payOut", CashMovementType::payOut},
                                           {"", CashMovementType::payIn},
                                           {"PayOut", CashMovementType::payIn},
                                           {"payout", CashMovementType::payIn},
                                           {"payOut ", CashMovementType::payIn}}) {
        // Created as a pay-out, so a pay-in result can only come from the raw text that is set
        // next.
        CashMovement m(nullptr, CashMovementType::payOut, 5, "", nullptr);
        m.setTypeRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(m.type(), c.type) << c.raw;
    }
}

TEST(CashMovementRecord, InitialiserAndShiftCollection)
{
    const QDateTime now(QDate(2024, 7, 1), QTime(12, 0), Qt::UTC);
    FixedClock clock(now);
    ModelTestStore store;
    User* u = store.ctx.create<User>("Ama", "ama", "h", "s", UserRole::cashier);
    TillShift* shift = store.ctx.create<TillShift>(u, 0.0);
    CashMovement* m = store.ctx.create<CashMovement>(shift, CashMovementType::payOut, 12.5, "Fuel", u);
    EXPECT_EQ(m->typeRaw(), QStringLiteral("payOut"));
    EXPECT_EQ(m->amount(), 12.5);
    EXPECT_EQ(m->reason(), QStringLiteral("Fuel"));
    EXPECT_EQ(m->performedBy(), u);
    EXPECT_EQ(m->timestamp(), now);
    // Creating the movement with its shift is enough to list it among the shift's cash movements.
    ASSERT_EQ(shift->cashMovements().size(), 1u);
    EXPECT_EQ(shift->cashMovements()[0], m);
}
