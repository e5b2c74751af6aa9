/*
 * Declares the Sale record, which serves for both sales and refunds: a refund is a sale whose
 * refundOfSaleID names the original. Status is stored as raw text and read through status(), while
 * isVoided tests the text directly.
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class User;
class Customer;
class TillShift;
class SaleItem;
class Payment;

// A completed sale or a refund, with its totals and status.
class Sale : public Record {
    DRAVIK_RECORD(Sale)
    enum Links { L_cashier, L_customer, L_tillShift, L_items, L_payments };
    // Only the invoice number and links are passed; totals, points and status start at their
    // declared defaults.
    Sale(QString invoiceNumber, User* cashier, Customer* customer, TillShift* tillShift);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_LOOKUP_FIELD(QString, invoiceNumber, setInvoiceNumber)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)
    DRAVIK_FIELD(QString, statusRaw, setStatusRaw, QStringLiteral("completed"))
    DRAVIK_FIELD(double, subtotal, setSubtotal, 0)
    DRAVIK_FIELD(double, lineDiscountTotal, setLineDiscountTotal, 0)
    DRAVIK_FIELD(double, saleDiscount, setSaleDiscount, 0)
    DRAVIK_FIELD(double, taxTotal, setTaxTotal, 0)
    DRAVIK_FIELD(double, total, setTotal, 0)
    DRAVIK_FIELD(qint64, pointsEarned, setPointsEarned, 0)
    DRAVIK_FIELD(qint64, pointsRedeemed, setPointsRedeemed, 0)
    DRAVIK_FIELD(double, pointsDiscount, setPointsDiscount, 0)
    DRAVIK_FIELD(qint64, pointsReversed, setPointsReversed, 0)
    DRAVIK_FIELD(qint64, pointsReturned, setPointsReturned, 0)
    // Indexed: a sale's refunds are read by it.
    DRAVIK_LOOKUP_FIELD(std::optional<QUuid>, refundOfSaleID, setRefundOfSaleID)
    DRAVIK_FIELD(std::optional<QString>, refundReason, setRefundReason)
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_OPTIONAL_PERIOD_FIELD(voidedAt, setVoidedAt)
    DRAVIK_FIELD(std::optional<QString>, voidReason, setVoidReason)
    DRAVIK_FIELD(std::optional<QString>, voidedByName, setVoidedByName)
    DRAVIK_TO_ONE(User, cashier, setCashier, L_cashier)
    DRAVIK_TO_ONE(Customer, customer, setCustomer, L_customer)
    DRAVIK_TO_ONE(TillShift, tillShift, setTillShift, L_tillShift)
    DRAVIK_TO_MANY(SaleItem, items, L_items)
    DRAVIK_TO_MANY(Payment, payments, L_payments)

public:
    // Unknown status text reads as completed.
    SaleStatus status() const { return Enums::fromRaw(m_statusRaw, SaleStatus::completed); }
    void setStatus(SaleStatus s) { setStatusRaw(Enums::rawValue(s)); }
    // Decided by the link to the original alone, not by status.
    bool isRefund() const { return m_refundOfSaleID.has_value(); }
    // Compares the raw text, so it agrees with status() only when statusRaw is exactly "voided".
    bool isVoided() const { return m_statusRaw == QLatin1String("voided"); }
    // Line discounts, sale discount and the money value of redeemed points; for example, 2.00 +
    // 5.00 + 1.50 = 8.50.
    double discountTotal() const { return (m_lineDiscountTotal + m_saleDiscount) + m_pointsDiscount; }
};
