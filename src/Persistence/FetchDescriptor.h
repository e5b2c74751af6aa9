#pragma once

#include "Persistence/Value.h"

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

// A field equal to a value; std::monostate matches none.
struct FieldFilter {
    QString field;
    Value value;
};

template <class T> struct FetchDescriptor {
    std::vector<FieldFilter> filters;
    std::function<bool(const T&)> predicate;
    std::vector<SortField> sortBy;
    int limit = -1;

    FetchDescriptor& where(QString field, Value value)
    {
        filters.push_back({std::move(field), std::move(value)});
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
