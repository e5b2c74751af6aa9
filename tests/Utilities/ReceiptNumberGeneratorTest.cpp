/*
 * Checks the labels ReceiptNumberGenerator builds. A receipt number joins a fixed prefix, the
 * local calendar day as eight digits and the running number. A hold label joins its running number
 * with an optional customer name.
 */
#include "Utilities/ReceiptNumberGenerator.h"

#include "Models/ModelTestStore.h"

#include <QTimeZone>
#include <gtest/gtest.h>

TEST(ReceiptNumberGenerator, PadsTheRunningNumberToFourDigitsAndNeverCutsIt)
{
    const QDateTime day(QDate(2026, 3, 2), QTime(12, 0), Qt::LocalTime);
    EXPECT_EQ(ReceiptNumberGenerator::next(1, day), QStringLiteral("INV-20260302-0001"));
    EXPECT_EQ(ReceiptNumberGenerator::next(9999, day), QStringLiteral("INV-20260302-9999"));
    // Past four digits the number widens rather than being cut, so 10000 does not collide with
    // 0000.
    EXPECT_EQ(ReceiptNumberGenerator::next(10000, day), QStringLiteral("INV-20260302-10000"));
}

TEST(ReceiptNumberGenerator, UsesTheLocalCalendarDay)
{
    // The expected day follows the Auckland calendar rather than the UTC date, so next must
    // convert the given moment to local time before taking its day.
    TimeZoneGuard zone("Pacific/Auckland");
    // 11:30 UTC on 1 March is past midnight of 2 March in Auckland.
    const QDateTime utc(QDate(2026, 3, 1), QTime(11, 30), QTimeZone::utc());
    EXPECT_EQ(ReceiptNumberGenerator::next(42, utc), QStringLiteral("INV-20260302-0042"));
}

TEST(ReceiptNumberGenerator, HoldLabelsNameTheCustomerWhenThereIsOne)
{
    EXPECT_EQ(ReceiptNumberGenerator::nextHoldLabel(3, std::nullopt), QStringLiteral("Hold #3"));
    // An empty name counts as no name, so no dangling separator is added.
    EXPECT_EQ(ReceiptNumberGenerator::nextHoldLabel(3, QString()), QStringLiteral("Hold #3"));
    EXPECT_EQ(ReceiptNumberGenerator::nextHoldLabel(3, QStringLiteral("Kofi")), QStringLiteral("Hold #3 - Kofi"));
}
