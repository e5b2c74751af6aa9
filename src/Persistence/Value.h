#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstring>
#include <optional>
#include <variant>

class Record;

// A field value in its generic form: what filters, sorts and the schema work with.
// std::monostate stands for "none".
using Value = std::variant<std::monostate, bool, qint64, double, QString, QByteArray, QUuid, QDateTime, Record*>;

namespace ValueOps {

inline bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

// Exact equality: doubles compare by their bits so that -0.0 and 0.0 differ.
inline bool same(const Value& a, const Value& b)
{
    if (a.index() != b.index())
        return false;
    if (auto pa = std::get_if<double>(&a))
        return sameDouble(*pa, std::get<double>(b));
    if (auto pa = std::get_if<QDateTime>(&a)) {
        const auto& pb = std::get<QDateTime>(b);
        if (pa->isValid() != pb.isValid())
            return false;
        return !pa->isValid() || pa->toMSecsSinceEpoch() == pb.toMSecsSinceEpoch();
    }
    return a == b;
}

template <class T> inline Value from(const T& v) { return Value(v); }
inline Value from(int v) { return Value(qint64(v)); }
inline Value from(const char* v) { return Value(QString::fromUtf8(v)); }
template <class T> inline Value from(const std::optional<T>& v) { return v ? from(*v) : Value(); }

} // namespace ValueOps
