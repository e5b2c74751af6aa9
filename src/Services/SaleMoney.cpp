#include "Services/SaleMoney.h"

#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Utilities/Currency.h"
#include "Utilities/Rounding.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

using PesewaShares::Cents;

namespace {

PesewaShares::Figures storedFigures(const Sale& sale)
{
    PesewaShares::Figures f;
    f.subtotal = Rounding::cents(sale.subtotal());
    f.lineDiscounts = Rounding::cents(sale.lineDiscountTotal());
    f.saleDiscount = Rounding::cents(sale.saleDiscount());
    f.pointsDiscount = Rounding::cents(sale.pointsDiscount());
    f.tax = Rounding::cents(sale.taxTotal());
    f.total = Rounding::cents(sale.total());
    f.pointsRedeemed = sale.pointsRedeemed();
    return f;
}

bool taxIncludedIn(const std::vector<SaleItem*>& items)
{
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const SaleItem* i) { return i->pricesIncludeTax(); });
}

// "13;3;2" (a sign where one is given) as one figure per levy, read without splitting: a report
// reads every line of a year.
std::vector<Cents> storedLevies(const QString& raw, std::size_t count)
{
    std::vector<Cents> out(count, 0);
    std::size_t i = 0;
    Cents value = 0;
    bool negative = false, any = false;
    for (const QChar ch : raw) {
        if (ch == QLatin1Char(';')) {
            if (any && i < count)
                out[i] = negative ? -value : value;
            i += any ? 1 : 0;
            value = 0;
            negative = any = false;
        } else if (ch == QLatin1Char('-')) {
            negative = true;
        } else if (ch.isDigit() && value < (Cents(1) << 56)) {
            value = value * 10 + ch.digitValue();
            any = true;
        }
    }
    if (any && i < count)
        out[i] = negative ? -value : value;
    return out;
}

// Of a line written before lines kept their share, the part of its discount the points paid:
// its stored discount holds its own and its share of the sale's, and the sale's are shared by what
// each line came to after its own.
std::vector<double> pointsOfOlderLines(const Sale& sale, const std::vector<double>& goods, const std::vector<double>& discounts)
{
    std::vector<double> points(goods.size(), 0.0);
    const double saleWide = std::fabs(sale.saleDiscount()) + std::fabs(sale.pointsDiscount());
    if (!(std::fabs(sale.pointsDiscount()) > 0) || !(saleWide > 0))
        return points;
    double goodsSum = 0, discountSum = 0;
    for (std::size_t i = 0; i < goods.size(); ++i) {
        goodsSum += goods[i];
        discountSum += discounts[i];
    }
    const double afterOwn = goodsSum - discountSum + saleWide;
    for (std::size_t i = 0; i < goods.size(); ++i) {
        double share = discounts[i];
        if (afterOwn > saleWide) {
            const double own = (discounts[i] - saleWide * goods[i] / afterOwn) / (1 - saleWide / afterOwn);
            share = discounts[i] - std::clamp(own, 0.0, discounts[i]);
        }
        points[i] = share * std::fabs(sale.pointsDiscount()) / saleWide;
    }
    return points;
}

// What the release before lines kept their share printed on this sale's receipt, when it added
// up: its figures (subtotal − discounts (+ tax on top) = total) and its lines, each the line's
// binary amount rounded, to the total. The line amounts go to `kept`, in the sale's own sign.
bool printedLines(const Sale& sale, const std::vector<SaleItem*>& items, bool included, PesewaShares::Kept& kept)
{
    const PesewaShares::Figures f = storedFigures(sale);
    if (f.total != f.subtotal - f.discounts() + (included ? 0 : f.tax))
        return false;
    kept.lineAmounts.clear();
    Cents lines = 0;
    for (const SaleItem* item : items) {
        kept.lineAmounts.push_back(Rounding::cents(item->lineTotal()));
        lines += kept.lineAmounts.back();
    }
    return lines == f.total;
}

