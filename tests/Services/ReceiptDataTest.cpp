/*
 * Checks how ReceiptData::from turns a stored sale and the store settings into the figures a
 * receipt prints, and how taxRows and loyaltyRows turn those figures into rows. Most cases build
 * sales in a ReceiptTestStore, whose worked sale and worked refund carry fixed amounts that
 * several tests expect. The last case fills a ReceiptData by hand to walk the row rules without a
 * store. Amounts are compared as doubles already rounded to pesewas, and refunds keep their
 * negative signs throughout.
 */
#include "Services/ReceiptData.h"
#include "Services/ReceiptTestStore.h"

#include <gtest/gtest.h>

namespace {

using ReceiptTax = ReceiptData::TaxRow;
using ReceiptLoyalty = ReceiptData::LoyaltyRow;

} // namespace

// The worked sale's figures fit together. The 138.00 subtotal, less 5.00 discount and 5.00 in
// points, is 128.00, and 20 % of that is 25.60 tax, giving the 153.60 total. The two receipt lines
// (133.27 + 20.33) also add up to that total, so tax and discounts are shared into them.
TEST(ReceiptData, WorkedSaleCopiesTheSaleAndSettings)
{
    ReceiptTestStore store;
    store.settings->setBusinessName(QStringLiteral("Ama's Provisions"));
    store.settings->setAddressLine(QStringLiteral("12 Ring Road, Accra"));
    store.settings->setPhoneNumber(QStringLiteral("030 222 1234"));
    store.settings->setReceiptFooter(QStringLiteral("Come again"));
    store.settings->setCurrencySymbol(QStringLiteral("GH₵"));
    // The cashier and customer made here are the ones whose names the receipt must show; the
    // settings above are copied unchanged into the header, footer and currency.
    Sale* sale = store.addWorkedSale(store.addCashier(QStringLiteral("Kofi")), store.addCustomer(QStringLiteral("Esi")));

    const ReceiptData r = ReceiptData::from(*sale, *store.settings);
    EXPECT_EQ(r.businessName, QStringLiteral("Ama's Provisions"));
    EXPECT_EQ(r.addressLine, QStringLiteral("12 Ring Road, Accra"));
    EXPECT_EQ(r.phoneNumber, QStringLiteral("030 222 1234"));
    EXPECT_EQ(r.invoiceNumber, QStringLiteral("INV-20250314-0042"));
    EXPECT_EQ(r.timestamp, sale->timestamp());
    EXPECT_EQ(r.cashierName, QStringLiteral("Kofi"));
    EXPECT_EQ(r.customerName, QStringLiteral("Esi"));
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].name, QStringLiteral("Rice 5kg"));
    // quantityText prints a whole quantity without decimals and a measured one with its unit
    // symbol, as 2 and 1.5 kg here.
    EXPECT_EQ(r.lines[0].quantityText(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(r.lines[0].unitPrice, 60.00);
    EXPECT_DOUBLE_EQ(r.lines[0].lineTotal, 133.27);
    EXPECT_EQ(r.lines[1].quantityText(), QStringLiteral("1.5 kg"));
    EXPECT_DOUBLE_EQ(r.lines[1].lineTotal, 20.33);
    EXPECT_DOUBLE_EQ(r.subtotal, 138.00);
    // The points discount is a figure of its own, not part of the discount total.
    EXPECT_DOUBLE_EQ(r.discountTotal, 5.00);
    EXPECT_DOUBLE_EQ(r.pointsDiscount, 5.00);
    EXPECT_EQ(r.pointsRedeemed, 100);
    EXPECT_EQ(r.pointsEarned, 15);
    EXPECT_DOUBLE_EQ(r.total, 153.60);
    // With several tax lines, each levy gets its own row and a last Total Tax row follows, the
    // only one flagged true: 19.20 + 3.20 + 3.20 = 25.60.
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("VAT"), 19.20, false},
                                                   {QStringLiteral("NHIL"), 3.20, false},
                                                   {QStringLiteral("GETFund Levy"), 3.20, false},
                                                   {QStringLiteral("Total Tax"), 25.60, true}}));
    ASSERT_EQ(r.payments.size(), 2u);
    EXPECT_EQ(r.payments[0].method, QStringLiteral("Cash"));
    EXPECT_DOUBLE_EQ(r.payments[0].amount, 100.00);
    // The cash payment keeps what was handed over and the change: 120.00 tendered for 100.00 owed
    // leaves 20.00.
    EXPECT_DOUBLE_EQ(r.payments[0].tenderedAmount, 120.00);
    EXPECT_DOUBLE_EQ(r.payments[0].changeGiven, 20.00);
    EXPECT_EQ(r.payments[1].method, QStringLiteral("Mobile Money"));
    EXPECT_EQ(r.footer, QStringLiteral("Come again"));
    EXPECT_EQ(r.currencySymbol, QStringLiteral("GH₵"));
    EXPECT_FALSE(r.isRefund);
    EXPECT_FALSE(r.voidNote.has_value());
    // ReceiptData::from alone leaves both balances empty; AppEnvironment::receiptData is what
    // fills them in.
    EXPECT_FALSE(r.accountBalance.has_value());
    EXPECT_FALSE(r.pointsBalance.has_value());
    // Positive points redeemed show with the discounts, not as a loyalty row.
    EXPECT_EQ(r.loyaltyRows(), (std::vector<ReceiptLoyalty>{{QStringLiteral("Points earned"), QStringLiteral("15")}}));
}

