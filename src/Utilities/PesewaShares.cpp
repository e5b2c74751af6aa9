#include "Utilities/PesewaShares.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace PesewaShares {

namespace {

Exact floorDiv(Exact a, Exact b)
{
    Exact q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

Exact ceilDiv(Exact a, Exact b) { return -floorDiv(-a, b); }

Exact absExact(Exact a) { return a < 0 ? -a : a; }

// Weights brought under 2^62 in all, so a whole of up to 2^63 pesewas times one stays inside 128
// bits; only a vanishing part of a huge weight is lost.
std::vector<Exact> boundedWeights(const std::vector<Exact>& weights, Exact& sum)
{
    std::vector<Exact> w(weights.size());
    sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        w[i] = std::max<Exact>(weights[i], 0);
        sum += w[i];
    }
    const Exact limit = Exact(1) << 62;
    while (sum >= limit) {
        sum = 0;
        for (Exact& x : w) {
            x >>= 1;
            sum += x;
        }
    }
    return w;
}

// A little flow network: columns supply the pesewas their cells round up, rows take them. Edges
// live in one list, each node's in the order added (a node's edges are tried in that order); the
// lists are kept from one table to the next.
class Flow {
public:
    void reset(int nodes)
    {
        m_first.assign(std::size_t(nodes), -1);
        m_last.assign(std::size_t(nodes), -1);
        m_edges.clear();
        m_seen.assign(std::size_t(nodes), 0);
    }

    int add(int from, int to, std::int64_t capacity)
    {
        const int e = link(from, to, capacity);
        link(to, from, 0);
        return e;
    }
    void raise(int edge, std::int64_t by) { m_edges[std::size_t(edge)].capacity += by; }
    std::int64_t flowOn(int edge) const { return m_edges[std::size_t(edge ^ 1)].capacity; }

    // Pushes one pesewa at a time from `source` to `sink` while a path is left.
    void maximise(int source, int sink)
    {
        for (;;) {
            std::fill(m_seen.begin(), m_seen.end(), 0);
            if (!push(source, sink))
                return;
        }
    }

private:
    struct Edge {
        int to;
        int next;
        std::int64_t capacity;
    };

    int link(int from, int to, std::int64_t capacity)
    {
        const int e = int(m_edges.size());
        m_edges.push_back({to, -1, capacity});
        if (m_last[std::size_t(from)] < 0)
            m_first[std::size_t(from)] = e;
        else
            m_edges[std::size_t(m_last[std::size_t(from)])].next = e;
        m_last[std::size_t(from)] = e;
        return e;
    }

    bool push(int at, int sink)
    {
        if (at == sink)
            return true;
        m_seen[std::size_t(at)] = 1;
        for (int e = m_first[std::size_t(at)]; e >= 0; e = m_edges[std::size_t(e)].next) {
            Edge& edge = m_edges[std::size_t(e)];
            if (edge.capacity <= 0 || m_seen[std::size_t(edge.to)])
                continue;
            if (push(edge.to, sink)) {
                --m_edges[std::size_t(e)].capacity;
                ++m_edges[std::size_t(e ^ 1)].capacity;
                return true;
            }
        }
        return false;
    }

    std::vector<int> m_first, m_last;
    std::vector<Edge> m_edges;
    std::vector<char> m_seen;
};

// A column moved to its target in proportion, its cells still adding up to it exactly.
void scaleColumn(std::vector<Exact>& cells, int rows, int columns, int column, Cents target)
{
    const Exact wanted = exactCents(target);
    Exact sum = 0;
    bool any = false;
    for (int i = 0; i < rows; ++i) {
        sum += cells[std::size_t(i * columns + column)];
        any = any || cells[std::size_t(i * columns + column)] != 0;
    }
    if (sum == 0) {
        // Nothing to scale: the column's target goes where the rows' money is.
        std::vector<Exact> weights(static_cast<std::size_t>(rows), 0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j)
                weights[std::size_t(i)] += absExact(cells[std::size_t(i * columns + j)]);
        if (!any) {
            const std::vector<Cents> parts = share(target, weights);
            for (int i = 0; i < rows; ++i)
                cells[std::size_t(i * columns + column)] = exactCents(parts[std::size_t(i)]);
            return;
        }
    }
    const long double factor = sum == 0 ? 0.0L : static_cast<long double>(wanted) / static_cast<long double>(sum);
    Exact scaled = 0;
    int largest = -1;
    for (int i = 0; i < rows; ++i) {
        Exact& c = cells[std::size_t(i * columns + column)];
        c = static_cast<Exact>(std::roundl(static_cast<long double>(c) * factor));
        scaled += c;
        if (largest < 0 || absExact(c) > absExact(cells[std::size_t(largest * columns + column)]))
            largest = i;
    }
    if (largest >= 0)
        cells[std::size_t(largest * columns + column)] += wanted - scaled;
}

// Lines held to the amounts a receipt showed where no rounding of the table met them and its
// columns both (a record whose exact parts are a little off its stored figures): each line's
// difference goes on its goods, then a column still off is put right a pesewa at a time within a
// line, against its goods, so no line's amount moves. The goods then meet the subtotal too, as
// the amounts add up to the total.
void holdLines(std::vector<Line>& lines, const std::vector<Cents>& amounts, const Figures& f)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].goods += amounts[i] - lines[i].amount;
        lines[i].amount = amounts[i];
    }
    const auto largest = [&](auto part) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            if (part(lines[i]) > part(lines[best]))
                best = i;
        return best;
    };
    Cents discounts = 0, tax = 0;
    for (const Line& l : lines) {
        discounts += l.discount;
        tax += l.tax;
    }
    // A few pesewas at most; a record far off its figures is left as the table rounded it.
    const Cents bound = 100 * Cents(lines.size());
    for (Cents over = discounts - f.discounts(); over != 0 && std::llabs(over) <= bound; over += over > 0 ? -1 : 1) {
        Line& l = lines[over > 0 ? largest([](const Line& x) { return x.discount; }) : largest([](const Line& x) { return x.goods - x.discount; })];
        const Cents step = over > 0 ? -1 : 1;
        l.discount += step;
        l.goods += step;
    }
    if (!f.taxIncluded)
        for (Cents over = tax - f.tax; over != 0 && std::llabs(over) <= bound; over += over > 0 ? -1 : 1) {
            Line& l = lines[over > 0 ? largest([](const Line& x) { return x.tax; }) : largest([](const Line& x) { return x.goods - x.discount; })];
            const Cents step = over > 0 ? -1 : 1;
            l.tax += step;
            l.goods -= step;
        }
}

} // namespace