// Its levy rows as that receipt printed them, when they add up to its tax: each label's binary sum
// over the lines cut to whole pesewas, the pesewas short of the tax handed out by largest
// remainder, round and round. The rows go to `kept` by label, in the sale's own sign.
bool printedLevies(const Sale& sale, const std::vector<SaleItem*>& items, const std::vector<const std::vector<PesewaShares::Levy>*>& levies,
                   std::size_t labelCount, PesewaShares::Kept& kept)
{
    const Cents tax = Rounding::cents(sale.taxTotal());
    // Each label's sum in the order the labels were first met, worked as the receipt worked it.
    thread_local std::vector<int> order;
    thread_local std::vector<double> sums, remainders;
    thread_local std::vector<std::size_t> rank;
    order.clear();
    sums.assign(labelCount, 0.0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!levies[i])
            continue;
        double weight = 0;
        for (const PesewaShares::Levy& l : *levies[i])
            weight += l.weight;
        if (!(weight > 0))
            continue;
        const double lineTax = items[i]->taxAmount();
        for (const PesewaShares::Levy& l : *levies[i]) {
            if (std::find(order.begin(), order.end(), l.label) == order.end())
                order.push_back(l.label);
            sums[std::size_t(l.label)] += (l.weight * lineTax) / weight;
        }
    }
    kept.levyRows.assign(labelCount, 0);
    if (order.empty())
        return tax == 0;
    const std::size_t n = order.size();
    remainders.resize(n);
    Cents assigned = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double raw = std::fabs(sums[std::size_t(order[k])]) * 100;
        const double whole = std::floor(raw + 0.0000001);
        if (!(std::fabs(whole) < 1e15))
            return false;
        kept.levyRows[std::size_t(order[k])] = Cents(whole);
        remainders[k] = raw - whole;
        assigned += Cents(whole);
    }
    const Cents target = std::llabs(tax);
    const Cents remaining = target - assigned;
    if (remaining < 0)
        return false;
    rank.resize(n);
    std::iota(rank.begin(), rank.end(), std::size_t(0));
    std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    for (std::size_t k = 0; k < n; ++k)
        kept.levyRows[std::size_t(order[rank[k]])] += remaining / Cents(n) + (Cents(k) < remaining % Cents(n) ? 1 : 0);
    if (tax < 0)
        for (Cents& c : kept.levyRows)
            c = -c;
    return true;
}

// Texts read from the store are mostly one shared string: the same data is the same text.
bool sameText(const QString& a, const QString& b) { return (a.constData() == b.constData() && a.size() == b.size()) || a == b; }

// A line's taxes, decoded once for the many lines of a period that carry the same mix.
const std::vector<TaxComponent>& decodedTaxesOf(const SaleItem& item)
{
    struct Decoded {
        QString raw;
        double rate;
        std::vector<TaxComponent> taxes;
    };
    thread_local std::vector<Decoded> known;
    for (const Decoded& d : known)
        if (d.rate == item.taxRateSnapshot() && sameText(d.raw, item.taxComponentsRaw()))
            return d.taxes;
    if (known.size() >= 64)
        known.clear();
    known.push_back({item.taxComponentsRaw(), item.taxRateSnapshot(), SaleMoney::taxesOf(item)});
    return known.back().taxes;
}

} // namespace

int SaleMoney::Labels::id(const QString& label)
{
    const auto it = std::find(m_names.begin(), m_names.end(), label);
    if (it != m_names.end())
        return int(it - m_names.begin());
    m_names.push_back(label);
    return int(m_names.size()) - 1;
}

std::vector<PesewaShares::Levy> SaleMoney::Labels::levies(const std::vector<TaxComponent>& components)
{
    std::vector<PesewaShares::Levy> out;
    out.reserve(components.size());
    for (const TaxComponent& c : components)
        out.push_back({id(c.label), c.share});
    return out;
}

std::vector<TaxComponent> SaleMoney::taxesOf(const SaleItem& item)
{
    std::vector<TaxComponent> components = TaxComponent::decode(item.taxComponentsRaw());
    if (components.empty() && item.taxRateSnapshot() > 0)
        components.push_back({QStringLiteral("Tax (") + Currency::percentText(item.taxRateSnapshot()) + QLatin1Char(')'), item.taxRateSnapshot()});
    return components;
}