// The worked refund has no cashier, so the name falls back to a dash. Its −11.80 tax on −59.00 net
// splits at 15 %, 2.5 % and 2.5 % into −8.85, −1.48 and −1.47. The two halves of −2.95 round
// apart, so the levies still add to the total.
TEST(ReceiptData, RefundKeepsItsSignsAndGivesPointsBack)
{
    ReceiptTestStore store;
    Sale* refund = store.addWorkedRefund(nullptr, store.addCustomer(QStringLiteral("Esi")));
    const ReceiptData r = ReceiptData::from(*refund, *store.settings);
    EXPECT_TRUE(r.isRefund);
    EXPECT_EQ(r.cashierName, QStringLiteral("—"));
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].quantityText(), QStringLiteral("-1"));
    EXPECT_DOUBLE_EQ(r.lines[0].lineTotal, -70.80);
    EXPECT_DOUBLE_EQ(r.discountTotal, -1.00);
    EXPECT_DOUBLE_EQ(r.total, -70.80);
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("VAT"), -8.85, false},
                                                   {QStringLiteral("NHIL"), -1.48, false},
                                                   {QStringLiteral("GETFund Levy"), -1.47, false},
                                                   {QStringLiteral("Total Tax"), -11.80, true}}));
    EXPECT_DOUBLE_EQ(r.payments.at(0).amount, -70.80);
    // A refund lists the points it returns and the points it takes back as loyalty rows, unlike a
    // sale's redeemed points.
    EXPECT_EQ(r.loyaltyRows(), (std::vector<ReceiptLoyalty>{{QStringLiteral("Points given back"), QStringLiteral("100")},
                                                           {QStringLiteral("Points taken back"), QStringLiteral("12")}}));
}

// Only a sale whose status is voided gets a note. The reason is used as stored, so nullopt and an
// empty string both give the bare VOIDED, while spaces alone are kept after the dash.
TEST(ReceiptData, VoidNoteFollowsTheReasonAsStored)
{
    struct Case {
        std::optional<QString> reason;
        QString note;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Wrong item"), QStringLiteral("VOIDED — Wrong item")},
        {std::nullopt, QStringLiteral("VOIDED")},
        {QString(), QStringLiteral("VOIDED")},
        {QStringLiteral("   "), QStringLiteral("VOIDED —    ")},
    };
    ReceiptTestStore store;
    for (const Case& c : cases) {
        // A fresh worked sale each round, so one case's reason cannot carry into the next.
        Sale* sale = store.addWorkedSale(nullptr, nullptr);
        sale->setStatusRaw(QStringLiteral("voided"));
        sale->setVoidReason(c.reason);
        const ReceiptData r = ReceiptData::from(*sale, *store.settings);
        EXPECT_EQ(r.voidNote, c.note);
        // A voided sale keeps all its amounts.
        EXPECT_DOUBLE_EQ(r.total, 153.60);
    }
    // A reason on a sale that was never voided is ignored.
    Sale* completed = store.addWorkedSale(nullptr, nullptr);
    completed->setVoidReason(QStringLiteral("Wrong item"));
    EXPECT_FALSE(ReceiptData::from(*completed, *store.settings).voidNote.has_value());
}