Exact exact(double money)
{
    if (!std::isfinite(money))
        return 0;
    // Within a billion a double holds the product to well under a unit.
    if (std::fabs(money) < 1e9)
        return Exact(std::llround(money * (double(perCent) * 100.0)));
    return static_cast<Exact>(std::roundl(static_cast<long double>(money) * static_cast<long double>(perCent) * 100.0L));
}

double money(Cents cents)
{
    // Divided, not multiplied by 0.01: 196 / 100.0 is the double nearest 1.96.
    const double m = double(cents) / 100.0;
    return m == 0.0 ? 0.0 : m;
}

Exact product(double quantity, double price)
{
    if (!std::isfinite(quantity) || !std::isfinite(price))
        return 0;
    const Exact thousandths = static_cast<Exact>(std::llround(std::clamp(quantity, -1e12, 1e12) * 1000.0));
    const Exact p = exact(std::clamp(price, -1e13, 1e13));
    const Exact twice = thousandths * p;
    // Divided by 1000, half away from zero: a price of more than five places leaves a remainder.
    const bool negative = twice < 0;
    const Exact magnitude = negative ? -twice : twice;
    Exact q = magnitude / 1000;
    if (2 * (magnitude % 1000) >= 1000)
        ++q;
    return negative ? -q : q;
}

Cents rounded(Exact amount)
{
    const bool negative = amount < 0;
    const Exact magnitude = negative ? -amount : amount;
    Exact q = magnitude / perCent;
    if (2 * (magnitude % perCent) >= perCent)
        ++q;
    return Cents(negative ? -q : q);
}

double exactMoney(Exact amount)
{
    const double m = static_cast<double>(static_cast<long double>(amount) / static_cast<long double>(perCent * 100));
    return m == 0.0 ? 0.0 : m;
}

std::vector<Cents> share(Cents whole, const std::vector<Exact>& weights)
{
    const std::size_t n = weights.size();
    std::vector<Cents> out(n, 0);
    if (n == 0 || whole == 0)
        return out;
    Exact sum = 0;
    const std::vector<Exact> w = boundedWeights(weights, sum);
    if (sum <= 0) {
        out[0] = whole;
        return out;
    }
    const bool negative = whole < 0;
    const Exact magnitude = negative ? -Exact(whole) : Exact(whole);
    std::vector<Exact> remainders(n);
    Exact given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Exact product = magnitude * w[i];
        out[i] = Cents(product / sum);
        remainders[i] = product % sum;
        given += out[i];
    }
    Exact left = magnitude - given;
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] != remainders[b] ? remainders[a] > remainders[b] : a < b; });
    for (std::size_t k = 0; k < n && left > 0; ++k) {
        if (remainders[order[k]] == 0)
            break;
        ++out[order[k]];
        --left;
    }
    if (negative)
        for (Cents& c : out)
            c = -c;
    return out;
}

