// Two tins at 1.63 with the levies on top, rung up at the till as a cashier does: the cart shows
// each line as its receipt will, the totals add up, and the receipt says the same in whole pesewas.
#include "App/TillWindow.h"
#include "Models/Sale.h"
#include "Services/TaxSetup.h"
#include "Utilities/Rounding.h"
#include "Views/POS/CartPanelView.h"
#include "Views/POS/PaymentSheetHost.h"
#include "Views/POS/ReceiptView.h"
#include "support/ReceiptViewTexts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

// CounterMoney adds to the TillWindow fixture a lookup of a label's text by object name beneath a
// given widget.
struct CounterMoney : TillWindow {
    QString text(QWidget* root, const char* name)
    {
        auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
};

TEST_F(CounterMoney, TheCartAndItsReceiptShowEachLineInWholePesewasThatAddUp)
{
    // Both products get the default levies at the same price of 1.63. Any difference between their
    // line totals can then come only from how the tax's rounding is shared out between them.
    TaxSetup::ensure(s.ctx, s.settings);
    for (const char* name : {"Tin", "Can"}) {
        Product* p = s.product(QString::fromLatin1(name), 1.63);
        TaxSetup::applyDefault(*p, s.ctx, s.settings);
    }
    open();
    scan(QStringLiteral("SKU-Tin"));
    scan(QStringLiteral("SKU-Can"));
    // The two scans must stay two separate lines, so that two lineTotal labels exist for the check
    // below.
    ASSERT_EQ(vm.cart().lines.size(), 2u);

    CartPanelView* cart = workspace->cartPanel();
    QStringList lines;
    for (const QLabel* l : cart->findChildren<QLabel*>(QStringLiteral("lineTotal")))
        lines << l->text();
    // The amounts are sorted because only the pair of amounts is checked, not the order the panel
    // lays the lines out in. Each line is 1.63 plus its share of the 0.65 tax (0.32 for one line,
    // 0.33 for the other), giving 1.95 and 1.96, which sum to the 3.91 total.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{"₵1.95", "₵1.96"}));
    EXPECT_EQ(text(cart, "subtotalValue"), QStringLiteral("₵3.26"));
    EXPECT_EQ(text(cart, "taxValue"), QStringLiteral("₵0.65"));
    EXPECT_EQ(text(cart, "totalValue"), QStringLiteral("₵3.91"));

    QTest::mouseClick(cart->findChild<QAbstractButton*>(QStringLiteral("payButton")), Qt::LeftButton);
    settle();
    QPointer<PaymentSheetHost> sheet = workspace->paymentSheet();
    ASSERT_TRUE(sheet);
    auto* tendered = sheet->findChild<QLineEdit*>(QStringLiteral("cashTenderedField"));
    ASSERT_NE(tendered, nullptr);
    // The field is focused and selected first, so the typed 5 replaces whatever amount the sheet
    // put in it.
    tendered->setFocus();
    tendered->selectAll();
    QTest::keyClicks(tendered, QStringLiteral("5"));
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("completeSaleButton")), Qt::LeftButton);
    settle();
    QPointer<ReceiptView> receipt = workspace->receiptSheet();
    ASSERT_TRUE(receipt);
    const QStringList texts = receiptViewTexts(*receipt);
    // On failure, every text of the receipt is printed one per line, so the actual line format can
    // be seen.
    EXPECT_TRUE(texts.contains(QStringLiteral("  1 x ₵1.63 | ₵1.96"))) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("  1 x ₵1.63 | ₵1.95"))) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Subtotal | ₵3.26")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Tax | ₵0.65")));
    EXPECT_TRUE(texts.contains(QStringLiteral("TOTAL | ₵3.91")));
    // The levies add up to the tax: 0.49 + 0.08 + 0.08.
    std::int64_t levies = 0;
    // Each levy line's amount is the part after the currency sign. It is turned into whole pesewas
    // before it is added, so the sum is compared as an integer and never as a double.
    for (const QString& t : texts)
        for (const char* levy : {"VAT", "NHIL", "GETFund"})
            if (t.startsWith(QString::fromLatin1(levy)))
                levies += Rounding::cents(t.section(QStringLiteral("₵"), 1).toDouble());
    EXPECT_EQ(levies, 65);
    // Exactly one sale must be stored, and its total in pesewas must match the 3.91 the cart and
    // the receipt show.
    ASSERT_EQ(s.ctx.count<Sale>(), 1);
    EXPECT_EQ(Rounding::cents(s.ctx.first<Sale>()->total()), 391);
}
