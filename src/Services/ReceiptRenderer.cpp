/*
 * Turns a receipt's data into a list of rows, then measures them, draws them and exports them as a
 * one-page PDF. layout builds the rows. rowHeight measures each row with the same wrapped text
 * layouts that draw paints, so the height contentSize adds up from textTop matches where draw
 * places each row. contentSize and draw each call layout and logoRect again, so both see the same
 * rows for the same data. pdf writes a page rounded up to whole points, draws against its top
 * edge, then rewrites the media box to the exact size.
 */
#include "Services/ReceiptRenderer.h"

#include "Services/LogoImage.h"
#include "Services/PDFFont.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrintError.h"
#include "Services/ReportExportService.h"
#include "Utilities/Brand.h"
#include "Utilities/Currency.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using RRow = ReceiptRenderer::Row;
using RFont = ReceiptRenderer::Font;

// Text is measured on a device of 72 dots per inch, so one unit is one point, as on the PDF page.
QPaintDevice* receiptMeasuringDevice()
{
    // Built once on the first call and shared by every layout and measurement afterwards.
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return &device;
}

// Every line break in the data, whether CRLF, LF or CR, becomes the character QTextLayout breaks a
// line at; CRLF is replaced first so it gives one break rather than two.
QString receiptLayoutText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

// A text wrapped at a width with the font's leading; its lines stacked from y 0.
std::unique_ptr<QTextLayout> receiptTextBlock(const QString& text, const QFont& font, double width, Qt::Alignment alignment)
{
    // The layout owns its copy of the text and measures it against the shared device, so its
    // widths and heights are in points.
    auto layout = std::make_unique<QTextLayout>(receiptLayoutText(text), font, receiptMeasuringDevice());
    QTextOption option(alignment);
    // A word longer than the width is broken inside the word rather than running past the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->beginLayout();
    double y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // Leading is counted in each line's height, so the heights receiptBlockHeight adds up
        // equal the positions set here.
        line.setLeadingIncluded(true);
        // A width of zero or less still lays out, at 1 point, one piece per line.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout->endLayout();
    return layout;
}

// The widest line of a text laid out without wrapping, as the layout that wraps it measures it
// (a glyph's overhang at the end counts, so wrapping at this width never breaks the text).
double receiptSingleLineWidth(const QString& text, const QFont& font)
{
    // A width of a million points means only the forced breaks split the text; the widest of those
    // lines is the result.
    const auto layout = receiptTextBlock(text, font, 1e6, Qt::AlignLeft);
    double widest = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    return widest;
}

double receiptBlockHeight(const QString& text, const QFont& font, double width)
{
    // Empty text has no height; rowHeight then raises the row to leastRowHeight or to the other
    // column's height.
    if (text.isEmpty())
        return 0;
    const auto layout = receiptTextBlock(text, font, width, Qt::AlignLeft);
    double h = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        h += layout->lineAt(i).height();
    return h;
}

// Rounded up to a whole point, plus one.
double receiptMeasured(double h)
{
    // For example, 14.2 gives 15 + 1 = 16, and exactly 15.0 also gives 16, because the tiny
    // subtraction stops a height that is already whole from being rounded up one more point.
    return std::ceil(h - 1e-9) + 1;
}

QString receiptMoney(double amount, const ReceiptData& r)
{
    return Currency::format(amount, r.currencySymbol);
}

// The row builders set only the fields their kind uses; the rest keep Row's defaults, which
// matters because Row's == compares every field.
RRow receiptText(const QString& text, RFont font, bool centred)
{
    RRow row;
    row.kind = RRow::Kind::text;
    row.text = text;
    row.font = font;
    row.centred = centred;
    return row;
}

RRow receiptColumns(const QString& label, const QString& value, RFont font)
{
    RRow row;
    row.kind = RRow::Kind::columns;
    row.text = label;
    row.value = value;
    row.font = font;
    return row;
}

RRow receiptSpacer(double height)
{
    RRow row;
    row.kind = RRow::Kind::spacer;
    row.height = height;
    return row;
}

RRow receiptRule()
{
    RRow row;
    row.kind = RRow::Kind::rule;
    return row;
}

// Decodes the PNG bytes on each call: none when the receipt has no logo bytes or they do not
// decode into an image.
std::optional<QImage> receiptLogoImage(const ReceiptData& r)
{
    if (!r.logoPNG)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*r.logoPNG) || image.isNull())
        return std::nullopt;
    return image;
}