namespace {

// The pesewas left after the floors given whole group by whole group, a group being the parts of
// one weight (so of one exact share): groups of the larger remainder first, each taken only when
// what is still left after it can be met by whole groups further down. False, and nothing given,
// when no choice of whole groups meets what is left.
bool giveAlike(std::vector<Cents>& out, const std::vector<Exact>& w, const std::vector<Exact>& remainders, Exact left)
{
    const std::size_t n = out.size();
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; ++i)
        if (remainders[i] > 0)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // Each group by its first part, in that order; equal weights have equal remainders.
    std::vector<std::vector<std::size_t>> groups;
    for (const std::size_t i : order) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return w[g.front()] == w[i]; });
        if (it == groups.end())
            groups.push_back({i});
        else
            it->push_back(i);
    }
    // Fewer pesewas are left than parts with a remainder, so a handful at most.
    const std::size_t need = std::size_t(left);
    const std::size_t g = groups.size();
    // met[k * (need + 1) + x]: x pesewas can be given as whole groups from k on.
    std::vector<char> met((g + 1) * (need + 1), 0);
    met[g * (need + 1)] = 1;
    for (std::size_t k = g; k-- > 0;)
        for (std::size_t x = 0; x <= need; ++x)
            met[k * (need + 1) + x] = met[(k + 1) * (need + 1) + x] ||
                                      (x >= groups[k].size() && met[(k + 1) * (need + 1) + x - groups[k].size()]);
    if (!met[need])
        return false;
    std::size_t still = need;
    for (std::size_t k = 0; k < g && still > 0; ++k) {
        const std::size_t size = groups[k].size();
        if (size > still || !met[(k + 1) * (need + 1) + still - size])
            continue;
        for (const std::size_t i : groups[k])
            ++out[i];
        still -= size;
    }
    return true;
}

std::vector<Cents> signedShare(Cents whole, const std::vector<Exact>& weights, bool alike)
{
    const std::size_t n = weights.size();
    std::vector<Cents> out(n, 0);
    if (n == 0 || whole == 0)
        return out;
    // Brought under 2^62 in size, as `share` does, so whole × weight stays inside 128 bits.
    std::vector<Exact> w(weights.begin(), weights.end());
    Exact size = 0, sum = 0;
    for (const Exact x : w)
        size += absExact(x);
    while (size >= (Exact(1) << 62)) {
        size = 0;
        for (Exact& x : w) {
            x /= 2;
            size += absExact(x);
        }
    }
    for (const Exact x : w)
        sum += x;
    if (size == 0) {
        out[0] = whole;
        return out;
    }
    if (sum == 0) {
        // Sales and refunds that cancel out leave no proportion: the parts' sizes give one.
        for (Exact& x : w)
            x = absExact(x);
        sum = size;
    }
    // Worked on the whole's size with the weights' sum above 0, then given the whole's sign.
    const bool negative = whole < 0;
    const Exact magnitude = negative ? -Exact(whole) : Exact(whole);
    if (sum < 0) {
        for (Exact& x : w)
            x = -x;
        sum = -sum;
    }
    std::vector<Exact> remainders(n);
    Exact given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Exact product = magnitude * w[i];
        const Exact down = floorDiv(product, sum);
        out[i] = Cents(down);
        remainders[i] = product - down * sum;
        given += down;
    }
    Exact left = magnitude - given;
    if (!alike || left == 0 || !giveAlike(out, w, remainders, left)) {
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
        for (std::size_t k = 0; k < n && left > 0; ++k, --left)
            ++out[order[k]];
    }
    if (negative)
        for (Cents& c : out)
            c = -c;
    return out;
}

} // namespace

std::vector<Cents> shareSigned(Cents whole, const std::vector<Exact>& weights) { return signedShare(whole, weights, false); }

std::vector<Cents> shareSignedAlike(Cents whole, const std::vector<Exact>& weights) { return signedShare(whole, weights, true); }

std::vector<Cents> shareCapped(Cents whole, const std::vector<Exact>& weights, const std::vector<Cents>& caps)
{
    std::vector<Cents> out = share(whole, weights);
    Cents over = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Cents cap = i < caps.size() ? std::max<Cents>(caps[i], 0) : 0;
        if (out[i] > cap) {
            over += out[i] - cap;
            out[i] = cap;
        }
    }
    if (over == 0)
        return out;
    std::vector<std::size_t> order(out.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Cents ca = a < caps.size() ? caps[a] : 0, cb = b < caps.size() ? caps[b] : 0;
        return ca > cb;
    });
    for (std::size_t i : order) {
        const Cents room = std::max<Cents>((i < caps.size() ? caps[i] : 0) - out[i], 0);
        const Cents moved = std::min(room, over);
        out[i] += moved;
        over -= moved;
    }
    // More than every cap together: the largest takes the rest.
    if (over > 0 && !out.empty())
        out[order.front()] += over;
    return out;
}

