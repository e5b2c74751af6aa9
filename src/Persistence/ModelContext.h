#pragma once

#include "Persistence/FetchDescriptor.h"
#include "Persistence/Record.h"
#include "Persistence/Schema.h"
#include "Persistence/StoreError.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;
class ReadScope;
class LaneConnection;
class ReadLanes;
class RecordArena;
class SortedReading;
class TextIndex;
namespace ContextInternals {
struct FilterCheck;
struct RecordDisposal;
}

// The one in-memory context of an open store: one object per stored record, pending changes, and
// save() writing all of them in one transaction. Every fetch sees pending inserts and changes and
// hides pending deletes.
//
// Reference data (settings, users, products, customers, …) is read whole, per type, on first use
// and stays. History (types declared history(): sales, lines, payments, movements, entries) is
// read by period or by owner: a fetch with between(...) on a stored date, or with where(link,
// record) on a to-one link, reads only the matching rows through an index, and so does reading
// one record's to-many collection. Rows already in memory are not read again (one object per
// record), and the result is exactly what reading the whole type would give. count() and sum()
// of such a fetch are worked out in the file without making records.
//
// Memory: history read while a ReadScope is active belongs to that scope (and to every other scope
// that fetches it); when the last scope holding a record ends and the record is unchanged, unheld
// by any record that stays (a to-one link) and not moved in memory, its memory is given back. What
// is read with no scope active is kept for the life of the context, as is all reference data.
//
// Large reads of history are spread over a few read lanes (threads with read-only connections of
// their own, see ReadLanes); the context itself is used from one thread, as before.
class ModelContext : public QObject {
    Q_OBJECT
public:
    ModelContext(sqlite3* db, Schema schema, QObject* parent = nullptr);
    ~ModelContext() override;

    const Schema& schema() const { return m_schema; }

