#pragma once

#include "Services/EditsInPlace.h"
#include "Services/PDFTableDocument.h"
#include "ViewModels/PurchaseOrderLineEditor.h"
#include "ViewModels/RefusedEntries.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class InventoryMovement;
class Product;
class PurchaseOrder;
class PurchaseOrderLine;
class RecordFilterModel;
class RecordTableModel;
class WorkFolder;
class SessionStore;
class Supplier;

// One purchase order in the detail pane: its supplier, needed-by date, notes and lines, what
// may be done with it in its status, its deliveries, its document and its message. Every change
// of supplier, lines or status goes through the purchase-order service; a refusal or a failed
// save goes into errorMessage and a later success clears it.
class PurchaseOrderDetailViewModel : public QObject {
    Q_OBJECT
public:
    // Which actions the order's status offers.
    struct Actions {
        bool markSent = false;     // draft
        bool receive = false;      // open with a line
        bool closeShort = false;   // partly received
        bool cancel = false;       // draft or sent
        bool deleteOrder = false;  // draft, or cancelled with nothing received
        bool needsLines = false;   // the first two rows wait for a line
    };

    // One delivery received on the order.
    struct DeliveryRow {
        QString title;                   // "4 kg × Rice", "—" without a product
        std::optional<QString> costLine; // "Delivered at ₵2.00 · cost ₵4.00 → ₵3.43"
        QString detail;                  // "Mar 2, 2026, 9:30 AM · Ama Mensah"
    };

    // `stockItems` are the store's active stock items by name as the list screen follows them,
    // with their folded search texts (PurchaseOrdersViewModel::stockItems(); none for no
    // products), `suppliers` its suppliers.
    PurchaseOrderDetailViewModel(PurchaseOrder& order, RecordTableModel* stockItems, std::vector<Supplier*> suppliers,
                                 AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);
    ~PurchaseOrderDetailViewModel() override;

    // The store changed: the suppliers as read again by the list screen; the order is shown again.
    void storeChanged(std::vector<Supplier*> suppliers);


    PurchaseOrder& order() const { return m_order; }
    const std::vector<Supplier*>& suppliers() const { return m_suppliers; }
    // The last refusal or failure; empty otherwise.
    const QString& errorMessage() const { return m_errorMessage; }
    // The order's own message, over its actions: errorMessage(), unless a line tells it under its
    // figures (lineMessage()).
    QString bandMessage() const;

    // Header.
    QString valueText() const;
    // The picker's first entry: "Choose…", or the order's supplier name with " (not in
    // Suppliers)" when it names one that is not linked; then one entry per supplier.
    QStringList supplierChoices() const;
    // 0 for the first entry, i + 1 for suppliers()[i].
    int supplierIndex() const;
    void chooseSupplier(int index);
    bool supplierEditable() const;
    // The linked supplier's phone and e-mail, those that are set; empty otherwise.
    QString contactLine() const;

    bool hasNeededBy() const;
    // On: three days from now; off: cleared. Saved at once.
    void setNeededBy(bool on);
    void setNeededByDay(const QDate& day);
    QDate neededByDay() const;
    // Written into the order as typed; saved when the field is submitted, by Save, or when the
    // person leaves the order (leave()).
    void setNotes(const QString& notes);
    void submitNotes();
    // Before the person leaves the order (another order, another section, signing out, switching
    // store, quitting: the detail holds this in the environment's EditsInPlace while it lives):
    // hands the figures typed into its lines to the service and saves notes typed and not yet
    // saved. False when that failed: shown, the notes put back. False too while a line's field
    // holds figures refused: its text and message stay, nothing of it is stored, and
    // leaveRefused() names the field.
    bool leave();
    // The same, while the person stays on the order: before an act that saves the whole store
    // (a backup), so that its save writes nothing typed here.
    bool saveTyped();
    // The line field whose typed figure is refused, which gets the keyboard when leaving is refused.
    std::optional<RefusedField> refusedField() const { return m_refused.first(); }
    // For an end nobody can be asked about (held in EditsInPlace): what was typed into the lines is
    // handed on, and each figure refused is put back, told in the list, so that the line's other
    // figure and the rest of what was typed are saved by leave().
    std::vector<EditsInPlace::Dropped> dropRefused();