std::vector<Cents> round(const Table& table)
{
    // Reports share every sale of a year: the working lists are kept from one call to the next.
    thread_local struct {
        std::vector<Exact> v, remainder;
        std::vector<std::int64_t> need, low, high, taken;
        std::vector<Cents> tried;
        std::vector<int> order;
    } w;
    const int n = table.rows, k = table.columns;
    std::vector<Exact>& v = w.v;
    v.assign(table.cells.begin(), table.cells.end());
    v.resize(std::size_t(n) * std::size_t(k), 0);
    auto at = [k](int i, int j) { return std::size_t(i) * std::size_t(k) + std::size_t(j); };

    for (int j = 0; j < k; ++j) {
        Exact sum = 0;
        for (int i = 0; i < n; ++i)
            sum += v[at(i, j)];
        const Cents target = std::size_t(j) < table.columnTargets.size() ? table.columnTargets[std::size_t(j)] : 0;
        if (Exact(target) < floorDiv(sum, perCent) || Exact(target) > ceilDiv(sum, perCent))
            scaleColumn(v, n, k, j, target);
    }

    std::vector<Cents> out(std::size_t(n) * std::size_t(k));
    std::vector<Exact>& remainder = w.remainder;
    remainder.resize(out.size());
    for (std::size_t c = 0; c < out.size(); ++c) {
        const Exact f = floorDiv(v[c], perCent);
        out[c] = Cents(f);
        remainder[c] = v[c] - f * perCent;
    }

    // How many cells each column and each row rounds up.
    std::vector<std::int64_t>& need = w.need;
    std::vector<std::int64_t>& low = w.low;
    std::vector<std::int64_t>& high = w.high;
    need.assign(static_cast<std::size_t>(k), 0);
    low.assign(static_cast<std::size_t>(n), 0);
    high.assign(static_cast<std::size_t>(n), 0);
    for (int j = 0; j < k; ++j) {
        Cents floors = 0;
        for (int i = 0; i < n; ++i)
            floors += out[at(i, j)];
        const Cents target = std::size_t(j) < table.columnTargets.size() ? table.columnTargets[std::size_t(j)] : 0;
        need[std::size_t(j)] = target - floors;
    }
    const bool rowsGiven = table.rowTargets.size() == std::size_t(n);
    for (int i = 0; i < n; ++i) {
        Cents floors = 0;
        Exact exactSum = 0;
        std::int64_t open = 0;
        for (int j = 0; j < k; ++j) {
            floors += out[at(i, j)];
            exactSum += v[at(i, j)];
            open += remainder[at(i, j)] != 0 ? 1 : 0;
        }
        std::int64_t lo = 0, hi = 0;
        if (rowsGiven) {
            lo = hi = table.rowTargets[std::size_t(i)] - floors;
        } else {
            lo = std::int64_t(floorDiv(exactSum, perCent) - floors);
            hi = std::int64_t(ceilDiv(exactSum, perCent) - floors);
            if (table.rowsAtLeastZero)
                lo = std::max<std::int64_t>(lo, -floors);
            hi = std::max(hi, lo);
        }
        low[std::size_t(i)] = std::clamp<std::int64_t>(lo, 0, open);
        high[std::size_t(i)] = std::clamp<std::int64_t>(hi, low[std::size_t(i)], open);
    }

    // Most tables round at once: each column's largest remainders up (or each row's, when the rows
    // are given), and the other side is already met. Only when it is not does the flow decide.
    {
        std::vector<Cents>& tried = w.tried;
        tried.assign(out.begin(), out.end());
        std::vector<std::int64_t>& taken = w.taken;
        taken.assign(static_cast<std::size_t>(rowsGiven ? k : n), 0);
        std::vector<int>& order = w.order;
        bool fits = true;
        const int lanes = rowsGiven ? n : k, across = rowsGiven ? k : n;
        for (int a = 0; a < lanes && fits; ++a) {
            const std::int64_t up = rowsGiven ? low[std::size_t(a)] : need[std::size_t(a)];
            order.clear();
            for (int b = 0; b < across; ++b)
                if (remainder[rowsGiven ? at(a, b) : at(b, a)] != 0)
                    order.push_back(b);
            if (up < 0 || up > std::int64_t(order.size())) {
                fits = false;
                break;
            }
            std::sort(order.begin(), order.end(), [&](int x, int y) {
                const Exact rx = remainder[rowsGiven ? at(a, x) : at(x, a)], ry = remainder[rowsGiven ? at(a, y) : at(y, a)];
                return rx != ry ? rx > ry : x < y;
            });
            for (std::int64_t u = 0; u < up; ++u) {
                const int b = order[std::size_t(u)];
                ++tried[rowsGiven ? at(a, b) : at(b, a)];
                ++taken[std::size_t(b)];
            }
        }
        // Given rows whose columns came out a pesewa over here and under there: a row that rounds
        // up in the one and can in the other moves it across.
        if (fits && rowsGiven) {
            for (bool moved = true; moved;) {
                moved = false;
                for (int over = 0; over < k && !moved; ++over) {
                    if (taken[std::size_t(over)] <= need[std::size_t(over)])
                        continue;
                    for (int under = 0; under < k && !moved; ++under) {
                        if (taken[std::size_t(under)] >= need[std::size_t(under)])
                            continue;
                        for (int i = 0; i < n && !moved; ++i) {
                            const std::size_t from = at(i, over), to = at(i, under);
                            if (tried[from] == out[from] || tried[to] != out[to] || remainder[to] == 0)
                                continue;
                            --tried[from];
                            ++tried[to];
                            --taken[std::size_t(over)];
                            ++taken[std::size_t(under)];
                            moved = true;
                        }
                    }
                }
            }
        }
        for (int b = 0; b < (rowsGiven ? k : n) && fits; ++b) {
            const std::int64_t got = taken[std::size_t(b)];
            fits = rowsGiven ? got == need[std::size_t(b)] : (got >= low[std::size_t(b)] && got <= high[std::size_t(b)]);
        }
        if (fits) {
            out.assign(tried.begin(), tried.end());
            return out;
        }
    }

    // Columns to rows through the cells that can round up, larger remainders tried first.
    const int source = 0, sink = n + k + 1;
    thread_local Flow flow;
    flow.reset(n + k + 2);
    std::int64_t wanted = 0;
    for (int j = 0; j < k; ++j) {
        const std::int64_t supply = std::max<std::int64_t>(need[std::size_t(j)], 0);
        wanted += supply;
        flow.add(source, 1 + j, supply);
    }
    // Each row's way out first, so a path ends at a row before it moves another row's pesewa.
    thread_local std::vector<int> rowEdges, cellEdges, rows;
    rowEdges.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        rowEdges[std::size_t(i)] = flow.add(1 + k + i, sink, low[std::size_t(i)]);
    cellEdges.assign(out.size(), -1);
    for (int j = 0; j < k; ++j) {
        rows.clear();
        for (int i = 0; i < n; ++i)
            if (remainder[at(i, j)] != 0)
                rows.push_back(i);
        std::sort(rows.begin(), rows.end(), [&](int a, int b) {
            return remainder[at(a, j)] != remainder[at(b, j)] ? remainder[at(a, j)] > remainder[at(b, j)] : a < b;
        });
        for (int i : rows)
            cellEdges[at(i, j)] = flow.add(1 + j, 1 + k + i, 1);
    }
    flow.maximise(source, sink);
    for (int i = 0; i < n; ++i)
        flow.raise(rowEdges[std::size_t(i)], high[std::size_t(i)] - low[std::size_t(i)]);
    flow.maximise(source, sink);

    std::int64_t sent = 0;
    bool rowsMet = true;
    for (int i = 0; i < n; ++i) {
        const std::int64_t got = flow.flowOn(rowEdges[std::size_t(i)]);
        sent += got;
        rowsMet = rowsMet && got >= low[std::size_t(i)];
    }
    if (sent == wanted && rowsMet) {
        for (std::size_t c = 0; c < out.size(); ++c)
            if (cellEdges[c] >= 0 && flow.flowOn(cellEdges[c]) > 0)
                ++out[c];
        return out;
    }

    // No rounding meets both sides: the side that was given holds, each of its lines rounding up
    // its largest remainders.
    if (rowsGiven) {
        for (int i = 0; i < n; ++i) {
            std::vector<int> cols(static_cast<std::size_t>(k));
            std::iota(cols.begin(), cols.end(), 0);
            std::stable_sort(cols.begin(), cols.end(), [&](int a, int b) { return remainder[at(i, a)] > remainder[at(i, b)]; });
            for (std::int64_t u = 0; u < low[std::size_t(i)]; ++u)
                ++out[at(i, cols[std::size_t(u)])];
        }
    } else {
        for (int j = 0; j < k; ++j) {
            std::vector<int> rows(static_cast<std::size_t>(n));
            std::iota(rows.begin(), rows.end(), 0);
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return remainder[at(a, j)] > remainder[at(b, j)]; });
            const std::int64_t up = std::clamp<std::int64_t>(need[std::size_t(j)], 0, n);
            for (std::int64_t u = 0; u < up; ++u)
                if (remainder[at(rows[std::size_t(u)], j)] != 0)
                    ++out[at(rows[std::size_t(u)], j)];
        }
    }
    return out;
}

