#pragma once

#include <QRect>
#include <QUuid>
#include <QWidget>
#include <optional>

class EmptyStateView;
class QAbstractItemModel;
class QAbstractItemView;
class QBoxLayout;
class QLineEdit;
class QStackedWidget;

// The left pane of a list-and-detail screen: header rows the screen fills, a divider, and the
// list of records or, while it shows no row, a placeholder.
//
// The list shows a model whose rows carry their record's id in RecordTableModel::IdRole — the
// view model's RecordTableModel, or a RecordFilterModel over it — drawn by a delegate
// (RecordRowDelegate for a name over a second line with a badge, or a screen's own
// PaintedRowDelegate). Because the model changes rows in place, a refresh keeps the selection and
// the scroll position:
//
//     m_listPane = new ListPane(vm->listModel(), noSuppliers, QStringLiteral("supplierList"), split);
//     m_listPane->view()->setItemDelegate(new RecordRowDelegate(m_listPane->view()));
//     connect(m_listPane, &ListPane::chosen, vm, &SuppliersViewModel::select);   // a person's choice
//     connect(vm, &SuppliersViewModel::selectionChanged, ... m_listPane->select(vm->selectedID()));
//
// The selection is set by id and follows the rows through inserts, moves and filtering; a row
// that leaves the list takes the selection with it without choosing another. A selected row that
// was in sight when the rows moved (renamed, it sorts elsewhere) is brought back into sight; one
// the person had scrolled away from is left where it is. Only a person's choice (a click, the
// arrow keys) is announced. Shape::Table shows the model's columns with
// their headers instead of one column of rows.
class ListPane : public QWidget {
    Q_OBJECT
public:
    enum class Shape { List, Table };

    ListPane(QAbstractItemModel* model, EmptyStateView* placeholder, const QString& listName, QWidget* parent = nullptr,
             Shape shape = Shape::List);

    // A new row above the divider, `sides` in from the sides, `top` from above and `bottom` from
    // below.
    QBoxLayout* addHeaderRow(int bottom = 12, int top = 12, int sides = 12);
    // A search field at the start of the row, taking the row's spare width and never narrower
    // than its hint, with a clear button.
    QLineEdit* addSearchField(QBoxLayout* row, const QString& objectName, const QString& placeholder);
    // The placeholder stands for no record at all rather than for no row shown: it shows while
    // `records` (the model under the list's filter) has no row, and a search that finds nothing
    // leaves an empty list.
    void setPlaceholderFor(QAbstractItemModel* records);

    // The list (a QListView or a QTableView).
    QAbstractItemView* view() const { return m_view; }

    // Selects the row of the record and brings it into sight, or selects none when the record is
    // not listed; the record's row is selected again whenever it comes back into the list. A null
    // id selects none.
    void select(const std::optional<QUuid>& id);
    const std::optional<QUuid>& selectedID() const { return m_selectedID; }


signals:
    void chosen(const QUuid& id);

private:
    void onSelectionChanged();
    // After the model changed its rows: the selected record's row selected again, none when gone.
    void followRows();
    void showRow(bool bringIntoSight);
    void showPlaceholderWhenEmpty();
    // Before the rows change, where the selected row is drawn if in sight; once they have (at the
    // end of the event-loop turn, after every change of it), the row is brought back into sight
    // if it moved out.
    void noteSight();
    void keepChosenInSight();
    QModelIndex chosenRow() const;

    QBoxLayout* m_top = nullptr;
    QStackedWidget* m_stack = nullptr;
    EmptyStateView* m_placeholder = nullptr;
    QAbstractItemView* m_view = nullptr;
    QAbstractItemModel* m_placeholderFor = nullptr;
    std::optional<QUuid> m_selectedID;
    // Set while the pane itself selects, and while the model moves rows: the selection model's
    // own changes then are nobody's choice.
    bool m_syncing = false;
    int m_rowsChanging = 0;
    bool m_sightNoted = false;
    QRect m_sightBefore;
};
