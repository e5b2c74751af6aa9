/*
 * Checks Sale and Payment records on their own. It covers the values a new sale starts with, how
 * raw status and method text are read back into enums and what unknown text reads as, and how the
 * discount total is summed. It also checks that a refund is marked by the refunded sale's id and
 * that a payment appears in its sale's payments once linked.
 */
#include "Models/ModelTestStore.h"
#include "Models/Payment.h"
#include "Models/Sale.h"
#include "Utilities/Clock.h"

#include <gtest/gtest.h>

TEST(SaleRecord, NewSaleIsCompletedWithZeroAmounts)
{
    const QDateTime now(QDate(2024, 8, 9), QTime(10, 11, 12, 13), Qt::UTC);
    // With the clock fixed, the test expects the new sale's timestamp to equal this instant
    // exactly, milliseconds included.
    FixedClock clock(now);
    Sale s("R-000001", nullptr, nullptr, nullptr);
    EXPECT_EQ(s.invoiceNumber(), QStringLiteral("R-000001"));
    EXPECT_EQ(s.timestamp(), now);
    EXPECT_EQ(s.status(), SaleStatus::completed);
    EXPECT_FALSE(s.isRefund());
    EXPECT_FALSE(s.isVoided());
    for (double v : {s.subtotal(), s.lineDiscountTotal(), s.saleDiscount(), s.taxTotal(), s.total(), s.pointsDiscount()})
        EXPECT_EQ(v, 0);
    for (qint64 v : {s.pointsEarned(), s.pointsRedeemed(), s.pointsReversed(), s.pointsReturned()})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(s.refundOfSaleID().has_value());
    EXPECT_FALSE(s.refundReason().has_value());
    EXPECT_FALSE(s.voidedAt().has_value());
    EXPECT_FALSE(s.voidReason().has_value());
    EXPECT_FALSE(s.voidedByName().has_value());
    EXPECT_TRUE(s.notes().isEmpty());
    EXPECT_TRUE(s.items().empty());
    EXPECT_TRUE(s.payments().empty());
}

TEST(SaleRecord, StatusReadings)
{
    struct Case {
        const char* raw;
        SaleStatus status;
        bool voided;
    };
    // Status text must match exactly: empty, unknown and differently cased text ("Voided") all
    // read as completed, and only "voided" makes isVoided true.
    const std::vector<Case> cases{
        {"completed", SaleStatus::completed, false},
        {"partiallyRefunded", SaleStatus::partiallyRefunded, false},
        {"refunded", SaleStatus::refunded, false},
        {"voided", SaleStatus::voided, true},
        {"", SaleStatus::completed, false},
        {"closed", SaleStatus::completed, false},
        {"Voided", SaleStatus::completed, false},
    };
    for (const Case& c : cases) {
        Sale s("R", nullptr, nullptr, nullptr);
        s.setStatusRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(s.status(), c.status) << c.raw;
        EXPECT_EQ(s.isVoided(), c.voided) << c.raw;
    }
    Sale s("R", nullptr, nullptr, nullptr);
    // Each status written with setStatus reads back as Enums::rawValue of that status.
    for (SaleStatus st : {SaleStatus::partiallyRefunded, SaleStatus::refunded, SaleStatus::voided, SaleStatus::completed}) {
        s.setStatus(st);
        EXPECT_EQ(s.statusRaw(), Enums::rawValue(st));
    }
}

TEST(SaleRecord, DiscountTotalAddsLineSaleAndPointsDiscounts)
{
    Sale s("R", nullptr, nullptr, nullptr);
    s.setLineDiscountTotal(1.5);
    s.setSaleDiscount(2);
    s.setPointsDiscount(0.5);
    EXPECT_EQ(s.discountTotal(), 4.0);
    s.setLineDiscountTotal(0.1);
    s.setSaleDiscount(0.2);
    s.setPointsDiscount(0.3);
    // Compared exactly, so the sum's grouping, line discount plus sale discount and then points,
    // is part of what is tested; 0.1 + 0.2 + 0.3 can round differently in another order.
    EXPECT_EQ(s.discountTotal(), (0.1 + 0.2) + 0.3);
}

TEST(SaleRecord, RefundIsMarkedByTheRefundedSaleId)
{
    Sale s("R-2", nullptr, nullptr, nullptr);
    s.setRefundOfSaleID(QUuid::createUuid());
    EXPECT_TRUE(s.isRefund());
}

TEST(PaymentRecord, MethodReadingFallsBackToCash)
{
    struct Case {
        const char* raw;
        PaymentMethodType method;
    };
    // Anything other than the five exact names, including "Card" and an empty string, reads as
    // cash.
    for (const Case& c : std::vector<Case>{{"cash", PaymentMethodType::cash},
                                           {"card", PaymentMethodType::card},
                                           {"mobileMoney", PaymentMethodType::mobileMoney},
                                           {"other", PaymentMethodType::other},
                                           {"onAccount", PaymentMethodType::onAccount},
                                           {"", PaymentMethodType::cash},
                                           {"Card", PaymentMethodType::cash},
                                           {"cheque", PaymentMethodType::cash}}) {
        // Each payment starts as card, so a cash result can only come from reading the raw text.
        Payment p(PaymentMethodType::card, 1, 1, 0, "");
        p.setMethodRaw(QString::fromLatin1(c.raw));
        EXPECT_EQ(p.method(), c.method) << c.raw;
    }
}

TEST(PaymentRecord, PaymentJoinsItsSale)
{
    ModelTestStore store;
    Sale* sale = store.ctx.create<Sale>("R-1", nullptr, nullptr, nullptr);
    Payment* p = store.ctx.create<Payment>(PaymentMethodType::mobileMoney, 10.0, 10.0, 0.0, "MM123");
    // A new payment has no sale until setSale, which also adds it to that sale's payments.
    EXPECT_EQ(p->sale(), nullptr);
    p->setSale(sale);
    ASSERT_EQ(sale->payments().size(), 1u);
    EXPECT_EQ(sale->payments()[0], p);
    EXPECT_EQ(p->methodRaw(), QStringLiteral("mobileMoney"));
    EXPECT_EQ(p->reference(), QStringLiteral("MM123"));
}