Cents firstPart(Cents whole, double part, double of, Half half)
{
    const double p = std::isfinite(part) ? part : 0.0, o = std::isfinite(of) ? of : 0.0;
    const Exact thousandthsOf = static_cast<Exact>(std::llround(std::clamp(o, -1e12, 1e12) * 1000.0));
    const Exact thousandths = static_cast<Exact>(std::llround(std::clamp(p, -1e12, 1e12) * 1000.0));
    if (thousandths <= 0)
        return 0;
    if (thousandthsOf <= 0 || thousandths >= thousandthsOf)
        return whole;
    const bool negative = whole < 0;
    const Exact product = (negative ? -Exact(whole) : Exact(whole)) * thousandths;
    Exact q = product / thousandthsOf;
    const Exact twice = 2 * (product % thousandthsOf);
    if (twice > thousandthsOf || (twice == thousandthsOf && half == Half::up))
        ++q;
    return Cents(negative ? -q : q);
}

std::vector<Cents> firstUnits(Cents count, const std::vector<Cents>& kinds)
{
    const std::size_t n = kinds.size();
    Cents all = 0;
    for (Cents c : kinds)
        all += std::max<Cents>(c, 0);
    std::vector<Cents> taken(n, 0);
    if (count <= 0 || all <= 0)
        return taken;
    if (count >= all) {
        for (std::size_t j = 0; j < n; ++j)
            taken[j] = std::max<Cents>(kinds[j], 0);
        return taken;
    }
    // Unit m (from 1) of a kind of c units stands at (2m − 1) / 2c; the first `count` units in that
    // order, the earlier kind first on a tie. Start a little under each kind's share, then take the
    // next unit in order until there are enough.
    Cents have = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const Cents c = std::max<Cents>(kinds[j], 0);
        const Cents under = Cents(Exact(count) * c / all) - Cents(n) - 1;
        taken[j] = std::clamp<Cents>(under, 0, c);
        have += taken[j];
    }
    while (have < count) {
        std::size_t best = n;
        for (std::size_t j = 0; j < n; ++j) {
            const Cents c = std::max<Cents>(kinds[j], 0);
            if (taken[j] >= c)
                continue;
            if (best == n) {
                best = j;
                continue;
            }
            // (2a + 1) / 2c against the best's, without division.
            const Exact mine = Exact(2 * taken[j] + 1) * std::max<Cents>(kinds[best], 0);
            const Exact theirs = Exact(2 * taken[best] + 1) * c;
            if (mine < theirs)
                best = j;
        }
        if (best == n)
            break;
        ++taken[best];
        ++have;
    }
    return taken;
}

