/*
 * Checks that CSVWriter::field puts an apostrophe before text a spreadsheet would take as a
 * formula and quotes fields holding commas, quotes or line breaks. It also checks that
 * withoutFormulaGuard gives back the original cell once the quoting is removed, and that line()
 * joins fields.
 */
#include "Utilities/CSVWriter.h"

#include <gtest/gtest.h>

TEST(CSVWriter, FormulaLikeTextIsWrittenBehindAnApostropheAndReadBackWhole)
{
    struct Case {
        QString cell;
        QString written;
    };
    // A leading carriage return forces quotes around the guarded text but a leading tab does not.
    // Signed numbers and amounts such as -12.50 or -0.5% get no apostrophe.
    const std::vector<Case> cases{
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"-2+3+cmd", "'-2+3+cmd"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\tlead tab", "'\tlead tab"},
        {"\rlead cr", "\"'\rlead cr\""},
        {"-", "'-"},
        {"'=x", "''=x"},    // already behind an apostrophe: one more, so reading removes one
        {"''=x", "'''=x"},
        // Numbers and amounts are left alone.
        {"-12.50", "-12.50"},
        {"+5", "+5"},
        {"-₵1,200.00", "\"-₵1,200.00\""},
        {"-0.5%", "-0.5%"},
        {"-.5", "-.5"},
        // Nothing to guard.
        {"plain", "plain"},
        {"'quoted", "'quoted"},
        {"a=b", "a=b"},
        {" =x", " =x"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSVWriter::field(c.cell), c.written) << c.cell.toStdString();
        QString read = c.written;
        // Undoes the CSV quoting as a reader would: the outer quotes are dropped and doubled
        // quotes are halved, so "\"a,b\"" becomes a,b.
        if (read.startsWith('"'))
            read = read.mid(1, read.size() - 2).replace("\"\"", "\"");
        EXPECT_EQ(CSVWriter::withoutFormulaGuard(read), c.cell) << c.cell.toStdString();
    }
}

TEST(CSVWriter, LineJoinsFieldsAndEndsWithALineFeed)
{
    // A list with no fields still gives a lone line feed.
    EXPECT_EQ(CSVWriter::line({"=1+1", "a,b", "-3"}), QStringLiteral("'=1+1,\"a,b\",-3\n"));
    EXPECT_EQ(CSVWriter::line({}), QStringLiteral("\n"));
}
