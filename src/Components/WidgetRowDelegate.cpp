/*
 * Puts a made widget over each top-level row of the view's model and rebuilds it when the model
 * signals a change. The delegate itself only paints the row background and gives each widget's
 * size hint as the row size.
 */
#include "Components/WidgetRowDelegate.h"

#include <QListView>
#include <QWidget>

WidgetRowDelegate::WidgetRowDelegate(QAbstractItemView* view, Make make) : PaintedRowDelegate(view), m_view(view), m_make(std::move(make))
{
    // Rows are as tall as their widgets, which need not be alike.
    if (auto* list = qobject_cast<QListView*>(view))
        list->setUniformItemSizes(false);
    view->setItemDelegate(this);
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        // Child rows are ignored; only top-level inserts build widgets.
        if (!parent.isValid())
            makeWidgets(first, last);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { makeWidgets(from.row(), to.row()); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { makeWidgets(0, m_view->model()->rowCount() - 1); });
    // With an empty model, rowCount minus one is -1, so the loop makes nothing.
    makeWidgets(0, model->rowCount() - 1);
}

void WidgetRowDelegate::makeWidgets(int first, int last)
{
    const QAbstractItemModel* model = m_view->model();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model->index(row, 0);
        // The widget it replaces is deleted later by the view; hidden now, it is not drawn under
        // the new one meanwhile.
        if (QWidget* old = m_view->indexWidget(index))
            old->hide();
        m_view->setIndexWidget(index, m_make(index));
        // Makes the view measure the row again, since the new widget's height can differ from the
        // old one's.
        emit sizeHintChanged(index);
    }
}

void WidgetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only the background is painted, because the row's widget covers the content.
    drawBackground(painter, option, index);
}

QSize WidgetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (const QWidget* widget = m_view->indexWidget(index))
        return widget->sizeHint();
    return PaintedRowDelegate::sizeHint(option, index);
}