// Covers the per-line rules: a staff label in brackets after the name, and unit names mapped to
// short symbols, with each showing none. Half-pesewa line totals round away from zero in both
// signs, and payment method keys are mapped to labels.
TEST(ReceiptData, LinesNamesUnitsTotalsAndTenderLabels)
{
    ReceiptTestStore store;
    Sale* sale = store.addSale(QStringLiteral("INV-1"), nullptr, store.addCustomer(QString()));
    // Only this Trim line passes a label, so only it gets the bracketed suffix; the second Trim
    // stays bare.
    store.addLine(sale, QStringLiteral("Trim"), 1, 30, 0, QStringLiteral("each"), {}, 0, QStringLiteral("Stylist 2"));
    store.addLine(sale, QStringLiteral("Trim"), 1, 30);
    store.addLine(sale, QStringLiteral("Cloth"), 2, 5, 0, QStringLiteral("yard"));
    store.addLine(sale, QStringLiteral("Odd"), 1, 10.125);
    for (const char* unit : {"kg", "g", "litre", "ml", "metre", "hour"})
        store.addLine(sale, QStringLiteral("Unit"), 1, 1, 0, QString::fromLatin1(unit));
    // 86.125 rounds to 86.13: the pesewa goes to the line with the half.
    sale->setSubtotal(86.13);
    sale->setTotal(86.13);
    Sale* back = store.addSale(QStringLiteral("INV-2"));
    back->setRefundOfSaleID(sale->id());
    // The same 10.125 price at quantity −1 shows the rounding is symmetric in sign.
    store.addLine(back, QStringLiteral("Odd back"), -1, 10.125);
    back->setSubtotal(-10.13);
    back->setTotal(-10.13);
    // cheque and a capitalised Cash both come out with the same Cash label as cash.
    for (const char* method : {"cash", "card", "mobileMoney", "other", "onAccount", "cheque", "Cash"})
        store.addPayment(sale, QString::fromLatin1(method), 1);

    const ReceiptData r = ReceiptData::from(*sale, *store.settings);
    // A customer with an empty name is still there.
    EXPECT_EQ(r.customerName, QString());
    EXPECT_TRUE(r.customerName.has_value());
    EXPECT_EQ(r.lines[0].name, QStringLiteral("Trim (Stylist 2)"));
    EXPECT_EQ(r.lines[1].name, QStringLiteral("Trim"));
    EXPECT_EQ(r.lines[2].unitSymbol, QString());
    EXPECT_DOUBLE_EQ(r.lines[3].lineTotal, 10.13);
    EXPECT_DOUBLE_EQ(ReceiptData::from(*back, *store.settings).lines.at(0).lineTotal, -10.13);
    QStringList units;
    for (std::size_t i = 4; i < r.lines.size(); ++i)
        units << r.lines[i].unitSymbol;
    EXPECT_EQ(units, (QStringList{"kg", "g", "L", "ml", "m", "hr"}));
    QStringList methods;
    for (const auto& p : r.payments)
        methods << p.method;
    EXPECT_EQ(methods, (QStringList{"Cash", "Card", "Mobile Money", "Other", "On Account", "Cash", "Cash"}));
    // No tax lines: one "Tax" row, there even at zero.
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("Tax"), 0, false}}));
}

// taxRows with one tax line gives that row alone. With tax included, the (incl.) mark goes on the
// total row when there is one, otherwise on the single row.
TEST(ReceiptData, TaxAndLoyaltyRowRules)
{
    ReceiptData r;
    r.taxTotal = 3.00;
    r.taxLines = {{QStringLiteral("VAT"), 3.00}};
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("VAT"), 3.00, false}}));
    // Tax inside the prices: said on the total, or on the only row, even a "Tax" row of nothing.
    r.taxIncluded = true;
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("VAT (incl.)"), 3.00, false}}));
    r.taxLines = {{QStringLiteral("VAT"), 2.50}, {QStringLiteral("NHIL"), 0.50}};
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("VAT"), 2.50, false},
                                                   {QStringLiteral("NHIL"), 0.50, false},
                                                   {QStringLiteral("Total Tax (incl.)"), 3.00, true}}));
    r.taxLines.clear();
    r.taxTotal = 0;
    // No tax lines and no tax still give the one Tax row, marked (incl.) as well.
    EXPECT_EQ(r.taxRows(), (std::vector<ReceiptTax>{{QStringLiteral("Tax (incl.)"), 0, false}}));

    // A default ReceiptData has no loyalty rows. Redeemed points above zero never add one, while a
    // set balance shows even at 0.
    EXPECT_TRUE(r.loyaltyRows().empty());
    r.pointsRedeemed = 100;
    r.pointsEarned = 12;
    r.pointsBalance = 340;
    EXPECT_EQ(r.loyaltyRows(), (std::vector<ReceiptLoyalty>{{QStringLiteral("Points earned"), QStringLiteral("12")},
                                                           {QStringLiteral("Points balance"), QStringLiteral("340")}}));
    r.pointsRedeemed = 0;
    r.pointsEarned = 0;
    r.pointsBalance = 0;
    EXPECT_EQ(r.loyaltyRows(), (std::vector<ReceiptLoyalty>{{QStringLiteral("Points balance"), QStringLiteral("0")}}));
    r.pointsBalance = 12345;
    // Balances print as plain digits, with no group separator.
    EXPECT_EQ(r.loyaltyRows().at(0).value, QStringLiteral("12345"));
}
