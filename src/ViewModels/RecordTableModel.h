#pragma once

#include "Utilities/ExactSum.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

class ModelContext;
class Record;
class SortedReading;

// The one model of a list of records (customers, suppliers, staff, products, orders, held sales,
// audit entries…): one row per record, keyed by the record's id. Each setRecords() compares the
// new list with the rows shown and removes, inserts, moves and changes rows in place — it never
// resets; many changes at once come as one layout change — so a view keeps its selection, its
// current row and its scroll position, and a row's buttons stay where they are, across every
// refresh.
//
// The view model owns it, says what a cell shows, and hands it the records, sorted as listed, on
// each refresh (a StoreWatch tells it when):
//
//     m_rows = new RecordTableModel(RecordTableModel::cells<Supplier>([](const Supplier& s, int column, int role) -> QVariant {
//         if (role == Qt::DisplayRole) return column == 0 ? s.name() : s.phone();
//         if (role == RecordTableModel::DetailRole) return s.email();
//         return {};
//     }), this);
//     m_rows->setHeaders({QStringLiteral("Name"), QStringLiteral("Phone")});  // a table; one untitled column by default
//     m_rows->setRecords(suppliers);
//
// A kept row is announced changed (dataChanged) when one of its compared roles reads differently
// than when it was last shown; a row whose record was edited while what it shows stayed the same
// is announced in EditedRole alone, so a filter over the list tests it again (a product's barcode
// matched by a search) and a view merely draws it again. A list of many rows drawn from their own record (and a few others,
// such as the categories) names those others, and only the rows whose record was edited are read
// again: setRecords(products, categories). Roles too costly to read for every row (a customer's balance) are
// declared live instead: only the rows drawn read them, and each setRecords() announces them
// changed for every row. A list searched through many rows keeps each row's search text (see
// setSearchTexts()). A search or other filter goes through RecordFilterModel over this model;
// a list on screen is a ListPane over either.
//
// The rows point at the records, so a record must live as long as it is listed: a view model that
// lists history (read through a ReadScope) hands in the next list before it gives the last read
// back.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles every list understands; a screen's own roles start at FirstScreenRole.
    enum Role : int {
        IdRole = Qt::UserRole,  // the row's record id (QUuid), in every column
        DetailRole,             // a second line under the row's text
        BadgeRole,              // a short text at the row's trailing edge ("Owes ₵12.00", "Inactive")
        BadgeColorRole,         // the badge's colour (QColor); none draws it in the caption's shade
        EditedRole,             // only announced: the row's record was edited, nothing it shows changed
        FirstScreenRole = Qt::UserRole + 16,
    };

    // What a cell shows in a role; an invalid QVariant for nothing. Never called with IdRole.
    using Cells = std::function<QVariant(const Record& record, int column, int role)>;
    template <class T> static Cells cells(std::function<QVariant(const T&, int column, int role)> typed)
    {
        return [typed = std::move(typed)](const Record& r, int column, int role) { return typed(static_cast<const T&>(r), column, role); };
    }

    explicit RecordTableModel(Cells cells, QObject* parent = nullptr);
    ~RecordTableModel() override;

    // Column titles; their number is the number of columns.
    void setHeaders(const QStringList& headers);
    // The roles compared to find the rows that changed (display, detail, badge and its colour by
    // default).
    void setComparedRoles(QList<int> roles);
    // Roles read only where drawn, announced changed for every row on each setRecords().
    void setLiveRoles(QList<int> roles);
    // What a search looks through in each row, made from the record's own fields alone when the
    // row comes and whenever its record is edited, and kept in between: the rows' texts lie in one
    // block in row order, so a search over 100,000 rows reads through memory once rather than
    // visiting each record's fields (or a text of its own) wherever they lie.
    using SearchText = std::function<QString(const Record& record)>;
    void setSearchTexts(SearchText text);
    // A total over the rows of a figure each row's record gives (its stock value, 1 for a low
    // item): read when the row comes and whenever its record is edited, taken away when it goes,
    // and summed exactly, so that it reads as the sum over the rows made afresh would, without a
    // pass over them. Added before the rows come; returns the number total() takes.
    using Figure = std::function<double(const Record& record)>;
    int addTotal(Figure figure);
    double total(int number) const;
    // Empty without setSearchTexts() or outside the rows; valid until the next setRecords().
    QStringView searchTextAt(int row) const;
    // The text the record's row keeps, made afresh (for a record not listed).
    QString searchTextOf(const Record& record) const { return m_searchText ? m_searchText(record) : QString(); }

    // Shows these records in this order, changing the rows in place. A record listed twice shows
    // once, where it is first listed. The time taken follows the rows listed plus the rows that
    // change: a few changes come as row signals (inserts, removes, moves, changes); many at once
    // as one layout change that keeps every persistent index (the selection, the current row) on
    // its record. Every row's compared roles are read again.
    template <class T> void setRecords(const std::vector<T*>& records) { setEntries(entriesOf(records)); }
    // The same for rows whose compared roles come from their own record's fields and from these
    // others (the categories product rows name): only the rows whose record was edited since the
    // last reading (its Record::editStamp moved) or is another object are read again, unless one
    // of the others was edited, came or went since then.
    template <class T, class U> void setRecords(const std::vector<T*>& records, const std::vector<U*>& drawnFrom)
    {
        setEntries(entriesOf(records), entriesOf(drawnFrom));
    }
    // Which of the others a row is drawn from (a product's row, from its category), so that when
    // some of them change only their rows are read again.
    using DrawnOf = std::function<const Record*(const Record& record)>;
    template <class T> void setDrawnFrom(std::function<const Record*(const T&)> drawnOf)
    {
        m_drawnOf = [drawnOf = std::move(drawnOf)](const Record& r) { return drawnOf(static_cast<const T&>(r)); };
    }
    struct Entry {
        QUuid id;
        Record* record;
        quint64 stamp;  // the record's edit stamp, read with its id
    };
    void setEntries(std::vector<Entry> entries);
    void setEntries(std::vector<Entry> entries, const std::vector<Entry>& drawnFrom);

    // Lists the records of a reading, every record of a type in one order shared by the lists
    // over it (ModelContext::sortedReading()), that `listed` lets through (every one without it),
    // in that order, and follows the store from then on. Each readFollowed() places again only the
    // records the context's journal names as edited since the last one (ModelContext::editedSince),
    // each by a search among the rows in the reading's order, and tells the rows that changed as
    // setRecords(records, drawnFrom) does: a save in a catalogue of 100,000 products costs every
    // list over it a few searches, not a pass over its rows. Many edits at once, or a reading
    // sorted whole since (another language), are read whole, as setRecords() reads. `listed` reads
    // only the record's own fields.
    template <class T> void followReading(std::shared_ptr<SortedReading> reading, ModelContext& context, std::function<bool(const T&)> listed = {})
    {
        follow(std::move(reading), context, [](const Record& r) { return static_cast<const T&>(r).id(); },
               listed ? Listed([listed = std::move(listed)](const Record& r) { return listed(static_cast<const T&>(r)); }) : Listed());
    }
    // May throw StoreError (the type could not be read): the rows stay as they were.
    void readFollowed() { readFollowedWith(nullptr); }
    template <class U> void readFollowed(const std::vector<U*>& drawnFrom)
    {
        const std::vector<Entry> others = entriesOf(drawnFrom);
        readFollowedWith(&others);
    }

    // -1 when the record is not listed.
    int rowOf(const QUuid& id) const;
    QModelIndex indexOf(const QUuid& id, int column = 0) const;
    QUuid idAt(int row) const;
    // None outside the rows.
    Record* recordAt(int row) const;
    template <class T> T* at(int row) const { return static_cast<T*>(recordAt(row)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    template <class T> static std::vector<Entry> entriesOf(const std::vector<T*>& records)
    {
        std::vector<Entry> entries;
        entries.reserve(records.size());
        for (T* r : records)
            entries.push_back({r->id(), r, r->editStamp()});
        return entries;
    }
    enum class Reread { AllRows, EditedRows };
    struct DrawnFrom {
        QUuid id;
        const Record* record;
        quint64 stamp;
    };

    // What a row keeps that the readings seldom need, at one address while the row is listed: a
    // change renumbers only the rows it shifts, and only when someone asks where one is.
    struct Row {
        QList<QVariant> shown;  // the compared roles as last announced
        int row = -1;           // where it is, once m_numberedTo has passed it
        std::vector<double> figures;  // what it adds to each total, once counted
    };
    // A row as a reading goes through them all, in order.
    struct Slot {
        QUuid id;
        Record* record;
        std::unique_ptr<Row> row;
        quint64 stamp;              // the record's edit stamp in this reading
        const Record* shownRecord;  // whose roles `shown` holds, at this edit stamp; none while new
        quint64 shownStamp;
        qsizetype searchFrom;       // where shownRecord's search text lies in m_searchTexts
        qsizetype searchLength;
    };
    struct Placed;

    QList<QVariant> shownOf(const Record& record) const;
    // Where the row is now; numbers the rows up to it first when they moved.
    int rowNumber(const Row& row) const;
    void shifted(int from) const
    {
        if (from < m_numberedTo)
            m_numberedTo = from;
    }
    void removeRowsNotKept(int head, const std::vector<char>& kept);
    void placeRows(int head, const std::vector<Placed>& middle, const std::vector<bool>& keeps);
    void relayOut(int head, int oldEnd, const std::vector<Placed>& middle, const std::vector<char>& kept);
    Slot newSlot(const Entry& entry);
    void apply(std::vector<Entry> entries, Reread reread);
    using IdOf = std::function<QUuid(const Record&)>;
    using Listed = std::function<bool(const Record&)>;
    void follow(std::shared_ptr<SortedReading> reading, ModelContext& context, IdOf idOf, Listed listed);
    // Takes the others the rows are drawn from; false when one of them was edited, came or went.
    bool takeDrawnFrom(const std::vector<Entry>& drawnFrom);
    void readFollowedWith(const std::vector<Entry>* drawnFrom);
    // Places the edited records (each once) among the rows; false, having changed nothing, when
    // they are too many to place one by one or not as the rows know them.
    bool placeEdited(const std::vector<Record*>& edited, Reread reread);
    // Where the record goes among the rows in the followed order, leaving out the rows skipped
    // (those not placed yet).
    int placeOf(const Record& record, const std::vector<const Row*>& skipped) const;
    enum class Change { None, Edited, Shown };
    // Reads the row again when its record was edited (or every row is), keeping what it shows.
    Change reread(Slot& slot, Reread reread);
    void keepSearchText(Slot& slot);
    // Counts the row's figures in the totals, in place of those it added before.
    void countFigures(Slot& slot);
    // A row goes: its id, search text and figures with it.
    void forgetRow(const Slot& slot);
    void forgetSearchText(const Slot& slot) { m_searchLive -= slot.searchLength; }
    // Lays the kept texts out again in row order, leaving out those of rows gone or read again.
    void packSearchTexts();
    void announceChanges(Reread reread);

    Cells m_cells;
    QStringList m_headers;
    QList<int> m_compared;
    QList<int> m_live;
    SearchText m_searchText;
    // The rows' search texts, mostly in row order (a row moved or read again keeps or puts its
    // text elsewhere); `m_searchLive` of its characters are still some row's.
    QString m_searchTexts;
    qsizetype m_searchLive = 0;
    bool m_searchScattered = false;
    std::vector<Slot> m_rows;
    QHash<QUuid, Row*> m_rowOf;
    mutable int m_numberedTo = 0;
    // The others the rows were last read from, each at its edit stamp then; with m_drawnOf, those
    // edited or come since the reading before.
    std::vector<DrawnFrom> m_drawnFrom;
    DrawnOf m_drawnOf;
    std::vector<const Record*> m_othersChanged;
    struct Following;
    std::unique_ptr<Following> m_following;
    struct Total {
        Figure figure;
        ExactSum sum;
    };
    std::vector<Total> m_totals;
};
