#pragma once

class AppSettings;
class ModelContext;

// One-off fixes of data written by older versions, each remembered by a flag in the settings
// record, plus the default-tax check on every open.
namespace StoreMaintenance {

// Runs when a store opens. A store without a settings record is left alone. An unreadable table
// or a failed save undoes what this run changed and throws StoreError, so no half-done fix waits
// for a later save; the flags stay unset and the fixes run again at the next open.
void run(ModelContext& context);
// Marks the lines of sales whose figures show tax inside the prices as tax-inclusive.
void backfillTaxInclusiveSaleItems(ModelContext& context);

// The settings record of a store that has none yet (a new store): the fixes that have nothing
// to mend are marked done, and the default taxes and group are made with it. Saved as one unit;
// throws StoreError with nothing left pending.
AppSettings* createSettings(ModelContext& context);

} // namespace StoreMaintenance
