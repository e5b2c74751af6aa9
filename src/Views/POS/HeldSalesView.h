#pragma once

#include <QDialog>
#include <QHash>
#include <QUuid>

class EmptyStateView;
class HeldSale;
class POSWorkspaceModel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The sheet of carts waiting on hold, newest first, each with Recall and Cancel, as the
// workspace's model lists them. A held sale keeps its row while it is listed, so the buttons stay
// where they are while others come and go. From the keyboard the newest is chosen first, Up and
// Down choose another, and Return recalls the chosen one. It changes nothing itself: the
// workspace carries out what the signals ask.
class HeldSalesView : public QDialog {
    Q_OBJECT
public:
    explicit HeldSalesView(POSWorkspaceModel& model, QWidget* parent = nullptr);

    // Escape and the window's close button are Close.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void recallRequested(HeldSale* heldSale);
    void cancelRequested(HeldSale* heldSale);
    void closeRequested();

private:
    // Brings the rows in line with the model's.
    void updateRows();
    QWidget* makeRow(const QUuid& id);
    void recall(const QUuid& id);
    // Moves the keyboard to the same button `step` rows away; false at either end.
    bool moveChoice(QWidget* from, int step);

    POSWorkspaceModel& m_model;
    QStackedWidget* m_stack;
    EmptyStateView* m_empty;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rowsLayout;
    QHash<QUuid, QWidget*> m_rows;
};
