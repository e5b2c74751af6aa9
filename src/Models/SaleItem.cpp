/*
 * Builds sale lines that copy what they need from the product at the time of sale. A line's tax,
 * total, staff commission and tax split are then computed from those copies alone. The tax rate is
 * a fraction (0.15 for 15%), and pricesIncludeTax decides whether tax is taken out of the
 * discounted amount or added on top.
 */
#include "Models/SaleItem.h"

#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/Tax.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Currency.h"

// With a null product, the snapshots keep their defaults and the tax mix stays empty, so
// taxBreakdown falls back to the rate snapshot.
SaleItem::SaleItem(Product* product, double quantity, double unitPrice, double unitCostSnapshot, double taxRateSnapshot,
                   double lineDiscount, bool pricesIncludeTax)
    : m_id(newId()), m_quantity(quantity), m_unitPrice(unitPrice), m_unitCostSnapshot(unitCostSnapshot),
      m_taxRateSnapshot(taxRateSnapshot), m_lineDiscount(lineDiscount), m_pricesIncludeTax(pricesIncludeTax)
{
    m_product = product;
    if (product) {
        m_productNameSnapshot = product->name();
        m_skuSnapshot = product->sku();
        m_productTypeRaw = product->productTypeRaw();
        m_sellingUnitRaw = product->sellingUnitRaw();
        m_taxComponentsRaw = TaxComponent::encode(product->taxComponents());
    }
}

const EntityDescriptor& SaleItem::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<SaleItem>("SaleItem")
        .history()
        .fields()
        .toOne<Product>("product", &SaleItem::m_product, "saleItems")
        .toOne<Sale>("sale", &SaleItem::m_sale, "items")
        .build();
    return e;
}

double SaleItem::taxAmount() const
{
    const double net = grossAmount() - m_lineDiscount;
    const double rate = m_taxRateSnapshot;
    // Inclusive: a net of 115 at 0.15 holds 115 × 0.15 / 1.15 = 15 tax. Exclusive: a net of 100
    // adds 15.
    if (m_pricesIncludeTax)
        return (net * rate) / (rate + 1);
    return net * rate;
}

double SaleItem::lineTotal() const
{
    const double net = grossAmount() - m_lineDiscount;
    return m_pricesIncludeTax ? net : net + taxAmount();
}

double SaleItem::commission() const
{
    if (!m_staffID)
        return 0;
    // Paid on the pre-tax amount: a total of 115 with 15 tax at a rate of 0.05 pays 5.
    return (lineTotal() - taxAmount()) * m_commissionRate;
}

std::vector<std::pair<QString, double>> SaleItem::taxBreakdown() const
{
    std::vector<TaxComponent> components = TaxComponent::decode(m_taxComponentsRaw);
    if (components.empty()) {
        if (!(m_taxRateSnapshot > 0))
            return {};
        components.push_back({QStringLiteral("Tax (") + Currency::percentText(m_taxRateSnapshot) + QLatin1Char(')'), m_taxRateSnapshot});
    }
    double total = 0;
    for (const auto& c : components)
        total += c.share;
    // Shares summing to zero give no split, which avoids dividing by zero.
    if (!(total > 0))
        return {};
    const double tax = taxAmount();
    std::vector<std::pair<QString, double>> out;
    out.reserve(components.size());
    for (const auto& c : components)
        out.emplace_back(c.label, (c.share * tax) / total);
    return out;
}
