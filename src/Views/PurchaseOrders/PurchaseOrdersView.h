#pragma once

#include <QPointer>
#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class ListPane;
class MessageLabel;
class PurchaseOrderDetailView;
class PurchaseOrdersViewModel;
class QAbstractButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SessionStore;

// The purchase-orders screen: the store's orders with an All/Open switch, a search and the two
// buttons that start orders on the left; the selected order in its detail on the right. The view
// model follows the store; the list changes its rows in place, so a change to the selected order
// (Mark as Sent, a delivery) leaves it selected and the list where it was.
class PurchaseOrdersView : public QWidget {
    Q_OBJECT
public:
    // Without an environment there is no store: the screen stays empty and its buttons do nothing.
    PurchaseOrdersView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    PurchaseOrdersViewModel& viewModel() const { return *m_viewModel; }
    // The detail of the selected order; none while nothing is selected.
    PurchaseOrderDetailView* detail() const;

private:
    void showListState();
    void rebuildDetail();
    void showError();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    PurchaseOrdersViewModel* m_viewModel;

    QPushButton* m_newOrderButton;
    QPushButton* m_lowStockButton;
    QLineEdit* m_search;
    QAbstractButton* m_allButton;
    QAbstractButton* m_openButton;
    MessageLabel* m_message;
    EmptyStateView* m_noOrders;
    ListPane* m_listPane;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    QPointer<PurchaseOrderDetailView> m_detail;
};
