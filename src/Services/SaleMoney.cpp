#include "Services/SaleMoney.h"

#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Utilities/Currency.h"
#include "Utilities/Rounding.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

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

PesewaShares::Figures negated(PesewaShares::Figures f)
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

PesewaShares::Line negated(PesewaShares::Line l)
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

bool taxIncludedIn(const std::vector<SaleItem*>& items)
{
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const SaleItem* i) { return i->pricesIncludeTax(); });
}

std::vector<Cents> storedLevies(const QString& raw, std::size_t count)
{
    std::vector<Cents> out(count, 0);
    const QStringList parts = raw.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < count && i < std::size_t(parts.size()); ++i)
        out[i] = parts[qsizetype(i)].toLongLong();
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

SaleMoney SaleMoney::of(const Sale& sale)
{
    SaleMoney out;
    const std::vector<SaleItem*> items = sale.items().toVector();
    const bool included = taxIncludedIn(items);
    out.m_levyLabels.reserve(items.size());
    std::vector<std::vector<TaxComponent>> taxes;
    taxes.reserve(items.size());
    for (const SaleItem* item : items) {
        taxes.push_back(taxesOf(*item));
        std::vector<QString> labels;
        for (const TaxComponent& c : taxes.back())
            labels.push_back(c.label);
        out.m_levyLabels.push_back(std::move(labels));
    }

    const bool stored = !items.empty() && std::all_of(items.begin(), items.end(), [](const SaleItem* i) { return i->sharedGoods().has_value(); });
    if (stored || items.empty()) {
        out.m_shared.figures = storedFigures(sale);
        out.m_shared.figures.taxIncluded = included;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const SaleItem& item = *items[i];
            PesewaShares::Line line;
            line.goods = Rounding::cents(*item.sharedGoods());
            line.discount = Rounding::cents(item.sharedDiscount());
            line.tax = Rounding::cents(item.sharedTax());
            line.amount = line.goods - line.discount + (item.pricesIncludeTax() ? 0 : line.tax);
            line.levies = storedLevies(item.sharedLeviesRaw(), taxes[i].size());
            line.points = item.sharedPoints();
            out.m_shared.lines.push_back(std::move(line));
        }
        return out;
    }

    // Written before lines kept their share: shared now from the stored figures, a refund as the
    // mirror of a sale.
    const double sign = sale.isRefund() ? -1.0 : 1.0;
    Labels labels;
    std::vector<double> goods, discounts;
    for (const SaleItem* item : items) {
        const double g = std::max(sign * item->grossAmount(), 0.0);
        goods.push_back(g);
        discounts.push_back(std::clamp(sign * item->lineDiscount(), 0.0, g));
    }
    const std::vector<double> points = pointsOfOlderLines(sale, goods, discounts);
    std::vector<PesewaShares::LineInput> inputs;
    inputs.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        inputs.push_back({goods[i], discounts[i], points[i], std::max(sign * items[i]->taxAmount(), 0.0), labels.levies(taxes[i])});
    PesewaShares::Figures given = storedFigures(sale);
    if (sale.isRefund())
        given = negated(given);
    given.taxIncluded = included;
    out.m_shared = PesewaShares::shareSale(given, inputs);
    if (sale.isRefund()) {
        out.m_shared.figures = negated(out.m_shared.figures);
        for (PesewaShares::Line& l : out.m_shared.lines)
            l = negated(l);
    }
    return out;
}

PesewaShares::Figures SaleMoney::figuresOf(const Sale& sale)
{
    PesewaShares::Figures f = storedFigures(sale);
    if (sale.isRefund())
        f = negated(f);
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
    return sale.isRefund() ? negated(f) : f;
}

std::vector<SaleMoney::LevyRow> SaleMoney::lineLevies(std::size_t i) const
{
    std::vector<LevyRow> out;
    if (i >= m_shared.lines.size())
        return out;
    const PesewaShares::Line& line = m_shared.lines[i];
    for (std::size_t j = 0; j < line.levies.size() && j < m_levyLabels[i].size(); ++j)
        out.push_back({m_levyLabels[i][j], line.levies[j]});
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
