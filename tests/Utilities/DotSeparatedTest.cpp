/*
 * DotSeparated::join puts " · " between the parts it keeps and drops any part that is empty or
 * only blanks, so a list with nothing left gives an empty string.
 */
#include "Utilities/DotSeparated.h"

#include <gtest/gtest.h>

TEST(DotSeparated, LeavesOutEmptyParts)
{
    const struct {
        QStringList parts;
        const char* joined;
    } cases[] = {
        {{QStringLiteral("HW-001"), QStringLiteral("Beverages")}, "HW-001 · Beverages"},
        {{QString(), QStringLiteral("Beverages")}, "Beverages"},
        {{QStringLiteral("HW-001"), QString()}, "HW-001"},
        {{QStringLiteral("HW-001"), QStringLiteral("  ")}, "HW-001"},
        {{QStringLiteral("A"), QString(), QStringLiteral("C")}, "A · C"},
        {{QString(), QString()}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DotSeparated::join(c.parts), QString::fromUtf8(c.joined)) << c.joined;
}
