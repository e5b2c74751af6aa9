/*
 * Works out a PDF table's geometry without drawing anything. It finds the column count, picks
 * portrait or landscape from the summed natural widths, fits those widths to the printable width,
 * picks right-aligned columns and bold total rows, and splits rows into per-page slices. paginate
 * asks its BreakPoint callback where a row that needs cutting may be cut.
 */
#include "Services/PDFTableLayout.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace PDFTableLayout {

int columnCount(const QStringList& headers, const std::vector<QStringList>& rows)
{
    // Clamping the header count to at least 1 gives an empty table one column to draw.
    qsizetype count = std::max<qsizetype>(headers.size(), 1);
    for (const QStringList& row : rows)
        count = std::max(count, row.size());
    return int(count);
}

double naturalWidth(double widestText)
{
    // A widest text of 100.2 gives ceil 101 plus the 8 inset, so 109; a text of 300 is capped at
    // 230.
    return std::min(std::ceil(widestText) + kCellInset, kMaxNaturalWidth);
}

PageSize pageFor(const std::vector<double>& naturalWidths)
{
    const double sum = std::accumulate(naturalWidths.begin(), naturalWidths.end(), 0.0);
    // Portrait leaves 540 points of printable width, so widths summing to 541 swap to a landscape
    // page of 792 by 612.
    if (sum > kPortraitPrintableWidth)
        return PageSize{kPortraitHeight, kPortraitWidth, true};
    return PageSize{};
}

std::vector<double> fit(std::vector<double> widths, double available)
{
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    // An empty list, or a sum that is zero, negative or NaN, comes back unchanged, so nothing is
    // divided by it below.
    if (widths.empty() || !(sum > 0))
        return widths;
    if (sum <= available) {
        // Widths 100 and 200 in 540 leave 240 spare, 120 each, giving 220 and 320.
        const double share = (available - sum) / double(widths.size());
        for (double& w : widths)
            w += share;
        return widths;
    }
    double excess = sum - available;
    // Each pass cuts the widest column above the floor down toward the next widest. Widths 300,
    // 200 and 100 in 540 give an excess of 60, a target of max(200, 240) = 240, and one cut of 60.
    while (excess > 0.5) {
        int widest = -1;
        for (int i = 0; i < int(widths.size()); ++i) {
            if (widths[i] > kShrinkFloor && (widest < 0 || widths[i] > widths[widest]))
                widest = i;
        }
        // No column is above the 48 floor, so the rest falls to the proportional narrowing below.
        if (widest < 0)
            break;
        double next = kShrinkFloor;
        bool otherCandidate = false;
        for (int i = 0; i < int(widths.size()); ++i) {
            if (i != widest && widths[i] > kShrinkFloor) {
                // The largest of the other columns above the floor; with none, the target stays at
                // the floor.
                next = otherCandidate ? std::max(next, widths[i]) : widths[i];
                otherCandidate = true;
            }
        }
        const double target = std::max(next, widths[widest] - excess);
        // A cut of at least one point keeps every pass making progress when the target is within a
        // point of the column.
        const double cut = std::max(widths[widest] - target, 1.0);
        widths[widest] -= cut;
        excess -= cut;
    }
    // Too many narrow columns: narrow them all alike rather than draw past the margin.
    if (excess > 0.5) {
        const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
        for (double& w : widths)
            w *= available / total;
    }
    return widths;
}

namespace {

bool pdfStartsLikeAmount(char32_t c)
{
    // A minus or hyphen, currency signs, and "(" for amounts written in parentheses.
    static const std::u32string signs = U"-\u2212\u20B5$\u20AC\u00A3(";
    return QChar::isNumber(c) || signs.find(c) != std::u32string::npos;
}

} // namespace

bool isNumericColumn(const std::vector<QStringList>& rows, int column)
{
    bool any = false;
    for (const QStringList& row : rows) {
        if (column >= row.size())
            continue;
        const QString& cell = row[column];
        // Empty cells and the dash placeholder do not count for or against the column.
        if (cell.isEmpty() || cell == QStringLiteral("—"))
            continue;
        any = true;
        const QList<uint> codePoints = cell.toUcs4();
        if (!pdfStartsLikeAmount(char32_t(codePoints.front())))
            return false;
        int letters = 0;
        for (uint c : codePoints) {
            if (QChar::isLetter(char32_t(c)))
                ++letters;
        }
        // "₵12.50" holds no letters and "2 pcs" three, so both pass; "4 boxes" holds five and
        // fails.
        if (letters > 3)
            return false;
    }
    // A column with no deciding cell returns false and stays left-aligned.
    return any;
}

bool isTotalRow(const QStringList& row)
{
    return !row.isEmpty() && row.front().startsWith(QStringLiteral("Total"));
}

std::vector<Page> paginate(const PageSize& page, double firstPageTop, double headerHeight, const std::vector<double>& rowHeights,
                           const BreakPoint& breakPoint)
{
    // Starting with one page guarantees at least one page, even with no rows.
    std::vector<Page> pages(1);
    const double limit = page.rowLimit();
    // Later pages start their rows below the header row repeated at 60.
    const double laterTop = kLaterPageHeaderTop + headerHeight;
    double bottom = firstPageTop + headerHeight;
    auto newPage = [&] {
        pages.emplace_back();
        bottom = laterTop;
    };
    for (int i = 0; i < int(rowHeights.size()); ++i) {
        const double height = rowHeights[i];
        // A new page is started only when the current one holds something, so a row too tall for
        // an empty page is split rather than leaving blank pages.
        if (bottom + height > limit && !pages.back().empty())
            newPage();
        if (bottom + height <= limit) {
            pages.back().push_back({i, 0, height});
            bottom += height;
            continue;
        }
        // Taller than the room an empty page has: cut between its lines of text.
        double from = 0;
        while (from < height) {
            double room = limit - bottom;
            // A heading that fills the first page leaves no room: go on below the next header row.
            if (room < 1 && (!pages.back().empty() || pages.size() == 1)) {
                newPage();
                continue;
            }
            // A header row taller than a page still lets every page take a little of the row.
            room = std::max(room, 12.0);
            if (height - from <= room) {
                pages.back().push_back({i, from, height});
                bottom += height - from;
                break;
            }
            // The callback picks a cut inside from to from + room; a portrait page's rows stop at
            // 792 − 64 = 728.
            double to = breakPoint ? breakPoint(i, from, from + room) : from + room;
            // A cut that makes no progress would repeat for ever: cut at the limit instead.
            if (!(to > from) || to > from + room)
                to = from + room;
            pages.back().push_back({i, from, to});
            from = to;
            // Every slice but the last fills its page, so the remainder always continues on a new
            // one.
            newPage();
        }
    }
    return pages;
}

} // namespace PDFTableLayout
