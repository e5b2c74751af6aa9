/*
 * Builds a pane of header rows, a divider and a stack that switches between a placeholder and a
 * list or table view. The selection is kept as a record id rather than a row. Each "about to
 * change" signal from the model raises a counter and notes where the chosen row is drawn. The
 * matching end signal lowers the counter, and at zero the id's row is selected again. A queued
 * call then scrolls that row back into sight if it was visible before. Selection changes are
 * announced through chosen only when they come from the person, never while the pane itself
 * selects or the rows are changing.
 */
#include "Components/ListPane.h"

#include "Components/EmptyStateView.h"
#include "Components/PlaceholderWidth.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kListPaneIdRole = RecordTableModel::IdRole;

// The row of the record in the model (a RecordTableModel or a RecordFilterModel), by its id.
QModelIndex listPaneRowOf(const QAbstractItemModel* model, const QUuid& id)
{
    // A model of neither kind leaves -1, so no row is found and nothing gets selected.
    int row = -1;
    if (auto* rows = qobject_cast<const RecordTableModel*>(model))
        row = rows->rowOf(id);
    else if (auto* shown = qobject_cast<const RecordFilterModel*>(model))
        row = shown->rowOf(id);
    return row < 0 ? QModelIndex() : model->index(row, 0);
}

} // namespace

ListPane::ListPane(QAbstractItemModel* model, EmptyStateView* placeholder, const QString& listName, QWidget* parent, Shape shape)
    : QWidget(parent)
{
    QAbstractItemView* view = nullptr;
    if (shape == Shape::Table) {
        auto* table = new QTableView;
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        view = table;
    } else {
        auto* list = new QListView;
        // All rows share one size, so the view measures one row instead of every row.
        list->setUniformItemSizes(true);
        view = list;
    }
    view->setObjectName(listName);
    // With at most one selected row, onSelectionChanged can take the first selected index as the
    // choice.
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_placeholder = placeholder;
    m_view = view;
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
    // Both widgets move into the stack; the placeholder shows first until showPlaceholderWhenEmpty
    // checks the rows.
    m_placeholder->setParent(m_stack);
    m_view->setParent(m_stack);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_placeholder);
    column->addWidget(divider);
    column->addWidget(m_stack, 1);

    // Heard before the view and its selection model hear them: what they select while rows come
    // and go (the next row after a removed current one) is nobody's choice.
    auto starts = [this] {
        // The counter lets overlapping changes nest: with two started, followRows runs only after
        // the second ends.
        ++m_rowsChanging;
        noteSight();
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, starts);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, starts);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, starts);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, starts);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, starts);
    view->setModel(model);
    // Heard after them: the selected record's row is selected again, or none.
    auto ends = [this] {
        // An end signal with no start seen leaves the counter at zero instead of driving it
        // negative.
        if (m_rowsChanging > 0 && --m_rowsChanging == 0)
            followRows();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, ends);
    connect(model, &QAbstractItemModel::rowsRemoved, this, ends);
    connect(model, &QAbstractItemModel::rowsMoved, this, ends);
    connect(model, &QAbstractItemModel::layoutChanged, this, ends);
    connect(model, &QAbstractItemModel::modelReset, this, ends);
    // The view creates its selection model in setModel, so this connection has to come after that
    // call.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListPane::onSelectionChanged);
    showPlaceholderWhenEmpty();
}

QBoxLayout* ListPane::addHeaderRow(int bottom, int top, int sides)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(sides, top, sides, bottom);
    m_top->addLayout(row);
    return row;
}

QLineEdit* ListPane::addSearchField(QBoxLayout* row, const QString& objectName, const QString& placeholder)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    PlaceholderWidth::keepWhole(field);
    row->addWidget(field, 1);
    return field;
}

void ListPane::select(const std::optional<QUuid>& id)
{
    // A null id counts the same as no id, so select(QUuid()) clears the selection.
    const std::optional<QUuid> chosen = id && !id->isNull() ? id : std::nullopt;
    // Another record is brought into sight; the same one again (after a refresh) leaves the list
    // scrolled where the person left it.
    const bool another = chosen != m_selectedID;
    m_selectedID = chosen;
    showRow(another);
}

