/*
 * Tests for loyalty ledger entries: each kind's stored text, the wording of the description built
 * from kind, reference and note, and that the constructor stores its arguments. Kind texts must
 * match exactly both ways. The description tests set the raw kind text directly, so they also
 * cover texts that name no kind.
 */
#include "Models/Customer.h"
#include "Models/LoyaltyEntry.h"
#include "Models/User.h"

#include <gtest/gtest.h>

// Reading is exact in both directions: a different case, a trailing space or a spaced spelling all
// give no value rather than a near match.
TEST(LoyaltyEntryKinds, StoredTextsAreTheCaseNames)
{
    const std::vector<std::pair<LoyaltyEntryKind, const char*>> cases{
        {LoyaltyEntryKind::earned, "earned"},
        {LoyaltyEntryKind::redeemed, "redeemed"},
        {LoyaltyEntryKind::refundReversal, "refundReversal"},
        {LoyaltyEntryKind::refundReturn, "refundReturn"},
        {LoyaltyEntryKind::adjustment, "adjustment"},
        {LoyaltyEntryKind::openingBalance, "openingBalance"},
        {LoyaltyEntryKind::voidReversal, "voidReversal"},
        {LoyaltyEntryKind::voidReturn, "voidReturn"},
    };
    for (const auto& [kind, raw] : cases) {
        EXPECT_EQ(LoyaltyEntryKinds::rawValue(kind), QString::fromLatin1(raw));
        EXPECT_EQ(LoyaltyEntryKinds::fromRaw(QString::fromLatin1(raw)), kind) << raw;
    }
    for (const char* raw : {"", "Earned", "EARNED", "earned ", "opening balance"})
        EXPECT_FALSE(LoyaltyEntryKinds::fromRaw(QString::fromLatin1(raw)).has_value()) << raw;
}

// Per the table, earned and redeemed read "X on <reference>", even with an empty reference. Refund
// and void kinds add "refund" or "voided" before the reference after a spaced dash. An adjustment
// appends the note only when it is non-empty, and a lone space counts as non-empty. Opening
// balance ignores both reference and note. Any text that names no kind, including "" and "Earned",
// is worded as an adjustment.
TEST(LoyaltyEntryDescription, Table)
{
    struct Case {
        QString kindRaw;
        QString reference;
        QString note;
        QString expected;
    };
    const QString dash = QStringLiteral(" \u2014 ");
    const std::vector<Case> cases{
        {"earned", "R-00042", "", "Earned on R-00042"},
        {"earned", "", "", "Earned on "},
        {"redeemed", "R-7", "", "Redeemed on R-7"},
        {"refundReversal", "R-8", "", "Taken back" + dash + "refund R-8"},
        {"refundReturn", "R-8", "", "Given back" + dash + "refund R-8"},
        {"voidReversal", "R-9", "", "Taken back" + dash + "voided R-9"},
        {"voidReturn", "R-9", "", "Given back" + dash + "voided R-9"},
        {"adjustment", "", "Goodwill", "Adjustment" + dash + "Goodwill"},
        {"adjustment", "", "", "Adjustment"},
        {"adjustment", "", " ", "Adjustment" + dash + " "},
        {"openingBalance", "R-1", "ignored", "Opening balance"},
        {"", "R-1", "", "Adjustment"},
        {"Earned", "R-1", "", "Adjustment"},
        {"bonus", "R-1", "Birthday", "Adjustment" + dash + "Birthday"},
        {"", "", "Fix", "Adjustment" + dash + "Fix"},
    };
    for (const Case& c : cases) {
        // The entry is built as earned and then its raw kind is overwritten, which is the only way
        // to reach texts the enum cannot express.
        LoyaltyEntry e(nullptr, 10, 10, LoyaltyEntryKind::earned, c.reference, c.note, 0, nullptr, QDateTime());
        e.setKindRaw(c.kindRaw);
        EXPECT_EQ(e.description(), c.expected) << c.kindRaw.toStdString() << " / " << c.note.toStdString();
    }
}

TEST(LoyaltyEntryRecord, InitialiserStoresEveryArgument)
{
    const QDateTime when(QDate(2023, 12, 24), QTime(18, 5), Qt::UTC);
    // A negative points value with a zero balance is accepted as given; the test checks storage
    // only, not any balance arithmetic.
    LoyaltyEntry e(nullptr, -30, 0, LoyaltyEntryKind::refundReversal, "R-5", "", 0, nullptr, when);
    // The identifier is generated on construction, so it is never null even outside a store.
    EXPECT_FALSE(e.id().isNull());
    EXPECT_EQ(e.points(), -30);
    EXPECT_EQ(e.balanceAfter(), 0);
    EXPECT_EQ(e.kindRaw(), QStringLiteral("refundReversal"));
    EXPECT_EQ(e.reference(), QStringLiteral("R-5"));
    EXPECT_EQ(e.timestamp(), when);
    EXPECT_EQ(e.customer(), nullptr);
    EXPECT_EQ(e.user(), nullptr);
}
