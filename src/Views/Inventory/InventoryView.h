#pragma once

#include "Views/Inventory/StockAdjustmentSheet.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class InventoryViewModel;
class ListPane;
class Product;
class ProductInventoryDetail;
class QLineEdit;
class QStackedWidget;
class SessionStore;

// The stock-keeping screen: the inventory items with the stock value and the low-stock count
// above them, a search, and the selected product's stock detail and history. It only reads
// records; every change goes through the adjustment sheet, and the view model follows the store,
// changing the rows in place: the selected product stays selected and the list where it was.
class InventoryView : public QWidget {
    Q_OBJECT
public:
    // Without an environment there is no store to read and the screen stays empty.
    InventoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    InventoryViewModel& viewModel() const { return *m_viewModel; }
    // Looked up among all products, not only the listed ones; none when it is gone.
    Product* selectedProduct() const;
    // The adjustment sheet while it is open.
    StockAdjustmentSheet* adjustSheet() const { return m_sheet; }

public slots:
    // Opens the adjustment sheet for the selected product (window-modal, does not block).
    void showAdjustSheet();

private:
    void rebuildSummary();
    void rebuildDetail();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    InventoryViewModel* m_viewModel;

    QWidget* m_summary;
    QLineEdit* m_search;
    EmptyStateView* m_noItems;
    ListPane* m_listPane;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    ProductInventoryDetail* m_detail;
    QPointer<StockAdjustmentSheet> m_sheet;
};