void SaleMoney::store(SaleItem& item, const PesewaShares::Line& shared)
{
    item.setSharedGoods(PesewaShares::money(shared.goods));
    item.setSharedDiscount(PesewaShares::money(shared.discount));
    item.setSharedTax(PesewaShares::money(shared.tax));
    QStringList levies;
    for (Cents c : shared.levies)
        levies << QString::number(c);
    item.setSharedLeviesRaw(levies.join(QLatin1Char(';')));
    item.setSharedPoints(shared.points);
}

SaleMoney SaleMoney::of(const Sale& sale, Detail detail)
{
    SaleMoney out;
    const std::vector<SaleItem*> items = sale.items().toVector();
    const std::size_t n = items.size();
    const bool included = taxIncludedIn(items);
    const bool stored = n > 0 && std::all_of(items.begin(), items.end(), [](const SaleItem* i) { return i->sharedGoods().has_value(); });
    const bool withLevies = detail == Detail::levies;

    // Each line's taxes as levies with label ids; the lines of a sale mostly share a few mixes.
    struct Mix {
        const SaleItem* first;
        std::vector<PesewaShares::Levy> levies;
        std::vector<double> weights;  // each levy's part of the line's goods less discount
    };
    thread_local std::vector<Mix> mixes;
    mixes.clear();
    std::vector<std::size_t> mixOf(n, std::size_t(-1));
    Labels labels;
    out.m_levyStart.reserve(n + 1);
    out.m_levyStart.push_back(0);
    for (std::size_t i = 0; i < n && withLevies; ++i) {
        const SaleItem& item = *items[i];
        std::size_t mix = mixes.size();
        for (std::size_t m = 0; m < mixes.size() && mix == mixes.size(); ++m)
            if (mixes[m].first->taxRateSnapshot() == item.taxRateSnapshot() && sameText(mixes[m].first->taxComponentsRaw(), item.taxComponentsRaw()))
                mix = m;
        if (mix == mixes.size()) {
            mixes.push_back({&item, labels.levies(decodedTaxesOf(item)), {}});
            const double inside = included ? 1 + item.taxRateSnapshot() : 1.0;
            for (const PesewaShares::Levy& l : mixes.back().levies)
                mixes.back().weights.push_back(inside > 0 ? l.weight / inside : 0.0);
        }
        mixOf[i] = mix;
    }
    const auto levyOf = [&](std::size_t i) -> const std::vector<PesewaShares::Levy>* {
        return mixOf[i] < mixes.size() ? &mixes[mixOf[i]].levies : nullptr;
    };
    std::size_t levyTotal = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (const auto* levies = levyOf(i))
            levyTotal += levies->size();
    out.m_labelOf.reserve(levyTotal);
    out.m_levyWeight.reserve(levyTotal);
    for (std::size_t i = 0; i < n; ++i) {
        if (const auto* levies = levyOf(i)) {
            for (const PesewaShares::Levy& l : *levies)
                out.m_labelOf.push_back(l.label);
            const std::vector<double>& weights = mixes[mixOf[i]].weights;
            out.m_levyWeight.insert(out.m_levyWeight.end(), weights.begin(), weights.end());
        }
        out.m_levyStart.push_back(out.m_labelOf.size());
    }
    out.m_labelNames = labels.names();

    if (stored || n == 0) {
        out.m_shared.figures = storedFigures(sale);
        out.m_shared.figures.taxIncluded = included;
        out.m_shared.lines.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const SaleItem& item = *items[i];
            PesewaShares::Line& line = out.m_shared.lines[i];
            line.goods = Rounding::cents(*item.sharedGoods());
            line.discount = Rounding::cents(item.sharedDiscount());
            line.tax = Rounding::cents(item.sharedTax());
            line.amount = line.goods - line.discount + (item.pricesIncludeTax() ? 0 : line.tax);
            if (out.levyCount(i) > 0)
                line.levies = storedLevies(item.sharedLeviesRaw(), out.levyCount(i));
            line.points = item.sharedPoints();
        }
        return out;
    }

    // Written before lines kept their share: shared now from the stored figures, a refund as the
    // mirror of a sale.
    const double sign = sale.isRefund() ? -1.0 : 1.0;
    thread_local std::vector<double> goods, discounts;
    goods.resize(n);
    discounts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        goods[i] = std::max(sign * items[i]->grossAmount(), 0.0);
        discounts[i] = std::clamp(sign * items[i]->lineDiscount(), 0.0, goods[i]);
    }
    const std::vector<double> points = pointsOfOlderLines(sale, goods, discounts);
    thread_local std::vector<PesewaShares::LineInput> inputs;
    inputs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        PesewaShares::LineInput& in = inputs[i];
        in.goods = goods[i];
        in.discount = discounts[i];
        in.points = points[i];
        in.tax = std::max(sign * items[i]->taxAmount(), 0.0);
        // A reader of amounts only needs no levies shared: the lines do not depend on them.
        if (const auto* levies = detail == Detail::levies ? levyOf(i) : nullptr)
            in.levies.assign(levies->begin(), levies->end());
        else
            in.levies.clear();
    }
    PesewaShares::Figures given = storedFigures(sale);
    if (sale.isRefund())
        given = PesewaShares::negated(given);
    given.taxIncluded = included;
    // A receipt that added up keeps what it printed, its lines and, where they added up to its tax,
    // its levy rows; what did not add up is shared as a new sale is. The lines never depend on the
    // levies, so a reader of amounts only reads the same lines.
    thread_local PesewaShares::Kept printed;
    const bool asPrinted = printedLines(sale, items, included, printed);
    printed.levyRows.clear();
    if (asPrinted && withLevies) {
        thread_local std::vector<const std::vector<PesewaShares::Levy>*> lineLevies;
        lineLevies.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            lineLevies[i] = levyOf(i);
        if (!printedLevies(sale, items, lineLevies, out.m_labelNames.size(), printed))
            printed.levyRows.clear();
    }
    if (asPrinted && sale.isRefund()) {
        for (Cents& c : printed.lineAmounts)
            c = -c;
        for (Cents& c : printed.levyRows)
            c = -c;
    }
    out.m_shared = PesewaShares::shareSale(given, inputs, asPrinted ? &printed : nullptr);
    if (sale.isRefund()) {
        out.m_shared.figures = PesewaShares::negated(out.m_shared.figures);
        for (PesewaShares::Line& l : out.m_shared.lines)
            l = PesewaShares::negated(l);
    }
    return out;
}

