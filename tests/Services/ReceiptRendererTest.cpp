/*
 * Pins down how receipt data becomes printable rows, page sizes, a logo box and a one-page PDF,
 * and how logo files are turned into stored PNG bytes. Each test builds a ReceiptData, either by
 * hand through rendererShortReceipt or from a sale in ReceiptTestStore through ReceiptData::from.
 * It then checks the renderer's output against exact rows, sizes and point positions. The helpers
 * in the anonymous namespace fill Row values field by field, so that expectations compare with a
 * layout row as a whole. The PDF test reads files back through PdfReadBack and is skipped when the
 * reader tool is missing.
 */
#include "Models/ModelTestStore.h"
#include "Services/FileWriteError.h"
#include "Services/LogoImage.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrintError.h"
#include "Services/ReceiptRenderer.h"
#include "Services/ReceiptSending.h"
#include "Services/ReceiptTestStore.h"
#include "support/PdfReadBack.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using RRow = ReceiptRenderer::Row;
using RFont = ReceiptRenderer::Font;

// Fields not set here stay as Row's default construction leaves them, so comparing with a layout
// row also checks that layout leaves them unset.
RRow rendererText(const QString& text, RFont font, bool centred)
{
    RRow r;
    r.kind = RRow::Kind::text;
    r.text = text;
    r.font = font;
    r.centred = centred;
    return r;
}

// The label goes in text and the amount in value; the body font applies unless a row is
// emphasised.
RRow rendererColumns(const QString& label, const QString& value, RFont font = RFont::body)
{
    RRow r;
    r.kind = RRow::Kind::columns;
    r.text = label;
    r.value = value;
    r.font = font;
    return r;
}

// A spacer carries only a height in points, and the 15-point minimum checked for other rows is not
// applied to it.
RRow rendererSpacer(double h)
{
    RRow r;
    r.kind = RRow::Kind::spacer;
    r.height = h;
    return r;
}

RRow rendererRule()
{
    RRow r;
    r.kind = RRow::Kind::rule;
    return r;
}

// Encodes a solid image in the given format, so logo tests get real file bytes; no check depends
// on the fill colour.
QByteArray rendererImageBytes(int w, int h, const char* format = "PNG")
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A short receipt: one line, cash without change.
ReceiptData rendererShortReceipt()
{
    // There is no discount, change, customer or points, so every optional row is absent, and later
    // tests switch them on one at a time.
    ReceiptData r;
    r.businessName = QStringLiteral("Corner Shop");
    r.invoiceNumber = QStringLiteral("INV-20250314-0001");
    r.timestamp = QDateTime(QDate(2025, 3, 14), QTime(9, 5), Qt::UTC);
    r.cashierName = QStringLiteral("Kofi");
    r.lines = {{QStringLiteral("Bread"), 1, 12.50, 12.50, QString()}};
    r.subtotal = 12.50;
    r.total = 12.50;
    r.payments = {{QStringLiteral("Cash"), 12.50, 12.50, 0}};
    r.footer = QStringLiteral("Thank you for your business!");
    r.currencySymbol = QStringLiteral("₵");
    return r;
}

} // namespace