// Qt writes a page's size in whole points; the receipt's page is exactly its width and height,
// so the box is written again with the exact figures, padded to the same length so the file's
// offsets stay right.
QByteArray receiptWithExactMediaBox(QByteArray pdf, const QSizeF& size)
{
    // Matches the first "/MediaBox [0 0 w h]" in the file, with or without a space before the
    // closing bracket; a one-page file has one.
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 [0-9.]+ [0-9.]+ ?\\]"));
    // Latin-1 maps each byte to one character, so the match's start and length are also byte
    // offsets into pdf.
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch m = box.match(text);
    if (!m.hasMatch())
        return pdf;
    QByteArray exact = "/MediaBox [0 0 " + QByteArray::number(size.width(), 'f', 6) + ' ' + QByteArray::number(size.height(), 'f', 6);
    const qsizetype length = m.capturedLength();
    // When the exact figures and the closing bracket do not fit in the matched length, the file is
    // returned as Qt wrote it, with the whole-point box.
    if (exact.size() + 1 > length)
        return pdf;
    // Spaces before the bracket make the new text exactly as long as the old, so nothing after it
    // moves.
    exact += QByteArray(length - exact.size() - 1, ' ') + ']';
    pdf.replace(m.capturedStart(), length, exact);
    return pdf;
}

} // namespace

// A value outside the four cases falls back to the thermal80 width.
double ReceiptRenderer::pageWidth(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::thermal58: return 164.41;
    case ReceiptPaper::thermal80: return 226.77;
    case ReceiptPaper::letter: return 612;
    case ReceiptPaper::a4: return 595.28;
    }
    return 226.77;
}

// Rolls return 0, so contentSize's max leaves their height as the content's height.
double ReceiptRenderer::leastPageHeight(ReceiptPaper paper)
{
    switch (paper) {
    case ReceiptPaper::letter: return 792;
    case ReceiptPaper::a4: return 841.89;
    default: return 0;
    }
}

ReceiptPaper ReceiptRenderer::paper(bool useThermalWidth)
{
    return useThermalWidth ? ReceiptPaper::thermal80 : ReceiptPaper::letter;
}

// Each font is made once, on the first call, and returned by reference; body also serves any value
// outside the switch.
const QFont& ReceiptRenderer::font(Font f)
{
    static const QFont title = PDFFont::make(13, true);
    static const QFont body = PDFFont::make(11, false);
    static const QFont boldBody = PDFFont::make(11, true);
    static const QFont small = PDFFont::make(9, false);
    switch (f) {
    case Font::title: return title;
    case Font::boldBody: return boldBody;
    case Font::small: return small;
    case Font::body: break;
    }
    return body;
}

// Rows are built in print order, with optional rows left out: the refund and void headings above
// the business name, the header block, the item lines, the totals, the payments and loyalty, then
// the footer. Each call builds a fresh list from the same data.
std::vector<ReceiptRenderer::Row> ReceiptRenderer::layout(const ReceiptData& r)
{
    std::vector<Row> rows;
    if (r.isRefund)
        rows.push_back(receiptText(QStringLiteral("REFUND RECEIPT"), Font::title, true));
    if (r.voidNote)
        rows.push_back(receiptText(*r.voidNote, Font::title, true));
    rows.push_back(receiptText(r.businessName, Font::title, true));
    if (!r.addressLine.isEmpty())
        rows.push_back(receiptText(r.addressLine, Font::small, true));
    if (!r.phoneNumber.isEmpty())
        rows.push_back(receiptText(r.phoneNumber, Font::small, true));
    rows.push_back(receiptSpacer(4));
    rows.push_back(receiptRule());

    rows.push_back(receiptColumns(QStringLiteral("Receipt #"), r.invoiceNumber, Font::boldBody));
    // The date is written in the receipt's local time with the default locale.
    rows.push_back(receiptColumns(QStringLiteral("Date"), QLocale().toString(r.timestamp.toLocalTime(), QStringLiteral("MMM d, yyyy h:mm AP")),
                                  Font::body));
    rows.push_back(receiptColumns(QStringLiteral("Cashier"), r.cashierName, Font::body));
    if (r.customerName)
        rows.push_back(receiptColumns(QStringLiteral("Customer"), *r.customerName, Font::body));
    rows.push_back(receiptRule());

    // Each item makes two rows: its name in bold, then an indented "quantity x unit price" with
    // the line total on the right.
    for (const ReceiptData::Line& line : r.lines) {
        rows.push_back(receiptText(line.name, Font::boldBody, false));
        rows.push_back(receiptColumns(QStringLiteral("  ") + line.quantityText() + QStringLiteral(" x ") + receiptMoney(line.unitPrice, r),
                                      receiptMoney(line.lineTotal, r), Font::body));
    }
    rows.push_back(receiptRule());

    rows.push_back(receiptColumns(QStringLiteral("Subtotal"), receiptMoney(r.subtotal, r), Font::body));
    // The discount row appears only when the discount, in the cents Currency would show, is not
    // zero.
    if (Currency::shownCents(r.discountTotal) != 0)
        rows.push_back(receiptColumns(QStringLiteral("Discount"), Currency::deduction(r.discountTotal, r.currencySymbol), Font::body));
    // The points row appears only when at least one whole point was redeemed.
    if (r.pointsRedeemed >= 1)
        rows.push_back(receiptColumns(QStringLiteral("Points redeemed (") + QString::number(r.pointsRedeemed) + QLatin1Char(')'),
                                      Currency::deduction(r.pointsDiscount, r.currencySymbol), Font::body));
    for (const ReceiptData::TaxRow& t : r.taxRows())
        rows.push_back(receiptColumns(t.label, receiptMoney(t.value, r), t.isTotal ? Font::boldBody : Font::body));
    rows.push_back(receiptColumns(QStringLiteral("TOTAL"), receiptMoney(r.total, r), Font::title));
    rows.push_back(receiptSpacer(2));
    for (const ReceiptData::PaymentLine& p : r.payments) {
        rows.push_back(receiptColumns(p.method, receiptMoney(p.amount, r), Font::body));
        // A change row follows a payment only when its change shows as more than zero cents.
        if (Currency::shownCents(p.changeGiven) > 0)
            rows.push_back(receiptColumns(QStringLiteral("  Change"), receiptMoney(p.changeGiven, r), Font::small));
    }
    if (r.accountBalance)
        rows.push_back(receiptColumns(QStringLiteral("Account balance"), receiptMoney(*r.accountBalance, r), Font::boldBody));
    for (const ReceiptData::LoyaltyRow& l : r.loyaltyRows())
        rows.push_back(receiptColumns(l.label, l.value, Font::body));
    rows.push_back(receiptRule());
    rows.push_back(receiptSpacer(4));
    // The footer row is always added; when it is empty it still takes leastRowHeight.
    rows.push_back(receiptText(r.footer, Font::small, true));
    return rows;
}

