/*
 * These tests write reports with ReportExportService::writePDF or PDFTableDocument, then read them
 * back through PdfReadBack. PdfReadBack gives the page sizes and texts and positioned words, with
 * y growing down the page. The tests check page size and orientation, the 36-point margins, the
 * order of the heading block, the footer, and page breaks with the header row repeated. They also
 * check right alignment of amounts, bold total rows, cell wrapping, rows taller than a page, error
 * reporting, and the bytes returned in memory. When pdftotext is missing, the fixture skips every
 * test.
 */
#include "Services/FileWriteError.h"
#include "Services/PDFTableDocument.h"
#include "Services/ReportExportService.h"
#include "Services/ReportHeading.h"
#include "support/PdfReadBack.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

ReportHeading pdfHeading(std::optional<QString> period = std::nullopt)
{
    ReportHeading h;
    h.businessName = QStringLiteral("Kofi's Shop");
    h.addressLine = QStringLiteral("12 Ring Road");
    h.phoneNumber = QStringLiteral("0200000000");
    h.period = std::move(period);
    h.generatedAt = QDateTime(QDate(2025, 1, 5), QTime(15, 4), Qt::UTC);
    return h;
}

} // namespace

class ReportPDFWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pdfToolsAvailable())
            GTEST_SKIP() << "pdftotext is not installed";
    }

    // Each call writes to the same table.pdf in the fixture's temporary folder, which is removed
    // when the test ends.
    PdfReadBack write(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                      const std::optional<ReportHeading>& heading)
    {
        const QString path = dir.filePath(QStringLiteral("table.pdf"));
        ReportExportService().writePDF(title, headers, rows, heading, path);
        return readPdf(path);
    }

    QTemporaryDir dir;
};

namespace {

// Rows of one product and an amount, numbered so each is found again.
std::vector<QStringList> numberedRows(int count)
{
    std::vector<QStringList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("Item%1").arg(i), QStringLiteral("₵%1.00").arg(i)});
    return rows;
}

} // namespace

