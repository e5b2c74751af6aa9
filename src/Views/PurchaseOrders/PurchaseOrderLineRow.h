#pragma once

#include "ViewModels/PurchaseOrderLineEditor.h"

#include <QWidget>
#include <array>

class PurchaseOrderLine;
class QLabel;
class QLineEdit;
class QToolButton;

// One line of the order's lines grid: product, ordered, received, unit cost, amount and remove.
// While the order may change, quantity and cost are fields; Return in either, or the focus
// leaving both, hands what was edited to the host, which passes it to the service.
class PurchaseOrderLineRow : public QWidget {
    Q_OBJECT
public:
    // The widths of the grid's columns, shared with the header row.
    static const std::array<int, 6>& columnWidths();

    PurchaseOrderLineRow(PurchaseOrderLine& line, bool editable, QWidget* parent = nullptr);

    PurchaseOrderLine& line() const { return m_line; }
    // Reads the record again (the fields keep what is being typed unless `reloadFields`).
    void refresh(bool editable, bool reloadFields = false);
    // Hands the edited figures on, then shows what is stored.
    void commit();

signals:
    void changeRequested(PurchaseOrderLine* line, double quantity, double unitCost);
    // An edit the row could not read as a number (grouped thousands); nothing was sent.
    void inputRefused(const QString& message);
    void removeRequested(PurchaseOrderLine* line);

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    PurchaseOrderLine& m_line;
    PurchaseOrderLineEditor m_editor;
    bool m_editable;
    QLabel* m_ordered;
    QWidget* m_quantityCell;
    QLineEdit* m_quantityField;
    QLabel* m_unit;
    QLabel* m_received;
    QLabel* m_cost;
    QLineEdit* m_costField;
    QLabel* m_amount;
    QToolButton* m_remove;
};