std::pair<double, double> ReceiptRenderer::columnWidths(const QString& label, Font f, double contentWidth)
{
    // The label gets its one-line width rounded up to a whole point, at most 0.6 of the content
    // width; the value gets the rest less an 8-point gap. On the 80 roll the content is 226.77 −
    // 28 = 198.77, so a 40.3-point label takes 41 and the value 198.77 − 41 − 8 = 149.77.
    const double lw = std::min(std::ceil(receiptSingleLineWidth(label, font(f)) - 1e-9), 0.6 * contentWidth);
    return {lw, contentWidth - lw - 8};
}

double ReceiptRenderer::rowHeight(const Row& row, double contentWidth)
{
    switch (row.kind) {
    // A spacer is exactly its own height and is not raised to leastRowHeight.
    case Row::Kind::spacer: return row.height;
    case Row::Kind::rule: return leastRowHeight;
    case Row::Kind::text: return std::max(receiptMeasured(receiptBlockHeight(row.text, font(row.font), contentWidth)), leastRowHeight);
    case Row::Kind::columns: {
        const auto [lw, vw] = columnWidths(row.text, row.font, contentWidth);
        // A columns row is as tall as the taller of its two columns, each wrapped at its own
        // width.
        const double h = std::max(receiptMeasured(receiptBlockHeight(row.text, font(row.font), lw)),
                                  receiptMeasured(receiptBlockHeight(row.value, font(row.font), vw)));
        return std::max(h, leastRowHeight);
    }
    }
    return leastRowHeight;
}

std::optional<QRectF> ReceiptRenderer::logoRect(const ReceiptData& r, double pageWidth)
{
    // The size comes from LogoImage::pngSize, and the image must also decode in full, so bytes
    // with a readable size but bad data give no logo.
    const auto size = LogoImage::pngSize(r.logoPNG);
    if (!size || !receiptLogoImage(r))
        return std::nullopt;
    const double cw = pageWidth - 2 * margin;
    // The box is 0.6 of the content width, at most 180 points, by 72 points high; the scale is
    // whichever fits both. On Letter the content is 584, so the width is 180; a 400 by 100 logo
    // scales by min(0.45, 0.72) = 0.45 to 180 by 45, and its left edge is 14 + (584 − 180) / 2 =
    // 216.
    const double boxWidth = std::min(0.6 * cw, 180.0);
    const double s = std::min(boxWidth / size->width(), 72 / size->height());
    const double w = size->width() * s;
    const double h = size->height() * s;
    return QRectF(margin + (cw - w) / 2, topMargin, w, h);
}

