#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QFont;
class QPainter;
struct ReceiptData;

// The paper a receipt is laid out for. The store's setting chooses the 80 mm roll or a full
// page; 58 mm rolls and A4 pages are laid out by the same rules.
enum class ReceiptPaper { thermal58, thermal80, letter, a4 };

// The printed receipt: one list of rows, measured and drawn by one set of rules, on one page as
// long as the content. Sizes are in points; y grows downward from the top edge.
namespace ReceiptRenderer {

enum class Font { title, body, boldBody, small };

struct Row {
    enum class Kind { text, columns, spacer, rule };
    Kind kind = Kind::text;
    QString text;   // a text row's text, a columns row's label
    QString value;  // a columns row's value
    Font font = Font::body;
    bool centred = false;  // text rows: centred, else left-aligned
    double height = 0;     // spacer rows

    bool operator==(const Row& o) const
    {
        return kind == o.kind && text == o.text && value == o.value && font == o.font && centred == o.centred && height == o.height;
    }
};

inline constexpr double margin = 14;
inline constexpr double topMargin = 16;
inline constexpr double bottomMargin = 16;
inline constexpr double leastRowHeight = 15;

double pageWidth(ReceiptPaper paper);
// 792 for Letter, 841.89 for A4; 0 (none) for rolls.
double leastPageHeight(ReceiptPaper paper);
// The store setting: the 80 mm roll or a Letter page.
ReceiptPaper paper(bool useThermalWidth);

// The rows of the receipt, in order.
std::vector<Row> layout(const ReceiptData& receipt);
// DejaVu Sans: title bold 13, body 11, bold body 11, small 9 points.
const QFont& font(Font f);
double rowHeight(const Row& row, double contentWidth);
// The label column (its one-line width, at most 0.6 of the content width) and the value column.
std::pair<double, double> columnWidths(const QString& label, Font f, double contentWidth);

// The logo centred under the top margin, scaled to fit min(0.6 of the content width, 180) by 72
// points; none when there is no logo or it does not decode.
std::optional<QRectF> logoRect(const ReceiptData& receipt, double pageWidth);
// Where the first row starts: 16, or 8 below the logo.
double textTop(const ReceiptData& receipt, double pageWidth);
// The page: the paper's width by the content's height (at least the least page height).
QSizeF contentSize(const ReceiptData& receipt, ReceiptPaper paper);
QSizeF contentSize(const ReceiptData& receipt, bool useThermalWidth);

// Draws the receipt with the painter, whose units are points with y growing downward; only the
// size's width is used.
void draw(QPainter& painter, const ReceiptData& receipt, const QSizeF& size);

// The receipt as a one-page PDF of exactly contentSize. Throws
// ReceiptPrintError::pdfContextFailed when it cannot be drawn.
QByteArray pdf(const ReceiptData& receipt, ReceiptPaper paper);
// Writes that PDF (the whole file or nothing). Throws as pdf() does, FileWriteError (the system's
// reason) when it cannot be saved.
void writePDF(const ReceiptData& receipt, ReceiptPaper paper, const QString& path);

} // namespace ReceiptRenderer
