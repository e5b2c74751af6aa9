#pragma once

#include <QSortFilterProxyModel>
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
class RecordFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using Accepts = std::function<bool(const Record&)>;
    using AcceptsSearched = std::function<bool(const Record&, QStringView searchText)>;

    explicit RecordFilterModel(RecordTableModel* rows, QObject* parent = nullptr);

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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    RecordTableModel* m_rows;
    Accepts m_accepts;
    AcceptsSearched m_acceptsSearched;
    // While narrowing: by source row, whether it was shown.
    std::vector<char> m_shownBefore;
    bool m_narrowing = false;
};
