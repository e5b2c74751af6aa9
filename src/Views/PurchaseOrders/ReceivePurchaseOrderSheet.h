#pragma once

#include <QDialog>
#include <vector>

class AppEnvironment;
class MessageLabel;
class PurchaseOrder;
class QLabel;
class QLineEdit;
class ReceivePurchaseOrderViewModel;
class SessionStore;

// Books a delivery in against one order: what arrived of each line still to come and what each
// unit cost, with the effect on stock and cost shown as it is typed. Receive into Stock hands it
// to the purchase-order service and closes the sheet when it was received.
class ReceivePurchaseOrderSheet : public QDialog {
    Q_OBJECT
public:
    ReceivePurchaseOrderSheet(PurchaseOrder& order, AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    ReceivePurchaseOrderViewModel& viewModel() const { return *m_viewModel; }

private:
    struct EntryWidgets {
        QLabel* preview;
        QLineEdit* quantity;
        QLineEdit* cost;
    };

    void syncFromViewModel();
    void receive();

    ReceivePurchaseOrderViewModel* m_viewModel;
    std::vector<EntryWidgets> m_entries;
    QLabel* m_total;
    MessageLabel* m_error;
};
