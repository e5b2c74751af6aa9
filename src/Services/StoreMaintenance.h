#pragma once

class ModelContext;

// One-off fixes of data written by older versions, each remembered by a flag in the settings
// record, plus the default-tax check on every open. Runs when a store opens; never throws.
namespace StoreMaintenance {

void run(ModelContext& context);
// Marks the lines of sales whose figures show tax inside the prices as tax-inclusive.
void backfillTaxInclusiveSaleItems(ModelContext& context);

} // namespace StoreMaintenance
