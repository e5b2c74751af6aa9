/*
 * Declares a parked cart: who held it, an optional customer, a note and label, a status text, a
 * sale-wide discount with its approval details, an optional appointment id and its item lines.
 * Only subtotal() is computed, and it works from the lines alone, leaving the discount fields
 * aside.
 */
#pragma once

#include "Persistence/RecordMacros.h"

class User;
class Customer;
class HeldSaleItem;

// A cart parked for later.
class HeldSale : public Record {
    DRAVIK_RECORD(HeldSale)
    enum Links { L_cashier, L_customer, L_items };
    HeldSale(User* cashier, Customer* customer, QString note, QString label);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QDateTime, heldAt, setHeldAt)
    DRAVIK_TO_ONE(User, cashier, setCashier, L_cashier)
    DRAVIK_TO_ONE(Customer, customer, setCustomer, L_customer)
    DRAVIK_FIELD(QString, note, setNote)
    DRAVIK_FIELD(QString, statusRaw, setStatusRaw, QStringLiteral("active"))
    DRAVIK_FIELD(QString, label, setLabel)
    DRAVIK_FIELD(double, saleDiscount, setSaleDiscount, 0)
    DRAVIK_FIELD(double, discountApprovedUpTo, setDiscountApprovedUpTo, 0)
    DRAVIK_FIELD(QString, discountApprovedBy, setDiscountApprovedBy)
    DRAVIK_FIELD(QString, discountReason, setDiscountReason)
    DRAVIK_FIELD(std::optional<QUuid>, appointmentID, setAppointmentID)
    DRAVIK_TO_MANY(HeldSaleItem, items, L_items)

public:
    // Catalogue price × quantity − line discount over the lines, exactly, rounded once to cents.
    double subtotal() const;
};
