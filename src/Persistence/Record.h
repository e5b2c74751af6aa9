#pragma once

#include "Persistence/EntityDescriptor.h"
#include "Persistence/Value.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class ModelContext;

// Base of every persistent record. A record is owned by the context it is inserted into;
// until then it belongs to whoever created it. Records compare by identity only.
class Record {
public:
    // Constructs a blank record that the store fills from the file.
    struct LoadTag {};

    Record() = default;
    virtual ~Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual const EntityDescriptor& entity() const = 0;

    // The context the record was inserted into; none before insertion.
    ModelContext* modelContext() const { return m_context; }
    bool isInserted() const { return m_context != nullptr; }
    bool isDeleted() const { return m_flags & Deleted; }
    // Internal row key in the file: never reused, never shown.
    qint64 storageKey() const { return m_key; }

    Value valueOf(const QString& field) const;
    // Changes whenever the record's fields or the records it points at (its to-one relationships)
    // may have changed in memory: an edit, or a rollback that may have put them back; its to-many
    // collections do not move it. It is the context's edit clock at the record's last edit, so it
    // never comes back to a value it had. A list reads its texts again only for the records whose
    // stamp moved.
    quint64 editStamp() const { return m_edits; }

protected:
    static QUuid newId() { return QUuid::createUuid(); }

    template <class T> void assign(T& member, const T& value)
    {
        if (sameValue(member, value))
            return;
        if (m_context)
            recordUndo([&member, old = member]() { member = old; });
        member = value;
        if (m_context)
            markChanged();
    }

    // The index of a relationship by name; stops the program when the declared index disagrees.
    static int checkedLinkIndex(const EntityDescriptor& e, const char* name, int declared);

    Record* linkedRecord(int link) const;
    void setLinkedRecord(int link, Record* target);
    const std::vector<Record*>& linkedRecords(int link) const;
    void addLinkedRecord(int link, Record* other);
    void removeLinkedRecord(int link, Record* other);

private:
    friend class ModelContext;
    friend class ReadScope;
    // Transient: read for a read scope, released when no scope holds it any more (history only).
    // Marked: a mark the store sets and clears within one of its own passes.
    enum Flag : quint8 { New = 1, Changed = 2, Deleted = 4, LinksChanged = 8, Pending = 16, Transient = 32, Marked = 64 };

    template <class T> static bool sameValue(const T& a, const T& b) { return a == b; }
    static bool sameValue(const double& a, const double& b) { return ValueOps::sameDouble(a, b); }
    static bool sameValue(const std::optional<double>& a, const std::optional<double>& b)
    {
        return a.has_value() == b.has_value() && (!a || ValueOps::sameDouble(*a, *b));
    }
    static bool sameValue(const QDateTime& a, const QDateTime& b) { return ValueOps::same(Value(a), Value(b)); }
    static bool sameValue(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
    {
        return a.has_value() == b.has_value() && (!a || sameValue(*a, *b));
    }
    static bool sameValue(const QString& a, const QString& b) { return a == b && a.isNull() == b.isNull(); }
    static bool sameValue(const QByteArray& a, const QByteArray& b) { return a == b && a.isNull() == b.isNull(); }

    void recordUndo(std::function<void()> undo);
    void markChanged();

    ModelContext* m_context = nullptr;
    qint64 m_key = 0;
    quint8 m_flags = 0;
    // By to-one link index: set in memory (or new), so the record sits after the stored members
    // of the collection that link puts it in, in the order it joined.
    quint8 m_moved = 0;
    // By to-one link index: read from the file but not yet put in the collection of the reference
    // record it points at (a product's lines), which is filled when someone asks for it.
    quint8 m_unplaced = 0;
    // By to-many link index: the collection holds every member, though its members' type is not
    // wholly in memory.
    quint8 m_complete = 0;
    // Read scopes that hold this transient record.
    quint16 m_holds = 0;
    // Saves of the row so far, as read from the file: a save writes the row only while the file
    // holds this version.
    quint32 m_version = 0;
    // The read scope that last took hold of this transient record.
    quint32 m_scope = 0;
    // See editStamp().
    quint64 m_edits = 0;
};

// A read-only, typed view of a to-many collection.
template <class T> class RecordList {
public:
    explicit RecordList(const std::vector<Record*>& v) : m_v(&v) {}
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;
        explicit iterator(std::vector<Record*>::const_iterator it) : m_it(it) {}
        T* operator*() const { return static_cast<T*>(*m_it); }
        iterator& operator++() { ++m_it; return *this; }
        iterator operator++(int) { auto c = *this; ++m_it; return c; }
        iterator& operator--() { --m_it; return *this; }
        iterator operator+(difference_type n) const { return iterator(m_it + n); }
        difference_type operator-(const iterator& o) const { return m_it - o.m_it; }
        bool operator==(const iterator& o) const { return m_it == o.m_it; }
        bool operator!=(const iterator& o) const { return m_it != o.m_it; }
    private:
        std::vector<Record*>::const_iterator m_it;
    };
    iterator begin() const { return iterator(m_v->begin()); }
    iterator end() const { return iterator(m_v->end()); }
    std::size_t size() const { return m_v->size(); }
    bool empty() const { return m_v->empty(); }
    T* operator[](std::size_t i) const { return static_cast<T*>((*m_v)[i]); }
    bool contains(const Record* r) const { return std::find(m_v->begin(), m_v->end(), r) != m_v->end(); }
    std::vector<T*> toVector() const
    {
        std::vector<T*> out;
        out.reserve(m_v->size());
        for (Record* r : *m_v)
            out.push_back(static_cast<T*>(r));
        return out;
    }

private:
    const std::vector<Record*>* m_v;
};