Figures reconciled(Figures f)
{
    // Judged on the figures themselves, so a sale read without its lines is made to add up as the
    // sale read with them: a figure of 0 has no line to carry a pesewa.
    const Cents residual = f.total - (f.subtotal - f.discounts() + (f.taxIncluded ? 0 : f.tax));
    if (residual != 0) {
        bool carried = false;
        if (!f.taxIncluded && f.tax > 0 && f.tax + residual >= 0) {
            f.tax += residual;
            carried = true;
        }
        if (!carried && f.discounts() > 0 && f.discounts() - residual >= 0) {
            // Taken off (or put on) the line discounts first, then the sale's, then the points'.
            Cents left = residual;
            for (Cents* d : {&f.lineDiscounts, &f.saleDiscount, &f.pointsDiscount}) {
                if (*d == 0 && left < 0)
                    continue;
                const Cents moved = left > 0 ? std::min(left, *d) : left;
                *d -= moved;
                left -= moved;
                if (left == 0)
                    break;
            }
            carried = left == 0;
        }
        if (!carried && f.subtotal > 0 && f.subtotal + residual >= 0)
            f.subtotal += residual;
    }
    if (f.taxIncluded)
        f.tax = std::clamp<Cents>(f.tax, 0, std::max<Cents>(f.total, 0));
    return f;
}

