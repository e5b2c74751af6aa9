#pragma once

#include <QString>
#include <utility>
#include <vector>

class AppSettings;
class ModelContext;
class Product;
class SaleItem;
class Tax;
class TaxGroup;

// The store's taxes and tax groups: the default taxes, the migration of flat product rates,
// keeping product rates in step with their groups.
// An unreadable table or a failed save throws StoreError; an operation that saves first undoes
// exactly its own changes, so nothing half-done stays pending for a later save to write.
namespace TaxSetup {

struct DefaultTax {
    QString name;
    double rate;
    qint64 sortOrder;
};

// NHIL 2.5 %, GETFund Levy 2.5 %, VAT 15 %, in that order.
const std::vector<DefaultTax>& defaultTaxes();
// "Standard (VAT + NHIL + GETFund)"
QString standardGroupName();

// The sum of the group's tax shares, in mix order; 0 for a group without taxes.
double totalRate(const TaxGroup& group);

// Seeds the default taxes and the standard group when the store has no tax at all and never
// had them (the settings remember the seeding), moves products without a group onto groups for
// their flat rates and sets the default group. Does nothing when any tax exists. Saves when it seeds.
void ensure(ModelContext& context, AppSettings* settings);
// Every group: sort order, then name by code point, then as stored.
std::vector<TaxGroup*> groups(ModelContext& context);
// Not taxable: rate 0; taxable with a group: the group's total rate; otherwise unchanged.
void sync(Product& product);
// sync for every product, then save.
void syncAll(ModelContext& context);
// The group named by the settings, else the first group; none when the store has no group.
TaxGroup* defaultGroup(ModelContext& context, const AppSettings* settings);
// Makes the product taxable in the default group (after ensure). Does not save.
void applyDefault(Product& product, ModelContext& context, AppSettings* settings);
// Moves every product of one group to another and saves; returns how many moved.
int moveProducts(TaxGroup& from, TaxGroup& to, ModelContext& context);
// Takes the tax out of its groups, deletes it and re-syncs every product (saves). The settings
// then remember that the defaults were seeded, so they do not return once every tax is gone.
void deleteTax(Tax& tax, ModelContext& context);

} // namespace TaxSetup
