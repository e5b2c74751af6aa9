#include "Services/StoreMaintenance.h"

#include "Models/AppSettings.h"
#include "Models/Product.h"
#include "Models/Sale.h"
#include "Models/SaleItem.h"
#include "Persistence/ModelContext.h"
#include "Services/LoyaltyService.h"
#include "Services/SavedUnit.h"
#include "Services/TaxSetup.h"

#include <cmath>

void StoreMaintenance::backfillTaxInclusiveSaleItems(ModelContext& context)
{
    // A batch of sales at a time: years of history never have to be in memory at once. The lines
    // changed stay until the maintenance saves them.
    constexpr int kSalesPerBatch = 2000;
    context.forEachBatch<Sale>(kSalesPerBatch, [](const std::vector<Sale*>& sales) {
        for (Sale* sale : sales) {
            if (sale->isRefund())
                continue;
            // Tax was charged, yet the total is the subtotal less discounts: the tax sat inside the prices.
            if (sale->taxTotal() > 0.005 && std::fabs(sale->total() - (sale->subtotal() - sale->discountTotal())) <= 0.011) {
                for (SaleItem* item : sale->items())
                    item->setPricesIncludeTax(true);
            }
        }
    });
}

void StoreMaintenance::run(ModelContext& context)
{
    AppSettings* settings = context.first<AppSettings>();
    // A store opened for the first time has no settings yet; everything runs on the next open.
    if (!settings)
        return;

    SavedUnit::run(context, [&] {
        if (!settings->saleItemTaxModeBackfilled()) {
            backfillTaxInclusiveSaleItems(context);
            settings->setSaleItemTaxModeBackfilled(true);
        }

        TaxSetup::ensure(context, settings);

        // Written in the same save as the flag, so they are written once.
        if (!settings->loyaltyOpeningBalancesRecorded()) {
            LoyaltyService::recordOpeningBalances(context);
            settings->setLoyaltyOpeningBalancesRecorded(true);
        }

        if (!settings->staffDefaultsApplied()) {
            for (Product* p : context.fetch<Product>())
                if (p->productTypeRaw() == QLatin1String("service"))
                    p->setAskForStaff(true);
            settings->setStaffDefaultsApplied(true);
        }
    });
}

AppSettings* StoreMaintenance::createSettings(ModelContext& context)
{
    return SavedUnit::run(context, [&] {
        // Fixes of older data have nothing to mend in a store without it; marked done now, they
        // never run over this store's first real sales and products.
        const bool hasSales = context.count<Sale>() > 0;  // counted in the file: no history is read
        const bool hasProducts = context.first<Product>() != nullptr;
        auto* settings = context.create<AppSettings>();
        settings->setSaleItemTaxModeBackfilled(!hasSales);
        settings->setStaffDefaultsApplied(!hasProducts);
        // The default taxes exist from the start, so a catalogue imported before the first
        // restart finds the standard group and stays in it.
        TaxSetup::ensure(context, settings);
        return settings;
    });
}
