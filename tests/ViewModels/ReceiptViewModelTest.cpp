/*
 * Tests ReceiptViewModel, which turns a sale and the store settings into a list of screen elements
 * (logo, dividers, texts, label and value rows, and the total). Through AppEnvironment it also
 * prints, exports a PDF and reports messages. `ReceiptScreenFixture` wires fakes for the printer,
 * the printer directory, the file dialogs and the message presenter into one environment, and
 * `elementTexts` flattens elements into strings that can be compared as lists. The last test
 * checks that the tax rows and their "(incl.)" wording match across the receipt data, the screen,
 * the printed layout, the sent text, the PDF and the sale detail.
 */
#include "Models/ModelTestStore.h"
#include "Models/SaleItem.h"
#include "Services/AppEnvironment.h"
#include "Services/CheckoutTestStore.h"
#include "Services/ReceiptRenderer.h"
#include "Services/ReceiptSending.h"
#include "Services/ReceiptTestStore.h"
#include "Services/TaxSetup.h"
#include "Utilities/Currency.h"
#include "ViewModels/ReceiptViewModel.h"
#include "ViewModels/SaleDetailModel.h"
#include "support/FakeOutsideEffects.h"
#include "support/PdfReadBack.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Element = ReceiptScreenElement;

// Files the save dialog proposes and the answer it gives.
class ReceiptSaveDialogs : public FileDialogs {
public:
    // Opening a file and choosing a folder are always cancelled. Saving records the title, the
    // suggested name and the filters joined by ';', then returns `answer`, where std::nullopt
    // means cancelled.
    std::optional<QString> chooseFileToOpen(const QString&, const QStringList&) override { return std::nullopt; }
    std::optional<QString> chooseFileToSave(const QString& title, const QString& suggestedName, const QStringList& filters) override
    {
        asked.push_back({title, suggestedName, filters.join(QLatin1Char(';'))});
        return answer;
    }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    std::vector<QStringList> asked;
    std::optional<QString> answer;
};

// Owns the store, the environment and every fake the environment points to.
struct ReceiptScreenFixture {
    // A fixed time zone keeps the date row the same on any machine.
    TimeZoneGuard zone{"UTC"};
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    FakeReceiptPrinter printer;
    FakePrinterDirectory printers;
    ReceiptSaveDialogs dialogs;
    FakeMessagePresenter messages;
    // The 340 passed here shows up as the points balance on the worked sale.
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), {}, {}, 340);

    ReceiptScreenFixture()
    {
        // The environment is given pointers to fixture members.
        env.setReceiptPrinter(&printer);
        env.setPrinterDirectory(&printers);
        env.setFileDialogs(&dialogs);
        env.setMessagePresenter(&messages);
    }
};

// Row and total elements both become "text | value", so the expected lists below read like the
// receipt.
QStringList elementTexts(const std::vector<Element>& elements)
{
    QStringList out;
    for (const Element& e : elements) {
        switch (e.kind) {
        case Element::Kind::logo: out << QStringLiteral("[logo]"); break;
        case Element::Kind::divider: out << QStringLiteral("---"); break;
        case Element::Kind::text: out << e.text; break;
        case Element::Kind::row:
        case Element::Kind::total: out << e.text + QStringLiteral(" | ") + e.value; break;
        }
    }
    return out;
}

} // namespace

