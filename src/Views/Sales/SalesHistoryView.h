#pragma once

#include <QPointer>
#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class ListPane;
class QDateEdit;
class QLineEdit;
class QListView;
class QStackedWidget;
class ReceiptView;
class SaleDetailView;
class SalesHistoryViewModel;
class SessionStore;
class VoidSaleSheet;

// The sales history: the sales and refunds of the chosen days on the left (a cashier's own, or
// everyone's for an administrator), searchable by receipt, customer or cashier; the chosen one in
// full on the right, where its receipt is reprinted, exported or sent and the sale voided. Only
// the days shown are read; the list follows new sales, refunds and voids as they are saved,
// changing its rows in place, so the chosen sale stays selected and the list where it was.
class SalesHistoryView : public QWidget {
    Q_OBJECT
public:
    // Without an environment the list stays empty.
    SalesHistoryView(AppEnvironment* environment, SessionStore& session, QWidget* parent = nullptr);

    SalesHistoryViewModel& viewModel() const { return *m_viewModel; }
    QListView* list() const { return m_list; }
    SaleDetailView* detail() const;
    ReceiptView* receiptSheet() const;
    VoidSaleSheet* voidSheet() const;

public slots:
    void reprintSelected();
    void voidSelected();

private:
    void showDetail();

    AppEnvironment* m_environment;
    SessionStore& m_session;
    SalesHistoryViewModel* m_viewModel;
    QLineEdit* m_search;
    QDateEdit* m_from;
    QDateEdit* m_to;
    EmptyStateView* m_noSales;
    ListPane* m_listPane;
    QListView* m_list;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    QPointer<SaleDetailView> m_detail;
    QPointer<ReceiptView> m_receipt;
    QPointer<VoidSaleSheet> m_voidSheet;
};
