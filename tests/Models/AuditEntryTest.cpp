/*
 * Checks that audit action texts are stored and read back exactly, and what an audit entry keeps
 * from its constructor: a new id, the clock's time as its timestamp, the raw action text, the
 * amount rounded to two places, and the reason with the white space around it removed.
 */
#include "Models/AuditEntry.h"
#include "Utilities/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(AuditActions, StoredTextsInDeclarationOrder)
{
    // These are the stored texts in declaration order. The code-side name void_ is stored as void.
    const QStringList raws{"discount", "priceChange", "refund", "void", "redeemPoints", "noSale", "adjustPoints"};
    const auto& all = AuditActions::allCases();
    ASSERT_EQ(all.size(), std::size_t(raws.size()));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(AuditActions::rawValue(all[i]), raws[int(i)]);
        EXPECT_EQ(AuditActions::fromRaw(raws[int(i)]), all[i]);
    }
    EXPECT_EQ(AuditActions::rawValue(AuditAction::void_), QStringLiteral("void"));
}

TEST(AuditActions, OtherTextsNameNoAction)
{
    // A different letter case, the code-side name void_, and texts with spaces in them give no
    // action.
    for (const char* raw : {"", "Discount", "NoSale", "void_", "price change", " refund"})
        EXPECT_FALSE(AuditActions::fromRaw(QString::fromLatin1(raw)).has_value()) << raw;
}

TEST(AuditEntryRecord, InitialiserStoresEveryArgument)
{
    const QDateTime now(QDate(2024, 2, 2), QTime(14, 30), Qt::UTC);
    FixedClock clock(now);
    // Passing std::nullopt as the amount leaves amount() empty, and empty texts stay empty.
    AuditEntry e(AuditAction::noSale, QStringLiteral("\u2014"), "", std::nullopt, "", "Change for a customer", "");
    EXPECT_FALSE(e.id().isNull());
    EXPECT_EQ(e.timestamp(), now);
    EXPECT_EQ(e.actionRaw(), QStringLiteral("noSale"));
    EXPECT_EQ(e.cashierName(), QStringLiteral("\u2014"));
    EXPECT_TRUE(e.approverName().isEmpty());
    EXPECT_FALSE(e.amount().has_value());
    EXPECT_TRUE(e.reference().isEmpty());
    EXPECT_EQ(e.reason(), QStringLiteral("Change for a customer"));
    EXPECT_TRUE(e.details().isEmpty());

    AuditEntry d(AuditAction::discount, "Kofi", "Ama", 12.5, "R-1", "Loyal customer", "details");
    EXPECT_EQ(d.actionRaw(), QStringLiteral("discount"));
    EXPECT_EQ(d.amount(), 12.5);
}

TEST(AuditEntryRecord, RoundsTheAmountAndTrimsTheReason)
{
    AuditEntry e(AuditAction::discount, "Kofi", "", 2.675, "R-1", "  Loyal customer \n", "");
    // 2.675 is expected to give 2.68, even though 2.675 held as a double lies just below the
    // halfway point.
    EXPECT_EQ(e.amount(), 2.68);
    EXPECT_EQ(e.reason(), QStringLiteral("Loyal customer"));
}
