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

// The one in-memory context of an open store. Records are loaded per type on first use and
// kept in memory; every fetch runs over the in-memory records, so it sees pending inserts and
// hides pending deletes. save() writes all pending changes in one transaction.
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
        std::function<bool(const Record&)> pred;
        if (d.predicate)
            pred = [&d](const Record& r) { return d.predicate(static_cast<const T&>(r)); };
        auto found = fetchRecords(T::entityDescriptor(), d.filters, pred, d.sortBy, d.limit);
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
        std::function<bool(const Record&)> pred;
        if (d.predicate)
            pred = [&d](const Record& r) { return d.predicate(static_cast<const T&>(r)); };
        return countRecords(T::entityDescriptor(), d.filters, pred);
    }

    std::vector<Record*> fetchRecords(const EntityDescriptor& entity, const std::vector<FieldFilter>& filters,
                                      const std::function<bool(const Record&)>& predicate,
                                      const std::vector<SortField>& sortBy, int limit = -1);
    int countRecords(const EntityDescriptor& entity, const std::vector<FieldFilter>& filters,
                     const std::function<bool(const Record&)>& predicate);

    // Writes every pending change in one transaction. On failure nothing changes, on disk or in memory.
    void save();
    // Discards every pending change.
    void rollback();
    bool hasChanges() const { return !m_undo.empty(); }

    // Loads a record type from the file if it has not been loaded yet.
    void ensureLoaded(const EntityDescriptor& entity);
    bool isLoaded(const EntityDescriptor& entity) const;

    // Whether one record's to-many collection can be read from the file on its own, before the
    // members' whole type is loaded: the members refer to nothing else two-way and take part in
    // no many-to-many pairs. The store keeps an index on the members' key column for these.
    static bool loadsCollectionAlone(const LinkDescriptor& toMany);

    // Position in the change log, for scoped rollback (UnitOfWork): every change gets a number
    // that is never handed out again, so a mark stays exact across saves and rollbacks.
    quint64 changeMark() const { return m_nextUndoSerial; }
    // Undoes every pending change made since the mark.
    void rollbackTo(quint64 mark);

    // Sends the pending change announcement now instead of on the next event-loop turn.
    void flushChangeNotifications();

    // Test hook: the n-th statement (1-based) of the next save fails, with a StoreError or with
    // whatever `failure` throws.
    void failNextSaveAtStatement(int n, std::function<void()> failure = {})
    {
        m_failAtStatement = n;
        m_failWith = std::move(failure);
    }

    // The file is damaged (an integrity check failed, or SQLite met a malformed page): every save
    // is refused with StoreDamagedError from then on.
    bool isDamaged() const { return m_damaged; }
    // Runs PRAGMA quick_check; throws StoreDamagedError (and takes no more writes) when it fails.
    void checkIntegrity();
    // The store file's path.
    QString filePath() const;

signals:
    // Record types that changed; sent at most once per event-loop turn.
    void didChange(const QStringList& typeNames);

private:
    friend class Record;
    struct TypeStore;

    TypeStore& store(const EntityDescriptor& e);
    void insertRecord(std::unique_ptr<Record> record);
    void logUndo(std::function<void()> undo, const EntityDescriptor* type);
    void markChanged(Record* r, quint8 flag);
    void notifyType(const EntityDescriptor& e);
    Record* findByKey(TypeStore& ts, qint64 key) const;

    void setLink(Record* owner, int linkIndex, Record* target);
    void addToMany(Record* owner, int linkIndex, Record* other);
    void removeFromMany(Record* owner, int linkIndex, Record* other);
    void pushToCollection(Record* owner, std::vector<Record*>& coll, Record* r);
    void eraseFromCollection(Record* owner, std::vector<Record*>& coll, Record* r);

    void loadType(TypeStore& ts);
    // Makes a record of the type from the current row of a statement that selects the key, the
    // attributes and then the to-one keys; its to-one links are left to the caller.
    Record* readRecord(TypeStore& ts, sqlite3_stmt* stmt);
    // Reads one record's to-many collection, as a history screen needs, without the members'
    // whole type (see loadsCollectionAlone).
    void ensureCollection(Record* owner, int linkIndex);
    void loadCollection(Record* owner, const LinkDescriptor& link);
    // One-way references read while their target type was not loaded wait as keys until that
    // type loads (or until one of them is read or written), so reading a type never pulls in a
    // history it only points at.
    void resolveDeferred(const EntityDescriptor& target);
    void resolveLink(const EntityDescriptor& e, int linkIndex);
    void loadJoinTable(const EntityDescriptor& owner, const LinkDescriptor& link);
    void compactAfterSave();

    sqlite3_stmt* prepare(const QString& sql);
    void stepStatement(sqlite3_stmt* stmt, int& counter, int failAt, const std::function<void()>& failWith);
    // Throws the store's error for an SQLite result code; a damaged file takes no more writes.
    [[noreturn]] void fail(int rc, const QString& what);
    void markDamaged(const QString& why);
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
    std::vector<Record*> m_pending;
    std::unordered_map<QString, sqlite3_stmt*> m_statements;
    QSet<QString> m_changedTypes;
    bool m_notifyScheduled = false;
    int m_failAtStatement = 0;
    std::function<void()> m_failWith;
    bool m_damaged = false;
    QSet<QString> m_loadedJoins;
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