TEST(ReceiptScreen, WorkedOnAccountSaleAsShown)
{
    ReceiptScreenFixture f;
    Sale* sale = f.store.addWorkedSale(f.store.addCashier(QStringLiteral("Kofi")), f.esi);
    // An on-account payment of 0.00 still gets its own row, and with a customer it adds the
    // account balance row.
    f.store.addPayment(sale, QStringLiteral("onAccount"), 0.00);
    ReceiptViewModel vm(*sale, *f.store.settings, &f.env);
    EXPECT_EQ(vm.title(), QStringLiteral("Receipt"));
    EXPECT_EQ(elementTexts(vm.elements()), (QStringList{
                                               "My Retail Store",
                                               "---",
                                               "Receipt # | INV-20250314-0042",
                                               "Date | 14 Mar 2025, 15:09",
                                               "Cashier | Kofi",
                                               "Customer | Esi",
                                               "---",
                                               "Rice 5kg",
                                               "  2 x ₵60.00 | ₵133.27",
                                               "Tomatoes",
                                               "  1.5 kg x ₵12.00 | ₵20.33",
                                               "---",
                                               "Subtotal | ₵138.00",
                                               "Discount | -₵5.00",
                                               "Points redeemed (100) | -₵5.00",
                                               "VAT | ₵19.20",
                                               "NHIL | ₵3.20",
                                               "GETFund Levy | ₵3.20",
                                               "Total Tax | ₵25.60",
                                               "TOTAL | ₵153.60",
                                               "Cash | ₵100.00",
                                               "  Change | ₵20.00",
                                               "Mobile Money | ₵53.60",
                                               "On Account | ₵0.00",
                                               "Account balance | ₵0.00",
                                               "Points earned | 15",
                                               "Points balance | 340",
                                               "---",
                                               "Thank you for your business!",
                                           }));
    // Indices follow the list above: 7 is the first item name, 18 "Total Tax", 19 the TOTAL
    // element and 24 "Account balance".
    const std::vector<Element> elements = vm.elements();
    EXPECT_EQ(elements[0].style, Element::Style::headline);
    EXPECT_EQ(elements[7].style, Element::Style::calloutBold);
    EXPECT_EQ(elements[18].style, Element::Style::semibold);
    EXPECT_EQ(elements[19].kind, Element::Kind::total);
    EXPECT_EQ(elements[24].style, Element::Style::calloutBold);
    EXPECT_EQ(elements.back().style, Element::Style::footer);

    // Without the environment: no balances.
    ReceiptViewModel bare(*sale, *f.store.settings, nullptr);
    const QStringList texts = elementTexts(bare.elements());
    EXPECT_FALSE(texts.contains(QStringLiteral("Account balance | ₵0.00")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Points balance | 340")));
}

TEST(ReceiptScreen, AmountsUnderHalfACentShowNoMinusAndNoRow)
{
    ReceiptScreenFixture f;
    Sale* sale = f.store.addWorkedSale(f.store.addCashier(QStringLiteral("Kofi")), f.esi);
    // Each amount here is under half a cent, so it shows as ₵0.00. The discount and change rows
    // disappear and no "-₵0.00" appears.
    sale->setLineDiscountTotal(0.004);
    sale->setSaleDiscount(0);
    sale->setPointsRedeemed(1);
    sale->setPointsDiscount(0.004);
    sale->payments()[0]->setChangeGiven(0.004);
    ReceiptViewModel vm(*sale, *f.store.settings, &f.env);
    const QStringList texts = elementTexts(vm.elements());
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("-₵0.00")));
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Discount")));
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Change")));
    // The points row stays because a point was redeemed, and 0.004 shows as ₵0.00 without a minus.
    EXPECT_TRUE(texts.contains(QStringLiteral("Points redeemed (1) | ₵0.00")));

    // A refund's discount given back keeps one minus sign from the first cent.
    sale->setLineDiscountTotal(-0.006);
    sale->setPointsDiscount(2.675);
    const QStringList shown = elementTexts(vm.elements());
    EXPECT_TRUE(shown.contains(QStringLiteral("Discount | -₵0.01")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Points redeemed (1) | -₵2.68")));
}

TEST(ReceiptScreen, RefundVoidedLogoAndEmptyTexts)
{
    ReceiptScreenFixture f;
    // A 1200 × 400 logo has a 3 : 1 ratio.
    QImage image(1200, 400, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    f.store.settings->setLogoPNG(png);
    f.store.settings->setReceiptFooter(QString());
    f.store.settings->setBusinessName(QString());
    f.store.settings->setUseThermalReceiptWidth(false);
    Sale* refund = f.store.addWorkedRefund(nullptr, nullptr);
    refund->setStatusRaw(QStringLiteral("voided"));
    ReceiptViewModel vm(*refund, *f.store.settings, &f.env);
    EXPECT_EQ(vm.title(), QStringLiteral("Refund Receipt"));
    const std::vector<Element> elements = vm.elements();
    const QStringList texts = elementTexts(elements);
    // The emptied business name still takes a text element (the "") between the void note and the
    // divider.
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"[logo]", "REFUND RECEIPT", "VOIDED", "", "---"}));
    EXPECT_EQ(elements[2].style, Element::Style::voidNote);
    // The logo keeps its thermal size whatever the printing width.
    EXPECT_NEAR(vm.logoSize()->width(), 119.262, 0.001);
    EXPECT_NEAR(vm.logoSize()->height(), 39.754, 0.001);
    // The emptied footer is still the last element, after its divider.
    EXPECT_EQ(texts.last(), QString());
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("---"));
    // A refund with no customer has no customer row, and one that redeemed no points has no points
    // row.
    EXPECT_FALSE(texts.contains(QStringLiteral("Customer | ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Discount | -₵1.00")));
    EXPECT_FALSE(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Points redeemed")));
}