double ReceiptRenderer::textTop(const ReceiptData& r, double pageWidth)
{
    const auto logo = logoRect(r, pageWidth);
    // The rows start 8 points below the logo's bottom edge.
    return logo ? logo->bottom() + 8 : topMargin;
}

QSizeF ReceiptRenderer::contentSize(const ReceiptData& r, ReceiptPaper paper)
{
    const double w = pageWidth(paper);
    // The height runs from where the rows start, through each row measured at the content width,
    // to the bottom margin.
    double h = textTop(r, w);
    for (const Row& row : layout(r))
        h += rowHeight(row, w - 2 * margin);
    h += bottomMargin;
    // Full-page paper is never shorter than its page; rolls take the content's height.
    return QSizeF(w, std::max(h, leastPageHeight(paper)));
}

QSizeF ReceiptRenderer::contentSize(const ReceiptData& r, bool useThermalWidth)
{
    return contentSize(r, paper(useThermalWidth));
}

void ReceiptRenderer::draw(QPainter& painter, const ReceiptData& r, const QSizeF& size)
{
    const double w = size.width();
    const double cw = w - 2 * margin;
    // save and restore leave the caller's pen, render hints, composition mode and opacity as they
    // were.
    painter.save();
    painter.setPen(Qt::black);
    if (const auto box = logoRect(r, w)) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setOpacity(1);
        // logoRect returned a box only after this same decode succeeded, so the image is there to
        // dereference.
        painter.drawImage(*box, *receiptLogoImage(r));
    }
    double y = textTop(r, w);
    // Each row gets the same height rowHeight gives contentSize, so y advances exactly as the page
    // height was summed.
    for (const Row& row : layout(r)) {
        const double h = rowHeight(row, cw);
        switch (row.kind) {
        case Row::Kind::text:
            receiptTextBlock(row.text, font(row.font), cw, row.centred ? Qt::AlignHCenter : Qt::AlignLeft)->draw(&painter, QPointF(margin, y));
            break;
        case Row::Kind::columns: {
            const auto [lw, vw] = columnWidths(row.text, row.font, cw);
            receiptTextBlock(row.text, font(row.font), lw, Qt::AlignLeft)->draw(&painter, QPointF(margin, y));
            // The value block sits against the content's right edge and is right-aligned inside
            // its own width.
            receiptTextBlock(row.value, font(row.font), vw, Qt::AlignRight)->draw(&painter, QPointF(margin + cw - vw, y));
            break;
        }
        case Row::Kind::rule:
            painter.save();
            // The rule is 40 small dashes laid out on one unwrapped line and clipped to the
            // content width and one row height, so it never runs past the right margin.
            painter.setClipRect(QRectF(margin, y, cw, leastRowHeight));
            receiptTextBlock(QString(40, QLatin1Char('-')), font(Font::small), 10000, Qt::AlignLeft)->draw(&painter, QPointF(margin, y));
            painter.restore();
            break;
        case Row::Kind::spacer:
            break;
        }
        // y advances by the measured height whatever the row drew, spacers included.
        y += h;
    }
    painter.restore();
}

QByteArray ReceiptRenderer::pdf(const ReceiptData& r, ReceiptPaper paper)
{
    const QSizeF size = contentSize(r, paper);
    // The page Qt writes is rounded up to whole points: 226.77 by 512.3 becomes 227 by 513.
    const QSizeF whole(std::ceil(size.width()), std::ceil(size.height()));
    QByteArray pdf;
    {
        // The buffer, writer and painter are scoped so they are finished and destroyed before the
        // bytes in pdf are read.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // One unit is one point.
        writer.setResolution(72);
        writer.setCreator(Brand::productName());
        writer.setTitle(r.invoiceNumber);
        writer.setPageLayout(QPageLayout(QPageSize(whole, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        QPainter painter;
        // A painter that cannot begin or end on the writer throws pdfContextFailed, and no PDF is
        // returned.
        if (!painter.begin(&writer))
            throw ReceiptPrintError::pdfContextFailed();
        // Drawn against the exact top edge of the page as written below.
        painter.translate(0, whole.height() - size.height());
        // draw gets the exact size; in the 512.3 example the translation is 513 − 512.3 = 0.7,
        // which puts draw's y of 0 on the top edge of the exact box written next.
        draw(painter, r, size);
        if (!painter.end())
            throw ReceiptPrintError::pdfContextFailed();
    }
    return receiptWithExactMediaBox(pdf, size);
}

void ReceiptRenderer::writePDF(const ReceiptData& r, ReceiptPaper paper, const QString& path)
{
    // The PDF is built in full before anything is written, so a drawing failure leaves the path
    // untouched.
    ReportExportService::writeAtomically(path, pdf(r, paper));
}
