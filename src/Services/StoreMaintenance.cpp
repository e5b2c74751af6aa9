#include "Services/StoreMaintenance.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Persistence/ModelContext.h"
#include "Services/TaxSetup.h"

#include <cmath>

void StoreMaintenance::backfillTaxInclusiveSaleItems(ModelContext& context)
{
    std::vector<Sale*> sales;
    try {
        sales = context.fetch<Sale>(FetchDescriptor<Sale>{}.where(QStringLiteral("refundOfSaleID"), Value()));
    } catch (const StoreError&) {
        return;
    }
    for (Sale* sale : sales) {
        // Tax was charged, yet the total is the subtotal less discounts: the tax sat inside the prices.
        if (sale->taxTotal() > 0.005 && std::fabs(sale->total() - (sale->subtotal() - sale->discountTotal())) <= 0.011) {
            for (SaleItem* item : sale->items())
                item->setPricesIncludeTax(true);
        }
    }
}

void StoreMaintenance::run(ModelContext& context)
{
    AppSettings* settings = nullptr;
    try {
        settings = context.first<AppSettings>();
    } catch (const StoreError&) {
        return;
    }
    // A store opened for the first time has no settings yet; everything runs on the next open.
    if (!settings)
        return;

    if (!settings->saleItemTaxModeBackfilled()) {
        backfillTaxInclusiveSaleItems(context);
        settings->setSaleItemTaxModeBackfilled(true);
    }

    TaxSetup::ensure(context, settings);

    // Loyalty opening balances come with the loyalty ledger; their flag stays as it is until then.

    if (!settings->staffDefaultsApplied()) {
        std::vector<Product*> products;
        try {
            products = context.fetch<Product>();
        } catch (const StoreError&) {
            products.clear();
        }
        for (Product* p : products)
            if (p->productTypeRaw() == QLatin1String("service"))
                p->setAskForStaff(true);
        settings->setStaffDefaultsApplied(true);
    }

    try {
        context.save();
    } catch (const StoreError&) {
        // Start-up goes on; the changes stay pending and the next successful save writes them.
    }
}
