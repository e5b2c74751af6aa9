#include "Utilities/ColorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, WritesUpperCaseHexWithHalvesRoundedUp)
{
    const struct {
        QColor color;
        QString hex;
    } cases[] = {
        {QColor::fromRgbF(1, 0, 0), QStringLiteral("#FF0000")},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), QStringLiteral("#808080")},
        {QColor::fromRgbF(1, 1, 1), QStringLiteral("#FFFFFF")},
        {QColor::fromRgbF(0, 0, 0), QStringLiteral("#000000")},
        {QColor(30, 144, 255), QStringLiteral("#1E90FF")},
        {QColor(10, 11, 12, 40), QStringLiteral("#0A0B0C")}, // alpha ignored
        {QColor::fromHsv(120, 255, 255), QStringLiteral("#00FF00")},
        {QColor::fromCmykF(0, 1, 1, 0), QStringLiteral("#FF0000")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorText::toHex(c.color), c.hex);
}

TEST(ColorText, ClampsComponentsOutsideTheUnitRange)
{
    const QColor extended = QColor::fromRgbF(1.5f, -0.25f, 0.5f);
    EXPECT_EQ(ColorText::toHex(extended), QStringLiteral("#FF0080"));
}

TEST(ColorText, ReadsHexBackAndRefusesAnythingElse)
{
    const auto blue = ColorText::fromHex(QStringLiteral("#1E90FF"));
    ASSERT_TRUE(blue.has_value());
    EXPECT_EQ(*blue, QColor(30, 144, 255));
    const auto lower = ColorText::fromHex(QStringLiteral("#1e90ff"));
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(*lower, QColor(30, 144, 255));

    for (const QString& bad : {QString(), QStringLiteral("#"), QStringLiteral("1E90FF"), QStringLiteral("#1E90F"),
                              QStringLiteral("#1E90FF0"), QStringLiteral("#1E90FG"), QStringLiteral(" #1E90FF"),
                              QStringLiteral("#1E90FF "), QStringLiteral("#+1E90F"), QStringLiteral("red"),
                              QStringLiteral("#１E90FF")})
        EXPECT_FALSE(ColorText::fromHex(bad).has_value()) << bad.toStdString();
}

TEST(ColorText, HexRoundTrips)
{
    for (int v = 0; v < 256; v += 5) {
        const QColor c(v, 255 - v, (v * 7) % 256);
        const auto back = ColorText::fromHex(ColorText::toHex(c));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c);
    }
}

} // namespace
