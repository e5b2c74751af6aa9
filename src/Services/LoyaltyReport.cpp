/*
 * Builds the Loyalty Points report rows. It sums the points and value of each entry kind over the
 * entries stamped within the local days `from` through `to`. It then adds what customers hold now,
 * priced at the settings' value per point, and the twenty largest balances.
 */
#include "Services/LoyaltyReport.h"

#include "Models/AppSettings.h"
#include "Models/Customer.h"
#include "Models/LoyaltyEntry.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"

#include <algorithm>
#include <array>

std::vector<QStringList> LoyaltyReport::reportRows(const std::vector<LoyaltyEntry*>& entries, const std::vector<Customer*>& customers,
                                                   const AppSettings* settings, const QDate& from, const QDate& to)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    // One slot per LoyaltyEntryKind, indexed by its underlying value, so every kind must convert
    // to an index below 8.
    constexpr std::size_t kKinds = 8;
    std::array<qint64, kKinds> points{};
    std::array<double, kKinds> value{};
    for (const LoyaltyEntry* e : entries) {
        if (!period.contains(e->timestamp()))
            continue;
        // A raw kind that fromRaw does not recognise is counted as an adjustment, so its points
        // still reach the net adjustments row.
        const auto k = static_cast<std::size_t>(LoyaltyEntryKinds::fromRaw(e->kindRaw()).value_or(LoyaltyEntryKind::adjustment));
        points[k] += e->points();
        value[k] += e->value();
    }
    auto p = [&points](LoyaltyEntryKind k) { return points[static_cast<std::size_t>(k)]; };
    auto v = [&value](LoyaltyEntryKind k) { return value[static_cast<std::size_t>(k)]; };
    auto n = [](qint64 x) { return QString::number(x); };
    auto money = [](double x) { return Currency::format(x); };

    qint64 outstanding = 0;
    std::vector<const Customer*> holders;
    for (const Customer* c : customers) {
        // Negative balances add nothing to the total, and only balances of at least 1 make a
        // holder: balances 5, -3 and 0 give 5 outstanding and one holder.
        outstanding += std::max<qint64>(0, c->loyaltyPoints());
        if (c->loyaltyPoints() >= 1)
            holders.push_back(c);
    }
    const double perPoint = settings ? settings->loyaltyValuePerPoint() : 0.0;

    using K = LoyaltyEntryKind;
    std::vector<QStringList> rows{
        {"Period", "Points Issued", n(p(K::earned))},
        {"Period", "Points Redeemed", n(-p(K::redeemed)) + " (" + money(v(K::redeemed)) + ")"},
        {"Period", "Taken Back on Refunds and Voids", n(-p(K::refundReversal) - p(K::voidReversal))},
        {"Period", "Given Back on Refunds and Voids",
         n(p(K::refundReturn) + p(K::voidReturn)) + " (" + money(v(K::refundReturn) + v(K::voidReturn)) + ")"},
        {"Period", "Adjustments (net)", n(p(K::adjustment))},
        {"Now", "Points Outstanding", n(outstanding)},
        {"Now", "Outstanding Value", money(perPoint * double(outstanding))},
        {"Now", "Customers with Points", n(qint64(holders.size()))},
    };
    std::stable_sort(holders.begin(), holders.end(), [](const Customer* a, const Customer* b) { return a->loyaltyPoints() > b->loyaltyPoints(); });
    // Fewer than twenty rows when fewer customers hold points.
    for (std::size_t i = 0; i < holders.size() && i < 20; ++i)
        rows.push_back({"Top Balances", holders[i]->name(),
                        n(holders[i]->loyaltyPoints()) + " (" + money(perPoint * double(holders[i]->loyaltyPoints())) + ")"});
    return rows;
}
