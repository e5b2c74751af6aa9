/*
 * Tests both directions between QColor and "#RRGGBB" text. toHex writes upper-case digits from a
 * colour in any spec, clamps out-of-range components and drops alpha. fromHex reads leniently and
 * falls back to ColorText::systemGrey when it finds no six-character hex value. The last test
 * checks that the two round-trip.
 */
#include "Utilities/ColorText.h"

#include <gtest/gtest.h>

namespace {

// Halves round up: 0.5 of 255 is 127.5, which becomes 128 and is written 80.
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
    // Extended floats are clamped per channel: 1.5 gives FF, -0.25 gives 00, and 0.5 gives 80 as
    // above.
    const QColor extended = QColor::fromRgbF(1.5f, -0.25f, 0.5f);
    EXPECT_EQ(ColorText::toHex(extended), QStringLiteral("#FF0080"));
}

TEST(ColorText, ReadsColourTextsLenientlyAndFallsBackToGrey)
{
    const QColor grey = ColorText::systemGrey();
    // The grey is #8E8E93, which is also the colour the whitespace cases below read.
    EXPECT_EQ(grey, QColor(142, 142, 147));
    // Taken together, the cases fix the reading: every "#" and the surrounding whitespace go, and
    // exactly six characters must remain. Hex digits are then read from the start, past leading
    // space or 0x, up to the first non-digit. A sign, or no digit at all, gives grey. "12345G"
    // reads 0x12345, which is 01 23 45.
    const struct {
        QString text;
        QColor expected;
    } cases[] = {
        {QStringLiteral("#1E6FD9"), QColor(0x1E, 0x6F, 0xD9)},
        {QStringLiteral("#1e90ff"), QColor(30, 144, 255)},
        {QStringLiteral(" #8e8e93 "), QColor(0x8E, 0x8E, 0x93)},      // surrounding space
        {QStringLiteral("\n#8E8E93\t"), QColor(0x8E, 0x8E, 0x93)},    // and newlines
        {QStringLiteral("##1E6FD9"), QColor(0x1E, 0x6F, 0xD9)},       // every "#" goes
        {QStringLiteral("1E6FD9#"), QColor(0x1E, 0x6F, 0xD9)},
        {QStringLiteral("1E6FD9"), QColor(0x1E, 0x6F, 0xD9)},         // no "#" at all
        {QStringLiteral("12345G"), QColor(0x01, 0x23, 0x45)},         // reading stops at the G
        {QStringLiteral("0x1234"), QColor(0x00, 0x12, 0x34)},         // a leading 0x is read over
        {QStringLiteral("0xZZZZ"), QColor(0, 0, 0)},                  // "0" before the x is a digit
        {QStringLiteral("# 12345"), QColor(0x01, 0x23, 0x45)},        // space before the number is skipped
        {QStringLiteral("#FFF"), grey},                               // three digits
        {QStringLiteral("#1E6FD9AA"), grey},                          // eight digits
        {QStringLiteral("zzzzzz"), grey},                             // no digit
        {QStringLiteral("G12345"), grey},
        {QStringLiteral("+12345"), grey},                             // no sign
        {QStringLiteral("#"), grey},
        {QString(), grey},
        {QStringLiteral("12345e\u0301"), QColor(0x12, 0x34, 0x5E)},   // six characters, seven code units
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorText::fromHex(c.text), c.expected) << c.text.toStdString();
}

TEST(ColorText, HexRoundTrips)
{
    // Uses v, 255-v and 7v mod 256, so the three channels change differently and a swapped channel
    // would change most of the colours.
    for (int v = 0; v < 256; v += 5) {
        const QColor c(v, 255 - v, (v * 7) % 256);
        EXPECT_EQ(ColorText::fromHex(ColorText::toHex(c)), c);
    }
}

} // namespace
