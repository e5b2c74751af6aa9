#pragma once

#include "Persistence/Value.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

class Record;

enum class TextOrder { CodePoint, Localized };

// One sort key: a stored field (or a to-one relationship, by the related record's age).
struct SortField {
    QString field;
    bool ascending = true;
    TextOrder textOrder = TextOrder::CodePoint;

    static SortField asc(QString f, TextOrder o = TextOrder::CodePoint) { return {std::move(f), true, o}; }
    static SortField desc(QString f, TextOrder o = TextOrder::CodePoint) { return {std::move(f), false, o}; }
};

// A field equal to a value; std::monostate matches none. On a to-one relationship with a record
// as the value it reads that owner's records (a sale's lines, a customer's sales).
struct FieldFilter {
    QString field;
    Value value;
};

// A period of a stored date: from <= field < to. An invalid end leaves that side open; a record
// whose date is not set is in no period.
struct DateRange {
    QString field;
    QDateTime from;
    QDateTime to;
};

template <class T> struct FetchDescriptor {
    std::vector<FieldFilter> filters;
    std::vector<DateRange> periods;
    std::function<bool(const T&)> predicate;
    std::vector<SortField> sortBy;
    int limit = -1;

    FetchDescriptor& where(QString field, Value value)
    {
        filters.push_back({std::move(field), std::move(value)});
        return *this;
    }
    // The records whose date `field` lies in [from, to): read from the file through the date's
    // index when the type is history, without reading the rest of it.
    FetchDescriptor& between(QString field, QDateTime from, QDateTime to)
    {
        periods.push_back({std::move(field), std::move(from), std::move(to)});
        return *this;
    }
    FetchDescriptor& matching(std::function<bool(const T&)> p)
    {
        predicate = std::move(p);
        return *this;
    }
    FetchDescriptor& sortedBy(SortField s)
    {
        sortBy.push_back(std::move(s));
        return *this;
    }
};
