/*
 * Declares purchase order statuses with their text conversions, and the PurchaseOrder and
 * PurchaseOrderLine records. The links run both ways: an order lists its lines, and each line
 * points back to its order and its product.
 */
#pragma once

#include "Persistence/RecordMacros.h"

#include <optional>

class Supplier;
class User;
class Product;
class PurchaseOrderLine;

// Order matters: kStatuses in PurchaseOrder.cpp maps these by position, and stored orders hold the
// text, not the number.
enum class PurchaseOrderStatus { draft, sent, partlyReceived, received, cancelled };

namespace PurchaseOrderStatuses {
QString rawValue(PurchaseOrderStatus s);
std::optional<PurchaseOrderStatus> fromRaw(const QString& raw);
QString displayText(PurchaseOrderStatus s);
bool isOpen(PurchaseOrderStatus s);
} // namespace PurchaseOrderStatuses

// An order to one supplier, line by line.
class PurchaseOrder : public Record {
    DRAVIK_RECORD(PurchaseOrder)
    enum Links { L_supplier, L_createdBy, L_lines };
    // Gives a fresh id and stamps createdAt with the current time. The other dates start empty,
    // closedShort starts false and status starts as draft.
    PurchaseOrder(QString number, Supplier* supplier, QString supplierName, User* createdBy);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, number, setNumber)
    DRAVIK_TO_ONE(Supplier, supplier, setSupplier, L_supplier)
    DRAVIK_FIELD(QString, supplierName, setSupplierName)
    DRAVIK_FIELD(QString, statusRaw, setStatusRaw, QStringLiteral("draft"))
    DRAVIK_FIELD(QString, notes, setNotes)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_FIELD(std::optional<QDateTime>, expectedDate, setExpectedDate)
    DRAVIK_FIELD(std::optional<QDateTime>, sentAt, setSentAt)
    DRAVIK_FIELD(std::optional<QDateTime>, receivedAt, setReceivedAt)
    DRAVIK_FIELD(std::optional<QDateTime>, cancelledAt, setCancelledAt)
    DRAVIK_FIELD(bool, closedShort, setClosedShort, false)
    DRAVIK_TO_ONE(User, createdBy, setCreatedBy, L_createdBy)
    DRAVIK_TO_MANY(PurchaseOrderLine, lines, L_lines)

public:
    // Read from statusRaw; text naming no status reads as draft.
    PurchaseOrderStatus status() const;
    // Copies of the line pointers, sorted by sortIndex, with ties kept in lines() order.
    std::vector<PurchaseOrderLine*> sortedLines() const;
    bool isEditable() const;
    bool canReceive() const;
    double orderedValue() const;
    double receivedValue() const;
    // Zero for any order that isn't open; otherwise the sum over lines of outstanding quantity
    // times unit cost.
    double outstandingValue() const;
    QString statusText() const;
};

// One product line of a purchase order.
class PurchaseOrderLine : public Record {
    DRAVIK_RECORD(PurchaseOrderLine)
    enum Links { L_order, L_product };
    // quantity becomes quantityOrdered; quantityReceived and receivedValue start at 0.
    PurchaseOrderLine(Product* product, double quantity, double unitCost, qint64 sortIndex);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_TO_ONE(PurchaseOrder, order, setOrder, L_order)
    DRAVIK_TO_ONE(Product, product, setProduct, L_product)
    DRAVIK_FIELD(QString, productName, setProductName)
    DRAVIK_FIELD(QString, sku, setSku)
    DRAVIK_FIELD(QString, sellingUnitRaw, setSellingUnitRaw, QStringLiteral("each"))
    DRAVIK_FIELD(double, quantityOrdered, setQuantityOrdered, 0)
    DRAVIK_FIELD(double, quantityReceived, setQuantityReceived, 0)
    DRAVIK_FIELD(double, unitCost, setUnitCost, 0)
    DRAVIK_FIELD(double, receivedValue, setReceivedValue, 0)
    DRAVIK_FIELD(qint64, sortIndex, setSortIndex, 0)

public:
    // Quantity ordered × unit cost, as on paper.
    double orderedValue() const;
    // Quantity still to come, to three decimals, never below zero.
    double outstanding() const;
};
