/*
 * Manages the store's taxes and tax groups. It seeds three default taxes into a standard group
 * once, moves products that carry only a flat rate onto matching groups, and keeps each product's
 * stored rate equal to its group's total. Operations that change data run inside SavedUnit::run,
 * which saves their changes together.
 */
#include "Services/TaxSetup.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/SaleItem.h"
#include "Models/Tax.h"
#include "Persistence/ModelContext.h"
#include "Services/SavedUnit.h"
#include "Utilities/Currency.h"
#include "Utilities/Rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

void syncEvery(ModelContext& context)
{
    for (Product* p : context.fetch<Product>())
        TaxSetup::sync(*p);
}

// The groups made for flat rates during one run of ensure.
class RateGroups {
public:
    // Made after the standard group exists, so its total (0.025 + 0.025 + 0.15, about 0.2) is
    // taken once and flat rates equal to it reuse that group.
    RateGroups(ModelContext& context, TaxGroup* standard) : m_context(context), m_standard(standard), m_standardRate(TaxSetup::totalRate(*standard)) {}

    TaxGroup* groupFor(double rate)
    {
        // Rates equal to six decimals of the fraction share a group.
        const double r = Rounding::round(rate, 6);
        // Example: a product at 0.2 lands in the standard group, while 0.125 and 0.1250004 both
        // round to 0.125 and share one new group.
        if (std::fabs(r - m_standardRate) < 1e-9)
            return m_standard;
        if (auto it = m_cache.find(r); it != m_cache.end())
            return it->second;
        // Sort orders 10, 11 and so on follow the order in which rates are first met, after the
        // default taxes' 0 to 2.
        const qint64 sortOrder = 10 + qint64(m_cache.size());
        Tax* tax = m_context.create<Tax>(QStringLiteral("Tax"), r, false, sortOrder);
        TaxGroup* group = m_context.create<TaxGroup>(QStringLiteral("Tax ") + Currency::percentText(r), std::vector<Tax*>{tax}, sortOrder);
        m_cache.emplace(r, group);
        return group;
    }

private:
    ModelContext& m_context;
    TaxGroup* m_standard;
    double m_standardRate;
    std::map<double, TaxGroup*> m_cache;
};

} // namespace

const std::vector<TaxSetup::DefaultTax>& TaxSetup::defaultTaxes()
{
    static const std::vector<DefaultTax> taxes{
        {QStringLiteral("NHIL"), 0.025, 0},
        {QStringLiteral("GETFund Levy"), 0.025, 1},
        {QStringLiteral("VAT"), 0.15, 2},
    };
    return taxes;
}

QString TaxSetup::standardGroupName() { return QStringLiteral("Standard (VAT + NHIL + GETFund)"); }

double TaxSetup::totalRate(const TaxGroup& group)
{
    double total = 0;
    for (const TaxComponent& c : group.components())
        total += c.share;
    return total;
}

void TaxSetup::ensure(ModelContext& context, AppSettings* settings)
{
    // An unreadable tax table throws: taken for "no taxes" it would seed a second set.
    if (context.count<Tax>() > 0)
        return;
    // Every tax was deleted on purpose; the defaults coming back would charge them again.
    if (settings && settings->defaultTaxesSeeded())
        return;

    SavedUnit::run(context, [&] {
        std::vector<Tax*> taxes;
        for (const DefaultTax& d : defaultTaxes())
            taxes.push_back(context.create<Tax>(d.name, d.rate, false, d.sortOrder));
        TaxGroup* standard = context.create<TaxGroup>(standardGroupName(), taxes, 0);

        RateGroups rateGroups(context, standard);
        const std::vector<Product*> products = context.fetch<Product>();
        for (Product* p : products) {
            // Products already in a group keep it; only flat-rate products are migrated.
            if (p->taxGroup())
                continue;
            // A rate of zero or below makes the product untaxed at rate 0 rather than creating a
            // zero-rate group.
            if (p->taxRate() <= 0) {
                p->setIsTaxable(false);
                p->setTaxRate(0);
            } else {
                p->setTaxGroup(rateGroups.groupFor(p->taxRate()));
            }
        }

        if (settings) {
            TaxGroup* defaultGroup = standard;
            // A store with products keeps its old default rate as the default group. A store
            // without products gets the standard group.
            if (!products.empty() && settings->defaultTaxRate() > 0)
                defaultGroup = rateGroups.groupFor(settings->defaultTaxRate());
            settings->setDefaultTaxGroupID(defaultGroup->id());
            // Set inside the unit, so the mark is saved together with the taxes it records.
            settings->setDefaultTaxesSeeded(true);
        }
    });
}

std::vector<TaxGroup*> TaxSetup::groups(ModelContext& context)
{
    std::vector<TaxGroup*> list = context.fetch<TaxGroup>();
    // taxOrderBefore decides the order, and stable_sort keeps groups it ranks equal in fetch
    // order.
    std::stable_sort(list.begin(), list.end(), [](const TaxGroup* a, const TaxGroup* b) { return taxOrderBefore(a, b); });
    return list;
}

void TaxSetup::sync(Product& product)
{
    if (!product.isTaxable())
        product.setTaxRate(0);
    else if (const TaxGroup* group = product.taxGroup())
        product.setTaxRate(totalRate(*group));
}

void TaxSetup::syncAll(ModelContext& context)
{
    SavedUnit::run(context, [&] { syncEvery(context); });
}

TaxGroup* TaxSetup::defaultGroup(ModelContext& context, const AppSettings* settings)
{
    const std::vector<TaxGroup*> list = groups(context);
    if (list.empty())
        return nullptr;
    if (settings && settings->defaultTaxGroupID()) {
        const QUuid wanted = *settings->defaultTaxGroupID();
        for (TaxGroup* g : list)
            if (g->id() == wanted)
                return g;
    }
    return list.front();
}

void TaxSetup::applyDefault(Product& product, ModelContext& context, AppSettings* settings)
{
    // With no group in the store, defaultGroup gives null and sync then leaves the product's
    // current rate.
    ensure(context, settings);
    product.setIsTaxable(true);
    product.setTaxGroup(defaultGroup(context, settings));
    sync(product);
}

int TaxSetup::moveProducts(TaxGroup& from, TaxGroup& to, ModelContext& context)
{
    return SavedUnit::run(context, [&] {
        // Taken as a copy before the loop, so the moves do not disturb the list being walked.
        const std::vector<Product*> moving = from.products().toVector();
        for (Product* p : moving) {
            p->setTaxGroup(&to);
            sync(*p);
        }
        return int(moving.size());
    });
}

void TaxSetup::deleteTax(Tax& tax, ModelContext& context)
{
    SavedUnit::run(context, [&] {
        const QUuid id = tax.id();
        // Each group's taxes are scanned by id, and every match is removed before the tax itself
        // is deleted.
        for (TaxGroup* group : tax.groups().toVector())
            for (Tax* t : group->taxes().toVector())
                if (t->id() == id)
                    group->removeTax(t);
        context.remove(&tax);
        // Stores from before the seeding mark: deleting taxes means they were seeded once.
        if (AppSettings* settings = context.first<AppSettings>())
            settings->setDefaultTaxesSeeded(true);
        // Re-synced inside the unit, so every product's rate loses the deleted share in the same
        // save. For example, a standard-group product goes from about 0.2 to 0.175 when NHIL is
        // deleted.
        syncEvery(context);
    });
}