TEST(ReceiptScreen, PrintGoesToTheChosenQueueAtTheStoresWidthAndFailuresAreShown)
{
    ReceiptScreenFixture f;
    Sale* sale = f.store.addWorkedSale(nullptr, nullptr);
    ReceiptViewModel vm(*sale, *f.store.settings, &f.env);

    // No printer chosen: the print dialog decides (no printer handed over).
    vm.print();
    ASSERT_EQ(f.printer.prints.size(), 1u);
    EXPECT_FALSE(f.printer.prints[0].printer.has_value());
    EXPECT_TRUE(f.printer.prints[0].useThermalWidth);

    f.printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}};
    f.store.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    f.store.settings->setUseThermalReceiptWidth(false);
    vm.print();
    ASSERT_EQ(f.printer.prints.size(), 2u);
    // The stored queue is resolved through the printer directory to the installed printer with its
    // display name.
    EXPECT_EQ(f.printer.prints[1].printer, (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}));
    EXPECT_FALSE(f.printer.prints[1].useThermalWidth);
    EXPECT_EQ(vm.errorMessage(), QString());

    // A print the system refuses is reported, never taken as printed.
    f.printer.printFailsWith = QStringLiteral("lp: The printer or class does not exist.");
    vm.print();
    // The printing system's text is shown after a fixed prefix.
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("The receipt didn't print: lp: The printer or class does not exist."));
    f.printer.printFailsWith.reset();
    vm.print();
    // The next successful print clears the earlier error.
    EXPECT_EQ(vm.errorMessage(), QString());

    // Without the environment nothing happens.
    ReceiptViewModel bare(*sale, *f.store.settings, nullptr);
    bare.print();
    // The bare model adds no print: the count stays at the three made above.
    EXPECT_EQ(f.printer.prints.size(), 3u);
}