TEST(ReceiptRenderer, WorkedSaleRowsInOrder)
{
    // Pins the zone so the stored timestamp prints as the fixed local time expected in the Date
    // row.
    TimeZoneGuard zone("UTC");
    ReceiptTestStore store;
    store.settings->setAddressLine(QStringLiteral("12 Ring Road, Accra"));
    Customer* esi = store.addCustomer(QStringLiteral("Esi"));
    Sale* sale = store.addWorkedSale(store.addCashier(QStringLiteral("Kofi")), esi);
    ReceiptData r = ReceiptData::from(*sale, *store.settings);
    // The balances are not part of the sale, so they are set on the data after ReceiptData::from.
    r.accountBalance = 70.00;
    r.pointsBalance = 340;

    // The full sequence: header, receipt details, then each line as a bold name over a
    // quantity-times-price row, totals with each tax and their sum, payments with change indented
    // under cash, balances and the footer. Line amounts are the stored line totals, not quantity
    // times price: 2 x ₵60.00 shows ₵133.27.
    const std::vector<RRow> expected{
        rendererText(QStringLiteral("My Retail Store"), RFont::title, true),
        rendererText(QStringLiteral("12 Ring Road, Accra"), RFont::small, true),
        rendererSpacer(4),
        rendererRule(),
        rendererColumns(QStringLiteral("Receipt #"), QStringLiteral("INV-20250314-0042"), RFont::boldBody),
        rendererColumns(QStringLiteral("Date"), QStringLiteral("Mar 14, 2025 3:09 PM")),
        rendererColumns(QStringLiteral("Cashier"), QStringLiteral("Kofi")),
        rendererColumns(QStringLiteral("Customer"), QStringLiteral("Esi")),
        rendererRule(),
        rendererText(QStringLiteral("Rice 5kg"), RFont::boldBody, false),
        rendererColumns(QStringLiteral("  2 x ₵60.00"), QStringLiteral("₵133.27")),
        rendererText(QStringLiteral("Tomatoes"), RFont::boldBody, false),
        rendererColumns(QStringLiteral("  1.5 kg x ₵12.00"), QStringLiteral("₵20.33")),
        rendererRule(),
        rendererColumns(QStringLiteral("Subtotal"), QStringLiteral("₵138.00")),
        rendererColumns(QStringLiteral("Discount"), QStringLiteral("-₵5.00")),
        rendererColumns(QStringLiteral("Points redeemed (100)"), QStringLiteral("-₵5.00")),
        rendererColumns(QStringLiteral("VAT"), QStringLiteral("₵19.20")),
        rendererColumns(QStringLiteral("NHIL"), QStringLiteral("₵3.20")),
        rendererColumns(QStringLiteral("GETFund Levy"), QStringLiteral("₵3.20")),
        rendererColumns(QStringLiteral("Total Tax"), QStringLiteral("₵25.60"), RFont::boldBody),
        rendererColumns(QStringLiteral("TOTAL"), QStringLiteral("₵153.60"), RFont::title),
        rendererSpacer(2),
        rendererColumns(QStringLiteral("Cash"), QStringLiteral("₵100.00")),
        rendererColumns(QStringLiteral("  Change"), QStringLiteral("₵20.00"), RFont::small),
        rendererColumns(QStringLiteral("Mobile Money"), QStringLiteral("₵53.60")),
        rendererColumns(QStringLiteral("Account balance"), QStringLiteral("₵70.00"), RFont::boldBody),
        rendererColumns(QStringLiteral("Points earned"), QStringLiteral("15")),
        rendererColumns(QStringLiteral("Points balance"), QStringLiteral("340")),
        rendererRule(),
        rendererSpacer(4),
        rendererText(QStringLiteral("Thank you for your business!"), RFont::small, true),
    };
    // Sizes are compared first, so a missing or extra row fails once instead of shifting every
    // comparison after it.
    const std::vector<RRow> rows = ReceiptRenderer::layout(r);
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i << ": " << rows[i].text.toStdString() << " / " << rows[i].value.toStdString();
}

