#pragma once

#include "Services/PurchaseOrderError.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class InventoryMovement;
class InventoryServicing;
class ModelContext;
class Product;
class PurchaseOrder;
class PurchaseOrderLine;
class Supplier;
class User;

// One line of a delivery: the quantity that arrived (0: nothing) and the cost of one unit.
struct ReceiveLineInput {
    PurchaseOrderLine* line = nullptr;
    double quantity = 0;
    double unitCost = 0;
};

// What drafting from low stock made, and the low products left out because some is still to come.
struct LowStockOrderResult {
    std::vector<PurchaseOrder*> orders;
    QStringList alreadyOnOrder;
};

// The printable order: a title, the heading text (supplier, dates, status, notes), the table.
struct PurchaseOrderDocument {
    QString title;
    QString period;
    QStringList headers;
    std::vector<QStringList> rows;
};

// The one place where purchase orders change: numbering, supplier and lines, status changes,
// receiving into stock and drafting from low stock. Every change is checked before anything is
// touched and saved in a unit of work: when the save fails, exactly this operation's changes are
// rolled back and the store's error is passed on.
class PurchaseOrderService {
public:
    // Without a stock service the service makes its own over the same context.
    explicit PurchaseOrderService(ModelContext& modelContext, InventoryServicing* inventory = nullptr);
    ~PurchaseOrderService();
    PurchaseOrderService(const PurchaseOrderService&) = delete;
    PurchaseOrderService& operator=(const PurchaseOrderService&) = delete;

    // The last order number; numbers above it are not read as order numbers.
    static constexpr qint64 kLargestNumber = 999'999'999'999'999;

    // "PO-" and the next number, at least four digits: one above the largest number of the
    // existing orders ("PO-" removed wherever it stands) and above the highest ever given.
    // Empty once the last number has been given; the store's error when the orders cannot be read.
    QString nextNumber();
    // A new draft with the next number, no supplier and no lines, saved. The number is recorded
    // as given, so it is never given again. Throws numbersUsedUp after the last number.
    PurchaseOrder* createOrder(User* createdBy);

    void setSupplier(Supplier* supplier, PurchaseOrder& order);
    // Adds the product, or more of it to the line that holds it; the product's cost price when
    // no cost is given. Saves only when asked.
    PurchaseOrderLine* addLine(PurchaseOrder& order, Product& product, double quantity, std::optional<double> unitCost, bool save);
    void updateLine(PurchaseOrderLine& line, double quantity, double unitCost);
    void removeLine(PurchaseOrderLine& line);
    void markSent(PurchaseOrder& order);
    void closeShort(PurchaseOrder& order);
    void cancel(PurchaseOrder& order);
    void deleteOrder(PurchaseOrder& order);

    // Puts a delivery into stock at its cost through the stock service: all of it or nothing.
    void receive(PurchaseOrder& order, const std::vector<ReceiveLineInput>& lines, User* by);

    // One draft per supplier named on the products at or under their reorder level, leaving out
    // products still to come on an open order. Saved once; nothing stays when it fails.
    LowStockOrderResult createFromLowStock(const std::vector<Product*>& products, const std::vector<Supplier*>& suppliers, User* by);

    // Twice the reorder level less the stock, at least 1; whole units rounded up, except for
    // products sold by kg, litre, metre or hour (three decimals).
    static double suggestedQuantity(const Product& product);
    // What is still to come of the product on open orders.
    static double onOrder(const Product& product);
    // Active stock items at or under their reorder level.
    static bool isLowStockCandidate(const Product& product);

    // "12 kg × Rice (RC-1)".
    static QString lineDescription(const PurchaseOrderLine& line, double quantity);
    // The message that asks the supplier to deliver the order, every line ending with "\n".
    static QString emailText(const PurchaseOrder& order, const AppSettings* settings, const User* from);
    static PurchaseOrderDocument document(const PurchaseOrder& order);

    // "Open Purchase Orders": nine cells a row and a total row; empty when nothing is open.
    static QStringList openOrdersHeaders();
    static std::vector<QStringList> openOrdersReport(const std::vector<PurchaseOrder*>& orders);
    // "Purchases by Supplier" over the days from `from` through `to`: four cells a row and a
    // total row; empty when no delivery with a cost falls in the period.
    static QStringList purchasesBySupplierHeaders();
    static std::vector<QStringList> purchasesBySupplier(const std::vector<InventoryMovement*>& movements, const QDate& from,
                                                        const QDate& to);

    // The stock movements stamped with the order's number, newest first. Read through the
    // products of the order's lines, so no screen reads the whole stock ledger.
    static std::vector<InventoryMovement*> deliveries(const PurchaseOrder& order);

private:
    // Inserts a numbered draft into the context and records its number as given; does not save.
    PurchaseOrder* insertOrder(Supplier* supplier, const QString& supplierName, User* createdBy);
    AppSettings& settingsRecord();

    ModelContext& m_modelContext;
    std::unique_ptr<InventoryServicing> m_ownInventory;
    InventoryServicing& m_inventory;
};
