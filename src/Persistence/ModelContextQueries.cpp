#include "Persistence/ContextInternals.h"

#include <QCollator>
#include <QLocale>
#include <optional>

namespace {

// Code-point order for UTF-16 text: surrogate pairs sort above the rest of the BMP.
int compareCodePoints(const QString& a, const QString& b)
{
    const int n = int(std::min(a.size(), b.size()));
    for (int i = 0; i < n; ++i) {
        ushort x = a.at(i).unicode();
        ushort y = b.at(i).unicode();
        if (x == y)
            continue;
        auto fix = [](ushort u) -> int { return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u); };
        return fix(x) < fix(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareValues(const Value& a, const Value& b, const QCollator* collator)
{
    if (a.index() != b.index())
        return a.index() < b.index() ? -1 : 1;  // none first
    switch (a.index()) {
    case 0:
        return 0;
    case 1: {
        bool x = std::get<bool>(a), y = std::get<bool>(b);
        return x == y ? 0 : (x ? 1 : -1);
    }
    case 2: {
        qint64 x = std::get<qint64>(a), y = std::get<qint64>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 3: {
        double x = std::get<double>(a), y = std::get<double>(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 4: {
        const auto& x = std::get<QString>(a);
        const auto& y = std::get<QString>(b);
        if (collator)
            return collator->compare(x, y);
        return compareCodePoints(x, y);
    }
    case 5: {
        int c = std::get<QByteArray>(a).compare(std::get<QByteArray>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case 6: {
        const auto& x = std::get<QUuid>(a);
        const auto& y = std::get<QUuid>(b);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 7: {
        qint64 x = std::get<QDateTime>(a).toMSecsSinceEpoch(), y = std::get<QDateTime>(b).toMSecsSinceEpoch();
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    case 8: {
        Record* x = std::get<Record*>(a);
        Record* y = std::get<Record*>(b);
        qint64 kx = x ? x->storageKey() : 0, ky = y ? y->storageKey() : 0;
        return kx == ky ? 0 : (kx < ky ? -1 : 1);
    }
    }
    return 0;
}

// The localized standard order: the user's language, letter case ignored, digits by number
// ("Item 2" before "Item 10"). A bare "C" locale would compare code points, so it sorts
// by the language-neutral order instead.
const QCollator& localizedCollator()
{
    // Made once per language: opening a collator costs more than sorting a short list.
    thread_local std::unique_ptr<QCollator> collator;
    thread_local QLocale madeFor(QLocale::C);
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || madeFor != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
        madeFor = locale;
    }
    return *collator;
}

} // namespace

// --- fetch ---------------------------------------------------------------------------

std::vector<Record*> ModelContext::fetchRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                                                const std::function<bool(const Record&)>& predicate,
                                                const std::vector<SortField>& sortBy, int limit)
{
    ensureLoaded(e);
    TypeStore& ts = store(e);

    struct Check {
        const AttributeDescriptor* attr;
        const LinkDescriptor* link;
        const Value* value;
    };
    std::vector<Check> checks;
    for (const FieldFilter& f : filters) {
        const AttributeDescriptor* a = e.attribute(f.field);
        const LinkDescriptor* l = a ? nullptr : e.link(f.field);
        if (!a && (!l || l->kind != LinkDescriptor::ToOne))
            throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, f.field));
        checks.push_back({a, l, &f.value});
    }

    std::vector<Record*> out;
    const bool earlyStop = sortBy.empty() && limit >= 0;
    if (limit == 0)
        return out;
    for (Record* r : ts.records) {
        if (r->isDeleted())
            continue;
        bool ok = true;
        for (const Check& c : checks) {
            if (c.attr) {
                if (!ValueOps::same(c.attr->get(*r), *c.value)) { ok = false; break; }
            } else {
                Record* target = r->linkedRecord(int(c.link - e.links.data()));
                const Record* const* want = std::get_if<Record*>(c.value);
                if (want ? target != *want : (target != nullptr || !std::holds_alternative<std::monostate>(*c.value))) {
                    ok = false;
                    break;
                }
            }
        }
        if (ok && predicate && !predicate(*r))
            ok = false;
        if (ok) {
            out.push_back(r);
            if (earlyStop && int(out.size()) >= limit)
                break;
        }
    }

    if (!sortBy.empty()) {
        struct Key {
            const AttributeDescriptor* attr = nullptr;
            const LinkDescriptor* link = nullptr;
            bool ascending = true;
            const QCollator* collator = nullptr;
            // Localized text is compared through its sort keys, made once per record rather
            // than once per comparison.
            std::vector<std::optional<QCollatorSortKey>> sortKeys;
        };
        std::vector<Key> keys;
        for (const SortField& s : sortBy) {
            Key k;
            k.attr = e.attribute(s.field);
            k.link = k.attr ? nullptr : e.link(s.field);
            if (!k.attr && (!k.link || k.link->kind != LinkDescriptor::ToOne))
                throw StoreError(QStringLiteral("%1 has no field named %2.").arg(e.name, s.field));
            k.ascending = s.ascending;
            if (s.textOrder == TextOrder::Localized)
                k.collator = &localizedCollator();
            keys.push_back(std::move(k));
        }
        const std::size_t n = out.size();
        const std::size_t kc = keys.size();
        std::vector<Value> values(n * kc);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < kc; ++j)
                values[i * kc + j] = keys[j].attr ? keys[j].attr->get(*out[i])
                                                  : Value(out[i]->linkedRecord(int(keys[j].link - e.links.data())));
        for (std::size_t j = 0; j < kc; ++j) {
            if (!keys[j].collator)
                continue;
            keys[j].sortKeys.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                if (const auto* text = std::get_if<QString>(&values[i * kc + j]))
                    keys[j].sortKeys[i].emplace(keys[j].collator->sortKey(*text));
        }
        auto compareAt = [&](std::size_t x, std::size_t y, std::size_t j) {
            const auto& sk = keys[j].sortKeys;
            if (!sk.empty() && sk[x] && sk[y]) {
                const int c = sk[x]->compare(*sk[y]);
                return c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            return compareValues(values[x * kc + j], values[y * kc + j], keys[j].collator);
        };
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            for (std::size_t j = 0; j < kc; ++j) {
                int c = compareAt(x, y, j);
                if (c != 0)
                    return keys[j].ascending ? c < 0 : c > 0;
            }
            return false;
        });
        std::vector<Record*> sorted;
        sorted.reserve(n);
        for (std::size_t i : order)
            sorted.push_back(out[i]);
        out = std::move(sorted);
        if (limit >= 0 && int(out.size()) > limit)
            out.resize(std::size_t(limit));
    }
    return out;
}

int ModelContext::countRecords(const EntityDescriptor& e, const std::vector<FieldFilter>& filters,
                               const std::function<bool(const Record&)>& predicate)
{
    if (filters.empty() && !predicate) {
        ensureLoaded(e);
        int n = 0;
        for (Record* r : store(e).records)
            if (!r->isDeleted())
                ++n;
        return n;
    }
    return int(fetchRecords(e, filters, predicate, {}).size());
}