PesewaShares::Figures SaleMoney::figuresOf(const Sale& sale)
{
    PesewaShares::Figures f = storedFigures(sale);
    if (sale.isRefund())
        f = PesewaShares::negated(f);
    const Cents onTop = f.total - (f.subtotal - f.discounts() + f.tax);
    const Cents inside = f.total - (f.subtotal - f.discounts());
    if (onTop != 0 || inside != 0) {
        // Tax on top leaves the figures a few pesewas from adding up one way, tax inside the
        // other; a tax of a few pesewas leaves both close, and only the lines can tell.
        if (std::llabs(f.tax) > 6)
            f.taxIncluded = inside == 0 || (onTop != 0 && std::llabs(inside) < std::llabs(onTop));
        else
            f.taxIncluded = taxIncludedIn(sale.items().toVector());
        f = PesewaShares::reconciled(f);
    }
    return sale.isRefund() ? PesewaShares::negated(f) : f;
}

std::vector<SaleMoney::LevyRow> SaleMoney::lineLevies(std::size_t i) const
{
    std::vector<LevyRow> out;
    if (i >= m_shared.lines.size() || i + 1 >= m_levyStart.size())
        return out;
    const PesewaShares::Line& line = m_shared.lines[i];
    for (std::size_t j = 0; j < line.levies.size() && m_levyStart[i] + j < m_levyStart[i + 1]; ++j)
        out.push_back({m_labelNames[std::size_t(m_labelOf[m_levyStart[i] + j])], line.levies[j]});
    return out;
}

std::vector<SaleMoney::LevyRow> SaleMoney::levyRows() const
{
    std::vector<LevyRow> rows;
    for (std::size_t i = 0; i < m_shared.lines.size(); ++i) {
        for (const LevyRow& levy : lineLevies(i)) {
            auto it = std::find_if(rows.begin(), rows.end(), [&](const LevyRow& r) { return r.label == levy.label; });
            if (it == rows.end())
                rows.push_back(levy);
            else
                it->cents += levy.cents;
        }
    }
    return rows;
}