void ListPane::onSelectionChanged()
{
    if (m_syncing || m_rowsChanging > 0)
        return;
    const QModelIndexList picked = m_view->selectionModel()->selectedIndexes();
    // A cleared selection is never announced; only picking a row tells the view model anything.
    if (picked.isEmpty())
        return;
    const QUuid id = picked.front().data(kListPaneIdRole).toUuid();
    // Reselecting the record already held raises no second chosen signal.
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit chosen(id);
}

void ListPane::followRows()
{
    showRow(false);
    showPlaceholderWhenEmpty();
}

void ListPane::showRow(bool bringIntoSight)
{
    QItemSelectionModel* selection = m_view->selectionModel();
    const QModelIndex row = m_selectedID ? listPaneRowOf(m_view->model(), *m_selectedID) : QModelIndex();
    m_syncing = true;
    const bool scrolls = m_view->hasAutoScroll();
    // Auto-scroll is turned off while selecting unless the row should come into sight, so
    // setCurrentIndex does not scroll a list the person has left elsewhere; the old setting is put
    // back afterwards.
    m_view->setAutoScroll(bringIntoSight);
    if (row.isValid()) {
        // The row is left alone when it is already current and selected, which keeps the table's
        // current column instead of moving it to column 0.
        if (selection->currentIndex().row() != row.row() || !selection->isRowSelected(row.row()))
            selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (bringIntoSight)
            m_view->scrollTo(row);
    } else {
        // A record missing from the list clears the selection; because m_syncing is set, this is
        // not announced.
        selection->clear();
    }
    m_view->setAutoScroll(scrolls);
    m_syncing = false;
}

QModelIndex ListPane::chosenRow() const
{
    const QModelIndex row = m_selectedID ? listPaneRowOf(m_view->model(), *m_selectedID) : QModelIndex();
    // The current cell's column, so that a table is not scrolled sideways to its first column.
    const QModelIndex current = m_view->currentIndex();
    return row.isValid() && current.row() == row.row() ? current : row;
}

void ListPane::noteSight()
{
    // Only the first change in an event-loop turn takes a note, so one queued check covers them
    // all.
    if (m_sightNoted)
        return;
    m_sightNoted = true;
    const QModelIndex row = chosenRow();
    const QRect drawn = row.isValid() ? m_view->visualRect(row) : QRect();
    const QRect sight = m_view->viewport()->rect();
    // The old position counts only if the row overlapped the viewport. A row drawn at 400–420
    // under a viewport of 0–300 leaves a null rect, and it will not be scrolled back.
    m_sightBefore = drawn.isValid() && drawn.bottom() >= sight.top() && drawn.top() <= sight.bottom() ? drawn : QRect();
    QMetaObject::invokeMethod(this, &ListPane::keepChosenInSight, Qt::QueuedConnection);
}

void ListPane::keepChosenInSight()
{
    // Cleared first, so the next change of rows takes a fresh note.
    m_sightNoted = false;
    const QModelIndex row = chosenRow();
    if (m_sightBefore.isNull() || !row.isValid())
        return;
    const QRect drawn = m_view->visualRect(row);
    const QRect sight = m_view->viewport()->rect();
    // Nothing scrolls when the row is drawn where it was, or when it lies wholly inside the
    // viewport.
    if (drawn == m_sightBefore || (drawn.top() >= sight.top() && drawn.bottom() <= sight.bottom()))
        return;
    // EnsureVisible scrolls only as far as needed to show the row.
    m_view->scrollTo(row, QAbstractItemView::EnsureVisible);
}

void ListPane::setPlaceholderFor(QAbstractItemModel* records)
{
    m_placeholderFor = records;
    // Moves and layout changes do not change the count, so only inserts, removals and resets are
    // heard.
    for (auto rowsChanged : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(records, rowsChanged, this, &ListPane::showPlaceholderWhenEmpty);
    connect(records, &QAbstractItemModel::modelReset, this, &ListPane::showPlaceholderWhenEmpty);
    showPlaceholderWhenEmpty();
}

void ListPane::showPlaceholderWhenEmpty()
{
    // Without setPlaceholderFor, the view's own model decides, so a search that finds nothing also
    // shows the placeholder.
    const QAbstractItemModel* records = m_placeholderFor ? m_placeholderFor : m_view->model();
    m_stack->setCurrentWidget(records->rowCount() == 0 ? static_cast<QWidget*>(m_placeholder) : m_view);
}
