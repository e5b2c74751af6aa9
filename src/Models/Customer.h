/*
 * Declares the customer record: contact details, a points balance passed to the constructor,
 * credit settings and the sales list. allowCredit and creditLimit are not constructor parameters,
 * so they are set afterwards through their setters.
 */
#pragma once

#include "Persistence/RecordMacros.h"

class Sale;

// A customer with a credit account and a points balance.
class Customer : public Record {
    DRAVIK_RECORD(Customer)
    enum Links { L_sales };
    Customer(QString name, QString phone, QString email, QString address, qint64 loyaltyPoints);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(QString, phone, setPhone)
    DRAVIK_FIELD(QString, email, setEmail)
    DRAVIK_FIELD(QString, address, setAddress)
    DRAVIK_FIELD(qint64, loyaltyPoints, setLoyaltyPoints, 0)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_FIELD(bool, allowCredit, setAllowCredit, false)
    DRAVIK_FIELD(double, creditLimit, setCreditLimit, 0)
    DRAVIK_TO_MANY(Sale, sales, L_sales)
};