TEST(ReceiptScreen, ExportProposesTheInvoiceNumberAndWritesTheThermalPDF)
{
    ReceiptScreenFixture f;
    f.store.settings->setUseThermalReceiptWidth(false);
    Sale* sale = f.store.addWorkedSale(nullptr, nullptr);
    ReceiptViewModel vm(*sale, *f.store.settings, &f.env);

    // `answer` is still std::nullopt, so the dialog is cancelled. It was asked once with the
    // invoice number as the file name, and nothing was exported.
    vm.exportPDF();  // cancelled
    ASSERT_EQ(f.dialogs.asked.size(), 1u);
    EXPECT_EQ(f.dialogs.asked[0], (QStringList{"Export PDF", "INV-20250314-0042.pdf", "PDF files (*.pdf)"}));
    EXPECT_TRUE(f.printer.exports.empty());

    f.dialogs.answer = f.store.dir.path(QStringLiteral("receipt.pdf"));
    f.printer.exportFails = true;
    vm.exportPDF();
    // A failed export shows an error on the screen and no presenter message.
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Could not create the PDF file."));
    EXPECT_TRUE(f.messages.shown.isEmpty());

    f.printer.exportFails = false;
    vm.exportPDF();
    ASSERT_EQ(f.printer.exports.size(), 1u);
    // The flag is true although the thermal width setting is off: the export always uses the
    // thermal layout. The success message names only the file.
    EXPECT_EQ(f.printer.exports[0], std::make_pair(*f.dialogs.answer, true));
    EXPECT_EQ(vm.errorMessage(), QString());
    EXPECT_EQ(f.messages.shown, QStringList{QStringLiteral("Receipt Exported: The receipt was saved as “receipt.pdf”.")});
}

