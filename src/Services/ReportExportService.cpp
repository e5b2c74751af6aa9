/*
 * Turns finished text tables into CSV or PDF bytes and saves them through one atomic write.
 * csvText puts the optional heading block first, then the header and rows through CSVWriter.
 * pdfBytes first measures every cell to get each column's natural width, lets PDFTableLayout pick
 * the page orientation and fit the widths, and measures each row's wrapped height. It then
 * paginates with a break-point callback and draws the heading, the header row, row slices and a
 * footer on each page into an in-memory buffer. Both formats end in writeAtomically, which reports
 * any FileIOError as FileWriteError::couldNotSave naming the path.
 */
#include "Services/ReportExportService.h"

#include "Services/FileWriteError.h"
#include "Services/PDFFont.h"
#include "Services/PDFTableLayout.h"
#include "Utilities/Brand.h"
#include "Utilities/CSVWriter.h"
#include "Utilities/FileIO.h"
#include "Utilities/FileIOError.h"
#include "Utilities/OutputFile.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

QString ReportExportService::csvField(const QString& text)
{
    return CSVWriter::field(text);
}

QByteArray ReportExportService::csvText(const QString& title, const QStringList& headers,
                                        const std::vector<QStringList>& rows, const std::optional<ReportHeading>& heading)
{
    // Each heading line is quoted as one field, so a comma in the business name or period cannot
    // split it into columns. With a period there are four lines, then one empty line before the
    // header row.
    QString text;
    if (heading) {
        QStringList lines{heading->businessName, title};
        if (heading->period)
            lines << *heading->period;
        lines << heading->generatedLine();
        QStringList quoted;
        for (const QString& l : lines)
            quoted << csvField(l);
        text += quoted.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    text += CSVWriter::line(headers);
    for (const QStringList& row : rows)
        text += CSVWriter::line(row);
    return text.toUtf8();
}

void ReportExportService::writeCSV(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                                   const std::optional<ReportHeading>& heading, const QString& path) const
{
    writeAtomically(path, csvText(title, headers, rows, heading));
}

// Uses the system file layer; the three-argument overload takes any FileIO.
void ReportExportService::writeAtomically(const QString& path, const QByteArray& bytes) { writeAtomically(path, bytes, FileIO::system()); }

void ReportExportService::writeAtomically(const QString& path, const QByteArray& bytes, FileIO& io)
{
    try {
        // Only FileIOError is translated here, carrying its message into the saved-file error; any
        // other exception passes through unchanged.
        OutputFile::replace(path, bytes, io);
    } catch (const FileIOError& e) {
        throw FileWriteError::couldNotSave(path, e.message());
    }
}

namespace {

// Made once and shared by every export.
const QFont& pdfBodyFont()
{
    // Built on the first call and returned as the same object afterwards.
    static const QFont font = PDFFont::make(9.5, false);
    return font;
}

const QFont& pdfHeaderFont()
{
    static const QFont font = PDFFont::make(9.5, true);
    return font;
}

// The heading grey is used for the contact and generated lines; the standard grey is used for the
// header rule and the footer.
const QColor pdfHeadingGrey = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
const QColor pdfStandardGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

// Line breaks in a cell are kept; the text engine wants them as line separators.
QString pdfLayoutText(QString text)
{
    // "\r\n" is replaced first so a Windows line end becomes one separator rather than two; lone
    // "\n" and "\r" follow.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// Text wrapped in a box of the given width, its lines stacked from y 0. A word wider than the
// box breaks inside it rather than running into the next column.
std::unique_ptr<QTextLayout> pdfTextBlock(const QString& text, const QFont& font, double width, Qt::Alignment alignment,
                                          QPaintDevice* device)
{
    auto layout = std::make_unique<QTextLayout>(pdfLayoutText(text), font, device);
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width is held to at least one point, so a column narrower than its cell inset still
        // lays out.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

double pdfBlockHeight(const QTextLayout& layout)
{
    const int n = layout.lineCount();
    // Lines are stacked from y 0, so the block's height is the bottom of its last line; a layout
    // with no lines is 0 high.
    return n == 0 ? 0 : layout.lineAt(n - 1).rect().bottom();
}

// The widest line of a text, without wrapping.
double pdfTextWidth(const QString& text, const QFontMetricsF& metrics)
{
    double widest = 0;
    for (const QString& line : pdfLayoutText(text).split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

struct PdfHeadingLine {
    QString text;
    QFont font;
    QColor color;
    double spaceAfter;
};

std::vector<PdfHeadingLine> pdfHeadingLines(const QString& title, const std::optional<ReportHeading>& heading)
{
    std::vector<PdfHeadingLine> lines;
    if (heading) {
        const QString contact = heading->contactLine();
        // The business name has 1 point below it when a contact line follows and 8 points when
        // none does, so the contact line sits close beneath the name.
        lines.push_back({heading->businessName, PDFFont::make(12, true), Qt::black, contact.isEmpty() ? 8.0 : 1.0});
        if (!contact.isEmpty())
            lines.push_back({contact, PDFFont::make(9, false), pdfHeadingGrey, 8});
    }
    // The title is the only line present when no heading is given.
    lines.push_back({title, PDFFont::make(17, true), Qt::black, 3});
    if (heading) {
        if (heading->period)
            lines.push_back({*heading->period, PDFFont::make(10.5, false), Qt::black, 2});
        lines.push_back({heading->generatedLine(), PDFFont::make(9, false), pdfHeadingGrey, 0});
    }
    return lines;
}

} // namespace

void ReportExportService::writePDF(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                                   const std::optional<ReportHeading>& heading, const QString& path) const
{
    writeAtomically(path, pdfBytes(title, headers, rows, heading));
}

QByteArray ReportExportService::pdfBytes(const QString& title, const QStringList& headers, const std::vector<QStringList>& rows,
                                         const std::optional<ReportHeading>& heading)
{
    namespace L = PDFTableLayout;
    // Drawn in memory, then written whole: a disk that fills up cannot leave half a document.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    // Both drawing failures, begin and end of painting, go through this one error.
    auto fail = [] { throw FileWriteError(QStringLiteral("Could not create the PDF file.")); };
    QPdfWriter writer(&buffer);
    // One unit is one PDF point.
    writer.setResolution(72);
    writer.setCreator(Brand::productName());

    const QFont& bodyFont = pdfBodyFont();
    const QFont& headerFont = pdfHeaderFont();
    const QFontMetricsF bodyMetrics(bodyFont, &writer);
    const QFontMetricsF headerMetrics(headerFont, &writer);
    // A row shorter than the column count reads as empty cells past its end.
    auto cellOf = [](const QStringList& cells, int column) { return column < cells.size() ? cells[column] : QString(); };

    const int columns = L::columnCount(headers, rows);
    std::vector<double> natural(columns);
    for (int c = 0; c < columns; ++c) {
        // The header is measured in the bold header font, and body cells in the body font.
        double widest = c < headers.size() ? pdfTextWidth(headers[c], headerMetrics) : 0;
        for (const QStringList& row : rows) {
            if (c < row.size())
                widest = std::max(widest, pdfTextWidth(row[c], bodyMetrics));
        }
        natural[c] = L::naturalWidth(widest);
    }
    // The orientation is chosen from the natural widths, then the widths are shrunk or kept to fit
    // that page's printable width.
    const L::PageSize page = L::pageFor(natural);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    const std::vector<double> widths = L::fit(natural, page.printableWidth());
    std::vector<Qt::Alignment> alignments(columns);
    for (int c = 0; c < columns; ++c)
        alignments[c] = L::isNumericColumn(rows, c) ? Qt::AlignRight : Qt::AlignLeft;

    auto cellBlock = [&](const QString& text, const QFont& font, int column) {
        // Each cell wraps at its column width less the inset, leaving a gap before the next
        // column.
        return pdfTextBlock(text, font, widths[column] - L::kCellInset, alignments[column], &writer);
    };
    // A total row is measured in the bold font it is drawn in, so its wrapped lines fit its height.
    auto fontOf = [&](const QStringList& row) -> const QFont& { return L::isTotalRow(row) ? headerFont : bodyFont; };
    auto heightOf = [&](const QStringList& cells, const QFont& font) {
        const QFontMetricsF metrics(font, &writer);
        // A row is never shorter than one line of its font, rounded up, so an all-empty row still
        // has height. For example, an ascent of 7.2 and a descent of 2.1 give ceil(9.3) = 10, plus
        // the row padding.
        double content = std::ceil(metrics.ascent() + metrics.descent());
        for (int c = 0; c < columns; ++c)
            content = std::max(content, std::ceil(pdfBlockHeight(*cellBlock(cellOf(cells, c), font, c))));
        return content + L::kRowPadding;
    };
    const double headerHeight = heightOf(headers, headerFont);
    std::vector<double> rowHeights;
    rowHeights.reserve(rows.size());
    // Heights are kept in row order, so index i here is row i for paginate and breakPoint.
    for (const QStringList& row : rows)
        rowHeights.push_back(heightOf(row, fontOf(row)));

    const std::vector<PdfHeadingLine> headingLines = pdfHeadingLines(title, heading);
    std::vector<std::unique_ptr<QTextLayout>> headingBlocks;
    // This running total must match the drawing loop on the first page, which adds the same ceiled
    // heights and spacing. If they differ, rows would be paginated for one table top and drawn at
    // another.
    double headingBottom = L::kMargin;
    for (const PdfHeadingLine& line : headingLines) {
        headingBlocks.push_back(pdfTextBlock(line.text, line.font, page.printableWidth(), Qt::AlignLeft, &writer));
        headingBottom += std::ceil(pdfBlockHeight(*headingBlocks.back())) + line.spaceAfter;
    }
    headingBottom += L::kSpaceBelowHeading;

    // A row cut over pages is cut above the first line of any cell that would cross the limit.
    auto breakPoint = [&](int rowIndex, double from, double limit) {
        const QStringList& row = rows[rowIndex];
        // Across all columns, the cut is the earliest top of a line that starts at or after `from`
        // and whose bottom passes `limit`. If no line crosses, the cut is the limit itself.
        // Example: from 0 and limit 100, with one column's lines at 96–108 and another ending at
        // 90, the cut is 96.
        double cut = limit;
        for (int c = 0; c < columns; ++c) {
            const auto block = cellBlock(cellOf(row, c), fontOf(row), c);
            for (int i = 0; i < block->lineCount(); ++i) {
                const QRectF r = block->lineAt(i).rect();
                if (r.top() >= from && r.bottom() > limit) {
                    cut = std::min(cut, r.top());
                    break;
                }
            }
        }
        return cut;
    };
    // Each page is a list of row slices, each a vertical range [from, to) of one row.
    const std::vector<L::Page> pages = L::paginate(page, headingBottom, headerHeight, rowHeights, breakPoint);

    QPainter painter;
    if (!painter.begin(&writer))
        fail();
    // The footer's left side reads business · title · Generated time, or just the title without a
    // heading.
    const QString footerLeft = [&] {
        QStringList parts;
        if (heading)
            parts << heading->businessName;
        parts << title;
        if (heading)
            parts << QStringLiteral("Generated ") + ReportHeading::formatGeneratedAt(heading->generatedAt);
        return parts.join(QStringLiteral(" · "));
    }();
    const QFont footerFont = PDFFont::make(8, false);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    const QFont continuedFont = PDFFont::make(11, true);
    const QFontMetricsF continuedMetrics(continuedFont, &writer);

    for (int p = 0; p < int(pages.size()); ++p) {
        // A new page is started only between pages, since the writer already holds the first.
        if (p > 0)
            writer.newPage();
        double top = 0;
        if (p == 0) {
            double y = L::kMargin;
            for (std::size_t i = 0; i < headingLines.size(); ++i) {
                painter.setPen(headingLines[i].color);
                headingBlocks[i]->draw(&painter, QPointF(L::kMargin, y));
                y += std::ceil(pdfBlockHeight(*headingBlocks[i])) + headingLines[i].spaceAfter;
            }
            // The table's top on the first page follows the heading, in the same steps used to
            // compute headingBottom.
            top = y + L::kSpaceBelowHeading;
        } else {
            // Later pages carry a one-line continued title, elided to the printable width, and
            // start the table at a fixed top.
            QString text = title + QStringLiteral(" (continued)");
            if (heading)
                text += QStringLiteral(" — ") + heading->businessName;
            painter.setPen(Qt::black);
            painter.setFont(continuedFont);
            painter.drawText(QPointF(L::kMargin, L::kMargin + continuedMetrics.ascent()),
                             continuedMetrics.elidedText(text, Qt::ElideRight, page.printableWidth()));
            top = L::kLaterPageHeaderTop;
        }

        painter.setPen(Qt::black);
        double x = L::kMargin;
        for (int c = 0; c < columns; ++c) {
            // The header row is repeated on every page.
            cellBlock(cellOf(headers, c), headerFont, c)->draw(&painter, QPointF(x, top));
            x += widths[c];
        }
        const double lineY = top + headerHeight - L::kHeaderLineAbove;
        painter.setPen(QPen(pdfStandardGrey, 0.8));
        painter.drawLine(QPointF(L::kMargin, lineY), QPointF(page.width - L::kMargin, lineY));

        painter.setPen(Qt::black);
        // The first slice starts below the header and its gap.
        double y = top + headerHeight + L::kFirstRowGap;
        for (const L::RowSlice& slice : pages[p]) {
            const QStringList& row = rows[slice.row];
            x = L::kMargin;
            for (int c = 0; c < columns; ++c) {
                const auto block = cellBlock(cellOf(row, c), fontOf(row), c);
                // Each line is drawn on the page where its top falls.
                for (int i = 0; i < block->lineCount(); ++i) {
                    const QTextLine line = block->lineAt(i);
                    // A line is drawn only in the slice where its top falls, shifted up by the
                    // slice start, so a row split over pages shows each line once. Example: in a
                    // slice from 96 to 200, the line at y 96 is drawn at the slice's own y.
                    if (line.y() >= slice.from && line.y() < slice.to)
                        line.draw(&painter, QPointF(x, y - slice.from));
                }
                x += widths[c];
            }
            // The next slice begins right after this slice's height.
            y += slice.to - slice.from;
        }

        const double footerTop = page.height - L::kFooterTopFromBottom;
        const double baseline = footerTop + footerMetrics.ascent();
        const QString pageText = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size());
        const double pageTextWidth = footerMetrics.horizontalAdvance(pageText);
        painter.setPen(pdfStandardGrey);
        painter.setFont(footerFont);
        painter.drawText(QPointF(L::kMargin, baseline),
                         footerMetrics.elidedText(footerLeft, Qt::ElideRight, page.printableWidth() - pageTextWidth - 12));
        painter.drawText(QPointF(page.width - L::kMargin - pageTextWidth, baseline), pageText);
    }
    // end() reports whether the document could be finished.
    if (!painter.end())
        fail();
    // The buffer is closed before its bytes are returned.
    buffer.close();
    return pdf;
}