Sale shareSale(const Figures& given, const std::vector<LineInput>& inputs, const Kept* kept)
{
    const int n = int(inputs.size());
    // Kept from one sale to the next: a report shares every sale of a year.
    thread_local struct {
        std::vector<Exact> goods, discount, points, tax;
        Table lines, levies;
    } w;
    std::vector<Exact>& goods = w.goods;
    std::vector<Exact>& discount = w.discount;
    std::vector<Exact>& points = w.points;
    std::vector<Exact>& tax = w.tax;
    for (std::vector<Exact>* v : {&goods, &discount, &points, &tax})
        v->resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const LineInput& in = inputs[std::size_t(i)];
        const std::size_t s = std::size_t(i);
        const ExactAmounts a = in.exactAmounts ? *in.exactAmounts : ExactAmounts{exact(in.goods), exact(in.discount), exact(in.points), exact(in.tax)};
        goods[s] = std::max<Exact>(a.goods, 0);
        discount[s] = std::clamp<Exact>(a.discount, 0, goods[s]);
        points[s] = std::clamp<Exact>(a.points, 0, discount[s]);
        tax[s] = std::max<Exact>(a.tax, 0);
    }

    Sale out;
    out.figures = n == 0 ? given : reconciled(given);
    const Figures& f = out.figures;
    out.lines.resize(std::size_t(n));
    if (n == 0)
        return out;

    if (n == 1) {
        // One line is the sale: its figures are the line's.
        Line& line = out.lines.front();
        line.goods = f.subtotal;
        line.discount = f.discounts();
        line.tax = f.tax;
        line.amount = f.total;
        line.points = f.pointsRedeemed;
        std::vector<Exact> weights;
        for (const Levy& l : inputs.front().levies)
            weights.push_back(std::max<Exact>(exact(l.weight), 0));
        if (kept && !kept->levyRows.empty()) {
            // A label twice on the line: its row goes to the first, the rest read 0.
            line.levies.assign(weights.size(), 0);
            std::vector<char> used(kept->levyRows.size(), 0);
            for (std::size_t j = 0; j < weights.size(); ++j) {
                const std::size_t label = std::size_t(inputs.front().levies[j].label);
                if (label < used.size() && !used[label]) {
                    used[label] = 1;
                    line.levies[j] = kept->levyRows[label];
                }
            }
        } else if (!weights.empty() && f.tax != 0) {
            line.levies = share(f.tax, weights);
        } else {
            line.levies.assign(weights.size(), 0);
        }
        return out;
    }

    // Goods, discounts and (on top) tax in one table, so each line's amount is its exact amount
    // rounded and never below 0.
    Table& lines = w.lines;
    lines.cells.clear();
    lines.rowTargets.clear();
    if (kept && kept->lineAmounts.size() == std::size_t(n))
        lines.rowTargets = kept->lineAmounts;
    lines.rows = n;
    lines.columns = f.taxIncluded ? 2 : 3;
    lines.rowsAtLeastZero = true;
    lines.columnTargets = {f.subtotal, -f.discounts()};
    if (!f.taxIncluded)
        lines.columnTargets.push_back(f.tax);
    for (int i = 0; i < n; ++i) {
        lines.cells.push_back(goods[std::size_t(i)]);
        lines.cells.push_back(-discount[std::size_t(i)]);
        if (!f.taxIncluded)
            lines.cells.push_back(tax[std::size_t(i)]);
    }
    const std::vector<Cents> table = round(lines);
    for (int i = 0; i < n; ++i) {
        Line& line = out.lines[std::size_t(i)];
        line.goods = table[std::size_t(i * lines.columns)];
        line.discount = -table[std::size_t(i * lines.columns + 1)];
        if (!f.taxIncluded)
            line.tax = table[std::size_t(i * lines.columns + 2)];
        line.amount = line.goods - line.discount + (f.taxIncluded ? 0 : line.tax);
    }
    if (kept && kept->lineAmounts.size() == std::size_t(n))
        holdLines(out.lines, kept->lineAmounts, f);

    if (f.taxIncluded) {
        // The tax inside each line's amount: shared on its own, never more than the amount.
        Table inside;
        inside.rows = n;
        inside.columns = 1;
        inside.cells = tax;
        inside.columnTargets = {f.tax};
        const std::vector<Cents> shared = round(inside);
        Cents over = 0;
        for (int i = 0; i < n; ++i) {
            Line& line = out.lines[std::size_t(i)];
            line.tax = shared[std::size_t(i)];
            if (line.tax > line.amount) {
                over += line.tax - line.amount;
                line.tax = line.amount;
            }
        }
        for (int i = 0; i < n && over > 0; ++i) {
            Line& line = out.lines[std::size_t(i)];
            if (tax[std::size_t(i)] == 0)
                continue;
            const Cents moved = std::min(over, line.amount - line.tax);
            line.tax += moved;
            over -= moved;
        }
    }

    // Each line's tax over its levies, so that each levy's row of the sale is its exact sum
    // rounded as well.
    int labels = 0;
    for (const LineInput& in : inputs)
        for (const Levy& l : in.levies)
            labels = std::max(labels, l.label + 1);
    std::vector<int> levied;
    for (int i = 0; i < n; ++i) {
        const LineInput& in = inputs[std::size_t(i)];
        Exact weight = 0;
        for (const Levy& l : in.levies)
            weight += std::max<Exact>(exact(l.weight), 0);
        out.lines[std::size_t(i)].levies.assign(in.levies.size(), 0);
        if (weight > 0 && out.lines[std::size_t(i)].tax != 0)
            levied.push_back(i);
    }
    if (!levied.empty() && labels > 0) {
        Table& levies = w.levies;
        levies.rowTargets.clear();
        levies.rows = int(levied.size());
        levies.columns = labels;
        levies.cells.assign(std::size_t(levies.rows) * std::size_t(labels), 0);
        std::vector<Exact> columnSums(static_cast<std::size_t>(labels), 0);
        for (int r = 0; r < levies.rows; ++r) {
            const LineInput& in = inputs[std::size_t(levied[std::size_t(r)])];
            const Cents lineTax = out.lines[std::size_t(levied[std::size_t(r)])].tax;
            Exact weight = 0;
            for (const Levy& l : in.levies)
                weight += std::max<Exact>(exact(l.weight), 0);
            Exact placed = 0;
            int largest = -1;
            for (const Levy& l : in.levies) {
                const Exact part = exactCents(lineTax) * std::max<Exact>(exact(l.weight), 0) / weight;
                levies.cells[std::size_t(r * labels + l.label)] += part;
                placed += part;
                if (largest < 0 || part > levies.cells[std::size_t(r * labels + largest)])
                    largest = l.label;
            }
            levies.cells[std::size_t(r * labels + largest)] += exactCents(lineTax) - placed;
            levies.rowTargets.push_back(lineTax);
            for (int c = 0; c < labels; ++c)
                columnSums[std::size_t(c)] += levies.cells[std::size_t(r * labels + c)];
        }
        Cents leviedTax = 0;
        for (Cents t : levies.rowTargets)
            leviedTax += t;
        if (kept && !kept->levyRows.empty()) {
            levies.columnTargets = kept->levyRows;
            levies.columnTargets.resize(std::size_t(labels), 0);
        } else {
            levies.columnTargets = share(leviedTax, columnSums);
        }
        const std::vector<Cents> byLabel = round(levies);
        for (int r = 0; r < levies.rows; ++r) {
            const int i = levied[std::size_t(r)];
            const LineInput& in = inputs[std::size_t(i)];
            // A label twice on one line: its cents go to the first, the rest read 0.
            std::vector<char> used(static_cast<std::size_t>(labels), 0);
            for (std::size_t l = 0; l < in.levies.size(); ++l) {
                const int label = in.levies[l].label;
                if (used[std::size_t(label)])
                    continue;
                used[std::size_t(label)] = 1;
                out.lines[std::size_t(i)].levies[l] = byLabel[std::size_t(r * labels + label)];
            }
        }
    }

    // The redeemed points ride with the discount they paid for.
    if (f.pointsRedeemed != 0) {
        Exact pointsSum = 0;
        for (Exact p : points)
            pointsSum += p;
        const std::vector<Cents> carried = share(f.pointsRedeemed, pointsSum > 0 ? points : goods);
        for (int i = 0; i < n; ++i)
            out.lines[std::size_t(i)].points = carried[std::size_t(i)];
    }
    return out;
}