TEST(ReceiptRenderer, RefundAndVoidedHeadingsAndSigns)
{
    ReceiptTestStore store;
    // A refund with no cashier and no customer, marked voided so that both headings appear above
    // the business name.
    Sale* refund = store.addWorkedRefund(nullptr, nullptr);
    refund->setStatusRaw(QStringLiteral("voided"));
    const std::vector<RRow> rows = ReceiptRenderer::layout(ReceiptData::from(*refund, *store.settings));
    EXPECT_EQ(rows[0], rendererText(QStringLiteral("REFUND RECEIPT"), RFont::title, true));
    EXPECT_EQ(rows[1], rendererText(QStringLiteral("VOIDED"), RFont::title, true));
    EXPECT_EQ(rows[2], rendererText(QStringLiteral("My Retail Store"), RFont::title, true));
    // Returns the value of the first columns row with this label, or "(none)", so that a row's
    // absence can be asserted.
    auto find = [&](const QString& label) {
        for (const RRow& row : rows)
            if (row.kind == RRow::Kind::columns && row.text == label)
                return row.value;
        return QStringLiteral("(none)");
    };
    // Refund quantities are negative, and their amounts carry a single leading minus.
    EXPECT_EQ(find(QStringLiteral("  -1 x ₵60.00")), QStringLiteral("-₵70.80"));
    // A negative discount total still prints with one minus sign.
    EXPECT_EQ(find(QStringLiteral("Discount")), QStringLiteral("-₵1.00"));
    EXPECT_EQ(find(QStringLiteral("TOTAL")), QStringLiteral("-₵70.80"));
    EXPECT_EQ(find(QStringLiteral("Cash")), QStringLiteral("-₵70.80"));
    // Points on a refund get their own labels and print as positive counts.
    EXPECT_EQ(find(QStringLiteral("Points given back")), QStringLiteral("100"));
    EXPECT_EQ(find(QStringLiteral("Points taken back")), QStringLiteral("12"));
    // Points given back are no redemption: no row for them with the discounts.
    EXPECT_EQ(find(QStringLiteral("Points redeemed (-100)")), QStringLiteral("(none)"));
    // With no customer the Customer row is left out, unlike the empty-name case in
    // RowsThatComeAndGo, which keeps the row.
    EXPECT_EQ(find(QStringLiteral("Customer")), QStringLiteral("(none)"));
}

TEST(ReceiptRenderer, RowsThatComeAndGo)
{
    ReceiptData r = rendererShortReceipt();
    // Collects the first-column text of every row, so rows can be found and placed by label.
    auto labels = [](const ReceiptData& d) {
        QStringList out;
        for (const RRow& row : ReceiptRenderer::layout(d))
            out << row.text;
        return out;
    };
    const QStringList plain = labels(r);
    EXPECT_FALSE(plain.contains(QStringLiteral("Discount")));
    EXPECT_FALSE(plain.contains(QStringLiteral("  Change")));
    EXPECT_FALSE(plain.contains(QStringLiteral("Customer")));
    // With no tax breakdown, a single Tax row is expected in place of the named taxes.
    EXPECT_TRUE(plain.contains(QStringLiteral("Tax")));

    r.discountTotal = 2.00;
    r.pointsRedeemed = 150;
    r.pointsDiscount = 7.50;
    r.payments[0].changeGiven = 5.00;
    // A present but empty customer name still yields a Customer row, with an empty value.
    r.customerName = QString();
    const std::vector<RRow> rows = ReceiptRenderer::layout(r);
    const QStringList changed = labels(r);
    EXPECT_EQ(rows[changed.indexOf(QStringLiteral("Discount"))].value, QStringLiteral("-₵2.00"));
    EXPECT_EQ(rows[changed.indexOf(QStringLiteral("Points redeemed (150)"))].value, QStringLiteral("-₵7.50"));
    EXPECT_EQ(rows[changed.indexOf(QStringLiteral("  Change"))], rendererColumns(QStringLiteral("  Change"), QStringLiteral("₵5.00"), RFont::small));
    // The change row sits directly under the payment it belongs to.
    EXPECT_EQ(changed.indexOf(QStringLiteral("  Change")), changed.indexOf(QStringLiteral("Cash")) + 1);
    EXPECT_EQ(rows[changed.indexOf(QStringLiteral("Customer"))].value, QString());
    r.pointsRedeemed = 0;
    // With no points redeemed, the redemption row disappears even though pointsDiscount is still
    // 7.50.
    EXPECT_FALSE(labels(r).contains(QStringLiteral("Points redeemed (0)")));
}

