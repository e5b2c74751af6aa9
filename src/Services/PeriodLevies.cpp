#include "Services/PeriodLevies.h"

#include "Services/SaleMoney.h"

#include <algorithm>
#include <cmath>

namespace {

// What a label comes to before rounding on goods less discount of `base` pesewas, of which it is
// `weight`, in millionths of a pesewa.
PesewaShares::Exact exactLevy(PesewaShares::Cents base, double weight)
{
    const long double value = static_cast<long double>(base) * static_cast<long double>(PesewaShares::perCent) * static_cast<long double>(weight);
    return std::isfinite(value) ? static_cast<PesewaShares::Exact>(std::roundl(value)) : 0;
}

} // namespace

QString PeriodLevies::note()
{
    return QStringLiteral("Each tax's row is the period's tax shared by what each tax comes to on the period's taxable sales, so it may "
                          "differ by a few pesewas from the sum of the receipts' rows.");
}

void PeriodLevies::add(const Sale& sale, const SaleMoney& money)
{
    m_tax += SaleMoney::figuresOf(sale).tax;
    // The sale's few labels found once, not once per line.
    m_rowOf.clear();
    for (const QString& name : money.labels()) {
        const auto it = std::find_if(m_labels.begin(), m_labels.end(), [&](const Label& l) { return l.name == name; });
        m_rowOf.push_back(std::size_t(it - m_labels.begin()));
        if (it == m_labels.end())
            m_labels.push_back({name, 0, {}});
    }
    for (std::size_t i = 0; i < money.lines().size(); ++i) {
        const PesewaShares::Line& line = money.line(i);
        const PesewaShares::Cents net = line.amount - line.tax;
        m_charged += net;
        const std::size_t levies = money.levyCount(i);
        if (levies == 0) {
            m_notTaxable += net;
            continue;
        }
        // As the tax calculator worked the tax out: on the goods less the discount.
        const PesewaShares::Cents taxable = line.goods - line.discount;
        for (std::size_t j = 0; j < levies; ++j) {
            Label& label = m_labels[m_rowOf[std::size_t(money.labelOf(i, j))]];
            label.taxable += net;
            const double weight = money.levyWeight(i, j);
            auto it = std::find_if(label.base.begin(), label.base.end(), [weight](const auto& b) { return b.first == weight; });
            if (it == label.base.end())
                label.base.emplace_back(weight, taxable);
            else
                it->second += taxable;
        }
    }
}

std::vector<PeriodLevies::Row> PeriodLevies::rows() const
{
    std::vector<PesewaShares::Exact> weights;
    weights.reserve(m_labels.size());
    for (const Label& l : m_labels) {
        PesewaShares::Exact exact = 0;
        for (const auto& [weight, base] : l.base)
            exact += exactLevy(base, weight);
        weights.push_back(exact);
    }
    const std::vector<PesewaShares::Cents> shares = PesewaShares::shareSigned(m_tax, weights);
    std::vector<Row> out;
    out.reserve(m_labels.size());
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        out.push_back({m_labels[i].name, m_labels[i].taxable, shares[i]});
    return out;
}