    // Takes ownership of a new record and inserts it. Records it points to must already be inserted.
    template <class T> T* insert(std::unique_ptr<T> record)
    {
        T* raw = record.get();
        insertRecord(std::unique_ptr<Record>(record.release()));
        return raw;
    }
    template <class T, class... Args> T* create(Args&&... args)
    {
        return insert(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Deletes a record, applying the delete rules of its relationships.
    void remove(Record* record);

    template <class T> std::vector<T*> fetch(const FetchDescriptor<T>& d = {})
    {
        auto found = fetchRecords(T::entityDescriptor(), d.filters, predicateOf(d), d.sortBy, d.limit, d.periods);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Record* r : found)
            out.push_back(static_cast<T*>(r));
        return out;
    }
    template <class T> T* first(const FetchDescriptor<T>& d = {})
    {
        FetchDescriptor<T> one = d;
        one.limit = 1;
        auto found = fetch(one);
        return found.empty() ? nullptr : found.front();
    }
    template <class T> int count(const FetchDescriptor<T>& d = {})
    {
        return countRecords(T::entityDescriptor(), d.filters, predicateOf(d), d.periods);
    }
    // The sum of a stored number over the records a fetch would give (0 for none).
    template <class T> double sum(const QString& field, const FetchDescriptor<T>& d = {})
    {
        return sumRecords(T::entityDescriptor(), field, d.filters, predicateOf(d), d.periods);
    }
    // Every record of a type in key order (the oldest first), a batch at a time, without holding
    // more than one batch of history in memory: each batch is read for a read scope of its own.
    // Records the visitor changes stay until saved.
    template <class T> void forEachBatch(int batchSize, const std::function<void(const std::vector<T*>&)>& visit)
    {
        walkRecords(T::entityDescriptor(), batchSize, [&visit](const std::vector<Record*>& batch) {
            std::vector<T*> typed;
            typed.reserve(batch.size());
            for (Record* r : batch)
                typed.push_back(static_cast<T*>(r));
            visit(typed);
        });
    }

    std::vector<Record*> fetchRecords(const EntityDescriptor& entity, const std::vector<FieldFilter>& filters,
                                      const std::function<bool(const Record&)>& predicate,
                                      const std::vector<SortField>& sortBy, int limit = -1,
                                      const std::vector<DateRange>& periods = {});
    int countRecords(const EntityDescriptor& entity, const std::vector<FieldFilter>& filters,
                     const std::function<bool(const Record&)>& predicate, const std::vector<DateRange>& periods = {});
    double sumRecords(const EntityDescriptor& entity, const QString& field, const std::vector<FieldFilter>& filters,
                      const std::function<bool(const Record&)>& predicate, const std::vector<DateRange>& periods = {});
    void walkRecords(const EntityDescriptor& entity, int batchSize, const std::function<void(const std::vector<Record*>&)>& visit);

    // Writes every pending change in one transaction. On failure nothing changes, on disk or in memory.
    void save();
    // Discards every pending change.
    void rollback();
    bool hasChanges() const { return !m_undo.empty(); }

    // Loads a record type from the file if it has not been loaded yet.
    void ensureLoaded(const EntityDescriptor& entity);
    // Whether every stored record of the type is in memory.
    bool isLoaded(const EntityDescriptor& entity) const;
    // Records of every type in memory (deleted ones waiting for the save included).
    std::size_t recordsInMemory() const;

    // Whether one record's to-many collection can be read from the file on its own, before the
    // members' whole type is loaded: a one-to-many relationship. The store keeps an index on the
    // members' key column for these.
    static bool loadsCollectionAlone(const LinkDescriptor& toMany);

    // Position in the change log, for scoped rollback (UnitOfWork): every change gets a number
    // that is never handed out again, so a mark stays exact across saves and rollbacks.
    quint64 changeMark() const { return m_nextUndoSerial; }
    // Undoes every pending change made since the mark.
    void rollbackTo(quint64 mark);

    // Sends the pending change announcement now instead of on the next event-loop turn.
    void flushChangeNotifications();

    // Counts every edit in the context (a field, a to-one link, an insert, a delete, a record a
    // rollback may have put back); a record's editStamp() is the count at its last edit.
    quint64 editClock() const { return m_editClock; }
    // Adds the records of a reference type edited since the clock read `since` (some may be
    // deleted or rolled out of the context since, some listed twice); false, adding nothing, when
    // the type is history or that is too long ago to tell.
    bool editedSince(const EntityDescriptor& entity, quint64 since, std::vector<Record*>& edited) const;
    // Every record of a reference type in one order, read as the store changes (SortedReading):
    // one per type and order while any list holds it, so the lists over a type share its sorting.
    std::shared_ptr<SortedReading> sortedReading(const EntityDescriptor& entity, const std::vector<SortField>& sortBy);
    // Every record of a reference type by a text drawn from it (TextIndex): one per type and text
    // while anything holds it, so the lookups by that text share what it keeps.
    std::shared_ptr<TextIndex> textIndex(const EntityDescriptor& entity, void (*keyOf)(const Record&, QString&));

    // Test hook: the n-th statement (1-based) of the next save fails, with a StoreError or with
    // whatever `failure` throws.
    void failNextSaveAtStatement(int n, std::function<void()> failure = {})
    {
        m_failAtStatement = n;
        m_failWith = std::move(failure);
    }
    // Test hook: every read of the type's stored rows fails with a StoreError, until called with
    // none; writes go on.
    void failReadsOf(const EntityDescriptor* entity) { m_failReadsOf = entity; }

    // The file is damaged (an integrity check failed, or SQLite met a malformed page): every save
    // is refused with StoreDamagedError from then on.
    bool isDamaged() const { return m_damaged; }
    // Runs PRAGMA quick_check; throws StoreDamagedError (and takes no more writes) when it fails.
    void checkIntegrity();
    // Another connection to the file found it damaged (a backup's check): no more writes.
    void markDamaged(const QString& why);
    // The store file's path.
    QString filePath() const;

    // Test hook: reads of at least `rows` rows (history, from a file) are spread over `lanes` read
    // lanes; `lanes` 0 reads everything on this thread.
    void setReadLanesForTests(int rows, int lanes);
    // How many reads were spread over read lanes so far.
    int readsInLanes() const { return m_readsInLanes; }

signals:
    // Record types that changed; sent at most once per event-loop turn.
    void didChange(const QStringList& typeNames);

private:
    friend class Record;
    friend class ReadScope;
    struct TypeStore;
    struct ReadCondition;
    struct ReadBatch;
    struct MadeRecord;

    template <class T> static std::function<bool(const Record&)> predicateOf(const FetchDescriptor<T>& d)
    {
        if (!d.predicate)
            return {};
        return [p = d.predicate](const Record& r) { return p(static_cast<const T&>(r)); };
    }

    TypeStore& store(const EntityDescriptor& e);
    // The texts of the statements a save writes a type's rows with.
    static void prepareWriteSql(TypeStore& ts);
    const TypeStore& store(const EntityDescriptor& e) const;
    void insertRecord(std::unique_ptr<Record> record);
    void logUndo(std::function<void()> undo, const EntityDescriptor* type);
    void markChanged(Record* r, quint8 flag);
    // Moves the record's edit stamp to the next count of the clock and notes it in its type's journal.
    void stampEdit(Record* r);
    // A record whose collections changed: kept in memory until the next save or full rollback.
    void touch(Record* r);
    void notifyType(const EntityDescriptor& e);
    Record* findByKey(const TypeStore& ts, qint64 key) const;
    // Takes a type's loose records into its key-ordered list.
    static void normalize(TypeStore& ts);

    void setLink(Record* owner, int linkIndex, Record* target);
    void addToMany(Record* owner, int linkIndex, Record* other);
    void removeFromMany(Record* owner, int linkIndex, Record* other);
    // `memberLink`: for a one-to-many collection, the members' to-one link that puts them in it.
    void pushToCollection(Record* owner, std::vector<Record*>& coll, Record* r, int memberLink = -1);
    void eraseFromCollection(Record* owner, std::vector<Record*>& coll, Record* r, int memberLink = -1);
    // Puts a member read from the file among the stored members of a collection, by key.
    static void placeStoredMember(std::vector<Record*>& coll, Record* r, int memberLink);
    // Puts a record read earlier into the collections it was left out of: every one (a whole
    // read), `owner`'s (the read of its collection), or those filled since (after an undo).
    enum class Filing { All, Owner, Complete };
    void placeUnplaced(Record* r, Filing filing, const Record* owner = nullptr);
    // A member it was never given leaves `owner`'s collection: a change of the owner all the same.
    void leaveUnplaced(Record* owner);

    // --- reading (ModelContextLoading.cpp) ---
    void loadType(TypeStore& ts);
    // Reads the rows a statement selects (the columns of TypeStore::columns); rows already in
    // memory are not made again. Fills `found` with the in-memory record of every row, when given.
    void readRows(TypeStore& ts, sqlite3_stmt* stmt, bool keyOrder, Record* cause, std::vector<Record*>* found);
    // Where the type's records read on this thread live: its arena for history, else the heap (none).
    static RecordArena* arenaFor(TypeStore& ts);
    // A record made of the statement's current row, not yet in the context: touches nothing of the
    // context, so read lanes make records on their own threads.
    static MadeRecord makeRecord(const TypeStore& ts, sqlite3_stmt* stmt, RecordArena* arena);
    // Takes a made record into the context, links it and puts it in its collections.
    Record* attachRecord(TypeStore& ts, MadeRecord& made, Record* cause, std::vector<std::size_t>* hints);
    // The record in memory for a row's key, when there is one; takes a whole or owner's read into
    // account (see readRows).
    Record* rowInMemory(TypeStore& ts, qint64 key, bool keyOrder, std::size_t& cursor, Record* cause);
    // Undoes what attachRecord() did for records of a read that failed.
    void forgetRead(TypeStore& ts, const std::vector<Record*>& fresh);
    // Takes the records a read made into the type's key-ordered list.
    void keepRead(TypeStore& ts, std::vector<Record*>& fresh, bool keyOrder);
    // How many lanes to read about `rows` rows of the type with; 0 when the read is better done here.
    int lanesFor(const TypeStore& ts, std::size_t rows);
    // readRows() for a statement run on `lanes` lanes: `sql` ends in two parameters that lane i
    // binds to bounds[i] and bounds[i + 1] (after `values`), so that the lanes read apart. False,
    // having read nothing, when the lanes are busy with another context's read.
    bool readRowsInLanes(TypeStore& ts, int lanes, const QString& sql, const std::vector<Value>& values,
                         const std::vector<qint64>& bounds, Record* cause, std::vector<Record*>* found);
    // A record by key, read from the file when it is not in memory; none when it is gone.
    Record* recordByKey(const EntityDescriptor& e, qint64 key, Record* cause);
    // Reads one record's to-many collection from the file when the members are not all in memory.
    void ensureCollection(Record* owner, int linkIndex);
    void loadCollection(Record* owner, int linkIndex);
    // Records read together (a period, an owner's records) have their collections read together:
    // touching one record's lines reads the lines of the whole batch in one statement.
    void rememberBatch(const TypeStore& ts, const QStringList& terms, const std::vector<Value>& values, const std::vector<Record*>& found);
    bool loadBatchCollections(Record* owner, int linkIndex);
    void forgetBatches();
    // One-way references read while their target was not in memory wait as keys until read,
    // written or their target type is loaded.
    void resolveDeferred(const EntityDescriptor& target);
    void resolveLink(Record* r, int linkIndex);
    void loadJoinTable(const EntityDescriptor& owner, const LinkDescriptor& link);
    void compactAfterSave();

    // --- period and owner reads (ModelContextQueries.cpp) ---
    std::vector<ContextInternals::FilterCheck> filterChecks(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                                                            const std::vector<DateRange>& periods) const;
    bool matches(Record* r, const std::vector<ContextInternals::FilterCheck>& checks,
                 const std::function<bool(const Record&)>& predicate) const;
    std::vector<Record*> sorted(const EntityDescriptor& e, std::vector<Record*> records, const std::vector<SortField>& sortBy) const;
    // Whether the fetch can be answered from the file through an index without the whole type;
    // fills the SQL condition when it can.
    bool readsPart(const TypeStore& ts, const std::vector<FieldFilter>& filters, const std::vector<DateRange>& periods,
                   ReadCondition& condition) const;
    // Reads every stored record the condition selects; returns them with the pending records of
    // the type that may match now, in key order.
    std::vector<Record*> readPart(TypeStore& ts, const ReadCondition& condition);
    // The same stored rows read in lanes, when there are enough of them; false when not read.
    bool readPartInLanes(TypeStore& ts, const ReadCondition& condition, std::vector<Record*>& found);
    // The count and sum of the stored rows the condition selects, with the pending records'
    // stored rows left out; false when the file cannot answer it exactly.
    // count() and sum() worked out in the file, with pending changes; false when it cannot be.
    bool aggregate(const EntityDescriptor& e, const std::vector<FieldFilter>& filters, const std::function<bool(const Record&)>& predicate,
                   const std::vector<DateRange>& periods, const AttributeDescriptor* summed, qint64& count, double& sum);
    bool aggregateInFile(TypeStore& ts, const ReadCondition& condition, const AttributeDescriptor* summed, qint64& count,
                         double& sum);

    // --- memory (ModelContextMemory.cpp) ---
    // Where a record read now belongs: the active scope, else the scope that holds `cause`.
    ReadScope* scopeFor(const Record* cause) const;
    void adopt(Record* r, ReadScope* scope);
    // A fetch's results: held by the active scope too, or kept for good when none is active.
    void holdResults(const std::vector<Record*>& results);
    void scopeEnded(ReadScope& scope, std::vector<Record*> held);
    void releaseUnheld(std::vector<Record*> candidates);

    sqlite3_stmt* prepare(const QString& sql);
    void stepStatement(sqlite3_stmt* stmt, int& counter, int failAt, const std::function<void()>& failWith);
    // Throws the store's error for an SQLite result code; a damaged file takes no more writes.
    [[noreturn]] void fail(int rc, const QString& what);
    qint64 highestKeyInFile(const EntityDescriptor& e);
    void checkKeysAreFree();
    void expectOneRowChanged();

    sqlite3* m_db;
    Schema m_schema;
    std::vector<std::unique_ptr<TypeStore>> m_stores;
    struct UndoStep {
        std::function<void()> undo;
        const EntityDescriptor* type;  // announced as changed when undone
        quint64 serial;
    };
    std::vector<UndoStep> m_undo;  // by serial
    quint64 m_nextUndoSerial = 0;
    quint64 m_editClock = 0;
    std::vector<Record*> m_pending;
    std::unordered_map<QString, sqlite3_stmt*> m_statements;
    QSet<QString> m_changedTypes;
    bool m_notifyScheduled = false;
    int m_failAtStatement = 0;
    std::function<void()> m_failWith;
    const EntityDescriptor* m_failReadsOf = nullptr;
    bool m_damaged = false;
    QSet<QString> m_loadedJoins;

    // Read scopes by id, the one active now, and transient records that outlived their scopes
    // because something kept them; they are looked at again when a scope ends.
    std::unordered_map<quint32, ReadScope*> m_scopes;
    ReadScope* m_activeScope = nullptr;
    quint32 m_nextScopeId = 1;
    std::vector<Record*> m_orphans;
    std::vector<std::unique_ptr<ReadBatch>> m_batches;  // the latest reads, newest last

    // Large reads of history are spread over the process's read lanes, each lane reading through
    // a connection of this context's (opened on its first read).
    std::vector<std::unique_ptr<LaneConnection>> m_laneConnections;
    int m_laneCount = -1;  // not decided yet
    // From this many rows: a month of sales (a few thousand) is read as fast here, where no lane has
    // to open its connection and warm its cache first.
    std::size_t m_rowsForLanes = 8192;
    bool m_readingInLanes = false;
    int m_readsInLanes = 0;
};

// A unit of work: rolls back exactly the changes made since it began, leaving earlier
// pending edits alone; changes saved or rolled back meanwhile are no longer pending and stay as
// they are. commit() saves and, when the save fails, rolls back its own changes.
class UnitOfWork {
public:
    explicit UnitOfWork(ModelContext& context) : m_context(context), m_mark(context.changeMark()) {}

    void rollback()
    {
        m_context.rollbackTo(m_mark);
        m_mark = m_context.changeMark();
    }
    void commit()
    {
        try {
            m_context.save();
        } catch (...) {
            rollback();
            throw;
        }
        m_mark = m_context.changeMark();
    }

private:
    ModelContext& m_context;
    quint64 m_mark;
};
