#pragma once

#include <QWidget>
#include <array>

class MessageLabel;
class PurchaseOrderDetailViewModel;
class PurchaseOrderLine;
class QLabel;
class QLineEdit;
class QToolButton;

// One line of the order's lines grid: product, ordered, received, unit cost, amount and remove.
// While the order may change, quantity and cost are fields whose text the detail's view model
// holds; Return in either, or the focus leaving both, hands what was edited to it, which passes it
// to the service. A figure refused stays in its field, its message right under the figures.
class PurchaseOrderLineRow : public QWidget {
    Q_OBJECT
public:
    // The grid's columns: Product, Ordered, Received, Unit Cost, Amount and remove. The product
    // column takes the room the others leave, between these bounds, and its name wraps; the
    // others are as wide as their widest cell (the header's included), so the grid fits the
    // smallest window.
    static constexpr int columnCount = 6;
    static constexpr int productMinimumWidth = 88;
    static constexpr int productMaximumWidth = 320;
    // Room between a column's content and the next column.
    static constexpr int columnGap = 8;
    using ColumnWidths = std::array<int, columnCount>;
    // Makes the widget a cell of the product column (a row's, the heading's): added to its row
    // with a stretch of 1, it takes the room the others leave, between the bounds above.
    static void inProductColumn(QWidget* cell);

    PurchaseOrderLineRow(PurchaseOrderLine& line, PurchaseOrderDetailViewModel& viewModel, bool editable, QWidget* parent = nullptr);

    PurchaseOrderLine& line() const { return m_line; }
    // Reads the record again; the fields show what the view model holds for them.
    void refresh(bool editable);
    // Hands the edited figures on, then shows what is stored, or what was refused.
    void commit();
    // The field of the view model's field name (a line field of PurchaseOrderDetailViewModel).
    QWidget* field(const QString& name) const;
    // The width each cell's content asks for now, with its gap; none for the product.
    ColumnWidths wantedWidths() const;
    // Gives the cells the grid's column widths (the product's is left to the row's layout).
    void setColumnWidths(const ColumnWidths& widths);

signals:
    void removeRequested(PurchaseOrderLine* line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    PurchaseOrderLine& m_line;
    PurchaseOrderDetailViewModel& m_viewModel;
    bool m_editable;
    // The row's cells, one per column.
    std::array<QWidget*, columnCount> m_cells{};
    QLabel* m_ordered;
    QLineEdit* m_quantityField;
    QLabel* m_unit;
    QLabel* m_received;
    QLabel* m_cost;
    QLineEdit* m_costField;
    QLabel* m_amount;
    QToolButton* m_remove;
    MessageLabel* m_message;
};