    // Lines.
    const QString& productSearch() const { return m_productSearch; }
    void setProductSearch(const QString& text);
    // Up to eight active stock items not yet on the order whose name or SKU holds the search,
    // or whose barcode is the search, by name; none while the search is empty.
    std::vector<Product*> addableProducts() const;
    static QString addableProductDetail(const Product& product);
    // Low active stock items named for this order's supplier, not on the order and with nothing
    // still to come on an open order; none without a supplier name.
    std::vector<Product*> supplierLowStock() const;
    QString lowStockButtonTitle() const;
    // Adds the product with its suggested quantity at its cost price, then empties the search.
    void addProduct(Product& product);
    // Return in the search: adds the product it finds when it finds only one (true then);
    // nothing when it finds none or several.
    bool addSoleProduct();
    // Adds every product of supplierLowStock(); stops at the first refusal.
    void addLowStock();
    // A line's Ordered and Unit Cost fields (RefusedField names, with the line's id): what they
    // show, the text typed and not yet taken (still being typed, or refused), else the stored figure.
    static inline const QString lineQuantityField = QStringLiteral("lineQuantity");
    static inline const QString lineCostField = QStringLiteral("lineCost");
    // Their column headings.
    static inline const QString lineQuantityTitle = QStringLiteral("Ordered");
    static inline const QString lineCostTitle = QStringLiteral("Unit Cost");
    QString lineQuantityText(const PurchaseOrderLine& line) const;
    QString lineCostText(const PurchaseOrderLine& line) const;
    // What the line's Ordered, else its Unit Cost, refused: shown right under its figures while
    // it holds that; else empty.
    QString lineMessage(const PurchaseOrderLine& line) const;
    void typeLineQuantity(const PurchaseOrderLine& line, const QString& text);
    void typeLineCost(const PurchaseOrderLine& line, const QString& text);
    // Hands what was typed into the line to the service (Return, the keyboard leaving the line's
    // fields, leaving the order). Figures that do not read (grouped thousands, junk) or that the
    // service refuses stay in their field with the message; the line keeps what is stored. False
    // then, and when the save failed (shown, the line's fields show what is stored).
    bool commitLine(PurchaseOrderLine& line);
    void removeLine(PurchaseOrderLine& line);
    // "Received so far (at delivered cost)" is shown while this is above zero.
    double receivedValue() const;

    // Actions.
    Actions actions() const;
    void markSent();
    void closeShort();
    void cancel();
    // True when the order was deleted (the detail then closes); a refusal or failed save is shown.
    bool deleteOrder();
    // Saves the notes and date edits. True when saved (the detail then closes); a failed save is
    // shown and those edits are undone.
    bool save();

    QString cancelTitle() const;
    QString closeTitle() const;
    QString deleteTitle() const;

    std::vector<DeliveryRow> deliveries() const;

    // The order as a PDF table with the store's heading.
    PDFTableDocument pdfDocument() const;
    // "Purchase Order PO-0007"
    QString documentName() const;
    // Writes the PDF to the chosen file; a failure is shown. True when written.
    bool exportPDF(const QString& path);
    // The PDF for printing, in a private temporary folder that lives as long as this detail.
    // Empty when it could not be written (the reason is shown).
    QString writePrintFile();

    // Prints the order's PDF through the print dialog, under the job title
    // "Merovant — Purchase Order PO-0007"; the print client runs on the device runner. The print
    // status says "Printing…" meanwhile and "Sent to the printer." once the printing system has
    // it ("Saved as {file name}." for the dialog's Save as PDF File…); a file that cannot be
    // written or a job the printing system refuses or holds (a paused queue) is shown as the
    // error, or in the workspace's notice when this screen has gone; a cancelled dialog is not
    // shown. One print at a time.
    void printOrder();
    // What the last print came to, or that it is under way; empty before any.
    const QString& printStatus() const { return m_printStatus; }

    // The message for the supplier, worked out now.
    QString emailText() const;

signals:
    void orderChanged();
    void errorChanged();
    void searchChanged();
    void printStatusChanged();
    // Leaving the order, or saving what was typed, was refused for a figure a line refused
    // (refusedField()).
    void leaveRefused();

private:
    // Runs a service call: its refusal or failure goes into errorMessage, success clears it.
    template <class F> bool run(F&& call);
    // Saves the pending edits of this detail; a failure is shown and undoes exactly them.
    bool saveOwnEdits();
    void setError(const QString& message);
    void setPrintStatus(const QString& status);
    void refuseLine(const PurchaseOrderLine& line, PurchaseOrderLineEditor::Field field, const QString& message);
    PurchaseOrderLineEditor& typing(const PurchaseOrderLine& line);
    // Hands every line's typed figures on; false when one was refused or could not be saved.
    bool commitLines();

    // Whether the stock item's row, with its search text, matches the product search.
    bool found(const Product& product, QStringView searchText) const;

    PurchaseOrder& m_order;
    // The stock items the search finds, and those of the order's supplier at or under their
    // reorder level (filtered for `m_lowStockOf`, the supplier name they were last filtered for);
    // both follow the list screen's stock items.
    RecordFilterModel* m_found = nullptr;
    RecordFilterModel* m_lowStock = nullptr;
    mutable QString m_lowStockOf;
    std::vector<Supplier*> m_suppliers;
    AppEnvironment* m_environment;
    SessionStore* m_session;
    // The notes and needed-by date as last saved: a failed save puts exactly these back.
    QString m_savedNotes;
    std::optional<QDateTime> m_savedExpectedDate;
    // Shared with a print job under way: its file stays until the printing system has it.
    std::shared_ptr<WorkFolder> m_printFolder;
    QString m_productSearch;
    // What was typed into the lines' fields since it was last handed on, by line id.
    std::map<QUuid, PurchaseOrderLineEditor> m_typing;
    RefusedEntries m_refused;
    QString m_foldedSearch;
    QString m_errorMessage;
    QString m_printStatus;
    bool m_printing = false;
};
