/*
 * Declares a payment toward a customer's account. It holds the amount, the method as raw text such
 * as "cash" or "onAccount", a free-text reference and note, its time, and links to the customer,
 * the user and the till shift. Unlike CashMovement, no typed accessor for the method is declared.
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class Customer;
class User;
class TillShift;

// Money received on a customer's account.
class CustomerPayment : public Record {
    DRAVIK_RECORD(CustomerPayment)
    enum Links { L_customer, L_receivedBy, L_tillShift };
    CustomerPayment(Customer* customer, double amount, PaymentMethodType method, QString reference, QString note, User* receivedBy,
                    TillShift* tillShift);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(Customer, customer, setCustomer, L_customer)
    DRAVIK_FIELD(double, amount, setAmount, 0)
    DRAVIK_FIELD(QString, methodRaw, setMethodRaw, QStringLiteral("cash"))
    DRAVIK_FIELD(QString, reference, setReference)
    DRAVIK_FIELD(QString, note, setNote)
    DRAVIK_TO_ONE(User, receivedBy, setReceivedBy, L_receivedBy)
    DRAVIK_TO_ONE(TillShift, tillShift, setTillShift, L_tillShift)
    DRAVIK_PERIOD_FIELD(timestamp, setTimestamp)
};
