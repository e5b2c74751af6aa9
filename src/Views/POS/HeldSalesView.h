#pragma once

#include <QDialog>

class EmptyStateView;
class HeldSale;
class ModelContext;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
template <class T> class LiveQuery;

// The sheet of carts waiting on hold, newest first, each with Recall and Cancel. It changes
// nothing itself: the workspace carries out what the signals ask.
class HeldSalesView : public QDialog {
    Q_OBJECT
public:
    explicit HeldSalesView(ModelContext& context, QWidget* parent = nullptr);

    // Escape and the window's close button are Close.
    void reject() override;

signals:
    void recallRequested(HeldSale* heldSale);
    void cancelRequested(HeldSale* heldSale);
    void closeRequested();

private:
    void rebuild();

    LiveQuery<HeldSale>* m_heldSales;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_list = nullptr;
};
