#pragma once

#include "Components/PaintedRowDelegate.h"

#include <functional>

class QAbstractItemView;

// Rows shown as widgets over a record model (the purchase orders, the appointment book): each row
// gets a widget made for it when it comes into the list and a new one when the model announces it
// changed; the delegate draws the row's background (its selection) under it and makes the row as
// tall as its widget. Rows that move or go take their widgets with them, so the list keeps its
// selection and its scroll position while the records change.
//
//     new WidgetRowDelegate(m_listPane->view(), [vm](const QModelIndex& row) -> QWidget* {
//         const PurchaseOrder* order = vm->orderAt(row.row());
//         return order ? purchaseOrderRow(*order) : nullptr;
//     });
class WidgetRowDelegate : public PaintedRowDelegate {
    Q_OBJECT
public:
    // The row's widget; none leaves the row empty.
    using Make = std::function<QWidget*(const QModelIndex& row)>;

    // Becomes the view's delegate, a child of it; the view shows its model already, and its rows
    // get their widgets at once.
    WidgetRowDelegate(QAbstractItemView* view, Make make);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void makeWidgets(int first, int last);

    QAbstractItemView* m_view;
    Make m_make;
};
