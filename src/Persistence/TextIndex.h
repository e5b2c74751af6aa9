#pragma once

#include <QString>
#include <vector>

class EntityDescriptor;
class ModelContext;
class Record;

// Every record of a reference type by a text drawn from it (a product's code, lower-cased), kept
// as the store changes. Each lookup finds what a pass over a fetch of the type would, but first
// takes in only the records edited, inserted, deleted or rolled back since the last one, as the
// context's journal names them (ModelContext::editedSince): a lookup among 200,000 products costs
// a search and a pass over a compact table, not a text made for each product. A type whose
// changes the context cannot tell is read whole.
//
// The lookups of one type by one text share one index (ModelContext::textIndex()) while anything
// holds it.
class TextIndex {
public:
    // Appends the text a record is found by to `out` (into room kept from record to record, so
    // reading every record makes no text of its own); an empty one is not listed.
    using KeyOf = void (*)(const Record& record, QString& out);

    TextIndex(const EntityDescriptor& entity, KeyOf keyOf);
    TextIndex(const TextIndex&) = delete;
    TextIndex& operator=(const TextIndex&) = delete;

    const EntityDescriptor& entity() const { return m_entity; }
    KeyOf keyOf() const { return m_keyOf; }

    // The records whose text is `key`, the oldest first (the order of a fetch); none for an empty
    // key. May throw StoreError (the type could not be read); the next lookup then reads whole.
    std::vector<Record*> find(ModelContext& context, const QString& key);
    // Takes in what changed since the last lookup, as find() does first: whoever holds the index
    // calls it as the store changes, so that a lookup never has to read every record.
    void update(ModelContext& context);

    // Counts the lookups that read every record (the first, another context, a journal too old).
    quint64 wholeReadings() const { return m_wholeReadings; }
    // Counts the entries changes taken in took out or put in; an edit that leaves a record's text
    // as it was moves none.
    quint64 entriesMoved() const { return m_entriesMoved; }

private:
    struct Entry {
        quint64 hash;
        Record* record;
        bool operator<(const Entry& other) const;  // by hash, then by record key
    };
    void readWhole(ModelContext& context);
    void takeIn(ModelContext& context, const std::vector<Record*>& edited);
    // The record's text, in room reused from record to record.
    const QString& textOf(const Record& record);
    quint64 hashOf(const Record& record);
    quint64& listedHash(const Record& record);

    const EntityDescriptor& m_entity;
    KeyOf m_keyOf;
    bool m_read = false;
    const ModelContext* m_context = nullptr;
    quint64 m_clock = 0;  // the context's edit clock at the last lookup
    // In order; a record's hash is the one of its text when last taken in.
    std::vector<Entry> m_entries;
    // The hash each record is listed under, by the record's key (0: not listed).
    std::vector<quint64> m_listed;
    quint64 m_wholeReadings = 0;
    quint64 m_entriesMoved = 0;
    QString m_text;  // the room each record's text is made in
};
