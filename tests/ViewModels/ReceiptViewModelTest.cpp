#include "Models/ModelTestStore.h"
#include "Services/AppEnvironment.h"
#include "Services/ReceiptTestStore.h"
#include "ViewModels/ReceiptViewModel.h"
#include "support/FakeOutsideEffects.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using Element = ReceiptScreenElement;

// Files the save dialog proposes and the answer it gives.
class ReceiptSaveDialogs : public FileDialogs {
public:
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

struct ReceiptScreenFixture {
    TimeZoneGuard zone{"UTC"};
    ReceiptTestStore store;
    AppEnvironment env{store.ctx};
    FakeReceiptPrinter printer;
    FakePrinterDirectory printers;
    ReceiptSaveDialogs dialogs;
    FakeMessagePresenter messages;
    Customer* esi = store.addCustomer(QStringLiteral("Esi"), {}, {}, 340);

    ReceiptScreenFixture()
    {
        env.setReceiptPrinter(&printer);
        env.setPrinterDirectory(&printers);
        env.setFileDialogs(&dialogs);
        env.setMessagePresenter(&messages);
    }
};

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
    EXPECT_EQ(texts.mid(0, 5), (QStringList{"[logo]", "REFUND RECEIPT", "VOIDED", "", "---"}));
    EXPECT_EQ(elements[2].style, Element::Style::voidNote);
    // The logo keeps its thermal size whatever the printing width.
    EXPECT_NEAR(vm.logoSize()->width(), 119.262, 0.001);
    EXPECT_NEAR(vm.logoSize()->height(), 39.754, 0.001);
    EXPECT_EQ(texts.last(), QString());
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("---"));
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
    EXPECT_EQ(f.printer.prints[1].printer, (InstalledPrinter{QStringLiteral("Thermal"), QStringLiteral("Counter printer")}));
    EXPECT_FALSE(f.printer.prints[1].useThermalWidth);
    EXPECT_EQ(vm.errorMessage(), QString());

    // A print the system refuses is reported, never taken as printed.
    f.printer.printFailsWith = QStringLiteral("lp: The printer or class does not exist.");
    vm.print();
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("The receipt didn't print: lp: The printer or class does not exist."));
    f.printer.printFailsWith.reset();
    vm.print();
    EXPECT_EQ(vm.errorMessage(), QString());

    // Without the environment nothing happens.
    ReceiptViewModel bare(*sale, *f.store.settings, nullptr);
    bare.print();
    EXPECT_EQ(f.printer.prints.size(), 3u);
}

TEST(ReceiptScreen, ExportProposesTheInvoiceNumberAndWritesTheThermalPDF)
{
    ReceiptScreenFixture f;
    f.store.settings->setUseThermalReceiptWidth(false);
    Sale* sale = f.store.addWorkedSale(nullptr, nullptr);
    ReceiptViewModel vm(*sale, *f.store.settings, &f.env);

    vm.exportPDF();  // cancelled
    ASSERT_EQ(f.dialogs.asked.size(), 1u);
    EXPECT_EQ(f.dialogs.asked[0], (QStringList{"Export PDF", "INV-20250314-0042.pdf", "PDF files (*.pdf)"}));
    EXPECT_TRUE(f.printer.exports.empty());

    f.dialogs.answer = f.store.dir.path(QStringLiteral("receipt.pdf"));
    f.printer.exportFails = true;
    vm.exportPDF();
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Could not create the PDF file."));
    EXPECT_TRUE(f.messages.shown.isEmpty());

    f.printer.exportFails = false;
    vm.exportPDF();
    ASSERT_EQ(f.printer.exports.size(), 1u);
    EXPECT_EQ(f.printer.exports[0], std::make_pair(*f.dialogs.answer, true));
    EXPECT_EQ(vm.errorMessage(), QString());
    EXPECT_EQ(f.messages.shown, QStringList{QStringLiteral("Receipt Exported: The receipt was saved as “receipt.pdf”.")});
}
