#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The page decisions of the PDF table writer that need no drawing: column count, orientation,
// fitted column widths, right-aligned columns and where pages break. All lengths are in PDF
// points, y growing downwards from the top edge.
namespace PDFTableLayout {

constexpr double kPortraitWidth = 612;
constexpr double kPortraitHeight = 792;
constexpr double kMargin = 36;
constexpr double kPortraitPrintableWidth = kPortraitWidth - 2 * kMargin;
constexpr double kCellInset = 8;
constexpr double kMaxNaturalWidth = 230;
constexpr double kShrinkFloor = 48;
constexpr double kRowPadding = 6;
constexpr double kSpaceBelowHeading = 10;
constexpr double kLaterPageHeaderTop = 60;
constexpr double kHeaderLineAbove = 3;
constexpr double kFirstRowGap = 2;
constexpr double kFooterAllowance = 64;  // the 36 margin and 28 for the footer
constexpr double kFooterTopFromBottom = 30;

struct PageSize {
    double width = kPortraitWidth;
    double height = kPortraitHeight;
    bool landscape = false;
    double printableWidth() const { return width - 2 * kMargin; }
    // The lowest point a row may reach.
    double rowLimit() const { return height - kFooterAllowance; }
};

// The largest of the header count, the longest row and 1.
int columnCount(const QStringList& headers, const std::vector<QStringList>& rows);

// The widest measured text of a column (rounded up) plus the inset, at most 230.
double naturalWidth(double widestText);

// Landscape when the natural widths add up to more than the portrait printable width.
PageSize pageFor(const std::vector<double>& naturalWidths);

// Spare width is shared equally; excess is cut from the widest columns (never below 48) until at
// most half a point is left. Columns that still do not fit are then narrowed in proportion, so
// the table never runs past the margin: their text wraps instead.
std::vector<double> fit(std::vector<double> widths, double available);

// A column whose non-empty cells (other than "—") all start with a digit, a sign, a currency
// sign or "(" and hold at most three letters: drawn right-aligned.
bool isNumericColumn(const std::vector<QStringList>& rows, int column);

// Bold rows: the first cell starts with "Total".
bool isTotalRow(const QStringList& row);

// A part of one row drawn on one page: from `from` to `to` of the row's own height.
struct RowSlice {
    int row = 0;
    double from = 0;
    double to = 0;
    bool whole(double rowHeight) const { return from == 0 && to >= rowHeight; }
};
using Page = std::vector<RowSlice>;

// Where a row taller than `limit - from` may be cut: the greatest y of the row, above `limit`
// and below `from`, at which no line of text is cut in two.
using BreakPoint = std::function<double(int row, double from, double limit)>;

// Rows go on a page while they reach no lower than the page's row limit; a row that does not fit
// starts a new page. A row taller than a whole page is cut between its lines of text and goes on
// over as many pages as it needs, below the repeated header row. There is always one page.
std::vector<Page> paginate(const PageSize& page, double firstPageTop, double headerHeight, const std::vector<double>& rowHeights,
                           const BreakPoint& breakPoint);

} // namespace PDFTableLayout
