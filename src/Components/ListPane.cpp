#include "Components/ListPane.h"

#include "Components/EmptyStateView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kListPaneIdRole = Qt::UserRole + 1;
} // namespace

ListPane::ListPane(EmptyStateView* placeholder, const QString& listName, QWidget* parent) : QWidget(parent), m_placeholder(placeholder)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_top = new QVBoxLayout;
    m_top->setSpacing(0);
    column->addLayout(m_top);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_stack = new QStackedWidget(this);
    m_placeholder->setParent(m_stack);
    m_list = new QListWidget(m_stack);
    m_list->setObjectName(listName);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_placeholder);
    column->addWidget(divider);
    column->addWidget(m_stack, 1);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const auto picked = m_list->selectedItems();
        if (!m_syncing && !picked.isEmpty())
            emit chosen(picked.front()->data(kListPaneIdRole).toUuid());
    });
}

QBoxLayout* ListPane::addHeaderRow(int bottom)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, bottom);
    m_top->addLayout(row);
    return row;
}

void ListPane::clear()
{
    m_syncing = true;
    m_list->clear();
    m_syncing = false;
}

void ListPane::addRow(QWidget* row, const QUuid& id, const QString& accessibleName)
{
    auto* item = new QListWidgetItem;
    item->setData(kListPaneIdRole, id);
    item->setData(Qt::AccessibleTextRole, accessibleName);
    row->setParent(m_list);
    item->setSizeHint(row->sizeHint());
    m_syncing = true;
    m_list->addItem(item);
    m_list->setItemWidget(item, row);
    m_syncing = false;
}

void ListPane::finishRows() { m_stack->setCurrentWidget(m_list->count() == 0 ? static_cast<QWidget*>(m_placeholder) : m_list); }

void ListPane::select(const std::optional<QUuid>& id)
{
    m_syncing = true;
    QListWidgetItem* current = nullptr;
    for (int i = 0; id && i < m_list->count(); ++i)
        if (m_list->item(i)->data(kListPaneIdRole).toUuid() == *id)
            current = m_list->item(i);
    if (current)
        m_list->setCurrentItem(current);
    else
        m_list->clearSelection();
    m_syncing = false;
}
