/*
 * Graphemes::count and Graphemes::split must agree, and both measure characters as a reader sees
 * them. A letter with its combining mark counts as one, and so does an emoji stored as a surrogate
 * pair. split returns views that keep each such cluster whole.
 */
#include "Utilities/Graphemes.h"

#include <gtest/gtest.h>

TEST(Graphemes, CountsCharactersAsAPersonSeesThem)
{
    struct Case {
        QString text;
        qsizetype count;
    };
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("e\u0301"), 1},                  // e + combining acute accent
        {QString::fromUtf8("\xF0\x9F\x98\x80x"), 2},     // emoji (surrogate pair) + x
        {QStringLiteral("\u0661\u0662\u0663\u0664"), 4}, // Arabic-Indic digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Graphemes::count(c.text), c.count) << c.text.toStdString();
        EXPECT_EQ(qsizetype(Graphemes::split(c.text).size()), c.count) << c.text.toStdString();
    }
}

TEST(Graphemes, SplitKeepsEachCharacterWhole)
{
    const QString text = QStringLiteral("a\u0301b");
    const auto parts = Graphemes::split(text);
    // Three code units give two clusters, because the combining acute stays with the a.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].toString(), QStringLiteral("a\u0301"));
    EXPECT_EQ(parts[1].toString(), QStringLiteral("b"));
}
