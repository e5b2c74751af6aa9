#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class AppEnvironment;
class MessageLabel;
class Product;
class PurchaseOrder;
class PurchaseOrderDetailViewModel;
class PurchaseOrderEmailSheet;
class PurchaseOrderLineRow;
class PurchaseOrderStatusBadge;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ReceivePurchaseOrderSheet;
class RecordTableModel;
class SessionStore;
class Supplier;

// One purchase order in the detail pane: header with supplier, needed-by date and notes; the
// lines with the product search and the supplier's low-stock suggestion; the actions its status
// offers; the deliveries received on it.
class PurchaseOrderDetailView : public QWidget {
    Q_OBJECT
public:
    // `stockItems`: the list screen's (PurchaseOrdersViewModel::stockItems()).
    PurchaseOrderDetailView(PurchaseOrder& order, RecordTableModel* stockItems, std::vector<Supplier*> suppliers,
                            AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    PurchaseOrder& order() const;
    PurchaseOrderDetailViewModel& viewModel() const { return *m_viewModel; }
    // The store changed: the order is shown again with the suppliers as read again.
    void storeChanged(std::vector<Supplier*> suppliers);
    // The sheets while they are open.
    ReceivePurchaseOrderSheet* receiveSheet() const;
    PurchaseOrderEmailSheet* emailSheet() const;

signals:
    // The user is finished with the order (Save, or a deletion): the host closes the detail.
    void done();

private:
    void scheduleRefresh();
    void refresh();
    void rebuildLines();
    // Gives the keyboard to the line field whose figure was refused, if any.
    void focusRefusedField();
    // Each figure column of the lines grid as wide as its widest cell, the heading's included.
    void alignLineColumns();
    void rebuildSuggestions();
    void rebuildDeliveries();
    void exportPDF();
    void printOrder();
    void showReceiveSheet();
    void showEmailSheet();
    // An empty cancel label gives the usual "Cancel".
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                 const QString& cancelLabel = QString());

    AppEnvironment* m_environment;
    SessionStore* m_session;
    PurchaseOrderDetailViewModel* m_viewModel;
    bool m_refreshScheduled = false;

    QLabel* m_number;
    PurchaseOrderStatusBadge* m_badge;
    QLabel* m_value;
    QComboBox* m_supplierPicker;
    MessageLabel* m_contact;
    QCheckBox* m_neededBy;
    QDateEdit* m_neededByDate;
    QLineEdit* m_notes;
    QLabel* m_noLines;
    QWidget* m_linesGrid;
    std::array<QLabel*, 6> m_headerCells{};
    QVBoxLayout* m_linesColumn;
    std::vector<PurchaseOrderLineRow*> m_rows;
    QWidget* m_addControls;
    QLineEdit* m_productSearch;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionsColumn;
    QPushButton* m_addLowStock;
    QWidget* m_receivedRow;
    QLabel* m_receivedValue;
    MessageLabel* m_error;
    QPushButton* m_markSent;
    QPushButton* m_receive;
    QPushButton* m_exportPDF;
    QPushButton* m_print;
    QPushButton* m_emailText;
    QPushButton* m_closeShort;
    QPushButton* m_cancel;
    QPushButton* m_delete;
    QPushButton* m_save;
    QWidget* m_deliveriesSection;
    QVBoxLayout* m_deliveriesColumn;
    QPointer<ReceivePurchaseOrderSheet> m_receiveSheet;
    QPointer<PurchaseOrderEmailSheet> m_emailSheet;
};