TEST(ReceiptRenderer, AmountsUnderHalfACentShowNoMinusAndNoRowPrintedOrSent)
{
    ReceiptData r = rendererShortReceipt();
    // Each of these amounts rounds to 0.00 at two decimals.
    r.discountTotal = 0.004;
    r.pointsRedeemed = 1;
    r.pointsDiscount = 0.004;
    r.payments[0].changeGiven = 0.004;
    QStringList printed;
    for (const RRow& row : ReceiptRenderer::layout(r))
        printed << row.text + QStringLiteral(" | ") + row.value;
    const QString sent = ReceiptSending::text(r);
    // The same checks run on the printed rows and on the sent text, so both drop the same rows.
    for (const QString& text : {printed.join(QLatin1Char('\n')), sent}) {
        EXPECT_FALSE(text.contains(QStringLiteral("-₵0.00"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Discount"))) << text.toStdString();
        // "hange" matches both "Change" and "change", whichever casing each output uses.
        EXPECT_FALSE(text.contains(QStringLiteral("hange"))) << text.toStdString();
    }
    // The points row stays because pointsRedeemed is 1, but its 0.004 discount prints as ₵0.00,
    // with no minus.
    EXPECT_TRUE(printed.contains(QStringLiteral("Points redeemed (1) | ₵0.00")));
    EXPECT_TRUE(sent.contains(QStringLiteral("Points redeemed (1): ₵0.00")));

    // A negative amount that also rounds to zero drops the row as well.
    r.discountTotal = -0.004;
    EXPECT_FALSE(ReceiptSending::text(r).contains(QStringLiteral("Discount")));
    r.discountTotal = 0.006;
    // 2.675 is expected to round to 2.68 and 0.006 to 0.01, which brings back the Discount and
    // Change rows.
    r.pointsDiscount = 2.675;
    r.payments[0].changeGiven = 0.006;
    printed.clear();
    for (const RRow& row : ReceiptRenderer::layout(r))
        printed << row.text + QStringLiteral(" | ") + row.value;
    EXPECT_TRUE(printed.contains(QStringLiteral("Discount | -₵0.01")));
    EXPECT_TRUE(printed.contains(QStringLiteral("Points redeemed (1) | -₵2.68")));
    EXPECT_TRUE(printed.contains(QStringLiteral("  Change | ₵0.01")));
    EXPECT_TRUE(ReceiptSending::text(r).contains(QStringLiteral("Discount: -₵0.01")));
}

TEST(ReceiptRenderer, PageSizesFollowTheRows)
{
    const ReceiptData r = rendererShortReceipt();
    // The bool overload picks letter when false and thermal80 when true, whose width of 226.77 is
    // checked below.
    const QSizeF letter = ReceiptRenderer::contentSize(r, false);
    // Sheet papers keep a fixed page size whatever the rows; only roll papers grow with their
    // content.
    EXPECT_EQ(letter, QSizeF(612, 792));
    EXPECT_EQ(ReceiptRenderer::contentSize(r, ReceiptPaper::a4), QSizeF(595.28, 841.89));

    for (ReceiptPaper paper : {ReceiptPaper::thermal80, ReceiptPaper::thermal58}) {
        const QSizeF size = ReceiptRenderer::contentSize(r, paper);
        double rows = 0;
        for (const RRow& row : ReceiptRenderer::layout(r)) {
            // Rows are measured at the page width less 14 points on each side, for example 226.77
            // − 28 = 198.77.
            const double h = ReceiptRenderer::rowHeight(row, size.width() - 28);
            if (row.kind != RRow::Kind::spacer) {
                EXPECT_GE(h, 15);
            }
            rows += h;
        }
        // A roll page is 16 points of top margin, then the rows, then 16 points of bottom margin.
        EXPECT_DOUBLE_EQ(size.height(), 16 + rows + 16);
        EXPECT_DOUBLE_EQ(size.width(), ReceiptRenderer::pageWidth(paper));
    }
    EXPECT_DOUBLE_EQ(ReceiptRenderer::contentSize(r, true).width(), 226.77);
    EXPECT_DOUBLE_EQ(ReceiptRenderer::pageWidth(ReceiptPaper::thermal58), 164.41);

    // Empty texts still take their rows, of the least height.
    ReceiptData empty = r;
    empty.businessName.clear();
    empty.footer.clear();
    // These are the heights of both texts at the thermal80 content width, used to work out how far
    // the page shrinks once they are emptied.
    const double business = ReceiptRenderer::rowHeight(rendererText(r.businessName, RFont::title, true), 198.77);
    const double footer = ReceiptRenderer::rowHeight(rendererText(r.footer, RFont::small, true), 198.77);
    EXPECT_EQ(ReceiptRenderer::rowHeight(rendererText(QString(), RFont::title, true), 198.77), 15);
    // Each emptied text falls to the 15-point minimum, so the page loses exactly the height it had
    // above 15.
    EXPECT_DOUBLE_EQ(ReceiptRenderer::contentSize(empty, true).height(),
                     ReceiptRenderer::contentSize(r, true).height() - (business - 15) - (footer - 15));
}

TEST(ReceiptRenderer, ALongNameWrapsAndThePageGrows)
{
    ReceiptData r = rendererShortReceipt();
    const double shortHeight = ReceiptRenderer::contentSize(r, true).height();
    r.lines[0].name = QStringLiteral("Extra long imported basmati rice in a family size sack, premium grade, from the north");
    const RRow nameRow = rendererText(r.lines[0].name, RFont::boldBody, false);
    // At 198.77 points the long name takes several lines, more than 30 points.
    const double rowHeight = ReceiptRenderer::rowHeight(nameRow, 198.77);
    EXPECT_GT(rowHeight, 30);
    // Only the name row changed, so the page grows by the new height less that of the one-line
    // Bread row.
    EXPECT_DOUBLE_EQ(ReceiptRenderer::contentSize(r, true).height(), shortHeight + rowHeight - ReceiptRenderer::rowHeight(rendererText(QStringLiteral("Bread"), RFont::boldBody, false), 198.77));
    // Narrower paper, more lines.
    EXPECT_GT(ReceiptRenderer::rowHeight(nameRow, 136.41), rowHeight);
    // A long label wraps inside its column, at most 0.6 of the content.
    const auto [lw, vw] = ReceiptRenderer::columnWidths(QStringLiteral("A label far too long to share one line with its value"), RFont::body, 198.77);
    // The label width is capped at 0.6 × 198.77 = 119.262; after an 8-point gap the value gets the
    // rest, 71.508.
    EXPECT_DOUBLE_EQ(lw, 0.6 * 198.77);
    EXPECT_DOUBLE_EQ(vw, 198.77 - lw - 8);
}

TEST(ReceiptRenderer, LogoBoxAndTextTop)
{
    ReceiptData r = rendererShortReceipt();
    // Without logo bytes there is no box, and the text starts at the 16-point top margin.
    EXPECT_FALSE(ReceiptRenderer::logoRect(r, 226.77).has_value());
    EXPECT_EQ(ReceiptRenderer::textTop(r, 226.77), 16);

    r.logoPNG = rendererImageBytes(1200, 400);
    // For 1200×400 at 226.77, the width is capped at 0.6 of 198.77, giving 119.262; the height
    // keeps the 3:1 ratio at 39.754; x centres the box at (226.77 − 119.262) / 2 = 53.754.
    const QRectF thermal = *ReceiptRenderer::logoRect(r, 226.77);
    EXPECT_NEAR(thermal.x(), 53.754, 0.001);
    EXPECT_EQ(thermal.y(), 16);
    EXPECT_NEAR(thermal.width(), 119.262, 0.001);
    EXPECT_NEAR(thermal.height(), 39.754, 0.001);
    // The text starts 8 points below the logo: 16 + 39.754 + 8 = 63.754.
    EXPECT_NEAR(ReceiptRenderer::textTop(r, 226.77), 63.754, 0.001);
    // On letter the same logo is 180 by 60, centred at (612 − 180) / 2 = 216, and the text starts
    // at 16 + 60 + 8 = 84.
    EXPECT_EQ(*ReceiptRenderer::logoRect(r, 612), QRectF(216, 16, 180, 60));
    EXPECT_EQ(ReceiptRenderer::textTop(r, 612), 84);

    r.logoPNG = rendererImageBytes(100, 100);
    // A square logo is expected at 72 by 72 on the roll.
    EXPECT_EQ(ReceiptRenderer::logoRect(r, 226.77)->size(), QSizeF(72, 72));

    // Not a PNG, or a PNG header over bytes that do not decode: no logo.
    r.logoPNG = rendererImageBytes(100, 100, "JPEG");
    EXPECT_FALSE(ReceiptRenderer::logoRect(r, 226.77).has_value());
    QByteArray broken = rendererImageBytes(100, 100);
    broken.truncate(40);
    r.logoPNG = broken;
    EXPECT_FALSE(ReceiptRenderer::logoRect(r, 226.77).has_value());
    // A logo that does not decode leaves the text at the top margin, just as with no logo.
    EXPECT_EQ(ReceiptRenderer::textTop(r, 226.77), 16);
}

TEST(ReceiptRenderer, PDFIsOnePageOfTheReceiptsExactSizeWithItsText)
{
    // The PDF is read back with pdftotext; without that tool the test is skipped rather than
    // failed.
    if (!pdfToolsAvailable())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ReceiptTestStore store;
    Sale* sale = store.addWorkedSale(store.addCashier(QStringLiteral("Kofi")), nullptr);
    ReceiptData r = ReceiptData::from(*sale, *store.settings);
    // A wide logo, so the check that every word lies below textTop also covers the space the logo
    // takes.
    r.logoPNG = rendererImageBytes(1200, 400);

    struct Case {
        ReceiptPaper paper;
        double width;
    };
    for (const Case& c : {Case{ReceiptPaper::thermal80, 226.77}, Case{ReceiptPaper::thermal58, 164.41}, Case{ReceiptPaper::letter, 612},
                          Case{ReceiptPaper::a4, 595.28}}) {
        // Each paper gets its own file, named by the enum's integer value.
        const QString path = dir.filePath(QStringLiteral("receipt-%1.pdf").arg(int(c.paper)));
        ReceiptRenderer::writePDF(r, c.paper, path);
        const PdfReadBack pdf = readPdf(path);
        ASSERT_EQ(pdf.pageCount(), 1);
        const QSizeF size = ReceiptRenderer::contentSize(r, c.paper);
        EXPECT_NEAR(pdf.pageSizes[0].width(), c.width, 0.001);
        // The page height equals contentSize for each paper: the fixed sheet height on letter and
        // A4, the grown height on rolls.
        EXPECT_NEAR(pdf.pageSizes[0].height(), size.height(), 0.001);
        // On the 58 mm roll the invoice number wraps in its column; read without line breaks.
        const QString text = pdf.text().remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(QStringLiteral("INV-20250314-0042"))) << text.toStdString();
        // The total on the TOTAL row, against the right margin.
        const auto total = pdf.find(QStringLiteral("TOTAL"));
        const auto amount = pdf.find(QStringLiteral("₵153.60"));
        ASSERT_EQ(total.size(), 1u);
        ASSERT_EQ(amount.size(), 1u);
        // The amount lies on the same line within 1.5 points and ends at the 14-point right
        // margin.
        EXPECT_NEAR(amount[0].yMin, total[0].yMin, 1.5);
        EXPECT_NEAR(amount[0].xMax, c.width - 14, 1.5);
        EXPECT_TRUE(text.contains(QStringLiteral("Thankyouforyourbusiness!"))) << text.toStdString();
        // Labels never break inside a word.
        EXPECT_EQ(pdf.find(QStringLiteral("Discount")).size(), 1u);
        // Everything lies between the logo and the bottom margin, inside the side margins.
        ASSERT_FALSE(pdf.words.empty());
        for (const PdfWord& w : pdf.words) {
            // Every word lies below the text top, above the 16-point bottom margin and inside the
            // 14-point side margins, with half a point of slack.
            EXPECT_GT(w.yMin, ReceiptRenderer::textTop(r, c.width) - 0.5) << w.text.toStdString();
            EXPECT_LT(w.yMax, size.height() - 16 + 0.5) << w.text.toStdString();
            EXPECT_GT(w.xMin, 14 - 0.5) << w.text.toStdString();
            EXPECT_LT(w.xMax, c.width - 14 + 0.5) << w.text.toStdString();
        }
    }
}

TEST(ReceiptRenderer, APDFThatCannotBeWrittenSaysSo)
{
    QTemporaryDir dir;
    // The parent directory is made read and enter only, and the target's nope directory does not
    // exist, so writing must fail.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    try {
        ReceiptRenderer::writePDF(rendererShortReceipt(), ReceiptPaper::thermal80, dir.filePath(QStringLiteral("nope/receipt.pdf")));
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        // The message says why, in the system's words.
        EXPECT_EQ(e.message(), QStringLiteral("The file “receipt.pdf” couldn’t be saved: No such file or directory."));
    }
    // Write permission is restored so that QTemporaryDir can remove the directory.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(LogoImage, NormalizesToAtMostSixHundredPixels)
{
    struct Case {
        int w, h;
        const char* format;
        QSizeF stored;
    };
    // The longest side is capped at 600 with the ratio kept: 640×480 becomes 600×450, 200×900
    // becomes 133×600 (133.3 cut to 133), and 1201×1 keeps a height of 1. Smaller images keep
    // their size.
    const std::vector<Case> cases{
        {1200, 800, "PNG", {600, 400}}, {640, 480, "JPEG", {600, 450}}, {300, 200, "BMP", {300, 200}},
        {1201, 1, "PNG", {600, 1}},     {200, 900, "PNG", {133, 600}},
    };
    for (const Case& c : cases) {
        // normalize takes several input formats and returns PNG bytes, which are read back below
        // as PNG with an alpha channel.
        const QByteArray png = LogoImage::normalize(rendererImageBytes(c.w, c.h, c.format));
        EXPECT_EQ(LogoImage::pngSize(png), c.stored) << c.w << "x" << c.h << " " << c.format;
        QImage read;
        ASSERT_TRUE(read.loadFromData(png, "PNG"));
        EXPECT_TRUE(read.hasAlphaChannel());
    }
    // Qt reads GIF but does not write it: a 1 by 1 picture made by hand.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    // The hand-made GIF is expected to come out as a 1 by 1 PNG.
    EXPECT_EQ(LogoImage::pngSize(LogoImage::normalize(gif)), QSizeF(1, 1));
    // Transparency stays.
    QImage clear(10, 10, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "PNG");
    QImage back;
    back.loadFromData(LogoImage::normalize(bytes));
    // A fully transparent pixel keeps an alpha of 0 after normalizing.
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
}

TEST(LogoImage, UnreadableFilesAndPngSizes)
{
    // Plain text, empty bytes and a PNG cut to 30 bytes all raise LogoImageError with the same
    // message.
    for (const QByteArray& bad : {QByteArray("just some text\n"), QByteArray(), rendererImageBytes(50, 50).left(30)}) {
        try {
            LogoImage::normalize(bad);
            ADD_FAILURE() << "read as an image";
        } catch (const LogoImageError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("That file couldn't be read as an image. Choose a PNG, JPEG, BMP, or GIF file."));
        }
    }
    // pngSize reads the size from the PNG header; no bytes gives no size.
    EXPECT_FALSE(LogoImage::pngSize(std::nullopt).has_value());
    // 23 bytes end before the height field, which the PNG header holds in bytes 20 to 23.
    EXPECT_FALSE(LogoImage::pngSize(rendererImageBytes(600, 400).left(23)).has_value());
    EXPECT_FALSE(LogoImage::pngSize(rendererImageBytes(600, 400, "JPEG")).has_value());
    QByteArray zeroWidth = rendererImageBytes(600, 400);
    // Bytes 16 to 19 hold the header's width; a zero width gives no size.
    zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
    EXPECT_FALSE(LogoImage::pngSize(zeroWidth).has_value());
    EXPECT_EQ(LogoImage::pngSize(rendererImageBytes(600, 400)), QSizeF(600, 400));
}