// Whether the prices include the tax is said on the tax total, or on the only tax row, on every
// form of the receipt and in the sale's detail, a refund's as its sale's; with the tax on top
// every form reads as before.
TEST(ReceiptScreen, TaxInsideThePricesIsSaidOnEveryForm)
{
    // Levies are set up through TaxSetup; flat puts a 0.15 rate on the product itself.
    enum class Taxed { levies, flat };
    struct Case {
        const char* what;
        bool included;
        Taxed taxed;
        bool refunded;
        QStringList taxRows;  // "label | value", as each form shows its tax rows
        QString detailTax;    // the sale detail's tax row
    };
    // Worked flat rows on a 3.26 product: on top, 3.26 × 0.15 = 0.489, shown as ₵0.49. Included,
    // 3.26 × 0.15 / 1.15 = 0.425, shown as ₵0.43. On top, the levies total 0.08 + 0.08 + 0.49 =
    // 0.65.
    const std::vector<Case> cases{
        {"three levies, included", true, Taxed::levies, false,
         {"NHIL (2.5%) | ₵0.07", "GETFund Levy (2.5%) | ₵0.07", "VAT (15%) | ₵0.40", "Total Tax (incl.) | ₵0.54"}, "Tax (incl.) | ₵0.54"},
        {"one flat rate, included", true, Taxed::flat, false, {"Tax (15%) (incl.) | ₵0.43"}, "Tax (incl.) | ₵0.43"},
        {"three levies on top", false, Taxed::levies, false,
         {"NHIL (2.5%) | ₵0.08", "GETFund Levy (2.5%) | ₵0.08", "VAT (15%) | ₵0.49", "Total Tax | ₵0.65"}, "Tax | ₵0.65"},
        {"one flat rate on top", false, Taxed::flat, false, {"Tax (15%) | ₵0.49"}, "Tax | ₵0.49"},
        {"the refund of three levies included", true, Taxed::levies, true,
         {"NHIL (2.5%) | -₵0.07", "GETFund Levy (2.5%) | -₵0.07", "VAT (15%) | -₵0.40", "Total Tax (incl.) | -₵0.54"}, "Tax (incl.) | -₵0.54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckoutTestStore s;
        s.settings->setTaxInclusivePricing(c.included);
        // The pricing mode is saved before products and the sale are made.
        s.ctx.save();
        if (c.taxed == Taxed::levies)
            TaxSetup::ensure(s.ctx, s.settings);
        Product* soap = s.product(QStringLiteral("Soap"), 3.26, 100, c.taxed == Taxed::flat ? 0.15 : 0.0);
        if (c.taxed == Taxed::levies) {
            TaxSetup::applyDefault(*soap, s.ctx, s.settings);
            s.ctx.save();
        }
        Cart cart;
        ASSERT_TRUE(cart.addOrIncrement(soap, 1));
        Sale* sale = s.sell(cart);
        ASSERT_NE(sale, nullptr);
        if (c.refunded) {
            // The refund returns one unit of the only item and is then checked in place of the
            // sale.
            sale = s.sales().refund(*sale, {{sale->items()[0], 1}}, QString(), s.cashier, s.shift, PaymentMethodType::cash, *s.settings);
            ASSERT_NE(sale, nullptr);
        }
        const ReceiptData receipt = s.env.receiptData(*sale, *s.settings);
        // Takes the `taxRows.size()` rows that end just before the TOTAL row. If TOTAL is absent
        // (index −1) or too near the top, it returns "<no TOTAL>", so the comparison fails with a
        // readable difference.
        const auto rowsBeforeTotal = [&](const QStringList& rows, const QString& total) {
            const qsizetype at = rows.indexOf(total);
            return at < c.taxRows.size() ? QStringList{QStringLiteral("<no TOTAL>")} : rows.mid(at - c.taxRows.size(), c.taxRows.size());
        };
        const QString totalText = Currency::format(receipt.total, receipt.currencySymbol);
        // Read as one text, so a difference shows as a person would read it.
        const auto read = [](const QStringList& rows) { return rows.join(QStringLiteral(" · ")).toStdString(); };
        const std::string expected = read(c.taxRows);

        QStringList data;
        // The rows the receipt data itself reports, formatted with the receipt's currency symbol.
        for (const ReceiptData::TaxRow& t : receipt.taxRows())
            data << t.label + QStringLiteral(" | ") + Currency::format(t.value, receipt.currencySymbol);
        EXPECT_EQ(read(data), expected) << "the receipt's rows";

        ReceiptViewModel vm(*sale, *s.settings, &s.env);
        EXPECT_EQ(read(rowsBeforeTotal(elementTexts(vm.elements()), QStringLiteral("TOTAL | ") + totalText)), expected) << "the screen";

        QStringList printed;
        for (const ReceiptRenderer::Row& row : ReceiptRenderer::layout(receipt))
            printed << row.text + QStringLiteral(" | ") + row.value;
        EXPECT_EQ(read(rowsBeforeTotal(printed, QStringLiteral("TOTAL | ") + totalText)), expected) << "the print and the PDF";

        // The sent text writes "label: value"; each ": " is turned into " | " so the same
        // comparison applies.
        QStringList sent = ReceiptSending::text(receipt).split(QLatin1Char('\n'));
        for (QString& line : sent)
            line.replace(QStringLiteral(": "), QStringLiteral(" | "));
        EXPECT_EQ(read(rowsBeforeTotal(sent, QStringLiteral("TOTAL | ") + totalText)), expected) << "the text and e-mail";

        // The PDF is checked only where the PDF tools are available. Whitespace is stripped
        // because extracted text may space or break lines differently.
        if (pdfToolsAvailable()) {
            const QString path = s.dir.path(QStringLiteral("receipt.pdf"));
            ReceiptRenderer::writePDF(receipt, ReceiptPaper::thermal80, path);
            const QString text = readPdf(path).text().remove(QRegularExpression(QStringLiteral("\\s")));
            // Only the last tax row's label is looked for, with its spaces removed to match the
            // stripped text.
            const QString last = c.taxRows.last().section(QStringLiteral(" | "), 0, 0).remove(QLatin1Char(' '));
            EXPECT_TRUE(text.contains(last)) << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("(incl.)")), c.included) << text.toStdString();
        }

        // The sale detail gives one tax label and value, carrying "(incl.)" when the prices
        // include the tax.
        const SaleDetailModel::MoneyTexts detail = SaleDetailModel::moneyTexts(*sale);
        EXPECT_EQ((detail.taxLabel + QStringLiteral(" | ") + detail.tax).toStdString(), c.detailTax.toStdString()) << "the sale's detail";
    }
}
