#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QUuid>
#include <functional>
#include <vector>

class Record;
class RecordTableModel;

// The rows of a RecordTableModel that a screen's search (or any other filter) lets through, in the
// same order. The view model owns it beside the table, gives it the test, and calls refilter()
// when the test's inputs change (the search text); rows are then hidden and shown in place. A row
// whose record changes is tested again by itself.
//
//     m_shown = new RecordFilterModel(m_rows, this);
//     m_shown->setAccepts([this](const Record& r) { return matches(static_cast<const Supplier&>(r), m_search); });
//     void setSearchText(const QString& t) { m_search = t; m_shown->refilter(); }
//
// The same test answers the view model's own "which records are listed" (one filter, not two):
// accepts(record).
//
// A search over many rows takes each row's search text as the table keeps it
// (RecordTableModel::setSearchTexts) beside its record: setAccepts(AcceptsSearched).
//
// It keeps the table's rows it shows as one ascending list, so a row of the table that moves,
// comes or goes shifts that list without testing any other row, and a view asks for an index in
// constant time: a list of 100,000 rows lays out and follows a rename quickly. A change that shows
// or hides rows in more than a few runs comes as one layout change, each persistent index on its
// record.
class RecordFilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    using Accepts = std::function<bool(const Record&)>;
    using AcceptsSearched = std::function<bool(const Record&, QStringView searchText)>;

    explicit RecordFilterModel(RecordTableModel* rows, QObject* parent = nullptr);
    ~RecordFilterModel() override;

    // None lets every row through.
    void setAccepts(Accepts accepts);
    void setAcceptsSearched(AcceptsSearched accepts);
    void refilter();
    // As refilter(), for a test that now refuses every row it refused before (a search that grew
    // by a letter): only the rows shown are tested again.
    void narrow();
    bool accepts(const Record& record) const;

    // -1 when the record is not listed or hidden.
    int rowOf(const QUuid& id) const;
    QUuid idAt(int row) const;
    Record* recordAt(int row) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

private:
    bool passes(int sourceRow) const;
    // Where the table's row is or would be among the rows shown.
    int shownBefore(int sourceRow) const;
    // Shows these rows of the table (ascending) instead, with the fewest signals.
    void show(std::vector<int> rows);
    // Shows these rows of the table (ascending, all lying between our rows from-1 and to) instead of
    // our rows from..to-1; the others are not visited.
    void showIn(int from, int to, std::vector<int> rows);
    void rowsCame(int first, int last);
    void rowsGoing(int first, int last);
    void rowsWent(int first, int last);
    void rowsMoving(int first, int last, int destination);
    void rowsMoved(int first, int last, int destination);
    void layoutChanging();
    void layoutChangedInTable();
    void cellsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

    RecordTableModel* m_rows;
    Accepts m_accepts;
    AcceptsSearched m_acceptsSearched;
    // The table's rows shown, in order: the row shown at i is the table's m_shown[i].
    std::vector<int> m_shown;
    // Between a table's announcement and its end: the rows of ours it removes or moves, if any.
    int m_goingFrom = -1, m_goingTo = -1;
    int m_movingTo = -1;
    bool m_moving = false;
    QModelIndexList m_layoutBefore;
    QList<QPersistentModelIndex> m_layoutInTable;
};
