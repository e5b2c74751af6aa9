#include "Services/PeriodLevies.h"

#include "Models/Sale.h"
#include "Services/SaleMoney.h"
#include "Utilities/DateHelpers.h"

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
    return QStringLiteral("Each tax's row adds up the days of the period; each day's row is that day's tax shared by what each tax comes "
                          "to on the day's taxable sales, so it may differ from the sum of the receipts' rows.");
}

PeriodLevies::Day& PeriodLevies::dayOf(const Sale& sale)
{
    const qint64 ms = sale.timestamp().toMSecsSinceEpoch();
    // Sales mostly come in time order: the last sale's day holds the next, and working a local day
    // out costs far more than a comparison.
    if (!m_days.empty() && m_days[m_current].start <= ms && ms < m_days[m_current].end)
        return m_days[m_current];
    const auto after = std::upper_bound(m_byStart.begin(), m_byStart.end(), ms, [this](qint64 t, std::size_t d) { return t < m_days[d].start; });
    if (after != m_byStart.begin() && ms < m_days[*(after - 1)].end) {
        m_current = *(after - 1);
        return m_days[m_current];
    }
    const QDate date = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().date();
    Day day;
    day.start = DateHelpers::startOfDay(date).toMSecsSinceEpoch();
    day.end = DateHelpers::startOfNextDay(date).toMSecsSinceEpoch();
    if (!(day.start <= ms && ms < day.end)) {
        // A time no local day holds (an invalid one): a day of its own, so the days stay apart.
        day.start = ms;
        day.end = ms + 1;
    }
    m_current = m_days.size();
    m_days.push_back(std::move(day));
    m_byStart.insert(after, m_current);
    return m_days[m_current];
}

void PeriodLevies::add(const Sale& sale, const SaleMoney& money)
{
    const PesewaShares::Cents tax = SaleMoney::figuresOf(sale).tax;
    m_tax += tax;
    Day& day = dayOf(sale);
    day.tax += tax;
    // The sale's few labels found once, not once per line.
    m_slots.clear();
    for (const QString& name : money.labels()) {
        const std::size_t label = std::size_t(std::find(m_names.begin(), m_names.end(), name) - m_names.begin());
        if (label == m_names.size()) {
            m_names.push_back(name);
            m_taxable.push_back(0);
        }
        if (day.slotOf.size() <= label)
            day.slotOf.resize(label + 1, -1);
        if (day.slotOf[label] < 0) {
            day.slotOf[label] = int(day.labels.size());
            day.labels.push_back({label, {}});
        }
        m_slots.push_back(std::size_t(day.slotOf[label]));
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
            DayLabel& label = day.labels[m_slots[std::size_t(money.labelOf(i, j))]];
            m_taxable[label.label] += net;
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
    std::vector<Row> out;
    out.reserve(m_names.size());
    for (std::size_t i = 0; i < m_names.size(); ++i)
        out.push_back({m_names[i], m_taxable[i], 0});
    // Each day as a day alone reads, its labels in the order it met them; the period adds them up.
    std::vector<PesewaShares::Exact> weights;
    for (const Day& day : m_days) {
        weights.clear();
        for (const DayLabel& l : day.labels) {
            PesewaShares::Exact exact = 0;
            for (const auto& [weight, base] : l.base)
                exact += exactLevy(base, weight);
            weights.push_back(exact);
        }
        const std::vector<PesewaShares::Cents> shares = PesewaShares::shareSignedAlike(day.tax, weights);
        for (std::size_t k = 0; k < day.labels.size(); ++k)
            out[day.labels[k].label].tax += shares[k];
    }
    return out;
}