TEST_F(ReportPDFWriter, FirstPageHasTheHeadingBlockTheTableAndTheFooter)
{
    const PdfReadBack pdf = write(QStringLiteral("Purchase Order PO-0007"), {"#", "Product", "Amount"},
                                  {{"1", "Sugar", "₵12.00"}, {"Total", "", "₵12.00"}}, pdfHeading(QStringLiteral("To: Acme Ltd")));
    ASSERT_EQ(pdf.pageCount(), 1);
    // A portrait page is 612 × 792 points.
    EXPECT_DOUBLE_EQ(pdf.pageSizes[0].width(), 612);
    EXPECT_DOUBLE_EQ(pdf.pageSizes[0].height(), 792);
    const QString text = pdf.pageTexts[0];
    for (const QString& expected : {QStringLiteral("Kofi's Shop"), QStringLiteral("12 Ring Road · 0200000000"),
                                    QStringLiteral("Purchase Order PO-0007"), QStringLiteral("To: Acme Ltd"),
                                    QStringLiteral("Generated ") + ReportHeading::formatGeneratedAt(pdfHeading().generatedAt),
                                    QStringLiteral("Page 1 of 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in\n" << text.toStdString();
    // Heading lines top down: business name, contact, title, period; then the header row and rows.
    const double business = pdf.find("Kofi's")[0].yMin;
    const double contact = pdf.find("Ring")[0].yMin;
    const double titleY = pdf.find("PO-0007")[0].yMin;
    const double period = pdf.find("Acme")[0].yMin;
    const double header = pdf.find("Product")[0].yMin;
    const double row = pdf.find("Sugar")[0].yMin;
    EXPECT_LT(business, contact);
    EXPECT_LT(contact, titleY);
    EXPECT_LT(titleY, period);
    EXPECT_LT(period, header);
    EXPECT_LT(header, row);
    EXPECT_NEAR(pdf.find("Kofi's")[0].xMin, 36, 1.5);
    // The footer sits at the bottom, the page number ending at the right margin.
    const PdfWord pageWord = pdf.find("1")[pdf.find("1").size() - 1];
    EXPECT_GT(pageWord.yMin, 792 - 32);
    EXPECT_NEAR(pageWord.xMax, 612 - 36, 1.5);
}

TEST_F(ReportPDFWriter, WithoutAHeadingOnlyTheTitleStandsAboveTheTable)
{
    const PdfReadBack pdf = write(QStringLiteral("Stock"), {"Name"}, {{"Rice"}}, std::nullopt);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_FALSE(pdf.text().contains(QStringLiteral("Generated")));
    // One match is the title at the top margin and the other is the footer, which repeats the
    // title.
    EXPECT_TRUE(pdf.find("Stock").size() == 2u);  // title and footer
    EXPECT_NEAR(pdf.find("Stock")[0].yMin, 36, 6);
}

TEST_F(ReportPDFWriter, AnEmptyTableIsOnePortraitPage)
{
    const PdfReadBack pdf = write(QStringLiteral("Nothing"), {}, {}, std::nullopt);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_DOUBLE_EQ(pdf.pageSizes[0].width(), 612);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Page 1 of 1")));
}

TEST_F(ReportPDFWriter, ManyRowsGoOverPagesWithTheHeaderRepeated)
{
    const PdfReadBack pdf = write(QStringLiteral("Sales"), {"Product", "Amount"}, numberedRows(120), pdfHeading());
    ASSERT_GE(pdf.pageCount(), 2);
    for (int i = 1; i <= 120; ++i)
        ASSERT_EQ(pdf.find(QStringLiteral("Item%1").arg(i)).size(), 1u) << i;
    const int last = pdf.pageCount() - 1;
    // Later pages show a short title with "(continued)" and the business name, and leave out the
    // contact line.
    EXPECT_TRUE(pdf.pageTexts[last].contains(QStringLiteral("Sales (continued) — Kofi's Shop")));
    EXPECT_TRUE(pdf.pageTexts[last].contains(QStringLiteral("Page %1 of %1").arg(pdf.pageCount())));
    EXPECT_FALSE(pdf.pageTexts[last].contains(QStringLiteral("12 Ring Road")));
    // The header row of a later page starts at 60 points.
    ASSERT_EQ(pdf.find("Product", 1).size(), 1u);
    EXPECT_NEAR(pdf.find("Product", 1)[0].yMin, 60, 2);
    // No row reaches into the footer.
    for (const PdfWord& w : pdf.words) {
        if (w.text.startsWith(QStringLiteral("Item"))) {
            // The footer band takes the bottom 64 points, so no row may end below 728, with 1
            // point allowed for rounding.
            EXPECT_LE(w.yMax, 792 - 64 + 1) << w.text.toStdString();
        }
    }
}

TEST_F(ReportPDFWriter, AmountsAreRightAlignedAndTotalRowsBold)
{
    const PdfReadBack pdf = write(QStringLiteral("Totals"), {"Name", "Amount"},
                                  {{"Rice", "₵1.00"}, {"Oil", "₵1,234.50"}, {"Total", "₵1,235.50"}, {"Not Total", "₵0.00"}},
                                  std::nullopt);
    const double a = pdf.find(QStringLiteral("₵1.00"))[0].xMax;
    const double b = pdf.find(QStringLiteral("₵1,234.50"))[0].xMax;
    EXPECT_NEAR(a, b, 0.5);
    // The amounts' right edges line up at 612 − 36 − 8 = 568, which is 8 points in from the right
    // margin.
    EXPECT_NEAR(a, 612 - 36 - 8, 1.5);
    EXPECT_NEAR(pdf.find("Rice")[0].xMin, 36, 1.5);
    // "Total" in bold is wider than the same word in the regular font.
    const auto totals = pdf.find("Total");
    ASSERT_EQ(totals.size(), 2u);
    // The bold "Total" is the first match. The second is the same word in "Not Total", which stays
    // in the regular font, so a width difference over 0.3 points shows the bold.
    EXPECT_GT(totals[0].xMax - totals[0].xMin, (totals[1].xMax - totals[1].xMin) + 0.3);
}

TEST_F(ReportPDFWriter, WideTablesTurnThePage)
{
    QStringList headers;
    QStringList row;
    for (int i = 0; i < 6; ++i) {
        headers << QStringLiteral("Column heading %1").arg(i);
        row << QStringLiteral("A fairly long cell text %1").arg(i);
    }
    const PdfReadBack pdf = write(QStringLiteral("Wide"), headers, {row}, std::nullopt);
    ASSERT_EQ(pdf.pageCount(), 1);
    // Six long columns do not fit across a portrait page, so the page is 792 × 612 instead.
    EXPECT_DOUBLE_EQ(pdf.pageSizes[0].width(), 792);
    EXPECT_DOUBLE_EQ(pdf.pageSizes[0].height(), 612);
}

TEST_F(ReportPDFWriter, NoCellRunsPastTheRightMargin)
{
    // Twenty-four columns that cannot all be cut to fit, and a word wider than its column.
    QStringList headers;
    QStringList row;
    for (int i = 0; i < 24; ++i) {
        headers << QStringLiteral("H%1").arg(i);
        row << QStringLiteral("Cell%1").arg(i);
    }
    row[3] = QStringLiteral("Supercalifragilisticexpialidocious-and-then-some-more-without-a-break");
    const PdfReadBack pdf = write(QStringLiteral("Many columns"), headers, {row}, std::nullopt);
    ASSERT_EQ(pdf.pageCount(), 1);
    const double right = pdf.pageSizes[0].width() - 36;
    // Every word, including the one in the last column, H23, must end within the right margin,
    // with 0.5 points allowed.
    for (const PdfWord& w : pdf.words)
        EXPECT_LE(w.xMax, right + 0.5) << w.text.toStdString();
    ASSERT_EQ(pdf.find("H23").size(), 1u);
    // The long word wraps inside its own column: read down that column, every letter is there.
    const double left = pdf.find("H3")[0].xMin - 1;
    const double right3 = pdf.find("H4")[0].xMin;
    QString column;
    for (const PdfWord& w : pdf.words) {
        // This keeps the words between H3's left edge and H4's left edge, below H3's header and
        // above y 700. Joined together they must equal the long word, so the wrapping adds and
        // drops no characters.
        if (w.xMin >= left && w.xMax <= right3 && w.yMin > pdf.find("H3")[0].yMax && w.yMin < 700)
            column += w.text;
    }
    EXPECT_EQ(column, row[3]);
}

TEST_F(ReportPDFWriter, ARowTallerThanAPageContinuesOnTheNextPages)
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Note%1").arg(i);
    const PdfReadBack pdf = write(QStringLiteral("Long notes"), {"Date", "Details"},
                                  {{"2025-01-05", lines.join(QLatin1Char('\n'))}, {"2025-01-06", "After"}}, pdfHeading());
    ASSERT_GE(pdf.pageCount(), 3);
    int previousPage = 0;
    double previousY = 0;
    for (int i = 1; i <= 150; ++i) {
        const auto found = pdf.find(QStringLiteral("Note%1").arg(i));
        ASSERT_EQ(found.size(), 1u) << i;
        const PdfWord& w = found[0];
        // The 150 notes share one cell. Each must stay above the footer band, with 1 point
        // allowed.
        EXPECT_LE(w.yMax, pdf.pageSizes[w.page].height() - 64 + 1) << i;
        // In reading order: down the page, then on at the top of the next.
        EXPECT_TRUE(w.page > previousPage || (w.page == previousPage && w.yMin > previousY)) << i;
        if (w.page > previousPage) {
            // On each new page the notes start below the repeated header row, which is at about 60
            // points.
            EXPECT_GT(w.yMin, 60) << i;  // below the repeated header row
        }
        previousPage = w.page;
        previousY = w.yMin;
    }
    const auto after = pdf.find("After");
    ASSERT_EQ(after.size(), 1u);
    // The next row starts on the page where the tall cell ends, just below its last note.
    EXPECT_EQ(after[0].page, previousPage);
    EXPECT_GT(after[0].yMin, previousY);
}

TEST_F(ReportPDFWriter, AFileThatCannotBeMadeIsReportedAndLeavesNothing)
{
    const QString path = dir.filePath(QStringLiteral("missing/folder/table.pdf"));
    try {
        ReportExportService().writePDF(QStringLiteral("T"), {"A"}, {{"1"}}, std::nullopt, path);
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        // The message names the file, not the full path, and includes the system's error text.
        EXPECT_EQ(e.message(), QStringLiteral("The file “table.pdf” couldn’t be saved: No such file or directory."));
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ReportPDFWriter, TheDocumentHandsBackTheWrittenBytes)
{
    const PDFTableDocument document{QStringLiteral("Statement — Ama"), {"Date", "Balance"}, {{"2025-01-05", "₵3.00"}}, pdfHeading()};
    const QByteArray bytes = document.fileContents();
    // The returned bytes are a complete PDF. They are written out and read back to show they hold
    // the title.
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    const QString path = dir.filePath(QStringLiteral("copy.pdf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const PdfReadBack pdf = readPdf(path);
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains(QStringLiteral("Statement — Ama")));
}