Line returnedPart(const Line& line, bool taxIncluded, double returned, double sold)
{
    Line out;
    // Before tax and the discount each rounded once, the one half up and the other half down: so
    // their sum, the goods, is quantity × price whenever that is whole pesewas.
    const Cents net = taxIncluded ? line.amount : line.goods - line.discount;
    const Cents netBack = firstPart(net, returned, sold, Half::up);
    out.discount = firstPart(line.discount, returned, sold, Half::down);
    out.goods = netBack + out.discount;
    if (taxIncluded) {
        out.tax = firstPart(line.tax, returned, sold, Half::up);
        out.amount = netBack;
    } else {
        // The amount rounded once, the tax what it leaves: rounding the goods and the tax each
        // would give half a line a pesewa more and the other half a pesewa less.
        out.amount = firstPart(line.amount, returned, sold, Half::up);
        out.tax = out.amount - netBack;
    }
    out.levies = firstUnits(out.tax, line.levies);
    out.points = firstPart(line.points, returned, sold, Half::up);
    return out;
}

Line stepBack(const Line& whole, bool taxIncluded, const Line& target, const Line& given, bool last)
{
    if (last)
        return difference(whole, given);
    const auto within = [](Cents wanted, Cents left) { return std::clamp<Cents>(wanted, 0, std::max<Cents>(left, 0)); };
    const auto at = [](const std::vector<Cents>& v, std::size_t j) { return j < v.size() ? v[j] : Cents(0); };
    Line d;
    d.discount = within(target.discount - given.discount, whole.discount - given.discount);
    const Cents net = within((target.goods - target.discount) - (given.goods - given.discount),
                             (whole.goods - whole.discount) - (given.goods - given.discount));
    d.goods = net + d.discount;
    if (taxIncluded) {
        d.tax = within(target.tax - given.tax, whole.tax - given.tax);
        d.amount = net;
    } else {
        // The tax is what the amount leaves; held to its bounds, the amount moves with it.
        d.tax = within(target.amount - given.amount - net, whole.tax - given.tax);
        d.amount = net + d.tax;
    }
    d.points = within(target.points - given.points, whole.points - given.points);

    // The levies as the first units of the tax given back so far; where earlier refunds placed
    // them otherwise, what is still to place goes where the most is left.
    const std::size_t n = whole.levies.size();
    d.levies.assign(n, 0);
    if (n == 0)
        return d;
    const std::vector<Cents> wanted = firstUnits(given.tax + d.tax, whole.levies);
    Cents placed = 0;
    for (std::size_t j = 0; j < n; ++j) {
        d.levies[j] = within(wanted[j] - at(given.levies, j), whole.levies[j] - at(given.levies, j));
        placed += d.levies[j];
    }
    while (placed != d.tax) {
        const bool more = placed < d.tax;
        std::size_t best = n;
        Cents bestRoom = 0;
        for (std::size_t j = 0; j < n; ++j) {
            const Cents room = more ? whole.levies[j] - at(given.levies, j) - d.levies[j] : d.levies[j];
            if (room > bestRoom) {
                best = j;
                bestRoom = room;
            }
        }
        if (best == n)
            break;
        d.levies[best] += more ? 1 : -1;
        placed += more ? 1 : -1;
    }
    return d;
}

Line sum(const Line& a, const Line& b)
{
    Line s;
    s.goods = a.goods + b.goods;
    s.discount = a.discount + b.discount;
    s.tax = a.tax + b.tax;
    s.amount = a.amount + b.amount;
    s.points = a.points + b.points;
    s.levies.resize(std::max(a.levies.size(), b.levies.size()), 0);
    for (std::size_t i = 0; i < s.levies.size(); ++i)
        s.levies[i] = (i < a.levies.size() ? a.levies[i] : 0) + (i < b.levies.size() ? b.levies[i] : 0);
    return s;
}

Line difference(const Line& after, const Line& before) { return sum(after, negated(before)); }

Line negated(Line l)
{
    l.goods = -l.goods;
    l.discount = -l.discount;
    l.tax = -l.tax;
    l.amount = -l.amount;
    l.points = -l.points;
    for (Cents& c : l.levies)
        c = -c;
    return l;
}

Figures negated(Figures f)
{
    f.subtotal = -f.subtotal;
    f.lineDiscounts = -f.lineDiscounts;
    f.saleDiscount = -f.saleDiscount;
    f.pointsDiscount = -f.pointsDiscount;
    f.tax = -f.tax;
    f.total = -f.total;
    f.pointsRedeemed = -f.pointsRedeemed;
    return f;
}

} // namespace PesewaShares
