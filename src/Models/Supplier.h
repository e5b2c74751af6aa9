/*
 * Declares the supplier record: contact fields, notes, an active flag, creation time and a to-many
 * link to purchase orders.
 */
#pragma once

#include "Persistence/RecordMacros.h"

class PurchaseOrder;

// A firm the store buys stock from.
class Supplier : public Record {
    DRAVIK_RECORD(Supplier)
    enum Links { L_purchaseOrders };
    Supplier(QString name, QString phone, QString email, QString address, QString notes, bool isActive);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(QString, phone, setPhone)
    DRAVIK_FIELD(QString, email, setEmail)
    DRAVIK_FIELD(QString, address, setAddress)
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_FIELD(bool, isActive, setIsActive, true)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_TO_MANY(PurchaseOrder, purchaseOrders, L_purchaseOrders)
};
